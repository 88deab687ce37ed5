#include "main/steps/formats.h"
#include "main/steps/joined.h"
#include "main/steps/notation.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace workspace::steps {
namespace {

// amsmath's bmatrix takes an optional column format, so that the augmented part and
// the control column get their bars: \begin{bmatrix}[rrr|r] ... \end{bmatrix}. The rows are
// labelled beside the brackets, a row the step changed by \changedrow (an arrow before its
// label), the others by \samerow; redefining the two restyles the mark.
constexpr const char* kPreamble = R"(\documentclass[11pt]{article}
\usepackage[utf8]{inputenc}
\usepackage{amsmath}
\usepackage{amssymb}
\makeatletter
\renewcommand*\env@matrix[1][*\c@MaxMatrixCols c]{%
  \hskip -\arraycolsep
  \let\@ifnextchar\new@ifnextchar
  \array{#1}}
\makeatother
\newcommand*\changedrow[1]{\rightarrow R_{#1}}
\newcommand*\samerow[1]{\phantom{\rightarrow} R_{#1}}
\setlength{\parindent}{0pt}
\allowdisplaybreaks
)";

// The control column counts as column width() of a step.
std::int32_t shownColumns(const StepsDocument& d)
{
    return d.width() + (d.control ? 1 : 0);
}

std::string cellOf(const StepsDocument& d, const DocumentStep& step, std::int32_t i, std::int32_t j)
{
    if (j < d.width()) {
        return numberIn(step.rows[i][j], Notation::Latex);
    }
    const RowCheck& check = step.checks[i];
    return numberIn(step.control[i], Notation::Latex) +
           (check.holds
                ? "\\;\\checkmark"
                : joined("\\;(\\Delta = ", numberIn(check.difference, Notation::Latex), ")"));
}

// How the matrices are set: the paper, the type size, and the blocks of columns that each
// fit the text width (one block unless even the smallest size leaves a matrix too wide).
struct Layout
{
    bool landscape = false;
    const char* size = "";
    std::vector<std::pair<std::int32_t, std::int32_t>> blocks; // [first, end) of columns
};

// A column's width: its longest text at a little more than half an em per character, plus
// the space between columns.
Layout layoutOf(const StepsDocument& d)
{
    const std::int32_t columns = shownColumns(d);
    std::vector<double> characters(static_cast<std::size_t>(columns), 1.0);
    for (const DocumentStep& step : d.steps) {
        for (std::int32_t i = 0; i < d.rows; ++i) {
            for (std::int32_t j = 0; j < columns; ++j) {
                const NumberText& n = j < d.width() ? step.rows[i][j] : step.control[i];
                characters[j] =
                    std::max(characters[j], n.plain().size() + (j < d.width() ? 0.0 : 3.0));
            }
        }
    }
    // The row labels: an arrow, "R" and the row's number.
    const double labelCharacters = 3.0 + double(std::to_string(d.rows).size());
    const auto widthOf = [&](std::int32_t first, std::int32_t end, double points) {
        double width = 30.0 + 0.53 * points * labelCharacters + 10.0; // brackets and labels
        for (std::int32_t j = first; j < end; ++j) {
            width += 0.53 * points * characters[j] + 10.0;
        }
        return width;
    };
    constexpr double kPortrait = 483.0; // A4 less 2 cm margins, in points
    constexpr double kLandscape = 730.0;
    static constexpr std::pair<double, const char*> kSizes[] = {
        {11.0, ""}, {10.0, "\\small"}, {9.0, "\\footnotesize"}, {8.0, "\\scriptsize"}};
    Layout layout;
    for (const bool landscape : {false, true}) {
        for (const auto& [points, command] : kSizes) {
            if (widthOf(0, columns, points) <= (landscape ? kLandscape : kPortrait)) {
                layout.landscape = landscape;
                layout.size = command;
                layout.blocks = {{0, columns}};
                return layout;
            }
        }
    }
    // Too wide for one line: blocks of columns, each as wide as the page allows beside its
    // label ("columns 1--6:").
    layout.landscape = true;
    layout.size = "\\scriptsize";
    constexpr double kLabel = 70.0;
    for (std::int32_t first = 0; first < columns;) {
        std::int32_t end = first + 1;
        while (end < columns && widthOf(first, end + 1, 8.0) + kLabel <= kLandscape) {
            ++end;
        }
        layout.blocks.emplace_back(first, end);
        first = end;
    }
    return layout;
}

std::string pageSetup(const Layout& layout)
{
    std::string setup = layout.landscape ? "\\usepackage[a4paper,landscape,margin=2cm]{geometry}\n"
                                         : "\\usepackage[a4paper,margin=2cm]{geometry}\n";
    if (*layout.size != '\0') {
        setup += joined("\\AtBeginDocument{", layout.size, "}\n");
    }
    return setup;
}

// Columns [first, end) with their bars: "|" before the augmented part, "||" before the
// control column.
std::string columnFormat(const StepsDocument& d, std::int32_t first, std::int32_t end)
{
    std::string format;
    for (std::int32_t j = first; j < end; ++j) {
        if (j > first && j == d.columns && d.augmented > 0) {
            format += '|';
        }
        if (j > first && j == d.width()) {
            format += "||";
        }
        format += 'r';
    }
    return format;
}

// The labels of the rows beside columns [first, end): each as high and deep as its row's
// cells, so that a label stands level with its row whatever the cells hold (fractions).
std::string labelsOf(const StepsDocument& d, const DocumentStep& step, std::int32_t first,
                     std::int32_t end)
{
    std::string out = "\\begin{matrix}[r]\n";
    for (std::int32_t i = 0; i < d.rows; ++i) {
        out += joined(step.changed[i] ? "\\changedrow{" : "\\samerow{", std::to_string(i + 1),
                      "}\\vphantom{");
        for (std::int32_t j = first; j < end; ++j) {
            out += j > first ? " " : "";
            out += cellOf(d, step, i, j);
        }
        out += i + 1 < d.rows ? "} \\\\\n" : "}\n";
    }
    return out + "\\end{matrix}\n";
}

std::string matrixOf(const StepsDocument& d, const DocumentStep& step, const Layout& layout)
{
    std::string out;
    for (const auto& [first, end] : layout.blocks) {
        if (layout.blocks.size() > 1) {
            out += joined("\\text{columns ", std::to_string(first + 1), "--", std::to_string(end),
                          ":}\\quad\n");
        }
        out += labelsOf(d, step, first, end);
        out += "\\begin{bmatrix}[" + columnFormat(d, first, end) + "]\n";
        for (std::int32_t i = 0; i < d.rows; ++i) {
            for (std::int32_t j = first; j < end; ++j) {
                out += (j > first ? " & " : "") + cellOf(d, step, i, j);
            }
            out += i + 1 < d.rows ? " \\\\\n" : "\n";
        }
        out += "\\end{bmatrix}\n";
        if (layout.blocks.size() > 1 && end < shownColumns(d)) {
            out += "\\\\\n";
        }
    }
    return out;
}

} // namespace

std::string latexDocument(const StepsDocument& d)
{
    const Layout layout = layoutOf(d);
    // Blocks of one matrix stand one under the other in a gathered display.
    const bool gathered = layout.blocks.size() > 1;
    std::string out = kPreamble;
    out += pageSetup(layout);
    out += "\\begin{document}\n";
    out += "\\section*{" + wordsIn(d.title, Notation::Latex) + "}\n\\begin{itemize}\n";
    for (const std::string& note : d.notes) {
        out += "\\item " + wordsIn(note, Notation::Latex) + "\n";
    }
    out += "\\end{itemize}\n";
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        const DocumentStep& step = d.steps[k];
        out += "\n\\paragraph{";
        if (step.kind == StepKind::Start) {
            out += "Start}\n";
        } else {
            out += joined("Step ", std::to_string(k), "} $", operationIn(step, Notation::Latex),
                          "$\n");
        }
        out += gathered ? "\\begin{gather*}\n" : "\\[\n";
        out += matrixOf(d, step, layout);
        out += gathered ? "\\end{gather*}\n" : "\\]\n";
    }
    if (d.determinant) {
        out += "\n\\[\n" + determinantIn(*d.determinant, Notation::Latex) + "\n\\]\n";
    }
    if (!d.ending.empty()) {
        out += joined("\n", wordsIn(d.ending, Notation::Latex), "\n");
    }
    out += "\\end{document}\n";
    return out;
}

} // namespace workspace::steps
