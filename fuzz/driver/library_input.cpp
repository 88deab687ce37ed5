/*
 * Builds a small pool of matrices from the input and runs a sequence of drawn operations on it.
 * Each step runs twice on separate copies of the pool, once with one worker and once with many.
 * Each outcome is judged on its own, then the two are compared, then the operands left behind are
 * checked. The operands and results of the one-worker run feed the next step, and the first
 * problem ends the session. Values are compared by their bits, so a difference in rounding or in
 * the sign of a zero counts.
 */
#include "fuzz_inputs.h"
#include "library_steps.h"

#include "mathmatrix/detail/parallel.h"
#include "mathmatrix/mathmatrix.h"

#include <bit>
#include <cmath>
#include <set>
#include <string>

namespace reliability {
namespace {

using mathmatrix::Matrix;

constexpr std::int32_t kLargestSize = 40;
// Once the pool is this full, a new result replaces a drawn operand instead of being added.
constexpr std::size_t kMostOperands = 6;
constexpr std::int32_t kMostSteps = 12;
// Work per worker in the runs with many workers: an operand of ten rows is shared out
// already, while the smallest ones stay on the calling thread, which keeps a run short.
constexpr double kStepsPerWorker = 256;

// Compared as whole strings with what describeCurrentException builds, class name first. The
// wording must match the library's letter for letter, odd spellings included; a reworded message
// would be reported as "threw ...".
const std::set<std::string> kRefusals = {
    "invalid_argument: Summation isn't allowed for matrixes with different sizes.",
    "invalid_argument: Substraction isn't allowed for matrixes with different sizes.",
    "invalid_argument: Multiplication isn't allowed for this matrixes.",
    "invalid_argument: Division isn't allowed for matrixes with different sizes.",
    "range_error: This cell is out of matrix range.",
    "logic_error: Unable to divide by zero.",
    "logic_error: This matrix isn't square.",
    "logic_error: Unable to calculate determinate for the non-existing matrix.",
    "logic_error: Unable to calculate determinate for the non-square matrix.",
    "logic_error: Matrix L has the different size with the source matrix.",
    "logic_error: Matrix U has the different size with the source matrix.",
    "logic_error: Unable to decompose this matrix without row exchanges.",
    "logic_error: Unable to made steps from this matrix",
    "logic_error: Matrix determinant is null. Matrix can't be inverted.",
    "FloatingPointError: Floating point overflow",
    "FloatingPointError: Floating point division by zero",
    "FloatingPointError: Invalid floating point operation",
};

// The library's worker settings for one run, restored afterwards.
class Workers
{
public:
    explicit Workers(std::int32_t count)
    {
        mathmatrix::SetThreadCount(count);
        // The lower threshold is set only for runs with many workers; a count of 1 keeps the
        // library's own.
        mathmatrix::detail::setMinStepsPerWorker(
            count > 1 ? kStepsPerWorker : mathmatrix::detail::kMinStepsPerWorker);
    }
    ~Workers()
    {
        // Goes back to the defaults, not to the values found on entry, so two objects must not
        // overlap: the end of the inner one would undo the settings of the outer.
        mathmatrix::SetThreadCount(0);
        mathmatrix::detail::setMinStepsPerWorker(mathmatrix::detail::kMinStepsPerWorker);
    }
    // The destructor of a copy would reset the settings while the first object still relies on
    // them.
    Workers(const Workers&) = delete;
    Workers& operator=(const Workers&) = delete;
};

std::int32_t drawSize(Choices& choices)
{
    const std::uint32_t kind = choices.below(100);
    // Favours the sizes where edge cases sit: a draw of 0 to 19 gives size 0, 20 to 34 gives 1,
    // and 35 or more gives anything from 0 to 40.
    return kind < 20 ? 0 : kind < 35 ? 1 : choices.between(0, kLargestSize);
}

bool sameBits(double a, double b)
{
    // Stricter than ==, which takes 0.0 and -0.0 for equal; here they differ.
    return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

std::string shapeOf(const Matrix& m)
{
    return std::to_string(m.Rows) + "x" + std::to_string(m.Cols);
}

// "" when a and b agree in shape, Eps and every entry's bits, and, with the cache, in its
// state and (while current) its value.
std::string difference(const Matrix& a, const Matrix& b, bool withCache)
{
    // Has to come first, because the loops below index b with the bounds of a.
    if (a.Rows != b.Rows || a.Cols != b.Cols) {
        return "shapes " + shapeOf(a) + " and " + shapeOf(b);
    }
    if (!sameBits(a.Eps, b.Eps)) {
        return "Eps differs";
    }
    for (std::int32_t i = 0; i < a.Rows; ++i) {
        for (std::int32_t j = 0; j < a.Cols; ++j) {
            if (!sameBits(a.Entries[i][j], b.Entries[i][j])) {
                return "entry (" + std::to_string(i) + ", " + std::to_string(j) +
                       "): " + std::to_string(a.Entries[i][j]) + " and " +
                       std::to_string(b.Entries[i][j]);
            }
        }
    }
    // The flags must agree, but the cached numbers count only while current: two stale caches
    // holding 3 and 5 are no difference.
    if (withCache &&
        (a.DeterminantStale != b.DeterminantStale ||
         (a.DeterminantStale == 0 && !sameBits(a.DeterminantCache, b.DeterminantCache)))) {
        return "determinant caches differ";
    }
    return {};
}

// A current cache holds the determinant of the entries as it is computed afresh.
std::string cacheProblem(const Matrix& m)
{
    // A stale cache promises nothing, and a matrix that is empty or not square is passed over.
    if (m.DeterminantStale != 0 || m.Rows != m.Cols || m.Rows == 0) {
        return {};
    }
    // Works on a copy so that m keeps the cache under test. Marking the copy stale makes
    // Determinant compute the value instead of handing back the cached one.
    Matrix fresh(m);
    fresh.DeterminantStale = 1;
    try {
        const double d = fresh.Determinant();
        if (!sameBits(d, m.DeterminantCache)) {
            return "current cache " + std::to_string(m.DeterminantCache) + ", determinant " +
                   std::to_string(d);
        }
    } catch (const mathmatrix::FloatingPointError& e) {
        return std::string("current cache, but the determinant throws ") + e.what();
    }
    return {};
}

std::string valueProblem(const Matrix& m)
{
    // Rejects a bad shape or a null Entries before anything is indexed. Even an empty matrix must
    // have a non-null Entries.
    if (m.Kind != mathmatrix::kKindMatrix || m.Rows < 0 || m.Cols < 0 || m.Entries == nullptr) {
        return "malformed matrix " + shapeOf(m);
    }
    for (std::int32_t i = 0; i < m.Rows; ++i) {
        for (std::int32_t j = 0; j < m.Cols; ++j) {
            if (!std::isfinite(m.Entries[i][j])) {
                return "entry (" + std::to_string(i) + ", " + std::to_string(j) + ") is not finite";
            }
        }
    }
    return cacheProblem(m);
}

bool isFill(LibraryOperation operation)
{
    return operation == LibraryOperation::FillRandomIntegers ||
           operation == LibraryOperation::FillRandomReals;
}

// The fills draw from a generator seeded by the clock: their entries are checked for their
// range, not against another run.
std::string fillProblem(LibraryOperation operation, const Matrix& source, const Matrix& filled)
{
    // The flag must be exactly 1 after a fill, since the old determinant does not belong to the
    // new entries.
    if (filled.Rows != source.Rows || filled.Cols != source.Cols || filled.DeterminantStale != 1) {
        return "the fill changed the shape or kept the cache";
    }
    for (std::int32_t i = 0; i < filled.Rows; ++i) {
        for (std::int32_t j = 0; j < filled.Cols; ++j) {
            const double x = filled.Entries[i][j];
            const bool whole = operation == LibraryOperation::FillRandomIntegers;
            // Written as a negated <= so that NaN, which fails every comparison, is caught as
            // well. 12.5 is a fault only for the integer fill; -32768 is one for both.
            if (!(std::fabs(x) <= 32767.0) || (whole && x != std::trunc(x))) {
                return "filled entry " + std::to_string(x) + " out of range";
            }
        }
    }
    return {};
}

// Everything one outcome must satisfy on its own.
std::string outcomeProblem(const LibraryStep& step, const LibraryOutcome& outcome,
                           const MatrixPool& before)
{
    if (!outcome.error.empty() && kRefusals.count(outcome.error) == 0) {
        return "threw " + outcome.error;
    }
    for (const double x : outcome.numbers) {
        if (!std::isfinite(x)) {
            return "a number result is not finite";
        }
    }
    for (const auto& m : outcome.matrices) {
        if (std::string problem = valueProblem(*m); !problem.empty()) {
            return problem;
        }
    }
    // A refusal, or a fault the library reports, leaves what it works on in place as it was.
    if (!outcome.error.empty()) {
        // matrices[k] and targets[k] belong together because run stores them in pairs, before any
        // other result. After a throw the first holds what the operation left and the second the
        // copy taken beforehand.
        for (std::size_t k = 0; k < outcome.targets.size(); ++k) {
            if (std::string problem = difference(*outcome.matrices[k], *outcome.targets[k], true);
                !problem.empty()) {
                return "after \"" + outcome.error + "\" target " + std::to_string(k) + ": " +
                       problem;
            }
        }
    }
    // A fill that did not throw has its target as the first matrix, and the operand it was copied
    // from is still unchanged in the pool before the step.
    if (isFill(step.operation) && outcome.error.empty()) {
        return fillProblem(step.operation, *before[step.left], *outcome.matrices.front());
    }
    return {};
}

// What the runs with one worker and with many disagree in, "" when nothing.
std::string disagreement(const LibraryStep& step, const LibraryOutcome& alone,
                         const LibraryOutcome& shared)
{
    if (alone.error != shared.error) {
        return "one worker: \"" + alone.error + "\", many: \"" + shared.error + "\"";
    }
    if (alone.text != shared.text) {
        return "texts differ";
    }
    // The counts must match before the loops below index both sides with the same k.
    if (alone.numbers.size() != shared.numbers.size() ||
        alone.matrices.size() != shared.matrices.size()) {
        return "different results";
    }
    for (std::size_t k = 0; k < alone.numbers.size(); ++k) {
        if (!sameBits(alone.numbers[k], shared.numbers[k])) {
            return "number results " + std::to_string(alone.numbers[k]) + " and " +
                   std::to_string(shared.numbers[k]);
        }
    }
    // The two runs of a fill draw different entries, so only their errors, texts and counts can be
    // compared.
    if (isFill(step.operation)) {
        return {};
    }
    for (std::size_t k = 0; k < alone.matrices.size(); ++k) {
        if (std::string problem = difference(*alone.matrices[k], *shared.matrices[k], true);
            !problem.empty()) {
            return "result " + std::to_string(k) + ": " + problem;
        }
    }
    return {};
}

MatrixPool copyOf(const MatrixPool& pool)
{
    // A deep copy: a step may refresh the cache of an operand, and neither run may see what the
    // other did.
    MatrixPool copy;
    for (const auto& m : pool) {
        copy.push_back(std::make_unique<Matrix>(*m));
    }
    return copy;
}

std::string describe(const LibraryStep& step, const MatrixPool& pool)
{
    // Names both operands for every operation, also where only the left one is used.
    return std::string(operationName(step.operation)) + " of " + shapeOf(*pool[step.left]) +
           " and " + shapeOf(*pool[step.right]);
}

// Runs one step with one worker and with many and checks both; the pool becomes the state
// after the run with one worker, which takes on the results as further operands.
std::string checkStep(Choices& choices, std::int32_t workers, MatrixPool& pool)
{
    // Drawn once and used for both runs. Its operand indices fit either copy, because the copies
    // have the size of the pool.
    const LibraryStep step = drawStep(choices, pool.size());
    MatrixPool alone = copyOf(pool);
    MatrixPool shared = copyOf(pool);
    LibraryOutcome aloneOutcome;
    {
        // The inner block ends this object before the next one is made; its destructor would
        // otherwise wipe out the settings for many workers.
        const Workers one(1);
        aloneOutcome = runStep(step, alone);
    }
    LibraryOutcome sharedOutcome;
    {
        const Workers many(workers);
        sharedOutcome = runStep(step, shared);
    }
    // Each outcome is judged alone first, since a fault that both runs share would not show up as
    // a disagreement. Both Workers objects are gone by now, so the determinants recomputed in
    // cacheProblem run under the default settings and must still give the same bits.
    for (const LibraryOutcome* outcome : {&aloneOutcome, &sharedOutcome}) {
        if (std::string problem = outcomeProblem(step, *outcome, pool); !problem.empty()) {
            return describe(step, pool) + ": " + problem;
        }
    }
    if (std::string problem = disagreement(step, aloneOutcome, sharedOutcome); !problem.empty()) {
        return describe(step, pool) + ", " + std::to_string(workers) + " workers: " + problem;
    }
    for (std::size_t k = 0; k < pool.size(); ++k) {
        // Determinant and Inverse may refresh their operand's cache, nothing else.
        std::string problem = difference(*alone[k], *pool[k], false);
        if (problem.empty()) {
            // Against the other run the caches count too: both runs must have refreshed them
            // alike.
            problem = difference(*alone[k], *shared[k], true);
        }
        if (problem.empty()) {
            problem = cacheProblem(*alone[k]);
        }
        if (!problem.empty()) {
            return describe(step, pool) + ": operand " + std::to_string(k) + " " + problem;
        }
    }
    // Only now, as the checks and messages above need the pool as it was before the step. Caches
    // refreshed by the one-worker run are carried along, so later steps also meet operands with a
    // current cache.
    pool = std::move(alone);
    for (auto& result : aloneOutcome.matrices) {
        // Leaves out results with a side above 41, so that operands stay small from step to step.
        // Targets of a step that threw are among the matrices as well and may join the pool.
        if (result->Rows > kLargestSize + 1 || result->Cols > kLargestSize + 1) {
            continue;
        }
        if (pool.size() < kMostOperands) {
            pool.push_back(std::move(result));
        } else {
            // Draws another choice, and may replace a result that this same step has just added.
            pool[choices.below(std::uint32_t(pool.size()))] = std::move(result);
        }
    }
    return {};
}

} // namespace

std::string checkLibraryInput(std::span<const std::uint8_t> input)
{
    ByteChoices choices(input);
    // The order of the draws gives each byte its meaning, so a draw added here shifts all later
    // ones in stored inputs. A first byte of 10 gives 2 + 10 % 7 = 5 workers.
    const std::int32_t workers = choices.between(2, 8);
    MatrixPool pool;
    const std::int32_t operands = choices.between(1, 4);
    for (std::int32_t k = 0; k < operands; ++k) {
        // Shapes that fit together are likely: a product's inner size, a square.
        const std::int32_t rows =
            k > 0 && choices.percent(50) ? pool.back()->Cols : drawSize(choices);
        const std::int32_t cols = choices.percent(50) ? rows : drawSize(choices);
        pool.push_back(hardMatrix(choices, rows, cols));
    }
    const std::int32_t steps = choices.between(1, kMostSteps);
    // At least one step runs, even on a dry input; after that the session ends when the bytes do.
    // An empty input gives two workers, one 0x0 operand and a single step.
    for (std::int32_t s = 0; s < steps && !(s > 0 && choices.exhausted()); ++s) {
        if (std::string problem = checkStep(choices, workers, pool); !problem.empty()) {
            return "step " + std::to_string(s + 1) + ", " + problem;
        }
    }
    return {};
}

} // namespace reliability
