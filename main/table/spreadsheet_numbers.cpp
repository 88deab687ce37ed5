#include "main/table/spreadsheet_numbers.h"

#include "main/controls/exact_values.h"
#include "main/text/bulk_text.h"
#include "main/text/number_text.h"
#include "mathmatrix/parallel.h"
#include "mathmatrix/progress.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <thread>

namespace workspace {
namespace {

constexpr std::string_view kMinusSign = "\xE2\x88\x92";  // U+2212
constexpr std::string_view kFigureDash = "\xE2\x80\x92"; // U+2012
constexpr std::string_view kNoBreakSpace = "\xC2\xA0";   // U+00A0
constexpr std::string_view kNarrowNoBreak = "\xE2\x80\xAF";

// The field as the editor reads it: the wrong separator made the right one, then converted.
std::optional<double> editorValue(std::string_view text, char separator, std::string& scratch)
{
    const char wrong = separator == ',' ? '.' : ',';
    if (text.find(wrong) != std::string_view::npos) {
        scratch.assign(text);
        std::replace(scratch.begin(), scratch.end(), wrong, separator);
        return textToNumber(scratch, separator);
    }
    return textToNumber(text, separator);
}

// Built anew rather than replaced in place: GCC 12 warns falsely (-Wrestrict) about
// std::string::replace here.
std::string replaceAll(std::string_view text, std::string_view what, std::string_view with)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = text.find(what); at != std::string_view::npos; at = text.find(what)) {
        out.append(text.substr(0, at));
        out.append(with);
        text.remove_prefix(at + what.size());
    }
    out.append(text);
    return out;
}

// Drops trailing blanks and no-break spaces.
void trimEnd(std::string& text)
{
    for (;;) {
        if (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.pop_back();
        } else if (text.ends_with(kNoBreakSpace)) {
            text.resize(text.size() - kNoBreakSpace.size());
        } else if (text.ends_with(kNarrowNoBreak)) {
            text.resize(text.size() - kNarrowNoBreak.size());
        } else {
            return;
        }
    }
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The text without its group separators when it is grouped digits: an optional sign, one to
// three digits, then one or more groups of `group` and three digits, then optionally the
// decimal separator and digits. nullopt otherwise.
std::optional<std::string> ungrouped(std::string_view text, char group, char decimal)
{
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    const std::size_t lead = i;
    while (i < text.size() && isDigit(text[i]))
        ++i;
    if (i == lead || i - lead > 3)
        return std::nullopt;
    int groups = 0;
    while (i + 3 < text.size() && text[i] == group && isDigit(text[i + 1]) &&
           isDigit(text[i + 2]) && isDigit(text[i + 3]) &&
           (i + 4 == text.size() || !isDigit(text[i + 4]))) {
        i += 4;
        ++groups;
    }
    if (groups == 0)
        return std::nullopt;
    if (i < text.size()) {
        if (text[i] != decimal)
            return std::nullopt;
        for (std::size_t j = i + 1; j < text.size(); ++j)
            if (!isDigit(text[j]))
                return std::nullopt;
    }
    std::string out(text);
    out.erase(std::remove(out.begin(), out.end(), group), out.end());
    return out;
}

// What a table's fields show of its digit grouping, and how it reads the fields that are a
// number both with and without it ("1.234" under a comma: 1,234 or 1234).
struct Grouping
{
    bool preferred = false; // such fields are read grouped
    bool proven = false;    // a field reads only grouped ("1.000.000", "1.234,5")
    bool ambiguous = false; // a field reads both ways
};

// The text without its single group separator when the editor also reads it as a decimal:
// "1.234" and "-12.500" under a comma, "1,234" under a point. A leading 0 groups nothing.
std::optional<std::string> ambiguouslyGrouped(std::string_view text, char separator)
{
    const std::size_t lead = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (lead >= text.size() || text[lead] == '0')
        return std::nullopt;
    return ungrouped(text, separator == ',' ? '.' : ',', separator);
}

// The editor's text of a spreadsheet number, or nullopt when the field is none.
std::optional<std::string> spreadsheetNumber(std::string_view field, char separator,
                                             std::string& scratch, Grouping& grouping)
{
    std::string text = replaceAll(replaceAll(field, kMinusSign, "-"), kFigureDash, "-");
    trimEnd(text);
    const bool percent = !text.empty() && text.back() == '%';
    if (percent) {
        text.pop_back();
        trimEnd(text);
    }
    std::optional<double> value = editorValue(text, separator, scratch);
    if (!value) {
        const char group = separator == ',' ? '.' : ',';
        if (auto plain = ungrouped(text, group, separator)) {
            text = std::move(*plain);
            value = editorValue(text, separator, scratch);
            grouping.proven = grouping.proven || value.has_value();
        }
    } else if (auto plain = ambiguouslyGrouped(text, separator)) {
        grouping.ambiguous = true;
        if (grouping.preferred) {
            text = std::move(*plain);
            value = editorValue(text, separator, scratch);
        }
    }
    if (!value)
        return std::nullopt;
    const char wrong = separator == ',' ? '.' : ',';
    std::replace(text.begin(), text.end(), wrong, separator);
    if (!percent)
        return text;
    // A hundredth by the text's exponent, not by a division: 0.1 % is the double nearest
    // 0.001, which 0.1 / 100 is not.
    if (text.find_first_of("eE") == std::string::npos) {
        if (const auto scaled = textToNumber(text + "E-2", separator))
            return exactNumberText(*scaled, separator);
    }
    return exactNumberText(*value / 100.0, separator);
}

} // namespace

