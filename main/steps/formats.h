// The steps taken away: as plain text for the clipboard, as a self-contained HTML page (also
// the clipboard's HTML flavour) and as a LaTeX document, for homework and teaching material.
#pragma once

#include "main/steps/document.h"

#include <string>

namespace workspace::steps {

// One block per step: its operation, then the matrix with its columns aligned, the
// augmented part after "|", the control column after "‖" with ✓ (or ✗ and the difference),
// a changed row marked ">"; the determinant line and the ending last. Lines end in "\n".
std::string plainText(const StepsDocument& document);

// A printable page with its own style: the notes, then per step its operation as a heading
// and the matrix as a table (rows labelled R1, R2, ...; a changed row marked and shaded; a bar
// before the augmented part; the control column with its check marks).
std::string htmlPage(const StepsDocument& document);

// A document for pdflatex with the packages of Debian's texlive-latex-base: the operations
// in math mode, each matrix a bmatrix (with a column format for the bars) with its rows
// labelled beside it (a changed row's label marked by an arrow, \changedrow), fractions as
// \frac.
std::string latexDocument(const StepsDocument& document);

// The format a file name asks for, by its extension (case-insensitive).
enum class FileFormat
{
    Html,  // .html, .htm
    Latex, // .tex
    Unknown
};
FileFormat fileFormatOf(const std::string& path);

} // namespace workspace::steps
