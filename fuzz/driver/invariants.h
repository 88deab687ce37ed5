// What holds after every handler of TFormMain, whatever the user did before.
#pragma once

#include "main/form/main.h"
#include "mathmatrix/mathmatrix.h"

#include <string>

namespace reliability {

// "" when every invariant holds, otherwise a description of the first one that fails:
// the spinners stay within 1..10000 and equal the grid's counts; Single is checked only at
// 1 x 1 and enabled exactly there; every list item holds a value of a known kind; the
// selected item, the focused item and SelectedItem are items of the list or none; no value is
// held twice (by two members, or by a member and an item).
std::string findViolation(const workspace::TFormMain& form);

// "" when every entry of value is finite (the value library turns every non-finite result
// into a FloatingPointError, so nothing else may ever be held), otherwise where it is not.
std::string findNonFinite(const mathmatrix::MatrixObject& value);

} // namespace reliability
