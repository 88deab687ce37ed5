// The table reader: readTable's scan for NUL bytes, bad UTF-8 and line ends, its choice of
// field separator, its checks of the table's size, and the splitting of lines into fields.
#include "main/table/rounds.h"
#include "main/table/table_text.h"
#include "main/text/bulk_text.h"
#include "main/text/utf8.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

namespace workspace {

namespace {

using table_rounds::kBytesPerField;
using table_rounds::kPieceBytes;
using table_rounds::runRounds;

constexpr std::size_t kNone = std::string::npos;
constexpr double kScanShare = 0.3; // of the progress, the rest is splitting into fields

bool isBlank(char c)
{
    return c == ' ';
}

// What a blank line at the end may hold.
bool isTrailingBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string sideText(const char* side, std::size_t count)
{
    return "The table has " + std::to_string(count) + " " + side + "; at most " +
           std::to_string(kMaxGridSize) + " fit in the editor.";
}

bool isLineEnd(std::string_view text, std::size_t i)
{
    return text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
}

// The line number (from 1) of position at, counting the lines that start at begin.
std::size_t lineNumberAt(std::string_view text, std::size_t begin, std::size_t at)
{
    std::size_t line = 1;
    for (std::size_t i = begin; i < at; ++i) {
        if (isLineEnd(text, i)) {
            ++line;
        }
    }
    return line;
}

// Where the table ends: after the last line that holds more than blanks and tabs; begin when
// there is none.
std::size_t tableEnd(std::string_view text, std::size_t begin)
{
    std::size_t last = text.size();
    while (last > begin && isTrailingBlank(text[last - 1])) {
        --last;
    }
    if (last == begin) {
        return begin;
    }
    while (last < text.size() && text[last] != '\r' && text[last] != '\n') {
        ++last;
    }
    return last;
}

// What one piece of the text holds.
struct Scan
{
    std::size_t nul = kNone;
    std::size_t badUtf8 = kNone;
    bool tab = false;
    bool semicolon = false;
    bool comma = false;
    bool quoteBesideComma = false;
    std::size_t lineEnds = 0;
    std::vector<std::size_t> ends; // the first kMaxGridSize line ends' positions
};

bool holds(std::string_view text, std::size_t begin, std::size_t end, char c)
{
    return std::memchr(text.data() + begin, c, end - begin) != nullptr;
}

// Whether a '"' of [begin, end) has a ',' beside it, blanks between allowed: a quoted field
// between commas, as a spreadsheet writes CSV where the comma is the decimal separator
// ("1,5",2). Blanks cannot separate such fields, so the commas must. The neighbours may lie
// outside the piece: the text is whole.
bool quoteBesideComma(std::string_view text, std::size_t begin, std::size_t end)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    for (std::size_t at = begin; at < end; ++at) {
        const void* quote = std::memchr(text.data() + at, '"', end - at);
        if (quote == nullptr) {
            return false;
        }
        at = static_cast<std::size_t>(static_cast<const char*>(quote) - text.data());
        std::size_t before = at;
        while (before > 0 && blank(text[before - 1])) {
            --before;
        }
        std::size_t after = at + 1;
        while (after < text.size() && blank(text[after])) {
            ++after;
        }
        if ((before > 0 && text[before - 1] == ',') ||
            (after < text.size() && text[after] == ',')) {
            return true;
        }
    }
    return false;
}

// quotes: look for quoted fields beside commas (only needed where commas do not separate).
void scanPiece(std::string_view text, std::size_t begin, std::size_t end, bool quotes, Scan& scan)
{
    if (const void* nul = std::memchr(text.data() + begin, '\0', end - begin)) {
        scan.nul = static_cast<std::size_t>(static_cast<const char*>(nul) - text.data());
    }
    scan.badUtf8 = firstBadUtf8(text, begin, end);
    scan.tab = holds(text, begin, end, '\t');
    scan.semicolon = holds(text, begin, end, ';');
    scan.comma = holds(text, begin, end, ',');
    scan.quoteBesideComma = quotes && quoteBesideComma(text, begin, end);
    const auto lineEnd = [&](std::size_t i) {
        ++scan.lineEnds;
        if (scan.ends.size() <= static_cast<std::size_t>(kMaxGridSize)) {
            scan.ends.push_back(i);
        }
    };
    if (!holds(text, begin, end, '\r')) {
        for (const char* at = text.data() + begin;
             (at = static_cast<const char*>(std::memchr(at, '\n', text.data() + end - at))); ++at) {
            lineEnd(static_cast<std::size_t>(at - text.data()));
        }
        return;
    }
    for (std::size_t i = begin; i < end; ++i) {
        if ((text[i] == '\n' || text[i] == '\r') && isLineEnd(text, i)) {
            lineEnd(i);
        }
    }
}

FieldSeparator separatorFor(bool tab, bool semicolon, bool comma, bool commaSeparates)
{
    if (tab) {
        return FieldSeparator::Tab;
    }
    if (semicolon) {
        return FieldSeparator::Semicolon;
    }
    if (comma && commaSeparates) {
        return FieldSeparator::Comma;
    }
    return FieldSeparator::Blanks;
}

struct Line
{
    std::size_t begin;
    std::size_t end;
};

// A parsing error on a line, kept until all pieces of a round are done, so that the first
// line's error is the one reported whatever the threads' order.
struct LineError
{
    std::size_t line = kNone;
    std::string message;
};

// Splits lines into fields for one chunk of a TextTable (a template, as the chunk is the
// table's own type).
template <class Chunk, std::uint32_t kUnescapedBit> class LineSplitter
{
public:
    LineSplitter(std::string_view text, FieldSeparator separator, Chunk& chunk)
        : m_text(text), m_separator(static_cast<char>(separator)), m_chunk(chunk)
    {
    }

    // Appends the fields of line (number lineNumber, from 1) and returns how many it holds;
    // beyond kMaxGridSize they are counted, not kept. Throws TableError.
    std::uint64_t split(const Line& line, std::size_t lineNumber)
    {
        m_lineNumber = lineNumber;
        m_count = 0;
        std::size_t at = line.begin;
        if (m_separator == ' ') {
            for (;;) {
                while (at < line.end && isBlank(m_text[at])) {
                    ++at;
                }
                if (at == line.end) {
                    return m_count;
                }
                at = field(at, line.end);
            }
        }
        for (;;) {
            at = field(at, line.end);
            if (at == kNone) {
                return m_count;
            }
        }
    }

private:
    // Reads the field that starts at `at` (leading blanks included); returns where the next
    // field starts, kNone after the line's last field (for the blank-separated form: the
    // position after the field).
    std::size_t field(std::size_t at, std::size_t end)
    {
        std::size_t start = at;
        while (start < end && isBlank(m_text[start])) {
            ++start;
        }
        if (start < end && m_text[start] == '"') {
            return quoted(start, end);
        }
        const std::size_t stop = nextSeparator(start, end);
        std::size_t last = stop;
        while (last > start && isBlank(m_text[last - 1])) {
            --last;
        }
        keep(start, last - start, false);
        if (m_separator == ' ') {
            return stop;
        }
        return stop == end ? kNone : stop + 1;
    }

    // Where the first separator in [at, end) stands, end when there is none. The first 32
    // bytes eight at a time, as a number's field is too short for memchr to pay for its call;
    // memchr for the rest of a longer field.
    std::size_t nextSeparator(std::size_t at, std::size_t end) const
    {
        constexpr std::uint64_t kOnes = 0x0101'0101'0101'0101ull;
        constexpr std::uint64_t kHighs = 0x8080'8080'8080'8080ull;
        const std::uint64_t pattern = kOnes * static_cast<unsigned char>(m_separator);
        // The lowest mark is the first byte only where the lowest byte comes first.
        for (int words = 0;
             std::endian::native == std::endian::little && words < 4 && at + 8 <= end;
             ++words, at += 8) {
            std::uint64_t word;
            std::memcpy(&word, m_text.data() + at, 8);
            const std::uint64_t x = word ^ pattern;
            // The high bit of each byte that equals the separator; bytes above the first such
            // one may be marked wrongly, so only the lowest mark counts.
            if (const std::uint64_t found = (x - kOnes) & ~x & kHighs) {
                return at + static_cast<std::size_t>(std::countr_zero(found)) / 8;
            }
        }
        if (end - at < 8) {
            while (at < end && m_text[at] != m_separator) {
                ++at;
            }
            return at;
        }
        const void* found = std::memchr(m_text.data() + at, m_separator, end - at);
        return found ? static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data())
                     : end;
    }

