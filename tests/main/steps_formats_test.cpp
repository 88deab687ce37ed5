// The steps as plain text, HTML and LaTeX: the operations in the notation of a hand
// computation, aligned columns, marked rows and bars, and a LaTeX document that pdflatex
// compiles (skipped where pdflatex is absent).
#include "temp_folder.h"

#include "main/steps/compute.h"
#include "main/steps/formats.h"
#include "main/steps/notation.h"
#include "mathmatrix/mathmatrix.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace workspace::steps {
namespace {

// The sign is a flag of its own and the digits stay unsigned. An empty denominator means an
// integer.
NumberText fraction(bool negative, const char* numerator, const char* denominator = "")
{
    NumberText n;
    n.negative = negative;
    n.digits = numerator;
    n.denominator = denominator;
    return n;
}

// Leaves the sign flag at its default, so a negative value brings its minus inside the digits, as
// the closed formula's value does further down.
NumberText decimal(const char* digits, const char* exponent = "")
{
    NumberText n;
    n.digits = digits;
    n.exponent = exponent;
    return n;
}

// Rows are counted from 0 here and from 1 in the texts. A Scale has no second row and is given
// source -1.
DocumentStep operation(StepKind kind, std::int32_t target, std::int32_t source, NumberText factor,
                       ExchangeReason reason = ExchangeReason::None, bool changesSign = false)
{
    DocumentStep step;
    step.kind = kind;
    step.target = target;
    step.source = source;
    // The column is that of the pivot. When a multiple is added, the pivot row is the source; in
    // an exchange or a scaling it is the target.
    step.column = kind == StepKind::AddMultiple ? source : target;
    step.factor = std::move(factor);
    step.reason = reason;
    step.changesSign = changesSign;
    return step;
}

TEST(StepsNotation, OperationsReadAsInAHandComputation)
{
    // The factor is what gets subtracted, so -2 reads "+ 2·R2" and a factor of 1 vanishes.
    // Fractions and numbers with an exponent are put in parentheses, plain integers and decimals
    // are not; LaTeX needs none around a \frac used as a factor. The braces in 1{,}5 keep TeX from
    // setting a space after the comma, which it treats as punctuation in math.
    const struct
    {
        const char* name;
        DocumentStep step;
        const char* plain;
        const char* html;
        const char* latex;
    } cases[] = {
        {"FractionFactor", operation(StepKind::AddMultiple, 1, 0, fraction(false, "1", "3")),
         "R2 ← R2 − (1/3)·R1", "R<sub>2</sub> ← R<sub>2</sub> − (1/3)·R<sub>1</sub>",
         "R_{2} \\leftarrow R_{2} - \\frac{1}{3} \\cdot R_{1}"},
        {"NegativeFactorAdds", operation(StepKind::AddMultiple, 2, 1, fraction(true, "2")),
         "R3 ← R3 + 2·R2", "R<sub>3</sub> ← R<sub>3</sub> + 2·R<sub>2</sub>",
         "R_{3} \\leftarrow R_{3} + 2 \\cdot R_{2}"},
        {"FactorOne", operation(StepKind::AddMultiple, 1, 0, fraction(false, "1")), "R2 ← R2 − R1",
         "R<sub>2</sub> ← R<sub>2</sub> − R<sub>1</sub>", "R_{2} \\leftarrow R_{2} - R_{1}"},
        {"DecimalFactor", operation(StepKind::AddMultiple, 1, 0, decimal("0.25")),
         "R2 ← R2 − 0.25·R1", "R<sub>2</sub> ← R<sub>2</sub> − 0.25·R<sub>1</sub>",
         "R_{2} \\leftarrow R_{2} - 0.25 \\cdot R_{1}"},
        {"ExponentFactor", operation(StepKind::AddMultiple, 1, 0, decimal("1,5", "-7")),
         "R2 ← R2 − (1,5E-7)·R1", "R<sub>2</sub> ← R<sub>2</sub> − (1,5E-7)·R<sub>1</sub>",
         "R_{2} \\leftarrow R_{2} - \\left(1{,}5 \\cdot 10^{-7}\\right) \\cdot R_{1}"},
        {"Scale", operation(StepKind::Scale, 1, -1, fraction(false, "5")), "R2 ← R2 / 5",
         "R<sub>2</sub> ← R<sub>2</sub> / 5", "R_{2} \\leftarrow R_{2} / 5"},
        {"ScaleNegativeFraction", operation(StepKind::Scale, 0, -1, fraction(true, "5", "3")),
         "R1 ← R1 / (−5/3)", "R<sub>1</sub> ← R<sub>1</sub> / (−5/3)",
         "R_{1} \\leftarrow R_{1} / \\left(-\\frac{5}{3}\\right)"},
        {"ExchangeAtZero", operation(StepKind::Exchange, 0, 2, {}, ExchangeReason::ZeroPivot),
         "R1 ↔ R3 (pivot is 0)", "R<sub>1</sub> ↔ R<sub>3</sub> (pivot is 0)",
         "R_{1} \\leftrightarrow R_{3}\\quad\\text{(pivot is 0)}"},
        {"ExchangeOfDet", operation(StepKind::Exchange, 0, 1, {}, ExchangeReason::ZeroPivot, true),
         "R1 ↔ R2 (pivot is 0; det changes sign)",
         "R<sub>1</sub> ↔ R<sub>2</sub> (pivot is 0; det changes sign)",
         "R_{1} \\leftrightarrow R_{2}\\quad\\text{(pivot is 0; det changes sign)}"},
        {"ExchangeForLargest",
         operation(StepKind::Exchange, 1, 3, {}, ExchangeReason::LargestEntry),
         "R2 ↔ R4 (largest entry of column 2)",
         "R<sub>2</sub> ↔ R<sub>4</sub> (largest entry of column 2)",
         "R_{2} \\leftrightarrow R_{4}\\quad\\text{(largest entry of column 2)}"},
    };
    // One step goes through all three notations, so a change to the wording of one shows up
    // against the other two.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(operationIn(c.step, Notation::Plain), c.plain);
        EXPECT_EQ(operationIn(c.step, Notation::Html), c.html);
        EXPECT_EQ(operationIn(c.step, Notation::Latex), c.latex);
    }
}