TableNumbers readSpreadsheetNumbers(const TextTable& table, char decimalSeparator, bool pointFields,
                                    const mathmatrix::Progress& progress, FractionFields fractions)
{
    const int rows = table.rows();
    const int cols = table.cols();
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols);
    const std::int32_t workers = textWorkers(cells);
    // Rows in chunks, run in waves of one chunk per worker, progress between the waves on this
    // thread; each chunk keeps its own findings, joined in row order.
    const int chunkRows = std::max(1, std::min(rows, 1 << 20) / std::max(1, workers * 8));
    const int chunks = (rows + chunkRows - 1) / chunkRows;
    std::vector<TableNumbers> found(static_cast<std::size_t>(chunks));
    std::vector<Grouping> groupings(static_cast<std::size_t>(chunks));
    bool preferGrouping = false;
    const auto runChunk = [&](std::int32_t chunk) {
        TableNumbers& mine = found[static_cast<std::size_t>(chunk)];
        Grouping& grouping = groupings[static_cast<std::size_t>(chunk)];
        grouping.preferred = preferGrouping;
        std::string scratch;
        const int end = std::min(rows, (chunk + 1) * chunkRows);
        for (int row = chunk * chunkRows; row < end; ++row) {
            for (int col = 0; col < table.fieldCount(row); ++col) {
                const std::string_view field = table.field(row, col);
                if (field.empty())
                    continue;
                if (pointFields) {
                    if (field.find('.') != std::string_view::npos && decimalSeparator != '.') {
                        std::string text(field);
                        std::replace(text.begin(), text.end(), '.', decimalSeparator);
                        mine.rewrites.push_back({row, col, std::move(text)});
                    }
                    continue;
                }
                if (editorValue(field, decimalSeparator, scratch)) {
                    if (auto plain = ambiguouslyGrouped(field, decimalSeparator)) {
                        grouping.ambiguous = true;
                        if (preferGrouping)
                            mine.rewrites.push_back({row, col, std::move(*plain)});
                    }
                    continue;
                }
                if (field.find('/') != std::string_view::npos && exact::Rational::parse(field)) {
                    if (fractions == FractionFields::Nearest) {
                        if (auto text = floatingFractionText(field, decimalSeparator)) {
                            mine.rewrites.push_back({row, col, std::move(*text)});
                            continue;
                        }
                    } else {
                        continue;
                    }
                }
                if (auto text = spreadsheetNumber(field, decimalSeparator, scratch, grouping)) {
                    mine.rewrites.push_back({row, col, std::move(*text)});
                    continue;
                }
                ++mine.nonNumbers;
                if (mine.firstNonNumbers.size() < kNonNumbersNamed)
                    mine.firstNonNumbers.emplace_back(row, col);
            }
        }
    };
    const std::int32_t wave = std::max<std::int32_t>(1, workers);
    const std::thread::id caller = std::this_thread::get_id();
    const auto runAll = [&](double from, double to) {
        for (std::int32_t first = 0; first < chunks; first += wave) {
            const std::int32_t count = std::min(wave, chunks - first);
            mathmatrix::runChunks(workers, count, [&](std::int32_t i) {
                const WorkerNumbers numbers(caller); // fractions are read with FLINT
                runChunk(first + i);
            });
            mathmatrix::reportProgress(progress, from + (to - from) * (first + count) / chunks);
        }
    };
    runAll(0.0, 1.0);
    // A field that reads both ways is read grouped where another field of the table reads
    // only grouped: "-1.234" beside "1.000.000" is -1234. Such tables are read once more.
    const auto any = [&groupings](bool Grouping::*flag) {
        return std::any_of(groupings.begin(), groupings.end(),
                           [flag](const Grouping& g) { return g.*flag; });
    };
    if (!pointFields && any(&Grouping::proven) && any(&Grouping::ambiguous)) {
        preferGrouping = true;
        std::fill(found.begin(), found.end(), TableNumbers{});
        runAll(1.0, 1.0); // the second pass only asks for Cancel: its share is small
    }
    TableNumbers all;
    for (TableNumbers& part : found) {
        all.nonNumbers += part.nonNumbers;
        for (const auto& cell : part.firstNonNumbers)
            if (all.firstNonNumbers.size() < kNonNumbersNamed)
                all.firstNonNumbers.push_back(cell);
        if (all.rewrites.empty())
            all.rewrites = std::move(part.rewrites);
        else
            std::move(part.rewrites.begin(), part.rewrites.end(), std::back_inserter(all.rewrites));
    }
    return all;
}

