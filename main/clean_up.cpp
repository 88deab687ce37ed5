/*
 * Sets small values in the editor to zero, on request by a plain threshold or automatically by the
 * residue rules. Both ways take the tolerance from EditEPS, read the editor's value, change it and
 * show it again. A single number is handled directly, while a matrix runs as a long job.
 */
#include "main/main.h"
#include "main/number_text.h"
#include "main/residues.h"
#include "main/values.h"

#include <cmath>
#include <exception>

namespace workspace {

namespace {
constexpr double kDefaultEps = 1e-6;
}

void TFormMain::ShowError(const std::string& text)
{
    m_platform.showError(text);
}

// Returns false after showing the message of a std::exception; a thrown object of another type
// passes on to the caller.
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

void TFormMain::autoCleanUp(std::optional<double> determinantScale)
{
    if (CBAutoEPS.checked())
        cleanUpEditor(CleanUpRule::Residues, determinantScale);
}

void TFormMain::BtnByEPSClick()
{
    cleanUpEditor(CleanUpRule::Threshold, std::nullopt);
}

void TFormMain::cleanUpEditor(CleanUpRule rule, std::optional<double> determinantScale)
{
    const char separator = m_platform.decimalSeparator();
    double eps = kDefaultEps;
    // Text that is no number is replaced by the default, so the field shows the tolerance in use.
    if (const auto typed = textToNumber(EditEPS.text(), separator))
        eps = *typed;
    else
        EditEPS.setText(numberToText(kDefaultEps, separator));

    const std::unique_ptr<mathmatrix::MatrixObject> value = ReadEditor();
    if (isSingle(*value)) {
        auto& single = asSingle(*value);
        if (rule == CleanUpRule::Threshold) {
            // The negated comparison also zeroes a NaN. With eps 1e-6, 5e-7 becomes 0 and 1e-6
            // stays.
            if (!(std::fabs(single.Value) >= eps))
                single.Value = 0.0;
        } else if (determinantScale && isDeterminantResidue(single.Value, eps, *determinantScale)) {
            single.Value = 0.0;
        }
        ShowValue(value.get());
        return;
    }
    try {
        runGuarded([&] {
            auto& matrix = asMatrix(*value);
            m_platform.runLong(jobText("Removing small entries", matrix),
                               [&](const mathmatrix::Progress&) {
                                   if (rule == CleanUpRule::Threshold)
                                       matrix.RemoveLessThan(eps);
                                   else
                                       removeResidues(matrix, eps);
                               });
            // Not reached when the job throws, so the editor then keeps its texts.
            ShowValue(value.get());
        });
    } catch (const mathmatrix::Cancelled&) {
    }
}

} // namespace workspace
