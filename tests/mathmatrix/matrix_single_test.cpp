/*
 * Pins down the scalar arithmetic of MatrixSingle: an operation takes the object as left operand
 * and hands back a new value object. The tests fix the operand order, the single rounding from a
 * wider format and the line between faults and ordinary results. Overflow, division by zero and
 * invalid operations throw FloatingPointError with a code and a matching message, while underflow
 * gives zero.
 */
#include "test_support.h"

#include "mathmatrix/mathmatrix.h"

#include <cfloat>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace mathmatrix {
namespace {

using testing::throwsExactly;

TEST(MatrixSingleTest, ConstructorsSetKind)
{
    const MatrixSingle blank;
    EXPECT_EQ(blank.Kind, kKindSingle);
    const MatrixSingle value(2.5);
    EXPECT_EQ(value.Kind, kKindSingle);
    EXPECT_EQ(value.Value, 2.5);
}

TEST(MatrixSingleArithmetic, FourOperations)
{
    const MatrixSingle seven(7.0);
    const MatrixSingle two(2.0);
    EXPECT_EQ(seven.Add(two)->Value, 9.0);
    EXPECT_EQ(seven.Subtract(two)->Value, 5.0);
    EXPECT_EQ(seven.Multiply(two)->Value, 14.0);
    EXPECT_EQ(seven.Divide(two)->Value, 3.5);
    EXPECT_EQ(two.Subtract(seven)->Value, -5.0) << "left operand minus right operand";
    EXPECT_EQ(seven.Add(two)->Kind, kKindSingle);
}

// The sum is carried with a 64-bit mantissa and rounded to double once: 1 + (2^-53 + 2^-105)
// becomes 1 + 2^-53 in the wide format, an exact tie, and rounds to even, 1.0. Plain double
// arithmetic would round up to 1 + 2^-52.
TEST(MatrixSingleArithmetic, SumIsCarriedWideAndRoundedOnce)
{
    const MatrixSingle one(1.0);
    // The two powers span exactly 53 bits, so tiny is held exactly as a double and the small part
    // is lost only in the addition.
    const MatrixSingle tiny(0x1p-53 + 0x1p-105);
    EXPECT_EQ(one.Add(tiny)->Value, 1.0);
}

TEST(MatrixSingleArithmetic, FloatingPointFaultsAreReported)
{
    struct Case
    {
        const char* name;
        // The lambdas capture the operands by reference, so the operands are declared before the
        // table and must outlive it.
        std::function<void()> operation;
        const char* message;
    };
    const MatrixSingle zero(0.0);
    const MatrixSingle negativeZero(-0.0);
    const MatrixSingle seven(7.0);
    const MatrixSingle huge(1e200);
    const MatrixSingle largest(DBL_MAX);
    // The numerator decides between the two zero-divisor faults: 7 / 0 is a division by zero, 0 /
    // 0 an invalid operation. Twice DBL_MAX still fits the wide format, so that overflow shows
    // only when the sum is narrowed to double.
    const Case cases[] = {
        {"7 / 0", [&] { seven.Divide(zero); }, "Floating point division by zero"},
        {"-7 / 0", [&] { MatrixSingle(-7.0).Divide(zero); }, "Floating point division by zero"},
        {"7 / -0", [&] { seven.Divide(negativeZero); }, "Floating point division by zero"},
        {"0 / 0", [&] { zero.Divide(zero); }, "Invalid floating point operation"},
        {"1e200 * 1e200", [&] { huge.Multiply(huge); }, "Floating point overflow"},
        {"max + max", [&] { largest.Add(largest); }, "Floating point overflow"},
        {"-max - max", [&] { MatrixSingle(-DBL_MAX).Subtract(largest); },
         "Floating point overflow"},
        {"1e200 / 1e-200", [&] { huge.Divide(MatrixSingle(1e-200)); }, "Floating point overflow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(throwsExactly<FloatingPointError>(c.operation, c.message));
    }
}

TEST(MatrixSingleArithmetic, FaultCodesMatchTheMessages)
{
    try {
        MatrixSingle(1.0).Divide(MatrixSingle(0.0));
        // Reached only if Divide returns normally; another exception type would also fail the
        // test, since the handler does not match it.
        FAIL() << "no error";
    } catch (const FloatingPointError& e) {
        EXPECT_EQ(e.fault(), FloatingPointError::Fault::DivisionByZero);
    }
    EXPECT_STREQ(FloatingPointError(FloatingPointError::Fault::Overflow).what(),
                 "Floating point overflow");
    EXPECT_STREQ(FloatingPointError(FloatingPointError::Fault::InvalidOperation).what(),
                 "Invalid floating point operation");
}

TEST(MatrixSingleArithmetic, UnderflowIsNoFault)
{
    // The exact product, 1e-400, lies below the smallest subnormal double (about 4.9e-324) and
    // rounds to zero.
    EXPECT_EQ(MatrixSingle(1e-200).Multiply(MatrixSingle(1e-200))->Value, 0.0);
    EXPECT_EQ(MatrixSingle(0.0).Divide(MatrixSingle(5.0))->Value, 0.0);
}

} // namespace
} // namespace mathmatrix
