// The memory estimates behind ResultTooLarge.
#pragma once

#include <cstdint>

namespace exact::detail {

// Throws ResultTooLarge when bytes exceed three quarters of MemoryLimit().
void requireMemory(double bytes);

// The bytes an fmpz of the given size takes: the word itself, and beyond the small range its
// GMP number (struct and limbs, with the allocator's overhead).
double integerBytes(double bits);

// The bytes of a matrix of count rational entries whose numerators and denominators have about
// the given sizes.
double rationalEntriesBytes(double count, double numeratorBits, double denominatorBits);

} // namespace exact::detail
