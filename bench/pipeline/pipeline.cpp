// Times one calculator job text to text on the workspace, as a user runs it: the operand
// texts stand in the editor's cells, the handlers run, the result's cell texts are collected.
//
//   tabulon_pipeline product|inverse|determinant|inverse-kept N INPUT OUTPUT [REPEATS]
//   tabulon_pipeline solve N A_INPUT B_INPUT OUTPUT [REPEATS]
//   tabulon_pipeline large N
//
// INPUT holds N lines of N blank-separated cell texts per operand (two operands for the
// product). OUTPUT receives the result's cell texts, one row per line. Prints the best time
// of REPEATS runs in seconds, and the time of the library call alone. "inverse-kept" is the
// inverse without the automatic removal of small entries, for the accuracy of the inverse itself.
//
// "solve" is the function window's Solve A·X = B: B_INPUT's N lines of one cell text are typed
// into the editor and stored in the list (Add), A_INPUT's N x N texts are typed into the editor,
// and the window solves with A from the editor and the stored B, X shown in the editor. Timed:
// Add (reading B's cells), opening the window, OK (reading A's cells, the solution, its
// residual, X's cell texts) and collecting X's texts; the typing is not.
//
// "large" runs the largest editor's session instead: "Rnd" into an N x N editor, its product
// with a second "Rnd" matrix, then "Rnd" and "Inv", printing each command's time and the
// progress the long commands report (run it under /usr/bin/time -v for the peak memory).
#include "memory_platform.h"

#include "main/controls/function_catalogue.h"
#include "main/form/main.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Texts = std::vector<std::vector<std::string>>;

using workspace::MemoryPlatform;

// The script runs commands only: an error box, a file dialog or a question is its mistake.
void requireQuiet(const MemoryPlatform& platform)
{
    if (!platform.errors().empty()) {
        throw std::runtime_error("unexpected error box: " + platform.errors().front());
    }
    if (!platform.asked().empty()) {
        throw std::runtime_error("unexpected dialog: " + platform.asked().front());
    }
}

// Each fill draws other numbers, as a user's second "Rnd" a second later would.
void nextSecond(MemoryPlatform& platform)
{
    static std::int64_t seconds = 0;
    platform.setClock(++seconds);
}

Texts readOperand(std::istream& in, int rows, int cols)
{
    Texts texts(rows, std::vector<std::string>(cols));
    for (auto& row : texts)
        for (auto& cell : row)
            if (!(in >> cell))
                throw std::runtime_error("input ends early");
    return texts;
}

void typeIntoEditor(workspace::TFormMain& form, const Texts& texts)
{
    const int rows = static_cast<int>(texts.size());
    const int cols = static_cast<int>(texts.front().size());
    form.CSpinEditMatrixRows.setValue(rows);
    form.CSpinEditMatrixCols.setValue(cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            form.SGMatrix.setCell(c, r, texts[r][c]);
}

Texts collect(const workspace::TFormMain& form)
{
    const int rows = form.CSpinEditMatrixRows.value();
    const int cols = form.CSpinEditMatrixCols.value();
    Texts out(rows, std::vector<std::string>(cols));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            out[r][c] = std::string(form.SGMatrix.cell(c, r));
    return out;
}

double seconds(Clock::duration d)
{
    return std::chrono::duration<double>(d).count();
}

// The largest editor's session, command by command.
int runLarge(int n)
{
    MemoryPlatform platform;
    // Progress of the command that runs, timed from its start.
    auto start = Clock::now();
    double shown = -1.0;
    platform.watchProgress([&](double fraction) {
        if (fraction >= shown + 0.1 || fraction == 1.0) {
            std::fprintf(stderr, "  progress %3.0f%% at %7.1f s\n", fraction * 100,
                         seconds(Clock::now() - start));
            shown = fraction;
        }
    });
    workspace::TFormMain form(platform);
    form.CSpinEditMatrixRows.setValue(n);
    form.CSpinEditMatrixCols.setValue(n);
    const auto timed = [&](const char* name, const std::function<void()>& command) {
        std::fprintf(stderr, "%s\n", name);
        nextSecond(platform);
        shown = -1.0;
        start = Clock::now();
        command();
        requireQuiet(platform);
        std::printf("%-28s %9.2f s\n", name, seconds(Clock::now() - start));
        std::fflush(stdout);
    };
    timed("Rnd", [&] { form.BtnRndIntClick(); });
    timed("* (first operand)", [&] { form.BtnMultClick(); });
    timed("Rnd", [&] { form.BtnRndIntClick(); });
    timed("= (product)", [&] { form.BtnIsClick(); });
    timed("Rnd", [&] { form.BtnRndIntClick(); });
    timed("Inv", [&] { form.BtnInvClick(); });
    std::printf("editor %d x %d, top-left cell after Inv: %s\n", form.CSpinEditMatrixRows.value(),
                form.CSpinEditMatrixCols.value(), std::string(form.SGMatrix.cell(0, 0)).c_str());
    return 0;
}

void writeTexts(const char* path, const Texts& texts)
{
    std::ofstream out(path);
    for (const auto& row : texts) {
        for (std::size_t c = 0; c < row.size(); ++c)
            out << (c ? " " : "") << row[c];
        out << '\n';
    }
}

mathmatrix::Matrix valuesOf(const Texts& texts)
{
    const int rows = static_cast<int>(texts.size());
    const int cols = static_cast<int>(texts.front().size());
    mathmatrix::Matrix m(rows, cols);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c)
            m.SetCell(r, c, std::stod(texts[r][c]));
    return m;
}