TEST(StepsNotation, DeterminantCollectsThePivotsAndTheSign)
{
    DeterminantLine line;
    // 3 · 5/3 · (-2/5) = -2, and the sign of an odd number of exchanges turns it into 2. That sign
    // is written as a leading factor −1, and a negative pivot gets parentheses so that no two
    // operators meet.
    line.pivots = {fraction(false, "3"), fraction(false, "5", "3"), fraction(true, "2", "5")};
    line.negated = true;
    line.value = fraction(false, "2");
    EXPECT_EQ(determinantIn(line, Notation::Plain), "det = −1 · 3 · 5/3 · (−2/5) = 2");
    EXPECT_EQ(determinantIn(line, Notation::Latex),
              "\\det A = -1 \\cdot 3 \\cdot \\frac{5}{3} \\cdot \\left(-\\frac{2}{5}\\right) = 2");
    // Without the sign the same pivots give -2. The value after the equals sign has a plain
    // hyphen, unlike the typographic minus in the factors.
    line.negated = false;
    line.value = fraction(true, "2");
    // A formula value is added in brackets after the result and does not replace it, even where
    // the two differ by rounding.
    line.formula = decimal("-1.99999999999999");
    EXPECT_EQ(determinantIn(line, Notation::Plain),
              "det = 3 · 5/3 · (−2/5) = -2 (Det's closed formula for order 3: -1.99999999999999)");
    // Pivots and formula are still set from above, so this also shows that noPivot suppresses both
    // and leaves the bare value.
    line.noPivot = true;
    line.value = fraction(false, "0");
    EXPECT_EQ(determinantIn(line, Notation::Plain), "det = 0");
}

// The first row fixes the width, so there must be at least one row and none may be longer than the
// first. The caller owns the matrix.
std::unique_ptr<mathmatrix::Matrix> matrixOf(const std::vector<std::vector<double>>& rows)
{
    auto m = std::make_unique<mathmatrix::Matrix>(static_cast<std::int32_t>(rows.size()),
                                                  static_cast<std::int32_t>(rows[0].size()));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = 0; j < rows[i].size(); ++j) {
            m->SetCell(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j), rows[i][j]);
        }
    }
    return m;
}

