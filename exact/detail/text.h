// Texts of FLINT values, shared by Rational and RationalMatrix.
#pragma once

#include <flint/fmpq.h>
#include <string>

namespace exact::detail {

// Appends "p" or "p/q" (Rational::text) without a temporary string.
void appendFractionText(std::string& out, const fmpq* value);

} // namespace exact::detail