// The function window's Solve, A from the editor, B stored.
int runSolve(int n, const char* aPath, const char* bPath, const char* outPath, int repeats)
{
    std::ifstream aIn(aPath);
    std::ifstream bIn(bPath);
    const Texts a = readOperand(aIn, n, n);
    const Texts b = readOperand(bIn, n, 1);
    const auto& catalogue = workspace::functionCatalogue();
    const auto solve = std::find_if(catalogue.begin(), catalogue.end(), [](const auto& entry) {
        return entry.name.rfind("Solve", 0) == 0;
    });
    if (solve == catalogue.end())
        throw std::runtime_error("the catalogue has no Solve");

    double best = 1e300;
    Texts result;
    for (int rep = 0; rep < repeats; ++rep) {
        MemoryPlatform platform;
        workspace::TFormMain form(platform);
        typeIntoEditor(form, b);
        form.EditName.setText("B");
        auto start = Clock::now();
        form.BtnAddClick();
        Clock::duration spent = Clock::now() - start;
        typeIntoEditor(form, a);
        start = Clock::now();
        form.ComBOperation.setItemIndex(static_cast<int>(solve - catalogue.begin()));
        form.BtnCallClick();
        // A from the editor, B the stored item (the list's first, the choice's second).
        form.FormFunctionCall.input(0).choice.setItemIndex(0);
        form.FormFunctionCall.input(1).choice.setItemIndex(1);
        form.FunctionCallOKClick();
        result = collect(form);
        spent += Clock::now() - start;
        requireQuiet(platform);
        if (form.CSpinEditMatrixRows.value() != n || form.CSpinEditMatrixCols.value() != 1)
            throw std::runtime_error("the editor does not show X");
        best = std::min(best, seconds(spent));
    }

    // The library call alone, on the values the editor reads.
    const mathmatrix::Matrix left = valuesOf(a);
    const mathmatrix::Matrix right = valuesOf(b);
    double kernel = 1e300;
    for (int rep = 0; rep < repeats; ++rep) {
        const auto start = Clock::now();
        left.SolvePivoting(right);
        kernel = std::min(kernel, seconds(Clock::now() - start));
    }
    writeTexts(outPath, result);
    std::printf("%.6f %.6f\n", best, kernel);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::string(argv[1]) == "large") {
        return runLarge(std::stoi(argv[2]));
    }
    if (argc >= 6 && std::string(argv[1]) == "solve") {
        return runSolve(std::stoi(argv[2]), argv[3], argv[4], argv[5],
                        argc > 6 ? std::stoi(argv[6]) : 3);
    }
    if (argc < 5) {
        std::cerr << "usage: tabulon_pipeline product|inverse|determinant|inverse-kept N INPUT "
                     "OUTPUT [REPEATS]\n"
                     "       tabulon_pipeline solve N A_INPUT B_INPUT OUTPUT [REPEATS]\n";
        return 2;
    }
    const bool keepSmall = std::string(argv[1]) == "inverse-kept";
    const std::string op = keepSmall ? "inverse" : argv[1];
    const int n = std::stoi(argv[2]);
    const int repeats = argc > 5 ? std::stoi(argv[5]) : 3;
    std::ifstream in(argv[3]);
    const Texts a = readOperand(in, n, n);
    const Texts b = op == "product" ? readOperand(in, n, n) : Texts{};

    double best = 1e300;
    Texts result;
    for (int rep = 0; rep < repeats; ++rep) {
        MemoryPlatform platform;
        workspace::TFormMain form(platform);
        form.CBAutoEPS.setChecked(!keepSmall);
        typeIntoEditor(form, a);
        Clock::duration spent{};
        auto start = Clock::now();
        if (op == "product") {
            form.BtnMultClick();
            spent += Clock::now() - start;
            typeIntoEditor(form, b);
            start = Clock::now();
            form.BtnIsClick();
        } else if (op == "inverse") {
            form.BtnInvClick();
        } else if (op == "determinant") {
            form.BtnDefClick();
        } else {
            std::cerr << "unknown job " << op << "\n";
            return 2;
        }
        result = collect(form);
        spent += Clock::now() - start;
        requireQuiet(platform);
        best = std::min(best, seconds(spent));
    }

    // The library call alone, on the values the editor reads.
    double kernel = 1e300;
    for (int rep = 0; rep < repeats; ++rep) {
        mathmatrix::Matrix left(n, n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c)
                left.SetCell(r, c, std::stod(a[r][c]));
        mathmatrix::Matrix right(std::max(1, static_cast<int>(b.size())),
                                 std::max(1, static_cast<int>(b.size())));
        for (int r = 0; r < static_cast<int>(b.size()); ++r)
            for (int c = 0; c < n; ++c)
                right.SetCell(r, c, std::stod(b[r][c]));
        const auto start = Clock::now();
        if (op == "product")
            left.Multiply(right);
        else if (op == "inverse")
            left.Inverse();
        else
            left.Determinant();
        kernel = std::min(kernel, seconds(Clock::now() - start));
    }

    writeTexts(argv[4], result);
    std::printf("%.6f %.6f\n", best, kernel);
    return 0;
}