// This matrix needs no exchange: its pivots are 2, 1.5 and 7/3.
StepsDocument inverseDocument(char separator = '.')
{
    StepsRequest request;
    request.procedure = Procedure::Inverse;
    request.decimalSeparator = separator;
    // The temporary matrix lives until the end of the full expression, long enough for
    // floatingSteps to read it.
    return floatingSteps(request, *matrixOf({{2, 1, 0}, {1, 2, 1}, {0, 1, 3}}), nullptr, {});
}

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops the line end, and a final newline yields no extra empty line, so the last
    // element is the last line of text.
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Where a UTF-8 text's character at byte offset `at` stands, counted in characters.
std::size_t characterColumn(const std::string& line, std::size_t at)
{
    // Bytes of the form 10xxxxxx continue a character and are not counted. The three bytes of "✓"
    // thus add 1, where a byte offset would shift the columns behind it by 2. The offset must not
    // exceed the line's length.
    std::size_t column = 0;
    for (std::size_t i = 0; i < at; ++i) {
        column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
    }
    return column;
}

TEST(StepsPlainText, OneBlockPerStepWithAlignedColumnsAndBars)
{
    const StepsDocument d = inverseDocument();
    const std::vector<std::string> lines = linesOf(plainText(d));
    EXPECT_EQ(lines.front(), "Inverse of a 3 x 3 matrix");
    std::size_t blocks = 0;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // rfind with position 0 looks for the prefix at the start of the line and nowhere else, so
        // a "Step " inside a sentence is no heading.
        const bool heading = lines[k] == "Start" || lines[k].rfind("Step ", 0) == 0;
        if (!heading) {
            continue;
        }
        ++blocks;
        // Guards the reads of the three matrix rows below the heading; an index beyond the list
        // would end the whole run instead of failing one test.
        ASSERT_LT(k + 3, lines.size());
        // Three rows whose bars and control columns stand one under the other.
        const std::size_t bar = characterColumn(lines[k + 1], lines[k + 1].find(" | "));
        // Row 1 supplies the reference positions for bar and control column, against which all
        // three rows are measured.
        const std::size_t control = characterColumn(lines[k + 1], lines[k + 1].find("‖"));
        for (std::size_t r = 1; r <= 3; ++r) {
            const std::string& row = lines[k + r];
            EXPECT_EQ(characterColumn(row, row.find(" | ")), bar) << row;
            EXPECT_EQ(characterColumn(row, row.find("‖")), control) << row;
            EXPECT_NE(row.find("✓"), std::string::npos) << row;
        }
    }
    // Start is a step of the document as well, so the headings match the steps without adding one.
    EXPECT_EQ(blocks, d.steps.size());
    // The first elimination step names its row and marks it.
    EXPECT_EQ(lines[lines.size() - 1], d.ending);
    // An unchanged row is indented by four blanks. A changed one has "  > " in the same width, so
    // the marks do not disturb the alignment.
    const std::string text = plainText(d);
    EXPECT_NE(text.find("Step 1: R2 ← R2 − 0.5·R1\n    R1"), std::string::npos);
    EXPECT_NE(text.find("  > R2"), std::string::npos);
    // The inverse of this matrix has determinant 7: 5/7 in the last matrix.
    EXPECT_NE(lines[lines.size() - 5].find("0.714285714285714"), std::string::npos)
        << lines[lines.size() - 5];
}

TEST(StepsPlainText, ControlCheckThatFailsShowsItsDifference)
{
    // Built by hand, because the failing check is the point. The control value 3 does equal 1 + 2,
    // yet the check is recorded as failed: the formats must print the verdict they are given and
    // not work it out again from the cells.
    StepsDocument d;
    d.rows = 1;
    d.columns = 2;
    d.control = true;
    DocumentStep step;
    step.rows = {{fraction(false, "1"), fraction(false, "2")}};
    step.control = {fraction(false, "3")};
    // The first member is the verdict, the second the difference shown beside the cross.
    step.checks = {{false, decimal("1", "-9")}};
    step.changed = {false};
    d.steps.push_back(step);
    EXPECT_NE(plainText(d).find("R1  1  2  ‖  3 ✗ 1E-9\n"), std::string::npos) << plainText(d);
    // Plain text and HTML write the difference alike, while LaTeX replaces the cross by a Δ and
    // the E by a power of ten.
    EXPECT_NE(htmlPage(d).find("✗ 1E-9"), std::string::npos);
    EXPECT_NE(latexDocument(d).find("3\\;(\\Delta = 1 \\cdot 10^{-9})"), std::string::npos);
}

