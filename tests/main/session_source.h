// A session built in memory for writeSession, and what the session tests look at in a reading.
#pragma once

#include "main/session/document.h"

#include <bit>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace workspace {

// A session built in memory, the source for writeSession.
struct Source
{
    std::vector<std::pair<std::string, std::unique_ptr<mathmatrix::MatrixObject>>> matrices;
    int rows = 1;
    int cols = 1;
    bool single = false;
    std::map<std::pair<int, int>, std::string> cells; // (col, row)
    bool removeLessThan = true;
    std::string eps = "0,000001";

    SessionView view() const
    {
        SessionView view;
        for (const auto& [name, value] : matrices)
            view.matrices.push_back({name, value.get()});
        view.rows = rows;
        view.cols = cols;
        view.single = single;
        view.cell = [this](int col, int row) -> std::string_view {
            const auto found = cells.find({col, row});
            return found == cells.end() ? std::string_view() : std::string_view(found->second);
        };
        view.removeLessThan = removeLessThan;
        view.eps = eps;
        return view;
    }
};

inline std::unique_ptr<mathmatrix::Matrix> rowOf(const std::vector<double>& values)
{
    auto matrix = std::make_unique<mathmatrix::Matrix>(1, static_cast<int>(values.size()));
    for (std::size_t c = 0; c < values.size(); ++c)
        matrix->Entries[0][c] = values[c]; // SetCell would keep +0.0 for -0.0
    return matrix;
}

inline std::uint64_t bits(double x)
{
    return std::bit_cast<std::uint64_t>(x);
}

inline const mathmatrix::Matrix& matrixOf(const Session& session, std::size_t i)
{
    return static_cast<const mathmatrix::Matrix&>(*session.matrices.at(i).value);
}

} // namespace workspace
