// Exchange with numpy, bit for bit: what Export Matrix writes, numpy.loadtxt reads to the same
// doubles, and what numpy.savetxt writes, Import Matrix reads to the same doubles. Runs
// Debian's python3 with python3-numpy; skipped where they are missing.
#include "temp_folder.h"
#include "workspace_fixture.h"

#include "main/files/file_io.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <sstream>
#include <string>

namespace workspace {
namespace {

namespace fs = std::filesystem;

constexpr const char* kPython = "/usr/bin/python3";

bool haveNumpy()
{
    const std::string command = std::string(kPython) + " -c 'import numpy' >/dev/null 2>&1";
    return fs::exists(kPython) && std::system(command.c_str()) == 0;
}

// Doubles of every magnitude: random bit patterns (the non-finite ones left out), the
// extremes and the subnormals.
Rows exchangeMatrix()
{
    Rows rows(24, std::vector<double>(17));
    std::uint64_t state = 0x2545F4914F6CDD1Dull;
    for (auto& row : rows) {
        for (double& x : row) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            x = std::bit_cast<double>(state);
            // -0 reads as 0 in the editor, so it cannot come back.
            if (!std::isfinite(x) || x == 0)
                x = 1.0 / 3.0;
        }
    }
    rows[0][0] = std::numeric_limits<double>::max();
    rows[0][1] = -std::numeric_limits<double>::denorm_min();
    rows[0][2] = std::numeric_limits<double>::min();
    rows[0][3] = 0.1;
    rows[0][4] = 0;
    return rows;
}

std::string bitsText(const Rows& rows)
{
    std::ostringstream out;
    for (const auto& row : rows) {
        for (const double x : row)
            out << std::hex << std::bit_cast<std::uint64_t>(x) << ' ';
        out << '\n';
    }
    return out.str();
}

class TableNumpyTest : public WorkspaceTest
{
protected:
    // Runs a python script with numpy imported as np; returns whether it succeeded.
    bool python(const std::string& script) const
    {
        const std::string path = folder + "/script.py";
        std::ofstream(path) << "import numpy as np\n" << script;
        const std::string command = std::string(kPython) + " " + path;
        return std::system(command.c_str()) == 0;
    }

    // The rows of doubles in a numpy array's bits, as bitsText writes them.
    std::string loadBits(const std::string& file, const std::string& loadArguments) const
    {
        const std::string out = folder + "/bits.txt";
        EXPECT_TRUE(python("a = np.atleast_2d(np.loadtxt('" + file + "'" + loadArguments +
                           "))\n"
                           "with open('" +
                           out +
                           "', 'w') as f:\n"
                           "    for row in a.view(np.uint64):\n"
                           "        f.write(''.join('%x ' % v for v in row) + '\\n')\n"));
        return readWholeFile(out, 1 << 20);
    }

    TempFolder temp{"tabulon-numpy"};
    const std::string& folder = temp.path();
};

TEST_F(TableNumpyTest, NumpyLoadtxtReadsExportedFilesBitForBit)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    const Rows matrix = exchangeMatrix();
    Texts texts;
    for (const auto& row : matrix) {
        texts.emplace_back();
        for (const double x : row)
            texts.back().push_back(exactNumberText(x, '.'));
    }
    type(texts);
    for (const char* name : {"m.txt", "m.csv"}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        platform.answerSaveFile(path);
        form->ExportMatrix1Click();
        EXPECT_EQ(loadBits(path, name[2] == 'c' ? ", delimiter=','" : ""), bitsText(matrix));
    }
}

TEST_F(TableNumpyTest, NumpySavetxtFilesImportBitForBit)
{
    if (!haveNumpy())
        GTEST_SKIP() << "python3-numpy is not installed";
    const Rows matrix = exchangeMatrix();
    std::string literal = "np.array([";
    for (const auto& row : matrix) {
        literal += "[";
        for (const double x : row) {
            std::ostringstream hex;
            hex << std::hexfloat << x;
            literal += "float.fromhex('" + hex.str() + "'),";
        }
        literal += "],";
    }
    literal += "])";
    for (const auto& [name, delimiter] :
         {std::pair{"n.txt", ""}, std::pair{"n.csv", ", delimiter=','"}}) {
        SCOPED_TRACE(name);
        const std::string path = folder + "/" + name;
        ASSERT_TRUE(python("np.savetxt('" + path + "', " + literal + delimiter + ")\n"));
        form->CSpinEditMatrixRows.setValue(1);
        form->CSpinEditMatrixCols.setValue(1);
        platform.answerOpenFile(path);
        form->ImportMatrix1Click();
        EXPECT_TRUE(platform.errors().empty());
        EXPECT_EQ(bitsText(readMatrix()), bitsText(matrix));
    }
}

} // namespace
} // namespace workspace
