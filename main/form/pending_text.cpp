/*
 * Tests the operand's kind in turn, matrix, exact single, then plain single, and appends a space
 * and the operator to its text.
 */
#include "main/form/pending_text.h"

#include "main/controls/values.h"
#include "main/text/number_text.h"

namespace workspace {

std::string pendingOperationText(const mathmatrix::MatrixObject& first, char operatorSymbol,
                                 char decimalSeparator)
{
    std::string text;
    if (hasMatrixShape(first)) {
        text = shapeText(first) + " matrix";
    } else if (isExactSingle(first)) {
        text = asExactSingle(first).text();
    } else {
        // Of the three forms, only this one uses the locale's separator.
        text = numberToText(asSingle(first).Value, decimalSeparator);
    }
    text += ' ';
    text += operatorSymbol;
    return text;
}

} // namespace workspace
