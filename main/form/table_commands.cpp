#include "main/controls/values.h"
#include "main/files/file_io.h"
#include "main/form/command.h"
#include "main/form/main.h"
#include "main/table/spreadsheet_numbers.h"
#include "main/table/table_text.h"
#include "main/text/bulk_text.h"
#include "main/text/negative_zeros.h"
#include "main/text/number_text.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>

namespace workspace {

using mathmatrix::Matrix;
using mathmatrix::MatrixObject;
using mathmatrix::Progress;

namespace {

// Above this many cells Copy as Table leaves out the HTML flavour: no spreadsheet takes such a
// table, and the HTML text would be several times the size of the plain one.
constexpr std::size_t kMaxHtmlCells = 1'000'000;

constexpr const char* kTableFiles =
    "Tables (*.csv *.txt);;CSV files (*.csv);;Text files (*.txt);;All files (*)";

// A .csv file holds ',' between its fields and '.' in its numbers; every other file blanks
// between the fields, as numpy.savetxt writes and numpy.loadtxt reads by default.
bool isCsvFile(const std::string& path)
{
    const std::string name = fileNameOf(path);
    if (name.size() < 5) {
        return false;
    }
    std::string extension = name.substr(name.size() - 4);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".csv";
}

// The value as a 1 x 1 matrix when it is a single number, so that one writer serves both.
std::unique_ptr<Matrix> asTable(const MatrixObject& value)
{
    if (isMatrix(value)) {
        return std::make_unique<Matrix>(asMatrix(value));
    }
    auto matrix = std::make_unique<Matrix>(1, 1);
    matrix->Entries[0][0] = asSingle(value).Value;
    return matrix;
}

// The value as an exact matrix, a single number as 1 x 1.
exact::RationalMatrix asExactTable(const MatrixObject& value)
{
    if (isExactMatrix(value)) {
        return asExactMatrix(value);
    }
    exact::RationalMatrix matrix(1, 1);
    matrix.set(0, 0, asExactSingle(value));
    return matrix;
}

} // namespace

void TFormMain::CopyTable1Click()
{
    const std::unique_ptr<MatrixObject> value = ReadEditor();
    keepNegativeZeros(SGMatrix, *value, m_platform.decimalSeparator(), CommaDecimal);
    const char separator = m_platform.decimalSeparator();
    if (isExact(*value)) {
        const exact::RationalMatrix table = asExactTable(*value);
        const std::string plain =
            isExactMatrix(*value) ? exactTableText(table, '\t') : asExactSingle(*value).text();
        const std::size_t cells =
            static_cast<std::size_t>(table.rows()) * static_cast<std::size_t>(table.cols());
        m_platform.setClipboardTable(
            plain, cells <= kMaxHtmlCells ? exactHtmlTable(table, separator) : "");
        return;
    }
    const std::unique_ptr<Matrix> table = asTable(*value);
    // A single number goes as its bare text, so that it pastes into one cell of any program.
    const std::string plain = isMatrix(*value) ? matrixTableText(*table, '\t', separator)
                                               : exactNumberText(asSingle(*value).Value, separator);
    const std::size_t cells =
        static_cast<std::size_t>(table->Rows) * static_cast<std::size_t>(table->Cols);
    m_platform.setClipboardTable(plain,
                                 cells <= kMaxHtmlCells ? matrixHtmlTable(*table, separator) : "");
}

void TFormMain::PasteTable1Click()
{
    // The bytes as they came: the reader refuses what is not UTF-8, as Import does.
    std::string text = m_platform.clipboardBytes();
    // Under a comma locale, "1.5,2.5" is an English program's two numbers, not one text.
    const bool pointFields = m_platform.decimalSeparator() == ',' && isTableOfPointNumbers(text);
    const bool commaSeparates = m_platform.decimalSeparator() == '.' || pointFields;
    replaceEditorWithTable(
        "Paste of a table", policy::kReplaceEditor,
        [&text, commaSeparates](const Progress& progress, bool&) {
            // The table keeps the clipboard's copy as its own text: a large table is copied
            // once.
            return readTable(std::move(text), commaSeparates, progress);
        },
        pointFields);
}

void TFormMain::ImportMatrix1Click()
{
    if (const auto path = m_platform.chooseOpenFile("Import Matrix", kTableFiles)) {
        importMatrixFile(*path);
    }
}

void TFormMain::importMatrixFile(const std::string& path)
{
    const bool csv = isCsvFile(path);
    const bool commaLocale = m_platform.decimalSeparator() == ',';
    const std::string name = shownPath(fileNameOf(path));
    replaceEditorWithTable(
        "Import of \"" + name + "\"", policy::kImportFile,
        [path, name, csv, commaLocale](const Progress& progress, bool& pointFields) {
            std::string content = readWholeFile(path, kMaxTableBytes);
            // In a .csv the comma always separates; in a .txt under a comma locale only where
            // every field is a point-decimal number.
            pointFields = !csv && commaLocale && isTableOfPointNumbers(content);
            const bool commaSeparates = csv || !commaLocale || pointFields;
            try {
                return readTable(std::move(content), commaSeparates, progress);
            } catch (const TableError& error) {
                throw TableError("\"" + name + "\" cannot be imported. " + error.what());
            }
        },
        false);
}

void TFormMain::replaceEditorWithTable(const std::string& what, const CommandPolicy& policy,
                                       TableSource read, bool pointFields)
{
    // What the job yields; a file job may outlive this call, so it shares this with it.
    struct Outcome
    {
        std::optional<TextTable> table;
        TableNumbers numbers;
        bool pointFields;
    };
    const auto outcome = std::make_shared<Outcome>();
    outcome->pointFields = pointFields;
    const char separator = m_platform.decimalSeparator();
    const bool exactMode = CBExact.checked();
    runCommand(policy,
               {.describe = [&what](const MatrixObject*) { return what; },
                .compute = [outcome, separator, exactMode, read = std::move(read)](
                               MatrixObject*, const Progress& progress) -> Command::Value {
                    outcome->table =
                        read(mathmatrix::progressPart(progress, 0.0, 0.8), outcome->pointFields);
                    // pointFields is known now: an import decides it from the file's text.
                    outcome->numbers = readSpreadsheetNumbers(
                        *outcome->table, separator, outcome->pointFields,
                        mathmatrix::progressPart(progress, 0.8, 1.0),
                        exactMode ? FractionFields::Kept : FractionFields::Nearest);
                    return nullptr;
                },
                .deliver =
                    [this, outcome, exactMode](Command::Value) {
                        showTable(*outcome->table);
                        const StringGrid::BulkUpdate bulk(SGMatrix);
                        for (const TableNumbers::Rewrite& rewrite : outcome->numbers.rewrites) {
                            SGMatrix.setCell(rewrite.col, rewrite.row, rewrite.text);
                        }
                        StatusBar1.setText(StatusBar::Part::Note,
                                           nonNumbersNote(outcome->numbers, !exactMode));
                    }});
}

void TFormMain::ExportMatrix1Click()
{
    const auto path = m_platform.chooseSaveFile("Export Matrix", kTableFiles, "matrix.csv");
    if (!path) {
        return;
    }
    const std::unique_ptr<MatrixObject> value = ReadEditor();
    keepNegativeZeros(SGMatrix, *value, m_platform.decimalSeparator(), CommaDecimal);
    const std::optional<WriteOptions> options = askBeforeReplacing(*path);
    if (!options) {
        return;
    }
    const char fieldSeparator = isCsvFile(*path) ? ',' : ' ';
    try {
        // The writing runs on a thread of its own: a Cancel ends this job soon even while the
        // disk does not answer.
        m_platform.runLong(
            "Export to \"" + shownPath(fileNameOf(*path)) + "\"", [&](const Progress& progress) {
                writeFileAtomically(
                    *path,
                    isExact(*value)
                        ? exactTableText(asExactTable(*value), fieldSeparator, progress)
                        : matrixTableText(*asTable(*value), fieldSeparator, '.', progress),
                    progress, *options);
            });
    } catch (const FileError& error) {
        ShowError(error.what());
    } catch (const mathmatrix::Cancelled&) {
    }
}

void TFormMain::showTable(const TextTable& table)
{
    CSpinEditMatrixRows.setValue(table.rows());
    CSpinEditMatrixCols.setValue(table.cols());
    // The table is the whole editor, as a shown value is: texts the old, larger editor hid
    // would otherwise come back when the user grows it.
    SGMatrix.clearOutside(table.cols(), table.rows());
    const StringGrid::BulkUpdate bulk(SGMatrix);
    const int rows = table.rows();
    const int cols = table.cols();
    const auto fitsInline = [](std::string_view text) {
        return !text.empty() && text.size() <= CellStore::kInlineCapacity;
    };
    // Number texts fit a cell inline, so the block is written by bands on all workers; the
    // few cells that stay empty or hold a longer text are written one by one afterwards.
    SGMatrix.setShortTexts(
        cols, rows,
        [&table, &fitsInline](int col, int row, char* out) {
            std::string_view text = table.field(row, col);
            if (!fitsInline(text)) {
                text = "?";
            }
            std::memcpy(out, text.data(), text.size());
            return text.size();
        },
        bandRunner(textWorkers(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols))));
    bool rectangular = true;
    for (int row = 0; row < rows; ++row) {
        rectangular = rectangular && table.fieldCount(row) == cols;
    }
    if (rectangular && table.shortestField() > 0 &&
        table.longestField() <= CellStore::kInlineCapacity) {
        return;
    }
    for (int row = 0; row < rows; ++row) {
        for (int col = 0; col < cols; ++col) {
            if (const std::string_view text = table.field(row, col); !fitsInline(text)) {
                SGMatrix.setCell(col, row, text);
            }
        }
    }
}

} // namespace workspace
