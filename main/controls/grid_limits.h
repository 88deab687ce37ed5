// The editor's largest size: the one limit that the size spin edits, Paste, tables and sessions
// hold to.
#pragma once

namespace workspace {

// Rows, and columns, of SGMatrix at the most; also of a matrix read from a session or a table.
inline constexpr int kMaxGridSize = 10000;

} // namespace workspace
