/*
 * Throws library, standard and foreign exceptions and checks the kind and message that
 * describeEscapedError gives each of them. Every table row carries a callable that throws; the
 * loop runs it in a try block and asks for the description inside the catch-all, because the call
 * takes no argument and depends on the exception being handled at that moment.
 */
#include "main/form/escaped_error.h"
#include "main/text/number_text.h"
#include "mathmatrix/errors.h"

#include <functional>
#include <gtest/gtest.h>
#include <new>
#include <stdexcept>
#include <string>

namespace workspace {
namespace {

using Kind = EscapedError::Kind;

TEST(EscapedError, EachKindOfEscapeIsDescribed)
{
    struct Case
    {
        const char* name;
        std::function<void()> raise;
        Kind kind;
        std::string message;
    };
    // The text of bad_alloc belongs to the standard library, so that row asks the library for it
    // instead of spelling it out.
    const Case cases[] = {
        {"Cancel", [] { throw mathmatrix::Cancelled(); }, Kind::Cancel, "Cancelled"},
        {"FloatingPoint",
         [] {
             throw mathmatrix::FloatingPointError(
                 mathmatrix::FloatingPointError::Fault::DivisionByZero);
         },
         Kind::Error, "Floating point division by zero"},
        {"Conversion", [] { textToNumberOrThrow("x", '.'); }, Kind::Error,
         "'x' is not a valid floating point value"},
        {"Library", [] { throw std::logic_error("This matrix isn't square."); }, Kind::Error,
         "This matrix isn't square."},
        {"OutOfMemory", [] { throw std::bad_alloc(); }, Kind::Error, std::bad_alloc().what()},
        {"Foreign", [] { throw 42; }, Kind::Unknown, "Unknown error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.raise();
            ADD_FAILURE() << "nothing thrown";
        } catch (...) {
            const EscapedError escaped = describeEscapedError();
            EXPECT_EQ(escaped.kind, c.kind);
            EXPECT_EQ(escaped.message, c.message);
        }
    }
}

} // namespace
} // namespace workspace
