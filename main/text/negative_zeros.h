// Negative zeros of the editor's texts, for the commands that keep a value as typed (Add and
// Save to the list, Copy as Table, Export). ReadEditor writes an entry only where it differs
// from 0.0, so a cell reading "-0" gives +0.0 there, as every computation expects.
#pragma once

#include "main/controls/string_grid.h"
#include "mathmatrix/mathmatrix.h"

namespace workspace {

// Sets to -0.0 every entry of a matrix value, just read from grid by ReadEditor, whose cell
// text reads as a negative zero ("-0", "-0,0", "-0.000000000000000000e+00"); commaDecimal is
// ReadEditor's CommaDecimal. Only the filled cells are looked at. A single number keeps its
// sign already and is left as it is.
void keepNegativeZeros(const StringGrid& grid, mathmatrix::MatrixObject& value, char separator,
                       bool commaDecimal);

} // namespace workspace
