/*
 * Sets small entries of the editor's value to zero, either at the button's request or after a
 * command. The button compares entries with EPS; the automatic way goes by the residue rules and,
 * for a single number, by the determinant's scale. Both meet in cleanUpEditor, which reads EPS for
 * the current mode and hands the work to runCommand. The two policies used there ask for no
 * clean-up of their own, which keeps the chain from calling itself again.
 */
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
    // Exact results hold no rounding residues.
    if (CBAutoEPS.checked() && !CBExact.checked()) {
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
    // Exact mode compares with EPS's exact value, read as the cells are (either separator).
    exact::Rational exactEps(1, 1000000);
    if (CBExact.checked()) {
        if (const auto typed = exact::Rational::parse(EditEPS.text())) {
            exactEps = *typed;
        } else {
            // The field is rewritten too, so the user sees the limit that was applied.
            EditEPS.setText(numberToText(kDefaultEps, separator));
        }
    } else if (const auto typed = textToNumber(EditEPS.text(), separator)) {
        eps = *typed;
    } else {
        EditEPS.setText(numberToText(kDefaultEps, separator));
    }

    const bool single = CBSingle.checked();
    runCommand(single ? policy::kSingleInPlace : policy::kCleanUpMatrix,
               {.what = "Removing small entries",
                .compute =
                    [&](mathmatrix::MatrixObject* value, const mathmatrix::Progress&) {
                        if (isExactSingle(*value)) {
                            exact::Rational& number = asExactSingle(*value);
                            // Strictly less: with EPS 1/1000 the number 1/1000 stays and -1/2000
                            // becomes 0.
                            if (number.abs() < exactEps) {
                                number = exact::Rational();
                            }
                        } else if (isExactMatrix(*value)) {
                            asExactMatrix(*value).RemoveLessThan(exactEps);
                        } else if (isSingle(*value)) {
                            auto& number = asSingle(*value);
                            // Without a determinant's scale the residue rule leaves a single
                            // number alone.
                            if (rule == CleanUpRule::Threshold) {
                                // The negated comparison also catches NaN, which a plain "less
                                // than" would let through.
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
                        // The value was changed in place, so the result is empty and showsOperand
                        // has the operand shown.
                        return Command::Value();
                    },
                .showsOperand = true});
}

} // namespace workspace
