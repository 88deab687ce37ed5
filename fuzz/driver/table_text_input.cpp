/*
 * Reads arbitrary text as a table and checks the table's shape, the numbers recognised in it, and
 * that a fully quoted copy reads back with the same fields. The first input byte selects the
 * options: separator, repetition and cancelling; the rest is the text. Each helper returns an
 * empty string when it finds nothing, and the first problem found is the result. Refusals and
 * requested cancellations are valid ends.
 */
#include "fuzz_inputs.h"

#include "main/table/spreadsheet_numbers.h"
#include "main/table/table_text.h"
#include "main/text/number_text.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

namespace reliability {
namespace {

using workspace::TableError;
using workspace::TextTable;

// The table written again with every field quoted: reading it must give the same fields.
std::string quotedText(const TextTable& table)
{
    std::string text;
    for (int r = 0; r < table.rows(); ++r) {
        // Each row writes its own number of fields, so a ragged table stays ragged in the copy.
        for (int c = 0; c < table.fieldCount(r); ++c) {
            if (c > 0)
                text += '\t';
            text += '"';
            for (const char ch : table.field(r, c)) {
                text += ch;
                // A quote inside a field is doubled so that it does not end the field: a"b is
                // written as "a""b".
                if (ch == '"')
                    text += '"';
            }
            text += '"';
        }
        text += '\n';
    }
    return text;
}

std::string compare(const TextTable& table, const TextTable& again)
{
    if (again.rows() != table.rows() || again.cols() != table.cols())
        return "the quoted table has another size";
    // Runs over the full width, so the places that a short row leaves unfilled are compared too.
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.cols(); ++c)
            if (again.field(r, c) != table.field(r, c))
                return "field (" + std::to_string(r) + ", " + std::to_string(c) +
                       ") reads back as another text";
    return {};
}

std::string checkShape(const TextTable& table)
{
    if (table.rows() < 1 || table.rows() > workspace::kMaxGridSize || table.cols() < 1 ||
        table.cols() > workspace::kMaxGridSize)
        return "size " + std::to_string(table.rows()) + " x " + std::to_string(table.cols()) +
               " outside the editor's limits";
    for (int r = 0; r < table.rows(); ++r) {
        if (table.fieldCount(r) > table.cols())
            return "row " + std::to_string(r) + " is wider than the table";
        // Asks for the column just past the last one: such a request has to give an empty text.
        if (!table.field(r, table.cols()).empty())
            return "a field beyond the table's width";
        for (int c = 0; c < table.fieldCount(r); ++c)
            if (table.field(r, c).find_first_of("\r\n") != std::string_view::npos)
                return "a field holds a line end";
    }
    return {};
}

// The spreadsheet numbers of the table under either separator: rewrites in row-major order
// within the table, each one a text the editor reads, and no more non-numbers than fields.
std::string checkNumbers(const TextTable& table, bool pointFields)
{
    // The same table is read under both separators; pointFields is passed on only for the comma.
    for (const char separator : {'.', ','}) {
        const workspace::TableNumbers numbers =
            workspace::readSpreadsheetNumbers(table, separator, pointFields && separator == ',');
        std::size_t fields = 0;
        // Counts the fields really present, not rows times columns: rows of 3 and 1 fields give 4,
        // not 6.
        for (int r = 0; r < table.rows(); ++r)
            fields += static_cast<std::size_t>(table.fieldCount(r));
        if (numbers.nonNumbers + numbers.rewrites.size() > fields)
            return "more rewrites and non-numbers than fields";
        for (std::size_t i = 0; i < numbers.rewrites.size(); ++i) {
            const auto& rewrite = numbers.rewrites[i];
            // The row is tested first because fieldCount needs a valid one. The column limit is
            // that row's own length, not the table's width.
            if (rewrite.row < 0 || rewrite.row >= table.rows() || rewrite.col < 0 ||
                rewrite.col >= table.fieldCount(rewrite.row))
                return "a rewrite outside the table";
            // Pairs compare by row and then by column, so (0, 2) may precede (1, 0). Using >= also
            // rejects two rewrites of the same field.
            if (i > 0 && std::pair(numbers.rewrites[i - 1].row, numbers.rewrites[i - 1].col) >=
                             std::pair(rewrite.row, rewrite.col))
                return "rewrites out of order";
            std::string text = rewrite.text;
            // Brings the rewrite to the separator under test before parsing it: with a comma,
            // "1.5" becomes "1,5".
            std::replace(text.begin(), text.end(), separator == ',' ? '.' : ',', separator);
            if (!workspace::textToNumber(text, separator))
                return "a rewrite the editor does not read: " + rewrite.text;
        }
    }
    return {};
}

} // namespace