    std::size_t quoted(std::size_t open, std::size_t end)
    {
        const std::size_t number = m_count + 1;
        bool doubled = false;
        std::size_t close = open + 1;
        for (;;) {
            const void* found = std::memchr(m_text.data() + close, '"', end - close);
            if (!found) {
                fail("the quote that opens field " + std::to_string(number) + " does not close.");
            }
            close = static_cast<std::size_t>(static_cast<const char*>(found) - m_text.data());
            if (close + 1 < end && m_text[close + 1] == '"') {
                doubled = true;
                close += 2;
                continue;
            }
            break;
        }
        if (!doubled) {
            keep(open + 1, close - open - 1, false);
        } else if (m_count < static_cast<std::uint64_t>(kMaxGridSize)) {
            const std::size_t first = m_chunk.unescaped.size();
            for (std::size_t i = open + 1; i < close; ++i) {
                m_chunk.unescaped.push_back(m_text[i]);
                if (m_text[i] == '"') {
                    ++i; // the second of a doubled quote
                }
            }
            keep(first, m_chunk.unescaped.size() - first, true);
        } else {
            ++m_count;
        }
        std::size_t after = close + 1;
        while (after < end && isBlank(m_text[after])) {
            ++after;
        }
        if (after == end) {
            return m_separator == ' ' ? end : kNone;
        }
        if (m_separator == ' ' && after > close + 1) {
            return after;
        }
        if (m_separator != ' ' && m_text[after] == m_separator) {
            return after + 1;
        }
        fail("field " + std::to_string(number) + " goes on after its closing quote.");
    }

