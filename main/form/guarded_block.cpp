// The guarded block every command runs in: a refusal of the value library or of a format
// (std::exception) becomes an error box, and the command ends there. FloatingPointError, the
// conversion error and Cancelled are no std::exception and pass to the caller.
#include "main/form/main.h"

#include <exception>

namespace workspace {

void TFormMain::ShowError(const std::string& text)
{
    m_platform.showError(text);
}

bool TFormMain::runGuarded(const std::function<void()>& block)
{
    try {
        block();
        return true;
    } catch (const std::exception& error) {
        ShowError(error.what());
        return false;
    }
}

} // namespace workspace
