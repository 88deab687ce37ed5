// The status bar's pending part: the operation waiting for "=", with its first operand.
#pragma once

#include "mathmatrix/mathmatrix.h"

#include <string>

namespace workspace {

// The pending part for a first operand and its operator: "3 x 2 matrix +" for a matrix of 3
// rows and 2 columns, "2,5 *" for the single number 2.5 under a comma locale.
std::string pendingOperationText(const mathmatrix::MatrixObject& first, char operatorSymbol,
                                 char decimalSeparator);

} // namespace workspace