TEST(StepsHtml, SelfContainedPageWithTablesMarksAndBars)
{
    const StepsDocument d = inverseDocument();
    const std::string page = htmlPage(d);
    // rfind at position 0 demands that the page begins with the doctype, not merely that it
    // contains one.
    EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(page.find("<style>"), std::string::npos);
    // Self-contained: nothing loaded from elsewhere.
    EXPECT_EQ(page.find("src="), std::string::npos);
    EXPECT_EQ(page.find("<link"), std::string::npos);
    // Searching again from at + 1 counts each occurrence once, as none of the patterns used here
    // can overlap itself.
    const auto count = [&page](const std::string& what) {
        std::size_t n = 0;
        for (std::size_t at = page.find(what); at != std::string::npos;
             at = page.find(what, at + 1)) {
            ++n;
        }
        return n;
    };
    // Opening and closing tags are counted separately, so a table left open, or a second one in
    // some step, is noticed.
    EXPECT_EQ(count("<table class=\"matrix\">"), d.steps.size());
    EXPECT_EQ(count("</table>"), d.steps.size());
    // Three rows with one bar each. The ticks below follow the same count, which also means that
    // no check of this document fails.
    EXPECT_EQ(count("<td class=\"bar\">"), 3 * d.steps.size());
    EXPECT_EQ(count("✓</td>"), 3 * d.steps.size());
    // Every step but the start changes at least one row.
    EXPECT_GE(count("<tr class=\"changed\">"), d.steps.size() - 1);
    EXPECT_NE(page.find("<h2>Step 1: R<sub>2</sub> ← R<sub>2</sub> − 0.5·R<sub>1</sub></h2>"),
              std::string::npos);
    // This is -3/7 to 15 digits. The minus in a cell is the typographic character, not a hyphen,
    // so a search for "-0.428" would miss it.
    EXPECT_NE(page.find("−0.428571428571429"), std::string::npos);
}

TEST(StepsHtml, EscapesWhatItWrites)
{
    // A document without steps has to give a page too. The title has all four characters to be
    // escaped; were the ampersand replaced after the others, "&lt;" would turn into "&amp;lt;".
    StepsDocument d;
    d.title = "A <b> & \"c\"";
    EXPECT_NE(htmlPage(d).find("<h1>A &lt;b&gt; &amp; &quot;c&quot;</h1>"), std::string::npos);
}

TEST(StepsFiles, FormatByExtension)
{
    // The extension is compared without regard to case and taken from the file name alone: the dot
    // in the folder "/a.tex" does not make "steps" a LaTeX file.
    EXPECT_EQ(fileFormatOf("/a/steps.html"), FileFormat::Html);
    EXPECT_EQ(fileFormatOf("/a/steps.HTM"), FileFormat::Html);
    EXPECT_EQ(fileFormatOf("steps.tex"), FileFormat::Latex);
    EXPECT_EQ(fileFormatOf("/a.tex/steps"), FileFormat::Unknown);
    EXPECT_EQ(fileFormatOf("/a/steps.txt"), FileFormat::Unknown);
}

// The first list fixes the width. Each text has to parse, since the result is dereferenced without
// a test.
exact::RationalMatrix exactOf(const std::vector<std::vector<std::string>>& texts)
{
    exact::RationalMatrix m(static_cast<std::int32_t>(texts.size()),
                            static_cast<std::int32_t>(texts[0].size()));
    for (std::size_t i = 0; i < texts.size(); ++i) {
        for (std::size_t j = 0; j < texts[i].size(); ++j) {
            m.set(static_cast<std::int32_t>(i), static_cast<std::int32_t>(j),
                  *exact::Rational::parse(texts[i][j]));
        }
    }
    return m;
}

// The labels of one step's rows in its LaTeX, in order: "changed 2" for \changedrow{2}.
std::vector<std::string> latexLabels(const std::string& latex, std::size_t from)
{
    std::vector<std::string> labels;
    // The row labels stand in a matrix of their own in front of the bracketed one, so the next
    // bmatrix closes the search before it can run into the following step.
    const std::size_t end = latex.find("\\begin{bmatrix}", from);
    // "row{" is the common tail of \changedrow{ and \samerow{, so one search finds both in their
    // order. When nothing more is found, at becomes npos, which is not below end, and the loop
    // stops.
    for (std::size_t at = latex.find("row{", from); at < end; at = latex.find("row{", at + 1)) {
        // The seven characters before "row{" spell "changed" in one command; in the other they end
        // in "\same" and cannot match.
        const bool changed = latex.compare(at - 7, 7, "changed") == 0;
        // at + 4 skips "row{" and the length runs up to the closing brace. For \changedrow{2} the
        // brace is at at + 5, which leaves one character, "2".
        labels.push_back((changed ? "changed " : "same ") +
                         latex.substr(at + 4, latex.find('}', at) - at - 4));
    }
    return labels;
}

