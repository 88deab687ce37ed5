// The workspace's exact values: a rational matrix and a rational number, held where every other
// value is held (FirstOperand, UndoValue, a list item) as a mathmatrix::MatrixObject of a Kind of
// their own, so that a stored matrix remembers whether it is exact and no holder changes.
//
// The mode decides which library computes: in exact mode every operand enters as an exact value
// (a double as the exact value of its shortest round-trip text, so 0.1 stays 1/10), in the
// floating mode every operand enters as doubles (p/q as the double nearest to it).
#pragma once

#include "exact/exact.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdint>
#include <memory>
#include <thread>
#include <utility>

namespace workspace {

// Codes of MatrixObject::Kind beside kKindMatrix (0) and kKindSingle (1).
inline constexpr std::uint8_t kKindExactMatrix = 2;
inline constexpr std::uint8_t kKindExactSingle = 3;

class ExactMatrix final : public mathmatrix::MatrixObject
{
public:
    explicit ExactMatrix(exact::RationalMatrix value) : Value(std::move(value))
    {
        Kind = kKindExactMatrix;
    }
    ExactMatrix(const ExactMatrix&) = default;
    ExactMatrix& operator=(const ExactMatrix&) = delete;

    exact::RationalMatrix Value;
};

class ExactSingle final : public mathmatrix::MatrixObject
{
public:
    explicit ExactSingle(exact::Rational value = exact::Rational()) : Value(std::move(value))
    {
        Kind = kKindExactSingle;
    }
    ExactSingle(const ExactSingle&) = default;
    ExactSingle& operator=(const ExactSingle&) = delete;

    exact::Rational Value;
};

inline bool isExactMatrix(const mathmatrix::MatrixObject& value)
{
    return value.Kind == kKindExactMatrix;
}

inline bool isExactSingle(const mathmatrix::MatrixObject& value)
{
    return value.Kind == kKindExactSingle;
}

inline bool isExact(const mathmatrix::MatrixObject& value)
{
    return isExactMatrix(value) || isExactSingle(value);
}

// Only for a value whose Kind is kKindExactMatrix.
inline const exact::RationalMatrix& asExactMatrix(const mathmatrix::MatrixObject& value)
{
    return static_cast<const ExactMatrix&>(value).Value;
}

inline exact::RationalMatrix& asExactMatrix(mathmatrix::MatrixObject& value)
{
    return static_cast<ExactMatrix&>(value).Value;
}

// Only for a value whose Kind is kKindExactSingle.
inline const exact::Rational& asExactSingle(const mathmatrix::MatrixObject& value)
{
    return static_cast<const ExactSingle&>(value).Value;
}

inline exact::Rational& asExactSingle(mathmatrix::MatrixObject& value)
{
    return static_cast<ExactSingle&>(value).Value;
}

// The value as an exact one: a copy of an exact value; a double as the exact value of its
// shortest round-trip text (0.1 is 1/10, 1.0/3 is 3333333333333333/10000000000000000). Large
// matrices are converted on several workers.
std::unique_ptr<mathmatrix::MatrixObject> exactValueOf(const mathmatrix::MatrixObject& value);
exact::RationalMatrix exactMatrixOf(const mathmatrix::MatrixObject& matrix); // a matrix's
exact::Rational exactNumberOf(const mathmatrix::MatrixObject& single);       // a number's

// The value in doubles: a copy of a floating value; each exact entry as the double nearest to
// it. An entry beyond the double range throws FloatingPointError (overflow): every double that
// enters a matrix is finite.
std::unique_ptr<mathmatrix::MatrixObject> floatingValueOf(const mathmatrix::MatrixObject& value);
std::unique_ptr<mathmatrix::Matrix> floatingMatrixOf(const mathmatrix::MatrixObject& matrix);

// The nearest double of an exact number, refused as floatingValueOf refuses.
double nearestDouble(const exact::Rational& number);

// Gives back FLINT's cache of numbers of a worker thread of mathmatrix::runChunks when a chunk
// that made exact numbers ends there: those threads end with the call, and FLINT frees a
// thread's cache only when asked (exact's own workers ask as they end). Nothing on the calling
// thread, which lives on. The numbers the chunk made that live on stay valid.
class WorkerNumbers
{
public:
    explicit WorkerNumbers(std::thread::id caller)
        : m_onWorker(std::this_thread::get_id() != caller)
    {
    }
    ~WorkerNumbers();
    WorkerNumbers(const WorkerNumbers&) = delete;
    WorkerNumbers& operator=(const WorkerNumbers&) = delete;

private:
    bool m_onWorker;
};

// An operand as exact mode computes with it: the value itself when it is exact, else its exact
// conversion, held here. The value must outlive this.
class ExactOperand
{
public:
    explicit ExactOperand(const mathmatrix::MatrixObject& value);
    bool isMatrix() const { return isExactMatrix(*m_value); }
    const exact::RationalMatrix& matrix() const { return asExactMatrix(*m_value); }
    const exact::Rational& number() const { return asExactSingle(*m_value); }

private:
    std::unique_ptr<mathmatrix::MatrixObject> m_converted;
    const mathmatrix::MatrixObject* m_value;
};

} // namespace workspace