    void keep(std::size_t start, std::size_t length, bool unescaped)
    {
        if (m_count++ >= static_cast<std::uint64_t>(kMaxGridSize)) {
            return;
        }
        if (length >= kUnescapedBit) {
            fail("field " + std::to_string(m_count) + " is longer than 2 GB.");
        }
        m_chunk.shortest = std::min(m_chunk.shortest, static_cast<std::uint32_t>(length));
        m_chunk.longest = std::max(m_chunk.longest, static_cast<std::uint32_t>(length));
        m_chunk.fields.push_back(
            {static_cast<std::uint32_t>(start),
             static_cast<std::uint32_t>(length) | (unescaped ? kUnescapedBit : 0u)});
    }

    [[noreturn]] void fail(const std::string& what) const
    {
        throw TableError("Line " + std::to_string(m_lineNumber) + ": " + what);
    }

    std::string_view m_text;
    char m_separator;
    Chunk& m_chunk;
    std::size_t m_lineNumber = 0;
    // 64 bits: a line of a text under 4 GB may still hold 2^32 fields.
    std::uint64_t m_count = 0;
};

// How often c occurs in text. Counted in blocks of 255 bytes into an 8-bit sum, which the
// compiler turns into byte-wide vector compares: std::count's sum of size_t takes several
// times as long, and this count runs over every chunk before it is split.
std::size_t countByte(std::string_view text, char c)
{
    std::size_t total = 0;
    for (std::size_t at = 0; at < text.size(); at += 255) {
        const std::size_t block = std::min<std::size_t>(text.size() - at, 255);
        const char* bytes = text.data() + at;
        unsigned char count = 0;
        for (std::size_t i = 0; i < block; ++i) {
            count = static_cast<unsigned char>(count + (bytes[i] == c ? 1 : 0));
        }
        total += count;
    }
    return total;
}

// Pieces of [begin, end) of about kPieceBytes, cut where a character starts (never inside a
// UTF-8 sequence), so that each piece checks the sequences that start in it.
std::vector<std::size_t> pieceBounds(std::string_view text, std::size_t begin, std::size_t end)
{
    std::vector<std::size_t> bounds{begin};
    for (std::size_t at = begin + kPieceBytes; at < end; at += kPieceBytes) {
        std::size_t cut = at;
        for (int k = 0;
             k < 3 && cut < end && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++k) {
            ++cut;
        }
        if (cut > bounds.back() && cut < end) {
            bounds.push_back(cut);
        }
    }
    bounds.push_back(end);
    return bounds;
}

} // namespace

