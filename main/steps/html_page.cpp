/*
 * Builds a whole HTML page from a finished StepsDocument as one string, with its style inline so
 * that the page loads no other file. htmlPage writes the title and notes, then one section per
 * step, and asks cellsOf for each row of the step's matrix. Titles, notes, numbers and operations
 * pass through the notation functions with Notation::Html, which do the escaping; only fixed
 * markup and counters are appended directly.
 */
#include "main/steps/formats.h"
#include "main/steps/notation.h"

#include <string>

namespace workspace::steps {
namespace {

// Printable: no background is needed to see a changed row (its label carries the mark), and
// a step is not split across pages.
constexpr const char* kStyle = R"(
body { font-family: "DejaVu Sans", Arial, sans-serif; margin: 2em; color: #000; }
h1 { font-size: 1.4em; }
h2 { font-size: 1.05em; font-weight: normal; margin: 1.2em 0 0.3em; }
ul.notes { padding-left: 1.2em; color: #333; }
section { break-inside: avoid; page-break-inside: avoid; }
table.matrix { border-collapse: collapse; }
table.matrix td:first-of-type { border-left: 2px solid #000; }
table.matrix td:last-child { border-right: 2px solid #000; }
table.matrix td { padding: 0.15em 0.7em; text-align: right;
  font-family: "DejaVu Sans Mono", monospace; white-space: nowrap; }
table.matrix th { padding: 0.15em 0.5em; font-weight: normal; color: #555; text-align: left;
  font-family: "DejaVu Sans Mono", monospace; white-space: nowrap; }
table.matrix td.bar { border-left: 1.5px solid #000; }
table.matrix td.control { border-left: 3px double #000; color: #333; }
table.matrix td.check { text-align: left; padding-left: 0.2em; }
table.matrix td.check.ok { color: #060; }
table.matrix td.check.off { color: #a00; }
table.matrix tr.changed td, table.matrix tr.changed th { background: #fff2b3; }
table.matrix tr.changed th { color: #000; font-weight: bold; }
p.determinant { font-size: 1.1em; }
@media print { body { margin: 1cm; } }
)";

// Row i of the step's matrix as one tr. The document decides the shape (width, bar, control
// column), the step supplies the values, so every step's table has the same columns.
std::string cellsOf(const StepsDocument& d, const DocumentStep& step, std::int32_t i)
{
    std::string row = step.changed[i] ? "<tr class=\"changed\">" : "<tr>";
    // The label is a th, not a td: kStyle draws the left bracket on td:first-of-type, which must
    // be the row's first number.
    row += "<th>" + std::string(step.changed[i] ? "→ " : "&nbsp;&nbsp;") + "R" +
           std::to_string(i + 1) + "</th>";
    for (std::int32_t j = 0; j < d.width(); ++j) {
        // The bar stands left of the first augmented column, whose index is d.columns: with 3
        // columns and 1 augmented, at j = 3.
        row += j == d.columns && d.augmented > 0 ? "<td class=\"bar\">" : "<td>";
        row += numberIn(step.rows[i][j], Notation::Html) + "</td>";
    }
    // The step's control and checks are read only when the document has a control column.
    if (d.control) {
        const RowCheck& check = step.checks[i];
        row += "<td class=\"control\">" + numberIn(step.control[i], Notation::Html) + "</td>";
        row += check.holds ? "<td class=\"check ok\" title=\"equals the row's sum\">✓</td>"
                           : "<td class=\"check off\">✗ " +
                                 numberIn(check.difference, Notation::Html) + "</td>";
    }
    return row + "</tr>\n";
}

} // namespace

std::string htmlPage(const StepsDocument& d)
{
    std::string out = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<title>" + wordsIn(d.title, Notation::Html) + "</title>\n";
    out += "<style>" + std::string(kStyle) + "</style>\n</head>\n<body>\n";
    out += "<h1>" + wordsIn(d.title, Notation::Html) + "</h1>\n<ul class=\"notes\">\n";
    for (const std::string& note : d.notes) {
        out += "<li>" + wordsIn(note, Notation::Html) + "</li>\n";
    }
    out += "</ul>\n";
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        const DocumentStep& step = d.steps[k];
        out += "<section>\n<h2>";
        // The number is the step's index: with Start at index 0, the first operation is headed
        // "Step 1".
        out += step.kind == StepKind::Start
                   ? std::string("Start")
                   : "Step " + std::to_string(k) + ": " + operationIn(step, Notation::Html);
        out += "</h2>\n<table class=\"matrix\">\n";
        for (std::int32_t i = 0; i < d.rows; ++i) {
            out += cellsOf(d, step, i);
        }
        out += "</table>\n</section>\n";
    }
    if (d.determinant) {
        out +=
            "<p class=\"determinant\">" + determinantIn(*d.determinant, Notation::Html) + "</p>\n";
    }
    // An empty ending adds no paragraph.
    if (!d.ending.empty()) {
        out += "<p class=\"ending\">" + wordsIn(d.ending, Notation::Html) + "</p>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

} // namespace workspace::steps
