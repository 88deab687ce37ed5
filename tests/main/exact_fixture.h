// The workspace in exact mode, once under a point and once under a comma locale, with helpers
// for exact values.
#pragma once

#include "workspace_fixture.h"

#include "main/controls/values.h"

#include <memory>
#include <string>

namespace workspace {

class ExactTest : public LocaleTest
{
protected:
    ExactTest() { form->CBExact.setChecked(true); }

    // An exact matrix from entry texts ("1/3"), for the list and the function inputs.
    static std::unique_ptr<ExactMatrix> exactMatrix(const Texts& texts)
    {
        exact::RationalMatrix matrix(static_cast<std::int32_t>(texts.size()),
                                     static_cast<std::int32_t>(texts[0].size()));
        for (std::size_t r = 0; r < texts.size(); ++r)
            for (std::size_t c = 0; c < texts[r].size(); ++c)
                matrix.set(static_cast<int>(r), static_cast<int>(c),
                           *exact::Rational::parse(texts[r][c]));
        return std::make_unique<ExactMatrix>(std::move(matrix));
    }

    // Texts with the locale's separator in place of every '.'.
    Texts local(Texts texts) const
    {
        for (auto& row : texts)
            for (auto& text : row)
                for (char& c : text)
                    if (c == '.')
                        c = platform.decimalSeparator();
        return texts;
    }
};

} // namespace workspace
