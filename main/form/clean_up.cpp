#include "main/controls/values.h"
#include "main/form/main.h"
#include "main/form/residues.h"
#include "main/text/number_text.h"

#include <cmath>

namespace workspace {

namespace {
constexpr double kDefaultEps = 1e-6;
}

void TFormMain::autoCleanUp(std::optional<double> determinantScale)
{
    if (CBAutoEPS.checked()) {
        cleanUpEditor(CleanUpRule::Residues, determinantScale);
    }
}

void TFormMain::BtnByEPSClick()
{
    cleanUpEditor(CleanUpRule::Threshold, std::nullopt);
}

void TFormMain::cleanUpEditor(CleanUpRule rule, std::optional<double> determinantScale)
{
    const char separator = m_platform.decimalSeparator();
    double eps = kDefaultEps;
    if (const auto typed = textToNumber(EditEPS.text(), separator)) {
        eps = *typed;
    } else {
        EditEPS.setText(numberToText(kDefaultEps, separator));
    }

    const bool single = CBSingle.checked();
    runCommand(single ? policy::kSingleInPlace : policy::kCleanUpMatrix,
               {.what = "Removing small entries",
                .compute =
                    [&](mathmatrix::MatrixObject* value, const mathmatrix::Progress&) {
                        if (isSingle(*value)) {
                            auto& number = asSingle(*value);
                            if (rule == CleanUpRule::Threshold) {
                                if (!(std::fabs(number.Value) >= eps)) {
                                    number.Value = 0.0;
                                }
                            } else if (determinantScale &&
                                       isDeterminantResidue(number.Value, eps, *determinantScale)) {
                                number.Value = 0.0;
                            }
                        } else if (rule == CleanUpRule::Threshold) {
                            asMatrix(*value).RemoveLessThan(eps);
                        } else {
                            removeResidues(asMatrix(*value), eps);
                        }
                        return Command::Value();
                    },
                .showsOperand = true});
}

} // namespace workspace
