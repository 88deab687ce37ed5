// Small RAII holders of FLINT values for the library's own working storage.
#pragma once

#include <flint/fmpq.h>
#include <flint/fmpq_mat.h>
#include <flint/fmpz.h>
#include <flint/fmpz_mat.h>
#include <flint/fmpz_vec.h>
#include <flint/nmod_mat.h>

namespace exact::detail {

// Owns one number, 0 at first. Copying is deleted because a member-wise copy would leave two
// holders clearing the same storage.
class Integer
{
public:
    Integer() { fmpz_init(m_value); }
    Integer(const Integer&) = delete;
    Integer& operator=(const Integer&) = delete;
    ~Integer() { fmpz_clear(m_value); }

    fmpz* get() { return m_value; }
    const fmpz* get() const { return m_value; }
    // The conversions let a holder stand directly as an argument of a FLINT call; a const holder
    // offers only the read-only pointer.
    operator fmpz*() { return m_value; }
    operator const fmpz*() const { return m_value; }

private:
    fmpz_t m_value;
};

// Owns a matrix whose entries start at 0. The shape is read from the FLINT struct itself, so it
// stays right after fmpz_mat_swap has exchanged the contents of two holders, as adjugateSolve does
// to hand over its result.
class IntegerMatrix
{
public:
    IntegerMatrix(slong rows, slong cols) { fmpz_mat_init(m_value, rows, cols); }
    IntegerMatrix(const IntegerMatrix&) = delete;
    IntegerMatrix& operator=(const IntegerMatrix&) = delete;
    ~IntegerMatrix() { fmpz_mat_clear(m_value); }

    fmpz_mat_struct* get() { return m_value; }
    const fmpz_mat_struct* get() const { return m_value; }
    operator fmpz_mat_struct*() { return m_value; }
    operator const fmpz_mat_struct*() const { return m_value; }
    // Points into the matrix's own storage, without a range check; the pointer must not be used
    // after the matrix is cleared.
    fmpz* at(slong i, slong j) { return fmpz_mat_entry(m_value, i, j); }
    const fmpz* at(slong i, slong j) const { return fmpz_mat_entry(m_value, i, j); }
    slong rows() const { return m_value->r; }
    slong cols() const { return m_value->c; }

private:
    fmpz_mat_t m_value;
};

// Owns a matrix of word-size residues, 0 at first. The modulus is stored with the entries, so
// FLINT calls on it need no separate prime.
class ModularMatrix
{
public:
    ModularMatrix(slong rows, slong cols, mp_limb_t prime)
    {
        nmod_mat_init(m_value, rows, cols, prime);
    }
    ModularMatrix(const ModularMatrix&) = delete;
    ModularMatrix& operator=(const ModularMatrix&) = delete;
    ~ModularMatrix() { nmod_mat_clear(m_value); }

    nmod_mat_struct* get() { return m_value; }
    const nmod_mat_struct* get() const { return m_value; }
    operator nmod_mat_struct*() { return m_value; }
    operator const nmod_mat_struct*() const { return m_value; }

private:
    nmod_mat_t m_value;
};

// The window of rows [r1, r2) and columns [c1, c2) of a modular matrix: a view on its entries,
// cleared on leaving the scope.
class ModularWindow
{
public:
    // The corners come as row, column, row, column, with the second one exclusive: (a, 0, 2, 2, 5)
    // views 2 rows and 3 columns. Writing through the window changes a, despite the const pointer,
    // and a must outlive it.
    ModularWindow(const nmod_mat_struct* a, slong r1, slong c1, slong r2, slong c2)
    {
        nmod_mat_window_init(m_value, a, r1, c1, r2, c2);
    }
    ModularWindow(const ModularWindow&) = delete;
    ModularWindow& operator=(const ModularWindow&) = delete;
    ~ModularWindow() { nmod_mat_window_clear(m_value); }
    operator nmod_mat_struct*() { return m_value; }

private:
    nmod_mat_t m_value;
};

// A vector of n fmpz, all 0 at first.
class IntegerVector
{
public:
    explicit IntegerVector(slong n) : m_size(n), m_values(_fmpz_vec_init(n)) {}
    IntegerVector(const IntegerVector&) = delete;
    IntegerVector& operator=(const IntegerVector&) = delete;
    ~IntegerVector() { _fmpz_vec_clear(m_values, m_size); }

    fmpz* data() { return m_values; }
    const fmpz* data() const { return m_values; }
    // Gives a pointer to element i, not a reference, ready for a FLINT call; i is not checked
    // against the size.
    fmpz* operator[](slong i) { return m_values + i; }
    const fmpz* operator[](slong i) const { return m_values + i; }
    slong size() const { return m_size; }

private:
    // Kept because _fmpz_vec_clear needs the length the vector was created with.
    slong m_size;
    fmpz* m_values;
};

} // namespace exact::detail
