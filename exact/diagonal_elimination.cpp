#include "exact/detail/diagonal_elimination.h"

#include "exact/detail/modular.h"
#include "exact/detail/parallel.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace exact::detail {
namespace {

// max(1, ceil(Euclidean norm)) of every row (or column) of b: a product of these over any set
// of lines bounds every minor on those lines (Hadamard), and grows with the set.
void lineNorms(IntegerVector& norms, Integer& largest, const fmpz_mat_struct* b, bool byColumns)
{
    const slong n = b->r;
    Integer sum;
    Integer remainder;
    fmpz_one(largest);
    for (slong i = 0; i < n; ++i) {
        fmpz_zero(sum);
        for (slong j = 0; j < n; ++j) {
            const fmpz* x = byColumns ? fmpz_mat_entry(b, j, i) : fmpz_mat_entry(b, i, j);
            fmpz_addmul(sum, x, x);
        }
        fmpz_sqrtrem(norms[i], remainder, sum);
        if (!fmpz_is_zero(remainder) || fmpz_is_zero(norms[i])) {
            fmpz_add_ui(norms[i], norms[i], 1);
        }
        if (fmpz_cmp(norms[i], largest) > 0) {
            fmpz_set(largest, norms[i]);
        }
    }
}

struct Norms
{
    explicit Norms(const fmpz_mat_struct* b) : rows(b->r), columns(b->r)
    {
        lineNorms(rows, largestRow, b, false);
        lineNorms(columns, largestColumn, b, true);
    }
    IntegerVector rows;
    IntegerVector columns;
    Integer largestRow;
    Integer largestColumn;
};

// What the moduli must exceed for one set of decisions. Entry (i, j) of the integers is a minor
// on the rows of the pivots before i and row i, and on the columns of those pivots and one more:
// at most (product of those rows' norms) and at most (product of those columns' norms) x the
// largest column norm. A minor that could make the decisions differ from the true ones at a
// step k lies on the rows and columns of the pivots before k and on one more row and column.
struct Bounds
{
    explicit Bounds(slong n) : rows(n) {}
    IntegerVector rows;    // twice the bound of row i (its entries are symmetric residues)
    Integer proof;         // twice the bound over the whole elimination
    slong firstExchange;   // the first step that exchanges rows, or -1
    Integer exchangeProof; // what proves the decisions up to that step
};

void smaller(fmpz_t target, const fmpz_t a, const fmpz_t b)
{
    fmpz_set(target, fmpz_cmp(a, b) <= 0 ? a : b);
}

void computeBounds(Bounds& bounds, const ModularElimination& e, const Norms& norms)
{
    const slong n = static_cast<slong>(e.pivotRows.size());
    Integer rowProduct;
    Integer columnProduct;
    Integer byRows;
    Integer byColumns;
    fmpz_one(rowProduct);
    fmpz_one(columnProduct);
    // Bounds over the pivots before the current step and one more row and column.
    const auto oneMore = [&](fmpz_t target, const fmpz* row) {
        fmpz_mul(byRows, rowProduct, row);
        fmpz_mul(byColumns, columnProduct, norms.largestColumn);
        smaller(target, byRows, byColumns);
        fmpz_mul_2exp(target, target, 1);
    };
    bounds.firstExchange = -1;
    for (slong i = 0; i < n; ++i) {
        oneMore(bounds.rows[i], norms.rows[e.origin[i]]);
        const slong pivotRow = e.pivotRows[i];
        if (pivotRow == n) {
            continue;
        }
        if (pivotRow != i && bounds.firstExchange < 0) {
            bounds.firstExchange = i;
            oneMore(bounds.exchangeProof, norms.largestRow);
        }
        fmpz_mul(rowProduct, rowProduct, norms.rows[e.origin[i]]);
        fmpz_mul(columnProduct, columnProduct, norms.columns[i]);
    }
    oneMore(bounds.proof, norms.largestRow);
}

// One prime's elimination turned into residues of the integers: N(i, j) = d_i U(i, j) with d_i
// the product of the pivots before i, and below the diagonal L's multiplier times N(k, k).
void toIntegers(nmod_mat_struct* a, const ModularElimination& e, bool lower)
{
    const slong n = a->r;
    const nmod_t mod = a->mod;
    mp_limb_t d = 1;
    for (slong i = 0; i < n; ++i) {
        mp_limb_t* row = a->rows[i];
        for (slong j = i; j < n; ++j) {
            row[j] = nmod_mul(row[j], d, mod);
        }
        if (e.pivotRows[i] == n) {
            continue;
        }
        d = row[i];
        if (lower) {
            for (slong p = i + 1; p < n; ++p) {
                mp_limb_t& x = a->rows[p][i];
                x = nmod_mul(x, d, mod);
            }
        }
    }
}

// The integers put together row by row: each row takes primes only until its own bound is
// passed, and is then made symmetric.
class RowCrt
{
public:
    RowCrt(IntegerMatrix& values, bool lower)
        : m_values(values), m_lower(lower), m_complete(static_cast<std::size_t>(values.rows()))
    {
        fmpz_one(m_modulus);
    }

