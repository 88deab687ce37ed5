// What the editor must look like after Paste, computed from the pasted text alone.
#pragma once

#include "main/form/main.h"

#include <string>
#include <string_view>

namespace reliability {

// "" when form's editor is what Paste of text makes of an editor that had colsBefore columns:
// one row per line (lines end at CR LF), at most 10000; the columns grown to the fields of the
// longest line (fields end at ";"), at most 10000, never shrunk; every field's text, unchanged,
// in its cell, also in cells beyond the table's size. Otherwise the first difference.
std::string findPasteMismatch(const workspace::TFormMain& form, std::string_view text,
                              int colsBefore);

// "" when text has the shape of Copy's text of a rows x cols matrix (rows lines joined by
// CR LF, cols fields joined by ";") or of a single number; otherwise what differs.
std::string findCopyShapeMismatch(std::string_view text, int rows, int cols, bool single);

} // namespace reliability
