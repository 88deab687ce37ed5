// One procedure's steps as a document, on any arithmetic A: the floating and the exact mode
// differ only in how they read their matrices, so the choice of procedure lives here once.
#pragma once

#include "main/steps/compute.h"
#include "main/steps/document_builder.h"
#include "main/steps/gauss_jordan_steps.h"
#include "main/steps/reduced_echelon_steps.h"
#include "main/steps/triangular_steps.h"

#include <stdexcept>

namespace workspace::steps::detail {

// The steps of request.procedure on a; b is B for Solve (std::invalid_argument "Solving isn't
// allowed for this matrixes." where it is null) and unused elsewhere. The caller has checked
// the size before reading its matrices into a and b.
template <class A>
StepsDocument procedureDocument(const StepsRequest& request, const StepInput<typename A::Number>& a,
                                const StepInput<typename A::Number>* b,
                                const mathmatrix::Progress& progress)
{
    Trace<typename A::Number> trace;
    switch (request.procedure) {
    case Procedure::Triangular:
        trace = triangularSteps<A>(a, request.rule, request.control, progress);
        break;
    case Procedure::Determinant:
        trace = determinantSteps<A>(a, request.rule, request.control, progress);
        break;
    case Procedure::Inverse:
        trace = inverseSteps<A>(a, request.rule, request.control, progress);
        break;
    case Procedure::Solve:
        if (!b) {
            throw std::invalid_argument("Solving isn't allowed for this matrixes.");
        }
        trace = solveSteps<A>(a, *b, request.rule, request.control, progress);
        break;
    case Procedure::ReducedEchelon:
        trace = reducedEchelonSteps<A>(a, request.rule, request.control, progress);
        break;
    }
    return makeDocument<A>(trace, request.checkTolerance, request.decimalSeparator);
}

} // namespace workspace::steps::detail