    const fmpz* modulus() const { return m_modulus; }

    void reset()
    {
        fmpz_mat_zero(m_values);
        fmpz_one(m_modulus);
        std::fill(m_complete.begin(), m_complete.end(), 0);
    }

    void add(const std::vector<const nmod_mat_struct*>& residues, const Bounds& bounds,
             const Reporter& reporter);

private:
    // One prime's step: its modulus before and after, and the inverse of the one before.
    struct Step
    {
        const nmod_mat_struct* residues;
        Integer before;
        Integer after;
        Integer half; // of after
        mp_limb_t inverse;
    };

    IntegerMatrix& m_values;
    bool m_lower;
    std::vector<char> m_complete;
    Integer m_modulus;
};

void RowCrt::add(const std::vector<const nmod_mat_struct*>& residues, const Bounds& bounds,
                 const Reporter& reporter)
{
    if (residues.empty()) {
        reporter.report(1.0);
        return;
    }
    std::vector<std::unique_ptr<Step>> steps;
    for (const nmod_mat_struct* r : residues) {
        auto step = std::make_unique<Step>();
        const mp_limb_t p = r->mod.n;
        step->residues = r;
        fmpz_set(step->before, m_modulus);
        step->inverse = n_invmod(fmpz_fdiv_ui(m_modulus, p), p);
        fmpz_mul_ui(m_modulus, m_modulus, p);
        fmpz_set(step->after, m_modulus);
        fmpz_fdiv_q_2exp(step->half, m_modulus, 1);
        steps.push_back(std::move(step));
    }
    const slong n = m_values.rows();
    // x + M t with t = (r - x) / M mod p keeps x modulo M and makes it r modulo p.
    const double rowUnits = static_cast<double>(n) * static_cast<double>(steps.size()) *
                            (2.0 + 2.0 * static_cast<double>(fmpz_size(m_modulus)));
    Meter meter(reporter);
    forEachMetered(
        0, n, rowUnits,
        [&](slong i) {
            if (m_complete[i]) {
                return 0.0;
            }
            const slong first = m_lower ? 0 : i;
            double units = 0.0;
            for (const std::unique_ptr<Step>& step : steps) {
                const nmod_t mod = step->residues->mod;
                const mp_limb_t* wanted = step->residues->rows[i];
                for (slong j = first; j < n; ++j) {
                    fmpz* x = m_values.at(i, j);
                    const mp_limb_t current = fmpz_fdiv_ui(x, mod.n);
                    const mp_limb_t t =
                        nmod_mul(nmod_sub(wanted[j], current, mod), step->inverse, mod);
                    if (t != 0) {
                        fmpz_addmul_ui(x, step->before, t);
                    }
                }
                units += static_cast<double>(n - first) *
                         (2.0 + 2.0 * static_cast<double>(fmpz_size(step->after)));
                if (fmpz_cmp(step->after, bounds.rows[i]) > 0) {
                    for (slong j = first; j < n; ++j) {
                        fmpz* x = m_values.at(i, j);
                        if (fmpz_cmp(x, step->half) > 0) {
                            fmpz_sub(x, x, step->after);
                        }
                    }
                    m_complete[i] = 1;
                    break;
                }
            }
            return units;
        },
        meter);
}

// Primes of one batch, each with its elimination.
struct Attempt
{
    Attempt(slong n, mp_limb_t p) : residues(n, n, p), elimination(n) {}
    ModularMatrix residues;
    ModularElimination elimination;
};

} // namespace

