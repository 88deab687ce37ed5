// A process that writes one file and can be killed while it does, for the kill -9 campaign:
//   tabulon_save_child session|export|named PATH VARIANT
// fills a workspace deterministically from VARIANT (a stored 300 x 300 matrix and a 400 x 400
// editor of numbers), writes "ready" on its standard output, and then saves the session to
// PATH (Save Session As), exports the editor to PATH (Export Matrix), or writes the session's
// text through a named temporary file (the fallback of file systems without O_TMPFILE).
// Writes "saved" and exits 0 once the file is written; exits 1 on a failure, which it reports
// on the standard error.
#include "memory_platform.h"

#include "main/files/file_io.h"
#include "main/form/main.h"
#include "main/session/document.h"

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>

namespace {

constexpr int kStored = 300;
constexpr int kEditor = 400;

void fill(workspace::TFormMain& form, unsigned variant)
{
    std::mt19937_64 random(variant);
    std::uniform_int_distribution<int> digits(0, 999999);
    const auto number = [&] {
        return std::to_string(digits(random)) + "." + std::to_string(variant);
    };
    form.CSpinEditMatrixRows.setValue(kStored);
    form.CSpinEditMatrixCols.setValue(kStored);
    for (int row = 0; row < kStored; ++row)
        for (int col = 0; col < kStored; ++col)
            form.SGMatrix.setCell(col, row, number());
    std::string name = "A";
    name += std::to_string(variant); // appended: GCC 12 warns falsely about "A" + text
    form.EditName.setText(name);
    form.BtnAddClick();
    form.CSpinEditMatrixRows.setValue(kEditor);
    form.CSpinEditMatrixCols.setValue(kEditor);
    for (int row = 0; row < kEditor; ++row)
        for (int col = 0; col < kEditor; ++col)
            form.SGMatrix.setCell(col, row, number());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: tabulon_save_child session|export|named PATH VARIANT\n", stderr);
        return 2;
    }
    const std::string_view mode = argv[1];
    const std::string path = argv[2];
    workspace::MemoryPlatform platform;
    workspace::TFormMain form(platform);
    fill(form, static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
    platform.answerSaveFile(path);
    std::string text;
    if (mode == "named") {
        workspace::SessionView view;
        view.rows = kEditor;
        view.cols = kEditor;
        view.cell = [&form](int col, int row) { return form.SGMatrix.cell(col, row); };
        text = workspace::writeSession(view, {});
    }
    std::fputs("ready\n", stdout);
    std::fflush(stdout);
    if (mode == "session") {
        form.SaveSessionAs1Click();
    } else if (mode == "export") {
        form.ExportMatrix1Click();
    } else if (mode == "named") {
        try {
            workspace::writeFileAtomically(path, text, {}, {.unnamedTemporary = false});
            std::fputs("saved\n", stdout);
            return 0;
        } catch (const workspace::FileError& error) {
            std::fprintf(stderr, "%s\n", error.what());
            return 1;
        }
    } else {
        return 2;
    }
    for (const std::string& error : platform.errors())
        std::fprintf(stderr, "%s\n", error.c_str());
    if (!platform.errors().empty())
        return 1;
    std::fputs("saved\n", stdout);
    return 0;
}
