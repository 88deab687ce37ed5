/*
 * Writes a StepsDocument as text aligned in monospaced columns, and separately picks a file format
 * from a path's extension. plainText puts out the title, notes, steps and closing lines in order,
 * with appendMatrix adding each step's matrix to the same string. Alignment rests on measuring the
 * same plain() texts that are later padded.
 */
#include "main/steps/formats.h"
#include "main/steps/joined.h"
#include "main/steps/notation.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace workspace::steps {
namespace {

// Text already as wide as the column is returned whole, never cut.
std::string padLeft(const std::string& text, std::size_t width)
{
    // The texts of numbers and row labels are ASCII: their length is their width.
    return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

std::string checkText(const RowCheck& check)
{
    return check.holds ? "✓" : "✗ " + check.difference.plain();
}

// Goes over the matrix twice: first to find each column's widest text, then to write the rows. The
// widths belong to this step alone, so columns may shift from one step to the next.
void appendMatrix(std::string& out, const StepsDocument& d, const DocumentStep& step)
{
    const std::int32_t width = d.width();
    std::vector<std::size_t> widths(static_cast<std::size_t>(width), 1);
    std::size_t controlWidth = 1;
    for (std::int32_t i = 0; i < d.rows; ++i) {
        for (std::int32_t j = 0; j < width; ++j) {
            widths[j] = std::max(widths[j], step.rows[i][j].plain().size());
        }
        if (d.control) {
            controlWidth = std::max(controlWidth, step.control[i].plain().size());
        }
    }
    // "R" plus the digits of the largest row number: with 12 rows the width is 3, and R1 is padded
    // to " R1".
    const std::size_t labelWidth = std::to_string(d.rows).size() + 1;
    for (std::int32_t i = 0; i < d.rows; ++i) {
        // Both marks are four characters wide, which keeps changed and unchanged rows aligned.
        std::string line = step.changed[i] ? "  > " : "    ";
        line += padLeft(joined("R", std::to_string(i + 1)), labelWidth);
        for (std::int32_t j = 0; j < width; ++j) {
            line += j == d.columns && d.augmented > 0 ? "  |  " : "  ";
            line += padLeft(step.rows[i][j].plain(), widths[j]);
        }
        if (d.control) {
            line += "  ‖  " + padLeft(step.control[i].plain(), controlWidth) + " " +
                    checkText(step.checks[i]);
        }
        out += line;
        out += '\n';
    }
}

} // namespace

std::string plainText(const StepsDocument& d)
{
    std::string out = d.title + "\n";
    for (const std::string& note : d.notes) {
        out += note + "\n";
    }
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        const DocumentStep& step = d.steps[k];
        out += "\n";
        out += step.kind == StepKind::Start
                   ? std::string("Start")
                   : "Step " + std::to_string(k) + ": " + operationIn(step, Notation::Plain);
        out += "\n";
        appendMatrix(out, d, step);
    }
    out += "\n";
    if (d.determinant) {
        out += determinantIn(*d.determinant, Notation::Plain) + "\n";
    }
    if (!d.ending.empty()) {
        out += d.ending + "\n";
    }
    return out;
}

// Only the extension counts, in any case: "a/steps.HTML" is Html. A path ending in a dot has an
// empty extension and is Unknown.
FileFormat fileFormatOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in "out.d/steps" the dot is at 3 and the
    // slash at 5, so there is no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return FileFormat::Unknown;
    }
    std::string extension = path.substr(dot + 1);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (extension == "html" || extension == "htm") {
        return FileFormat::Html;
    }
    if (extension == "tex") {
        return FileFormat::Latex;
    }
    return FileFormat::Unknown;
}

} // namespace workspace::steps
