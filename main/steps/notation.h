// How each format writes the parts of a step: rows, numbers, the operation, the determinant
// line. One rule for all of them (which sign a factor shows, where parentheses go), three
// spellings: plain text "R2 ← R2 − (1/3)·R1", HTML with subscripts, LaTeX in math mode.
#pragma once

#include "main/steps/document.h"

#include <string>

namespace workspace::steps {

enum class Notation
{
    Plain,
    Html,
    Latex
};

// A number as it stands in a matrix: "-5/3" (plain), "−5/3" (HTML, escaped), "-\frac{5}{3}"
// (LaTeX).
std::string numberIn(const NumberText& number, Notation notation);

// The operation of a step: "R2 ← R2 − (1/3)·R1", "R1 ↔ R3 (pivot is 0)", "R2 ← R2 / 5";
// in LaTeX without the math delimiters, words in \text.
std::string operationIn(const DocumentStep& step, Notation notation);

// "det = −1 · 3 · 5/3 · 2/5 = −2", then Det's closed formula where its value differs.
std::string determinantIn(const DeterminantLine& line, Notation notation);

// Prose of the notes: escaped for HTML, with LaTeX's special characters and the few symbols
// used in the notes written as LaTeX for LaTeX.
std::string wordsIn(const std::string& text, Notation notation);

} // namespace workspace::steps
