// Fractions in tables read by the floating mode.
#include "main/table/table_text.h"
#include "main/text/number_text.h"

#include <cmath>

namespace workspace {

// Returns nullopt alike for a field without '/', one that doesn't parse and one whose double isn't
// finite, so the caller can't tell which.
std::optional<std::string> floatingFractionText(std::string_view field, char decimalSeparator)
{
    if (field.find('/') == std::string_view::npos) {
        return std::nullopt;
    }
    const std::optional<exact::Rational> value = exact::Rational::parse(field);
    if (!value) {
        return std::nullopt;
    }
    // From here on only the double counts: 1/3 keeps no more than double precision.
    const double nearest = value->toDouble();
    if (!std::isfinite(nearest)) {
        return std::nullopt;
    }
    return exactNumberText(nearest, decimalSeparator);
}

} // namespace workspace