std::string checkTableTextInput(std::span<const std::uint8_t> input)
{
    // The options byte must exist before it is read. An input of one byte is valid and means an
    // empty text.
    if (input.empty())
        return {};
    // For example 0x2E sets bits 1 and 2 (repeat the text) and bit 3 (cancel) with 2 in the upper
    // half, so the reading is cancelled after two reports; bit 0 is clear.
    const std::uint8_t options = input[0];
    const bool commaSeparates = (options & 1) != 0;
    // Now and then the text many times over, past the editor's limits (a piece of two bytes
    // makes 20000 rows), within a budget of bytes that keeps one input near a second under the
    // sanitizers.
    constexpr std::size_t kRepeatBudget = std::size_t{1} << 20;
    constexpr std::size_t kMaxRepeats = 20000;
    // Now and then a progress that cancels after a few reports.
    const int cancelAfter = (options & 8) != 0 ? (options >> 4) : -1;
    const std::string_view piece(reinterpret_cast<const char*>(input.data()) + 1, input.size() - 1);
    // A piece of 1000 bytes is repeated 1048 times. The inner max avoids dividing by zero for an
    // empty piece, and the lower clamp keeps one copy of a piece larger than the budget.
    const std::size_t repeats =
        (options & 6) == 6
            ? std::clamp<std::size_t>(kRepeatBudget / std::max<std::size_t>(piece.size(), 1), 1,
                                      kMaxRepeats)
            : 1;
    std::string text;
    text.reserve(piece.size() * repeats);
    for (std::size_t i = 0; i < repeats; ++i)
        text.append(piece);

    int reports = 0;
    const mathmatrix::Progress progress = [&](double fraction) {
        if (fraction < 0 || fraction > 1)
            throw std::logic_error("progress outside 0..1");
        // Returning false asks for the cancel. With cancelAfter 2 the first two reports return
        // true and the third false; with 0 the very first one cancels; with -1 the answer is
        // always true.
        return cancelAfter < 0 || reports++ < cancelAfter;
    };
    try {
        const bool pointFields = workspace::isTableOfPointNumbers(text);
        const TextTable table = workspace::readTable(text, commaSeparates || pointFields, progress);
        if (std::string problem = checkShape(table); !problem.empty())
            return problem;
        if (std::string problem = checkNumbers(table, pointFields); !problem.empty())
            return problem;
        // The second reading gets no progress function, so the requested cancel applies to the
        // first one only.
        return compare(table, workspace::readTable(quotedText(table), commaSeparates));
    } catch (const TableError& error) {
        if (std::string_view(error.what()).empty())
            return "a refusal without a message";
        return {};
    } catch (const mathmatrix::Cancelled&) {
        // A cancel counts as a valid end only if the options asked for one.
        if (cancelAfter < 0)
            return "cancelled without being asked";
        // Stands last so that it takes only what the two handlers above did not, including the
        // logic_error thrown by the progress function.
        return {};
    } catch (const std::exception& error) {
        return std::string("unexpected exception: ") + error.what();
    }
}

} // namespace reliability
