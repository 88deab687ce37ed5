// The one check of a thrown error for every suite: by exact type and what() text. The value
// library's FloatingPointError and Cancelled and the workspace's ConversionError are no
// std::exception, so gmock's Throws and ThrowsMessage do not take them.
#pragma once

#include <exception>
#include <gtest/gtest.h>
#include <string>
#include <typeinfo>

namespace tabulon::testing {

// Whether calling f throws exactly E (not a class derived from it) with what() == message.
// Use as EXPECT_TRUE(throwsExactly<std::logic_error>([] { ... }, "This matrix isn't square."));
template <class E, class F>
::testing::AssertionResult throwsExactly(F&& f, const std::string& message)
{
    try {
        f();
    } catch (const E& e) {
        if (typeid(e) != typeid(E)) {
            return ::testing::AssertionFailure() << "threw the derived " << typeid(e).name();
        }
        if (message != e.what()) {
            return ::testing::AssertionFailure() << "threw \"" << e.what() << "\"";
        }
        return ::testing::AssertionSuccess();
    } catch (const std::exception& e) {
        return ::testing::AssertionFailure()
               << "threw " << typeid(e).name() << " \"" << e.what() << "\"";
    } catch (...) {
        return ::testing::AssertionFailure() << "threw something else";
    }
    return ::testing::AssertionFailure() << "threw nothing";
}

} // namespace tabulon::testing
