#include "main/text/cell_reader.h"

#include "exact/exact.h"
#include "main/text/number_text.h"

#include <algorithm>
#include <cmath>

namespace workspace {
// Exact mode writes fractions into cells, so a user who switches the mode off meets them: a
// fraction reads as the double nearest to it, rounded once from the exact quotient (dividing
// the two rounded doubles would round twice). One beyond the double range does not convert.
std::optional<double> fractionNumber(std::string_view text)
{
    if (text.find('/') == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<exact::Rational> fraction = exact::Rational::parse(text);
    if (!fraction) {
        return std::nullopt;
    }
    const double nearest = fraction->toDouble();
    if (!std::isfinite(nearest)) {
        return std::nullopt;
    }
    return nearest;
}

CellReading readCellText(std::string_view text, char separator, char wrong, char right,
                         std::string& scratch)
{
    bool replaced = false;
    // Only a text holding the wrong separator changes, so only that one is copied.
    if (text.find(wrong) != std::string_view::npos) {
        scratch.assign(text);
        std::replace(scratch.begin(), scratch.end(), wrong, right);
        text = scratch;
        replaced = true;
    }
    if (const auto number = textToNumber(text, separator)) {
        return {*number, replaced ? std::optional(text) : std::nullopt};
    }
    // A separator in a fraction makes it no fraction, so the text here is as typed.
    if (const auto number = fractionNumber(text)) {
        return {*number, std::nullopt};
    }
    return {0.0, std::string_view("0")};
}

} // namespace workspace
