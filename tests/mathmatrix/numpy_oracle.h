// numpy (Debian's python3-numpy, under /usr/bin/python3 whatever else PATH offers) as an
// independent oracle: the operands go to a python3 child as exact decimal texts, the result
// comes back the same way. Where python3 or numpy is absent the oracle says so and the test
// skips.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace mathmatrix::testing {

inline bool numpyAvailable()
{
    static const bool available =
        std::system("/usr/bin/python3 -c 'import numpy' >/dev/null 2>&1") == 0;
    return available;
}

// Evaluates a Python expression over the operands A, B, ... (numpy float64 arrays) and returns
// its value flattened in row order; nullopt when the child fails.
inline std::optional<std::vector<double>> numpyEvaluate(const std::string& expression,
                                                        const std::vector<const Matrix*>& operands)
{
    char path[] = "/tmp/tabulon-numpy-XXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) {
        return std::nullopt;
    }
    close(fd);
    {
        std::ofstream input(path);
        input.precision(17);
        for (const Matrix* m : operands) {
            input << m->Rows << ' ' << m->Cols;
            for (std::int32_t i = 0; i < m->Rows; ++i) {
                for (std::int32_t j = 0; j < m->Cols; ++j) {
                    input << ' ' << m->Entries[i][j];
                }
            }
            input << '\n';
        }
    }
    const std::string script =
        "import numpy as np, sys\n"
        "ops = []\n"
        "for line in open(sys.argv[1]):\n"
        "    v = line.split(); r, c = int(v[0]), int(v[1])\n"
        "    ops.append(np.array([float(x) for x in v[2:]]).reshape(r, c))\n"
        "names = dict(zip('ABCD', ops)); names['np'] = np\n"
        "out = np.atleast_1d(np.asarray(eval(sys.argv[2], names), dtype=float)).ravel()\n"
        "print(' '.join(repr(float(x)) for x in out))\n";
    // Script and expression travel in the environment, so no quoting of theirs meets the shell.
    setenv("TABULON_SCRIPT", script.c_str(), 1);
    setenv("TABULON_EXPRESSION", expression.c_str(), 1);
    const std::string command = "/usr/bin/python3 -c \"$TABULON_SCRIPT\" " + std::string(path) +
                                " \"$TABULON_EXPRESSION\" 2>/dev/null";
    std::optional<std::vector<double>> result;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::string text;
        char buffer[4096];
        while (const std::size_t count = std::fread(buffer, 1, sizeof buffer, pipe)) {
            text.append(buffer, count);
        }
        if (pclose(pipe) == 0) {
            std::istringstream stream(text);
            std::vector<double> values;
            for (double value; stream >> value;) {
                values.push_back(value);
            }
            result = std::move(values);
        }
    }
    std::remove(path);
    return result;
}

inline std::vector<double> entriesOf(const Matrix& m)
{
    std::vector<double> values;
    for (std::int32_t i = 0; i < m.Rows; ++i) {
        values.insert(values.end(), m.Entries[i], m.Entries[i] + m.Cols);
    }
    return values;
}

} // namespace mathmatrix::testing
