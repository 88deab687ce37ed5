// A trace's document: each number's text and each row's control check by the arithmetic A.
#pragma once

#include "main/steps/document.h"
#include "main/steps/trace.h"

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace workspace::steps {

namespace detail {

// Whether the carried control value still agrees with the row's sum: exactly in the exact
// mode; in the floating mode within the clean-up's relative rule, |difference| <= tolerance *
// scale, the scale being the largest magnitude the row has held or taken from a pivot row (a
// row that cancels to rounding residues keeps the errors of the sizes it passed through).
template <class A>
RowCheck checkRow(const typename A::Number* row, std::int32_t width,
                  const typename A::Number& carried, double scale, double tolerance, char separator)
{
    const typename A::Number difference = A::difference(carried, A::sum(row, width));
    RowCheck check;
    if constexpr (A::kExact) {
        static_cast<void>(scale);
        check.holds = A::isZero(difference);
    } else {
        check.holds = A::isZero(difference) || A::magnitude(difference) <= tolerance * scale;
    }
    if (!check.holds) {
        check.difference = A::text(difference, separator);
    }
    return check;
}

inline std::vector<bool> changedRows(StepKind kind, std::int32_t target, std::int32_t source,
                                     std::int32_t rows)
{
    std::vector<bool> changed(static_cast<std::size_t>(rows), false);
    switch (kind) {
    case StepKind::Start:
        break;
    case StepKind::Exchange:
        changed[target] = true;
        changed[source] = true;
        break;
    case StepKind::Scale:
    case StepKind::AddMultiple:
        changed[target] = true;
        break;
    case StepKind::ClearResidues:
        std::fill(changed.begin() + target, changed.end(), true);
        break;
    }
    return changed;
}

} // namespace detail

// checkTolerance: the floating mode's relative tolerance of the control checks.
template <class A>
StepsDocument makeDocument(const Trace<typename A::Number>& trace, double checkTolerance,
                           char separator)
{
    StepsDocument document;
    document.procedure = trace.procedure;
    document.rule = trace.rule;
    document.exact = trace.exact;
    document.rows = trace.rows;
    document.columns = trace.columns;
    document.augmented = trace.augmented;
    document.control = trace.control;
    document.ended = trace.ending;
    const std::int32_t width = trace.width();
    for (const Step<typename A::Number>& step : trace.steps) {
        DocumentStep shown;
        shown.kind = step.kind;
        shown.target = step.target;
        shown.source = step.source;
        shown.column = step.column;
        if (step.kind == StepKind::Scale || step.kind == StepKind::AddMultiple) {
            shown.factor = A::text(step.factor, separator);
        }
        shown.reason = step.reason;
        shown.changesSign =
            trace.procedure == Procedure::Determinant && step.kind == StepKind::Exchange;
        for (std::int32_t i = 0; i < trace.rows; ++i) {
            const typename A::Number* row = &step.entries[std::size_t(i) * std::size_t(width)];
            std::vector<NumberText>& texts = shown.rows.emplace_back();
            for (std::int32_t j = 0; j < width; ++j) {
                texts.push_back(A::text(row[j], separator));
            }
            if (trace.control) {
                shown.control.push_back(A::text(step.control[i], separator));
                shown.checks.push_back(detail::checkRow<A>(row, width, step.control[i],
                                                           A::kExact ? 0.0 : step.scales[i],
                                                           checkTolerance, separator));
            }
        }
        shown.changed = detail::changedRows(step.kind, step.target, step.source, trace.rows);
        if constexpr (std::is_same_v<typename A::Number, double>) {
            shown.values = step.entries;
        }
        document.steps.push_back(std::move(shown));
    }
    if (trace.determinant) {
        const DeterminantOutcome<typename A::Number>& d = *trace.determinant;
        DeterminantLine line;
        line.upperTriangular = d.upperTriangular;
        line.noPivot = trace.ending == Ending::NoPivot;
        line.negated = d.exchanges % 2 != 0;
        for (const typename A::Number& pivot : d.pivots) {
            line.pivots.push_back(A::text(pivot, separator));
        }
        line.value = A::text(d.value, separator);
        if (d.formula && !(*d.formula == d.value)) {
            line.formula = A::text(*d.formula, separator);
        }
        document.determinant = std::move(line);
    }
    describe(document, trace.fallback, trace.fallbackColumn, trace.growth, trace.ending,
             trace.endColumn, trace.rank, checkTolerance, separator);
    return document;
}

} // namespace workspace::steps
