// What became of an error that escaped a handler: the text of the window's default error box,
// or a cancel, which is no error to report. One description for the window's dispatch, the
// start-up guard, the fuzz driver and the tests that drive the form as the window does.
#pragma once

namespace workspace {

struct EscapedError
{
    enum class Kind
    {
        Cancel, // mathmatrix::Cancelled: the command has put its state back; nothing to show
        Error,  // FloatingPointError, ConversionError or a std::exception: message is its what()
        Unknown // any other type: message is "Unknown error"
    };
    Kind kind;
    // "Cancelled" for a cancel. It may point into the exception: valid while the catch block
    // that asked runs (nothing is allocated, so that out of memory can still be told).
    const char* message;
};

// Only inside a catch block: describes the exception being handled.
EscapedError describeEscapedError() noexcept;

} // namespace workspace
