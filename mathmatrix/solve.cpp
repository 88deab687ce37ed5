#include "mathmatrix/lapack/lu_factors.h"
#include "mathmatrix/lapack/refinement.h"
#include "mathmatrix/mathmatrix.h"

#include <algorithm>
#include <atomic>
#include <stdexcept>

namespace mathmatrix {

namespace {

// From this order on, factors in single precision come first: they take half the time of
// double ones, and up to a condition number of about 1e9 the refinement settles from them in a
// few more corrections, each a small part of the factoring's time. Below it the corrections
// would cost more than the factoring saves.
constexpr std::int32_t kSingleFactorsFrom = 400;

} // namespace

// One LU factorisation serves every column of b; each column is then refined on its own. Where
// the refinement does not settle from single-precision factors, double ones start again: those
// decide singularity, and their refinement goes as far as a solution can be refined.
std::unique_ptr<Matrix> Matrix::SolvePivoting(const Matrix& b, const Progress& progress,
                                              Refinement* refinement) const
{
    if (!IsSquare()) {
        throw std::logic_error("This matrix isn't square.");
    }
    if (b.Rows != Rows) {
        throw std::invalid_argument("Solving isn't allowed for this matrixes.");
    }
    // The single-precision try takes the whole range, as it mostly settles; where it does not,
    // the double-precision factors take what is left from where it stopped.
    std::atomic<double> reached{0.0}; // the reports come from the calling thread
    const Progress tracked = !progress ? Progress{} : Progress([&](double fraction) {
        reached.store(std::max(reached.load(), fraction));
        return progress(fraction);
    });
    const detail::ProgressReporter reporter(tracked);
    if (Rows >= kSingleFactorsFrom) {
        const lapack::LuFactors single(*this, detail::ProgressReporter(reporter.part(0.0, 0.85)),
                                       lapack::Precision::Single);
        if (std::unique_ptr<Matrix> x =
                lapack::settledSolution(*this, single, &b, refinement,
                                        detail::ProgressReporter(reporter.part(0.85, 1.0)))) {
            return x;
        }
    }
    const double from = reached.load();
    const double factored = from + 0.8 * (1.0 - from);
    const lapack::LuFactors lu(*this, detail::ProgressReporter(reporter.part(from, factored)));
    if (lu.singular()) {
        throw std::logic_error("Unable to made steps from this matrix");
    }
    return lapack::refinedSolution(*this, lu, &b, refinement,
                                   detail::ProgressReporter(reporter.part(factored, 1.0)));
}

} // namespace mathmatrix
