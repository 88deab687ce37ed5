// Times the exchange commands end to end on a matrix of random doubles, as a user runs them:
// Export Matrix from the editor to a .csv and a .txt file, Import Matrix of each back into a
// 1 x 1 editor (and, separately, the reading of the imported cells that turns them into
// doubles), and Paste as Table of the Copy as Table text against ReadEditor of the same cells.
//
//   tabulon_exchange N FOLDER [REPEATS]   prints "name seconds" lines, best of REPEATS
//   tabulon_exchange write N FILE         writes an N x N table of random doubles to FILE
//   tabulon_exchange import FILE          imports FILE with progress, prints time and peak RSS
#include "memory_platform.h"

#include "main/files/file_io.h"
#include "main/form/main.h"
#include "main/table/table_text.h"
#include "main/text/number_text.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <sys/resource.h>

namespace {

using Clock = std::chrono::steady_clock;
using workspace::MemoryPlatform;
using workspace::TFormMain;

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

double timed(const std::function<void()>& job)
{
    const auto start = Clock::now();
    job();
    return seconds(Clock::now() - start);
}

// Uniform in [-1, 1), as a numeric user's random test data.
mathmatrix::Matrix randomMatrix(int n)
{
    mathmatrix::Matrix matrix(n, n);
    std::mt19937_64 generator(20261224);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            matrix.Entries[r][c] = uniform(generator);
    return matrix;
}

// Each entry typed as its shortest exact text.
void typeExact(TFormMain& form, const mathmatrix::Matrix& matrix)
{
    form.CSpinEditMatrixRows.setValue(matrix.Rows);
    form.CSpinEditMatrixCols.setValue(matrix.Cols);
    for (int r = 0; r < matrix.Rows; ++r)
        for (int c = 0; c < matrix.Cols; ++c)
            form.SGMatrix.setCell(c, r, workspace::exactNumberText(matrix.Entries[r][c], '.'));
}

void report(const char* name, double best)
{
    std::printf("%-24s %.6f\n", name, best);
}

int runTimings(int n, const std::string& folder, int repeats)
{
    const mathmatrix::Matrix matrix = randomMatrix(n);
    MemoryPlatform platform;
    TFormMain source(platform);
    typeExact(source, matrix);
    double exportCsv = 1e300, exportTxt = 1e300;
    for (int rep = 0; rep < repeats; ++rep) {
        for (auto [name, best] :
             {std::pair{"/m.csv", &exportCsv}, std::pair{"/m.txt", &exportTxt}}) {
            platform.answerSaveFile(folder + name);
            *best = std::min(*best, timed([&] { source.ExportMatrix1Click(); }));
        }
    }
    report("export_csv", exportCsv);
    report("export_txt", exportTxt);

    for (const char* name : {"/m.csv", "/m.txt"}) {
        double imported = 1e300, read = 1e300;
        for (int rep = 0; rep < repeats; ++rep) {
            TFormMain form(platform);
            platform.answerOpenFile(folder + name);
            imported = std::min(imported, timed([&] { form.ImportMatrix1Click(); }));
            read = std::min(read, timed([&] { form.BtnPlusClick(); }));
        }
        report(name[3] == 'c' ? "import_csv" : "import_txt", imported);
        report(name[3] == 'c' ? "read_after_import_csv" : "read_after_import_txt", read);
    }

    source.CopyTable1Click();
    double paste = 1e300, read = 1e300;
    for (int rep = 0; rep < repeats; ++rep) {
        TFormMain form(platform);
        paste = std::min(paste, timed([&] { form.PasteTable1Click(); }));
        read = std::min(read, timed([&] { form.BtnPlusClick(); }));
    }
    report("paste_as_table", paste);
    report("read_editor", read);
    return platform.errors().empty() ? 0 : 1;
}

int writeTable(int n, const std::string& path)
{
    workspace::writeFileAtomically(path, workspace::matrixTableText(randomMatrix(n), ' ', '.'));
    return 0;
}

int importTable(const std::string& path)
{
    MemoryPlatform platform;
    TFormMain form(platform);
    platform.answerOpenFile(path);
    const double spent = timed([&] { form.ImportMatrix1Click(); });
    const int progressCalls = platform.progressCalls();
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("import %d x %d in %.2f s, %d progress reports, peak RSS %.2f GB\n",
                form.CSpinEditMatrixRows.value(), form.CSpinEditMatrixCols.value(), spent,
                progressCalls, static_cast<double>(usage.ru_maxrss) / (1024.0 * 1024.0));
    for (const std::string& error : platform.errors())
        std::printf("error: %s\n", error.c_str());
    return platform.errors().empty() ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    try {
        if (argc == 4 && std::string(argv[1]) == "write")
            return writeTable(std::stoi(argv[2]), argv[3]);
        if (argc == 3 && std::string(argv[1]) == "import")
            return importTable(argv[2]);
        if (argc >= 3)
            return runTimings(std::stoi(argv[1]), argv[2], argc > 3 ? std::stoi(argv[3]) : 3);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "tabulon_exchange: %s\n", error.what());
        return 1;
    }
    std::fprintf(stderr,
                 "usage: tabulon_exchange N FOLDER [REPEATS] | write N FILE | import FILE\n");
    return 2;
}
