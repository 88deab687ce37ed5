// The working matrix of the step elimination: its rows, the control column carried through the
// same row operations, and the record of every operation with the matrix after it.
//
// The arithmetic A supplies the number type and the rounding rules (FloatingArithmetic: the
// value library's; the exact one: none):
//   Number; kExact; isZero, isOne, magnitude; quotient(a, b) = a / b;
//   minusProduct(a, b, f) = a - b * f; product(a, d) = a * d; negate; store(slot, value);
//   sum(values, count); determinant2, determinant3 (rows as pointers); difference(c, s);
//   text(x, separator), the number's text for the document.
#pragma once

#include "main/steps/trace.h"
#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace workspace::steps {

// How an entry is written: as SetCell writes it (a computed zero of the other sign leaves the
// stored zero), or plainly, as the blocked elimination stores (the determinant with partial
// pivoting, whose zero sign comes from there).
enum class Writes : std::uint8_t
{
    AsSetCell,
    Plain
};

template <class A> class Tableau
{
public:
    using Number = typename A::Number;

    // entries: rows x width, row by row. steps: where the operations are recorded, or null.
    Tableau(std::int32_t rows, std::int32_t width, const std::vector<Number>& entries, bool control,
            std::vector<Step<Number>>* steps, const mathmatrix::Progress* progress,
            Writes writes = Writes::AsSetCell)
        : m_width(width), m_control(control), m_steps(steps), m_progress(progress), m_writes(writes)
    {
        m_rows.resize(static_cast<std::size_t>(rows));
        for (std::int32_t i = 0; i < rows; ++i) {
            const auto first = entries.begin() + std::ptrdiff_t(i) * width;
            m_rows[i].assign(first, first + width);
            if (control) {
                m_rows[i].push_back(A::sum(m_rows[i].data(), width));
            }
        }
        if constexpr (!A::kExact) {
            for (const std::vector<Number>& row : m_rows) {
                m_scales.push_back(rowMagnitude(row));
            }
        }
        record({});
    }

    std::int32_t rows() const { return static_cast<std::int32_t>(m_rows.size()); }
    std::int32_t width() const { return m_width; }
    const Number& at(std::int32_t i, std::int32_t j) const { return m_rows[i][j]; }

    // The largest magnitude of rows [0, rowEnd) in columns [0, columns), and of the residues
    // that clearing a pivot's column replaced by 0 (the keypad keeps them as entries).
    double largestMagnitude(std::int32_t rowEnd, std::int32_t columns) const
    {
        double largest = m_largestCleared;
        for (std::int32_t i = 0; i < rowEnd; ++i) {
            for (std::int32_t j = 0; j < columns; ++j) {
                largest = std::max(largest, A::magnitude(m_rows[i][j]));
            }
        }
        return largest;
    }

    void exchange(std::int32_t i, std::int32_t r, std::int32_t column, ExchangeReason reason)
    {
        std::swap(m_rows[i], m_rows[r]);
        if constexpr (!A::kExact) {
            std::swap(m_scales[i], m_scales[r]);
        }
        Step<Number> step;
        step.kind = StepKind::Exchange;
        step.target = i;
        step.source = r;
        step.column = column;
        step.reason = reason;
        record(std::move(step));
    }

    // Row p := row p - f * row i in the columns from `column` on. With clear, the entry in
    // `column` (which the factor makes 0 but for a rounding residue) is set to 0.
    void subtract(std::int32_t p, std::int32_t i, const Number& f, std::int32_t column, bool clear)
    {
        std::vector<Number>& row = m_rows[p];
        const std::vector<Number>& pivotRow = m_rows[i];
        for (std::int32_t j = clear ? column + 1 : column; j < m_width; ++j) {
            write(row[j], A::minusProduct(row[j], pivotRow[j], f));
        }
        if (clear) {
            if constexpr (!A::kExact) {
                const Number residue = A::minusProduct(row[column], pivotRow[column], f);
                m_largestCleared = std::max(m_largestCleared, A::magnitude(residue));
            }
            row[column] = Number{};
        }
        if (m_control) {
            row[m_width] = A::minusProduct(row[m_width], pivotRow[m_width], f);
        }
        if constexpr (!A::kExact) {
            m_scales[p] = std::max({m_scales[p], A::magnitude(f) * m_scales[i], rowMagnitude(row)});
        }
        Step<Number> step;
        step.kind = StepKind::AddMultiple;
        step.target = p;
        step.source = i;
        step.column = column;
        step.factor = f;
        record(std::move(step));
    }

    // Row i := row i / pivot, the pivot being its entry in `column`, which becomes 1.
    void scale(std::int32_t i, std::int32_t column)
    {
        std::vector<Number>& row = m_rows[i];
        const Number pivot = row[column];
        for (std::int32_t j = 0; j < m_width; ++j) {
            if (!A::isZero(row[j])) {
                write(row[j], A::quotient(row[j], pivot));
            }
        }
        if (m_control) {
            row[m_width] = A::quotient(row[m_width], pivot);
        }
        if constexpr (!A::kExact) {
            // Dividing the row divides its rounding errors alike.
            m_scales[i] = std::max(m_scales[i] / A::magnitude(pivot), rowMagnitude(row));
        }
        Step<Number> step;
        step.kind = StepKind::Scale;
        step.target = i;
        step.column = column;
        step.factor = pivot;
        record(std::move(step));
    }

    // Entries of `column` from row `from` down set to 0: the rounding residues of a column
    // that has no pivot (floating mode).
    void clearResidues(std::int32_t from, std::int32_t column)
    {
        for (std::int32_t q = from; q < rows(); ++q) {
            m_rows[q][column] = Number{};
        }
        Step<Number> step;
        step.kind = StepKind::ClearResidues;
        step.target = from;
        step.column = column;
        record(std::move(step));
    }

    // Every entry of the rows from `from` down set to 0: the rounding residues below the last
    // pivot row of a reduced echelon form (floating mode).
    void clearRows(std::int32_t from)
    {
        for (std::int32_t q = from; q < rows(); ++q) {
            std::fill(m_rows[q].begin(), m_rows[q].begin() + m_width, Number{});
        }
        Step<Number> step;
        step.kind = StepKind::ClearResidues;
        step.target = from;
        step.column = -1;
        record(std::move(step));
    }

private:
    // The largest magnitude of a row's entries and control value (floating mode).
    static double rowMagnitude(const std::vector<Number>& row)
    {
        double largest = 0.0;
        for (const Number& x : row) {
            largest = std::max(largest, A::magnitude(x));
        }
        return largest;
    }

    void write(Number& slot, Number value)
    {
        if (m_writes == Writes::AsSetCell) {
            A::store(slot, std::move(value));
        } else {
            slot = std::move(value);
        }
    }

    // Appends the step with a copy of the matrix after it; asks the progress callback whether
    // to go on (a cancel throws Cancelled).
    void record(Step<Number> step)
    {
        if (m_progress && *m_progress) {
            mathmatrix::reportProgress(*m_progress, progressFraction());
        }
        if (!m_steps) {
            return;
        }
        step.entries.reserve(m_rows.size() * static_cast<std::size_t>(m_width));
        for (const std::vector<Number>& row : m_rows) {
            step.entries.insert(step.entries.end(), row.begin(), row.begin() + m_width);
            if (m_control) {
                step.control.push_back(row[m_width]);
            }
        }
        step.scales = m_scales;
        m_steps->push_back(std::move(step));
    }

    // About n^2 operations for an elimination of n rows (below and above the pivots); only a
    // measure for the progress dialog.
    double progressFraction()
    {
        const double expected = double(m_rows.size()) * double(m_rows.size()) + 1.0;
        ++m_operations;
        return std::min(1.0, m_operations / expected);
    }

    std::vector<std::vector<Number>> m_rows; // each with the control value last
    std::vector<double> m_scales;            // floating mode: see Step::scales
    std::int32_t m_width;
    bool m_control;
    std::vector<Step<Number>>* m_steps;
    const mathmatrix::Progress* m_progress;
    Writes m_writes;
    double m_largestCleared = 0.0;
    double m_operations = 0.0;
};

} // namespace workspace::steps