void eliminationIntegers(EliminationIntegers& out, const fmpz_mat_struct* b, bool lower,
                         bool exchangesRefused, const Reporter& reporter)
{
    const slong n = b->r;
    if (n == 0) {
        reporter.report(1.0);
        return;
    }
    const Norms norms(b);
    // Until a prime has decided, the bound of decisions that pivot on every column.
    Bounds bounds(n);
    {
        ModularElimination everywhere(n);
        for (slong i = 0; i < n; ++i) {
            everywhere.pivotRows[i] = i;
            everywhere.origin[i] = i;
        }
        computeBounds(bounds, everywhere, norms);
    }
    if (static_cast<double>(fmpz_bits(bounds.proof)) >
        kPrimesPerRowOnPrimes * kPrimeBits * static_cast<double>(n)) {
        fractionFreeIntegers(out, b, lower, exchangesRefused, reporter);
        return;
    }
    RowCrt crt(out.values, lower);
    bool decided = false;
    // Up to the direct order, one prime per worker at a time, as many as take a fraction of a
    // second together; beyond it one prime after the other, each reporting inside.
    const double perPrime = static_cast<double>(n) * n * n / 3.0;
    const slong batch =
        n <= kDiagonalDirectOrder
            ? std::clamp<slong>(static_cast<slong>(kBatchUnits / perPrime), 1, workers())
            : 1;
    Primes primes;
    double done = 0.0;
    while (!decided || fmpz_cmp(crt.modulus(), bounds.proof) <= 0) {
        const double neededBits = static_cast<double>(fmpz_bits(bounds.proof));
        const double haveBits = static_cast<double>(fmpz_bits(crt.modulus()));
        const slong count = std::clamp<slong>(
            static_cast<slong>(std::ceil((neededBits - haveBits) / kPrimeBits)), 1, batch);
        const double next = std::min(1.0, (haveBits + kPrimeBits * count) / neededBits);
        const Reporter step = reporter.part(done, std::max(done, next));
        done = std::max(done, next);

        std::vector<std::unique_ptr<Attempt>> attempts;
        for (slong i = 0; i < count; ++i) {
            attempts.push_back(std::make_unique<Attempt>(n, primes.next()));
        }
        // FLINT's LU is of no use once a column is known to lack a pivot.
        const bool tryFlint =
            !decided || std::find(out.steps.pivotRows.begin(), out.steps.pivotRows.end(), n) ==
                            out.steps.pivotRows.end();
        const auto eliminate = [&](slong i, const Reporter& inside) {
            Attempt& a = *attempts[static_cast<std::size_t>(i)];
            eliminateModulo(a.residues, b, a.elimination, tryFlint, inside);
            toIntegers(a.residues, a.elimination, lower);
        };
        forEachReporting(count, perPrime * static_cast<double>(count), step.part(0.0, 0.8),
                         eliminate);

        std::vector<const nmod_mat_struct*> accepted;
        for (const std::unique_ptr<Attempt>& a : attempts) {
            const PivotRows& seen = a->elimination.pivotRows;
            if (!decided || seen < out.steps.pivotRows) {
                out.steps.pivotRows = seen;
                out.steps.origin = a->elimination.origin;
                computeBounds(bounds, out.steps, norms);
                crt.reset();
                accepted.clear();
                decided = true;
            } else if (seen != out.steps.pivotRows) {
                continue; // the prime divides a pivot
            }
            accepted.push_back(a->residues);
        }
        crt.add(accepted, bounds, step.part(0.8, 1.0));
        if (exchangesRefused && bounds.firstExchange >= 0 &&
            fmpz_cmp(crt.modulus(), bounds.exchangeProof) > 0) {
            throw std::logic_error("Unable to decompose this matrix without row exchanges.");
        }
    }
    reporter.report(1.0);
}

} // namespace exact::detail