TEST(StepsLatex, MarksTheRowsAStepChanged)
{
    const StepsDocument d = inverseDocument();
    const std::string latex = latexDocument(d);
    using Labels = std::vector<std::string>;
    EXPECT_EQ(latexLabels(latex, latex.find("\\paragraph{Start}")),
              (Labels{"same 1", "same 2", "same 3"}));
    EXPECT_EQ(latexLabels(latex, latex.find("\\paragraph{Step 1}")),
              (Labels{"same 1", "changed 2", "same 3"}));
    // Every step's rows are labelled, each marked as the plain text marks it.
    std::size_t at = 0;
    // The steps have one \paragraph each, in document order. Starting at at + 1 moves past the
    // previous heading; searching from at itself would find the same one again.
    for (std::size_t k = 0; k < d.steps.size(); ++k) {
        SCOPED_TRACE(k);
        at = latex.find("\\paragraph{", at + 1);
        Labels expected;
        // The expected labels come from the document's own flags, with rows counted from 1.
        for (std::size_t i = 0; i < d.steps[k].changed.size(); ++i) {
            expected.push_back((d.steps[k].changed[i] ? "changed " : "same ") +
                               std::to_string(i + 1));
        }
        EXPECT_EQ(latexLabels(latex, at), expected);
    }
    // A label is as high as its row: a row of fractions lends its cells to the label's phantom.
    StepsDocument fractions;
    // The smallest document with two rows of unequal height. Labels and cells are in separate
    // matrices, so without the phantoms the label of the fraction row would be lower than its row
    // and slip out of line.
    fractions.rows = 2;
    fractions.columns = 1;
    DocumentStep step;
    step.kind = StepKind::Scale;
    step.target = 1;
    step.factor = fraction(false, "2");
    step.rows = {{fraction(false, "1")}, {fraction(true, "1", "2")}};
    step.changed = {false, true};
    fractions.steps.push_back(step);
    EXPECT_NE(latexDocument(fractions).find("\\begin{matrix}[r]\n\\samerow{1}\\vphantom{1} \\\\\n"
                                            "\\changedrow{2}\\vphantom{-\\frac{1}{2}}\n"
                                            "\\end{matrix}\n\\begin{bmatrix}[r]\n"),
              std::string::npos)
        << latexDocument(fractions);
}

bool havePdflatex()
{
    // The shell's "command -v" succeeds when the program is on the path. Its output is discarded
    // to keep the test log readable.
    return std::system("command -v pdflatex > /dev/null 2>&1") == 0;
}

// pdflatex in batch mode, stopping at the first error; returns its log.
std::string compiled(const TempFolder& folder, const std::string& latex, bool& ok)
{
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before pdflatex opens it.
        std::ofstream(folder.file("steps.tex")) << latex;
    }
    // Changing into the folder first puts the PDF, the log and the auxiliary files there. Batch
    // mode and the empty input keep pdflatex from waiting for an answer at an error. The path is
    // set in single quotes and must not contain one itself.
    const std::string command = "cd '" + folder.path() +
                                "' && pdflatex -interaction=batchmode -halt-on-error steps.tex "
                                "> /dev/null 2>&1 < /dev/null";
    // Success takes both a zero exit status and a readable PDF.
    ok = std::system(command.c_str()) == 0 && std::ifstream(folder.file("steps.pdf")).good();
    // Read whatever the outcome, because the caller prints the log's end when the run failed and
    // searches it for overfull boxes.
    std::ifstream log(folder.file("steps.log"));
    std::stringstream text;
    text << log.rdbuf();
    return text.str();
}