bool isTableOfPointNumbers(const std::string& text)
{
    if (text.find_first_of("\t;\"") != std::string::npos || text.find(',') == std::string::npos)
        return false;
    std::string_view rest = text;
    if (rest.starts_with("\xEF\xBB\xBF"))
        rest.remove_prefix(3);
    // A column of the locale's own numbers ("1,5" LF "2,25", or one number alone, as a
    // spreadsheet and Copy as Table put them) also splits into integers at its commas; it
    // stays one column unless some line is no single number of the locale.
    bool everyLineOneNumber = true;
    std::string scratch;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        if (line.find_first_not_of(' ') == std::string_view::npos)
            continue;
        if (everyLineOneNumber) {
            std::string_view number = line;
            while (!number.empty() && number.front() == ' ')
                number.remove_prefix(1);
            while (!number.empty() && number.back() == ' ')
                number.remove_suffix(1);
            Grouping grouping;
            everyLineOneNumber = editorValue(number, ',', scratch).has_value() ||
                                 spreadsheetNumber(number, ',', scratch, grouping).has_value();
        }
        std::string_view fields = line;
        for (;;) {
            const std::size_t comma = fields.find(',');
            std::string_view field = fields.substr(0, comma);
            while (!field.empty() && field.front() == ' ')
                field.remove_prefix(1);
            while (!field.empty() && field.back() == ' ')
                field.remove_suffix(1);
            if (!textToNumber(field, '.'))
                return false;
            if (comma == std::string_view::npos)
                break;
            fields.remove_prefix(comma + 1);
        }
    }
    return !everyLineOneNumber;
}

std::string nonNumbersNote(const TableNumbers& numbers, bool countAsZero)
{
    if (numbers.nonNumbers == 0)
        return {};
    std::string note = numbers.nonNumbers == 1
                           ? "1 cell is not a number"
                           : std::to_string(numbers.nonNumbers) + " cells are not numbers";
    if (countAsZero) {
        note += numbers.nonNumbers == 1 ? " and counts as 0" : " and count as 0";
    }
    note += ": ";
    for (std::size_t i = 0; i < numbers.firstNonNumbers.size(); ++i) {
        const auto [row, col] = numbers.firstNonNumbers[i];
        note += (i == 0 ? "" : ", ") + std::string("row ") + std::to_string(row + 1) + ", column " +
                std::to_string(col + 1);
    }
    note += numbers.nonNumbers > numbers.firstNonNumbers.size() ? " ..." : ".";
    return note;
}

} // namespace workspace
