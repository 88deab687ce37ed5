#include "main/steps/formats.h"
#include "main/steps/joined.h"
#include "main/steps/notation.h"

#include <string>

namespace workspace::steps {
namespace {

// amsmath's bmatrix takes an optional column specification, so that the augmented part and
// the control column get their bars: \begin{bmatrix}[rrr|r] ... \end{bmatrix}.
constexpr const char* kPreamble = R"(\documentclass[11pt]{article}
\usepackage[T1]{fontenc}
\usepackage[utf8]{inputenc}
\usepackage[a4paper,margin=2cm]{geometry}
\usepackage{amsmath}
\usepackage{amssymb}
\makeatletter
\renewcommand*\env@matrix[1][*\c@MaxMatrixCols c]{%
  \hskip -\arraycolsep
  \let\@ifnextchar\new@ifnextchar
  \array{#1}}
\makeatother
\setlength{\parindent}{0pt}
\allowdisplaybreaks
)";

std::string columnSpecification(const StepsDocument& d)
{
    std::string spec;
    for (std::int32_t j = 0; j < d.width(); ++j) {
        if (j == d.columns && d.augmented > 0) {
            spec += '|';
        }
        spec += 'r';
    }
    if (d.control) {
        spec += "||r";
    }
    return spec;
}

std::string matrixOf(const StepsDocument& d, const DocumentStep& step)
{
    std::string out = "\\begin{bmatrix}[" + columnSpecification(d) + "]\n";
    for (std::int32_t i = 0; i < d.rows; ++i) {
        for (std::int32_t j = 0; j < d.width(); ++j) {
            out += (j > 0 ? " & " : "") + numberIn(step.rows[i][j], Notation::Latex);
        }
        if (d.control) {
            const RowCheck& check = step.checks[i];
            out += " & " + numberIn(step.control[i], Notation::Latex);
            out += check.holds
                       ? "\\;\\checkmark"
                       : "\\;(\\Delta = " + numberIn(check.difference, Notation::Latex) + ")";
        }
        out += i + 1 < d.rows ? " \\\\\n" : "\n";
    }
    return out + "\\end{bmatrix}";
}

} // namespace

std::string latexDocument(const StepsDocument& d)
{
    std::string out = kPreamble;
    // Wide matrices (up to 25 columns) need room: they are set smaller.
    if (d.width() + (d.control ? 1 : 0) > 8) {
        out += "\\AtBeginDocument{\\small}\n";
    }
    out += "\\begin{document}\n";
    out += "\\section*{" + wordsIn(d.title, Notation::Latex) + "}\n\\begin{itemize}\n";
    for (const std::string& note : d.notes) {
        out += "\\item " + wordsIn(note, Notation::Latex) + "\n";
    }
    out += "\\end{itemize}\n";
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        const DocumentStep& step = d.steps[k];
        out += "\n\\paragraph{" +
               (step.kind == StepKind::Start ? std::string("Start") : "Step " + std::to_string(k)) +
               "}\n";
        out += "\\[\n";
        if (step.kind != StepKind::Start) {
            out += operationIn(step, Notation::Latex) + "\\qquad\n";
        }
        out += matrixOf(d, step) + "\n\\]\n";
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