TEST(StepsLatex, CompilesWithPdflatex)
{
    // GTEST_SKIP leaves the test function, so nothing below runs without pdflatex.
    if (!havePdflatex()) {
        GTEST_SKIP() << "pdflatex is not installed (Debian package texlive-latex-base)";
    }
    // The widest document the window makes: the inverse of a 12 x 12 of decimals, with its
    // control column; a system with a comma separator; a document of fractions with a failed
    // check and every kind of step.
    std::vector<std::vector<double>> wide(12, std::vector<double>(12));
    for (std::size_t i = 0; i < 12; ++i) {
        for (std::size_t j = 0; j < 12; ++j) {
            // 1/(i + j + 1) plus 1 on the diagonal: the first row begins 2, 0.5, 0.333... The
            // matrix is symmetric and positive definite, so the elimination meets no zero pivot,
            // and the many recurring decimals fill the cells to their full width.
            wide[i][j] = 1.0 / double(i + j + 1) + (i == j ? 1.0 : 0.0);
        }
    }
    StepsRequest inverse;
    inverse.procedure = Procedure::Inverse;
    StepsRequest solve;
    solve.procedure = Procedure::Solve;
    solve.decimalSeparator = ',';
    StepsDocument fractions;
    // Holds characters with a meaning in TeX. Left unescaped, "%" would swallow the rest of its
    // line and "&" or "#" would stop the run.
    fractions.title = "Fractions & marks: 100% {braces} #1 x_1 ^";
    fractions.rows = 2;
    fractions.columns = 2;
    fractions.augmented = 1;
    fractions.control = true;
    // Characters outside ASCII, which the LaTeX document has to provide for if the run is to get
    // past them.
    fractions.notes = {"Notes with ✓, ≤, −, ←, ↔, ·, A⁻¹ and [A | B]."};
    for (StepKind kind : {StepKind::Start, StepKind::Exchange, StepKind::Scale,
                          StepKind::AddMultiple, StepKind::ClearResidues}) {
        DocumentStep step = operation(kind, 0, kind == StepKind::Scale ? -1 : 1,
                                      fraction(true, "5", "3"), ExchangeReason::ZeroPivot);
        // Overrides the column set by operation, which for AddMultiple would have been the source,
        // 1.
        step.column = 0;
        // Three cells to a row: the two columns of A and the one augmented column behind the bar.
        // Fractions, a comma decimal with exponent and integers are mixed so that rows differ in
        // height and width.
        step.rows = {{fraction(true, "1", "3"), decimal("2,5", "-12"), fraction(false, "7")},
                     {fraction(false, "0"), fraction(false, "1"), fraction(true, "4", "9")}};
        step.control = {fraction(false, "1"), fraction(false, "2")};
        // A check that holds carries an empty difference; the failing one makes the document set
        // its Δ form.
        step.checks = {{true, {}}, {false, decimal("1", "-9")}};
        step.changed = {true, false};
        fractions.steps.push_back(step);
    }
    fractions.determinant = DeterminantLine{};
    // -5/3 · 2 = -10/3, so the line is consistent although no elimination produced it.
    fractions.determinant->pivots = {fraction(true, "5", "3"), fraction(false, "2")};
    fractions.determinant->value = fraction(true, "10", "3");
    fractions.ending = "Column 2 has no pivot: A is singular, so A·X = B has no unique solution.";
    const struct
    {
        const char* name;
        // Held by value, so the documents do not depend on the matrices they were computed from,
        // which are gone once the table is built.
        StepsDocument document;
    } cases[] = {
        {"WideInverse", floatingSteps(inverse, *matrixOf(wide), nullptr, {})},
        {"CommaSystem", floatingSteps(solve, *matrixOf({{2, 1, -1}, {-3, -1, 2}, {-2, 1, 2}}),
                                      matrixOf({{0.5}, {-11}, {-3}}).get(), {})},
        {"Fractions", fractions},
        {"ExactInverse",
         exactSteps(inverse, exactOf({{"2", "1", "0"}, {"1", "2", "1"}, {"0", "1", "3"}}), nullptr,
                    {})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so that each case compiles in a folder of its own and a PDF
        // left by the case before cannot pass for a success.
        const TempFolder folder("tabulon-latex");
        bool ok = false;
        const std::string log = compiled(folder, latexDocument(c.document), ok);
        // With -halt-on-error the cause stands near the end of the log, so the last 3000
        // characters are enough; a shorter log is printed whole.
        EXPECT_TRUE(ok) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
        // Every matrix fits its page.
        EXPECT_EQ(log.find("Overfull \\hbox"), std::string::npos)
            << log.substr(log.find("Overfull \\hbox"), 300);
    }
}

} // namespace
} // namespace workspace::steps
