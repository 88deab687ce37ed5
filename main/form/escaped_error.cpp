/*
 * Turns the exception being handled into a kind and a message by rethrowing it and sorting it by
 * type.
 */
#include "main/form/escaped_error.h"

#include "exact/errors.h"
#include "main/text/number_text.h"
#include "mathmatrix/errors.h"

#include <exception>

namespace workspace {

EscapedError describeEscapedError() noexcept
{
    using Kind = EscapedError::Kind;
    try {
        // Needs a current exception: with none being handled, this throw ends the program through
        // std::terminate.
        throw;
    } catch (const mathmatrix::Cancelled& cancel) {
        return {Kind::Cancel, cancel.what()};
    } catch (const exact::Cancelled& cancel) {
        return {Kind::Cancel, cancel.what()};
    } catch (const mathmatrix::FloatingPointError& error) {
        return {Kind::Error, error.what()};
    } catch (const ConversionError& error) {
        return {Kind::Error, error.what()};
    } catch (const std::exception& error) {
        return {Kind::Error, error.what()};
    } catch (...) {
        return {Kind::Unknown, "Unknown error"};
    }
}

} // namespace workspace
