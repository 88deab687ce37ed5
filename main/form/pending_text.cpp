#include "main/form/pending_text.h"

#include "main/controls/values.h"
#include "main/text/number_text.h"

namespace workspace {

std::string pendingOperationText(const mathmatrix::MatrixObject& first, char operatorSymbol,
                                 char decimalSeparator)
{
    std::string text = isMatrix(first) ? shapeText(first) + " matrix"
                                       : numberToText(asSingle(first).Value, decimalSeparator);
    text += ' ';
    text += operatorSymbol;
    return text;
}

} // namespace workspace