TextTable readTable(std::string text, bool commaSeparates, const mathmatrix::Progress& progress)
{
    if (text.size() > kMaxTableBytes) {
        throw TableError("The text is larger than 4 GB; no table the editor holds is that long.");
    }
    TextTable table;
    table.m_text = std::move(text);
    const std::string_view all = table.m_text;
    const std::size_t begin = all.starts_with("\xEF\xBB\xBF") ? 3 : 0;
    const std::size_t end = tableEnd(all, begin);
    if (end == begin) {
        throw TableError("The text holds no table: it is empty.");
    }
    mathmatrix::reportProgress(progress, 0.0);

    const std::int32_t workers = textWorkers((end - begin) / kBytesPerField);
    const std::vector<std::size_t> bounds = pieceBounds(all, begin, end);
    std::vector<Scan> scans(bounds.size() - 1);
    runRounds(workers, scans.size(), progress, 0.0, kScanShare, [&](std::size_t i) {
        scanPiece(all, bounds[i], bounds[i + 1], !commaSeparates, scans[i]);
    });

    std::size_t lineEnds = 0;
    bool tab = false, semicolon = false, comma = false, quoteBesideCommas = false;
    for (const Scan& scan : scans) {
        if (scan.nul != kNone) {
            throw TableError("The text holds a NUL byte on line " +
                             std::to_string(lineNumberAt(all, begin, scan.nul)) + ".");
        }
        if (scan.badUtf8 != kNone) {
            throw TableError("The text is not UTF-8: line " +
                             std::to_string(lineNumberAt(all, begin, scan.badUtf8)) +
                             " holds a byte that is no character.");
        }
        lineEnds += scan.lineEnds;
        tab = tab || scan.tab;
        semicolon = semicolon || scan.semicolon;
        comma = comma || scan.comma;
        quoteBesideCommas = quoteBesideCommas || scan.quoteBesideComma;
    }
    const std::size_t rows = lineEnds + 1;
    if (rows > static_cast<std::size_t>(kMaxGridSize)) {
        throw TableError(sideText("rows", rows));
    }
    table.m_separator = separatorFor(tab, semicolon, comma, commaSeparates || quoteBesideCommas);

    std::vector<Line> lines;
    lines.reserve(rows);
    std::size_t lineBegin = begin;
    for (const Scan& scan : scans) {
        for (const std::size_t at : scan.ends) {
            const bool crlf = all[at] == '\n' && at > lineBegin && all[at - 1] == '\r';
            lines.push_back({lineBegin, crlf ? at - 1 : at});
            lineBegin = at + 1;
        }
    }
    lines.push_back({lineBegin, end});

    // Consecutive lines grouped into chunks of about kPieceBytes, one per worker at a time.
    std::vector<std::size_t> firstLines{0};
    for (std::size_t i = 0, bytes = 0; i < lines.size(); ++i) {
        bytes += lines[i].end - lines[i].begin + 1;
        if (bytes >= kPieceBytes && i + 1 < lines.size()) {
            firstLines.push_back(i + 1);
            bytes = 0;
        }
    }
    firstLines.push_back(lines.size());
    const std::size_t chunks = firstLines.size() - 1;
    table.m_chunks.resize(chunks);
    table.m_rows.resize(lines.size());
    std::vector<LineError> errors(chunks);
    std::vector<std::uint64_t> widest(chunks, 1);
    using Splitter = LineSplitter<TextTable::Chunk, TextTable::kUnescapedBit>;
    runRounds(workers, chunks, progress, kScanShare, 1.0, [&](std::size_t c) {
        // Room for every field at once: a separator starts at most one more field per line,
        // and a line keeps at most kMaxGridSize.
        const std::size_t lineCount = firstLines[c + 1] - firstLines[c];
        const std::size_t from = lines[firstLines[c]].begin;
        const std::size_t to = lines[firstLines[c + 1] - 1].end;
        table.m_chunks[c].fields.reserve(std::min(
            lineCount * kMaxGridSize, lineCount + countByte(all.substr(from, to - from),
                                                            static_cast<char>(table.m_separator))));
        Splitter splitter(all, table.m_separator, table.m_chunks[c]);
        for (std::size_t i = firstLines[c]; i < firstLines[c + 1]; ++i) {
            const auto first = static_cast<std::uint32_t>(table.m_chunks[c].fields.size());
            try {
                const std::uint64_t count = splitter.split(lines[i], i + 1);
                widest[c] = std::max(widest[c], count);
                table.m_rows[i] = {
                    static_cast<std::uint32_t>(c), first,
                    static_cast<std::uint32_t>(std::min<std::uint64_t>(count, kMaxGridSize))};
            } catch (const TableError& error) {
                errors[c] = {i, error.what()};
                return;
            }
        }
    });
    for (const LineError& error : errors) {
        if (error.line != kNone) {
            throw TableError(error.message);
        }
    }

    const std::uint64_t cols = *std::max_element(widest.begin(), widest.end());
    if (cols > static_cast<std::uint64_t>(kMaxGridSize)) {
        throw TableError(sideText("columns", cols));
    }
    table.m_cols = static_cast<int>(cols);
    table.m_shortest = kNone;
    for (const TextTable::Chunk& chunk : table.m_chunks) {
        if (chunk.fields.empty()) {
            continue;
        }
        table.m_shortest = std::min<std::size_t>(table.m_shortest, chunk.shortest);
        table.m_longest = std::max<std::size_t>(table.m_longest, chunk.longest);
    }
    if (table.m_shortest == kNone) {
        table.m_shortest = 0;
    }
    return table;
}

} // namespace workspace
