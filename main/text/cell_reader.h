// The reading of one cell text into a number, the same for every path that reads the editor
// (ReadEditor's single number and its blocks of cells, main/text/bulk_text.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace workspace {

// What a cell reads as, and the text it holds afterwards when that differs from what it held.
struct CellReading
{
    double value = 0.0;
    std::optional<std::string_view> rewrite;
};

// Every `wrong` separator becomes `right`, then the text converts with textToNumber(text,
// separator), or as a fraction "p/q" (exact::Rational::parse: integers, q not 0) to the double
// nearest to p/q, the text kept: "1/3" reads as 0.3333333333333333. A text that does not
// convert, a fraction beyond the double range included, reads as 0 and is rewritten "0"; a
// text that converts is rewritten only when a separator was replaced. A rewrite may view
// scratch, which must outlive it.
// A fraction text "p/q" (exact::Rational::parse: integers, q not 0) as the double nearest to
// p/q; nullopt for any other text and for a fraction beyond the double range.
std::optional<double> fractionNumber(std::string_view text);

CellReading readCellText(std::string_view text, char separator, char wrong, char right,
                         std::string& scratch);

} // namespace workspace
