// The matrices the steps are checked on: 3 x 3 and 4 x 4 of integers and of fractions, with a
// zero pivot that forces an exchange, singular ones, and ones where the keypad's guard takes
// partial pivoting; and systems [A | B].
#pragma once

#include "exact/exact.h"
#include "main/steps/step_input.h"

#include <cstdint>
#include <string>
#include <vector>

namespace workspace::steps::testing {

using Rows = std::vector<std::vector<double>>;

using Texts = std::vector<std::vector<std::string>>;

// Each case's entries as texts: the exact mode reads them as fractions ("1/3", "0.1" is
// 1/10), the floating mode as the doubles nearest to them.
struct MatrixCase
{
    const char* name;
    Texts texts;
};

inline const std::vector<MatrixCase>& squareCases()
{
    static const std::vector<MatrixCase> cases = {
        {"Integers3", {{"3", "1", "2"}, {"1", "2", "1"}, {"2", "1", "3"}}},
        {"Inverse7", {{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}}},
        {"Integers4",
         {{"2", "1", "1", "0"}, {"4", "3", "3", "1"}, {"8", "7", "9", "5"}, {"6", "7", "9", "8"}}},
        {"Negative4",
         {{"-4", "2", "7", "1"},
          {"3", "-5", "2", "8"},
          {"1", "1", "-6", "2"},
          {"9", "-2", "3", "-7"}}},
        {"Decimals3", {{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.7"}, {"0.7", "0.8", "1"}}},
        {"Fractions3", {{"1/3", "1/2", "1/4"}, {"2/3", "1/7", "1/5"}, {"3/4", "1/6", "5/9"}}},
        {"Fractions4",
         {{"1/2", "1/3", "1/4", "1/5"},
          {"1/3", "1/4", "1/5", "1/6"},
          {"1/4", "1/5", "1/6", "1/7"},
          {"1/5", "1/6", "1/7", "1/8"}}},
        {"ZeroPivot3", {{"0", "1", "2"}, {"1", "0", "3"}, {"4", "-3", "8"}}},
        {"ZeroPivotLater3", {{"1", "2", "3"}, {"2", "4", "7"}, {"1", "3", "5"}}},
        {"Permutation4",
         {{"0", "1", "0", "0"}, {"1", "0", "0", "0"}, {"0", "0", "1", "0"}, {"0", "0", "0", "1"}}},
        {"ZeroPivotLater4",
         {{"1", "1", "0", "0"}, {"1", "1", "2", "0"}, {"0", "1", "1", "0"}, {"3", "0", "0", "1"}}},
        {"Singular3", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}},
        {"Singular4",
         {{"1", "2", "3", "4"},
          {"5", "6", "7", "8"},
          {"9", "10", "11", "12"},
          {"13", "14", "15", "16"}}},
        {"SingularDecimals3",
         {{"0.1", "0.2", "0.3"}, {"0.4", "0.5", "0.6"}, {"0.7", "0.8", "0.9"}}},
        // Singular: Det's formula gives 0, Tri's pivots are not 0 in the floating mode.
        {"SingularByDet3",
         {{"-0.9", "0.9", "0.9"}, {"0.9", "0.5", "-0.9"}, {"-2.7", "1.3", "2.7"}}},
        {"ZeroColumn3", {{"0", "1", "2"}, {"0", "3", "4"}, {"0", "5", "7"}}},
        {"UpperTriangular4",
         {{"2", "1", "3", "4"}, {"0", "3", "1", "2"}, {"0", "0", "4", "1"}, {"0", "0", "0", "5"}}},
        // A tiny first pivot: without a pivot search the entries grow by 1e14.
        {"Growth4",
         {{"1e-14", "1", "2", "1"},
          {"1", "1", "1", "2"},
          {"2", "1", "3", "1"},
          {"1", "3", "1", "1"}}},
        {"Growth3", {{"1e-14", "1", "2"}, {"1", "1", "1"}, {"2", "1", "3"}}},
        {"Zero4",
         {{"0", "0", "0", "0"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}, {"0", "0", "0", "0"}}},
        {"Identity3", {{"1", "0", "0"}, {"0", "1", "0"}, {"0", "0", "1"}}},
    };
    return cases;
}

struct SystemCase
{
    const char* name;
    Texts a;
    Texts b;
};

inline const std::vector<SystemCase>& systemCases()
{
    static const std::vector<SystemCase> cases = {
        {"Textbook3",
         {{"2", "1", "-1"}, {"-3", "-1", "2"}, {"-2", "1", "2"}},
         {{"8"}, {"-11"}, {"-3"}}},
        {"ZeroPivot3", {{"0", "2", "1"}, {"1", "1", "1"}, {"2", "1", "3"}}, {{"3"}, {"6"}, {"13"}}},
        {"Fractions3",
         {{"1/3", "1/2", "1/4"}, {"2/3", "1/7", "1/5"}, {"3/4", "1/6", "5/9"}},
         {{"1", "0"}, {"0", "1"}, {"2", "3"}}},
        {"Integers4",
         {{"2", "1", "1", "0"}, {"4", "3", "3", "1"}, {"8", "7", "9", "5"}, {"6", "7", "9", "8"}},
         {{"1"}, {"2"}, {"3"}, {"4"}}},
        {"Singular3", {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}, {{"1"}, {"2"}, {"3"}}},
    };
    return cases;
}

// The doubles nearest to the texts.
inline Rows doublesOf(const Texts& texts)
{
    Rows rows;
    for (const auto& row : texts) {
        rows.emplace_back();
        for (const std::string& text : row) {
            rows.back().push_back(exact::Rational::parse(text)->toDouble());
        }
    }
    return rows;
}

inline exact::RationalMatrix rationalsOf(const Texts& texts)
{
    exact::RationalMatrix m(static_cast<std::int32_t>(texts.size()),
                            static_cast<std::int32_t>(texts[0].size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts[i].size(); ++j) {
            m.set(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                  *exact::Rational::parse(texts[i][j]));
        }
    }
    return m;
}

// As the editor reads them: a zero is +0 (SetCell does not write -0 over the fresh +0).
template <class Number> StepInput<Number> inputOf(const Rows& rows)
{
    StepInput<Number> input;
    input.rows = static_cast<std::int32_t>(rows.size());
    input.cols = rows.empty() ? 0 : static_cast<std::int32_t>(rows[0].size());
    for (const auto& row : rows) {
        for (const double x : row) {
            input.entries.push_back(Number(x == 0.0 ? 0.0 : x));
        }
    }
    return input;
}

} // namespace workspace::steps::testing
