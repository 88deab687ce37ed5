#include "main/session/leaves.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <nlohmann/json.hpp>
#include <thread>

namespace workspace::session_leaves {
namespace {

// Leaf arrays are parsed in batches of about this much text, so that their scalars never take
// much more memory than a batch, however large the document.
constexpr std::size_t kBatchBytes = std::size_t{8} << 20;

enum CharClass : std::uint8_t
{
    Plain,
    Quote,
    Open,
    Close,
    OpenObject,
    CloseObject,
    Newline
};

constexpr std::array<std::uint8_t, 256> kClasses = [] {
    std::array<std::uint8_t, 256> classes{};
    classes['"'] = Quote;
    classes['['] = Open;
    classes[']'] = Close;
    classes['{'] = OpenObject;
    classes['}'] = CloseObject;
    classes['\n'] = Newline;
    return classes;
}();

// Characters of a leaf array for the parser, counting the lines it has read, so that each
// scalar gets the line that a reader of the whole document would name.
class LineCountingIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    LineCountingIterator(const char* at, std::size_t* newlines, char* last)
        : m_at(at), m_newlines(newlines), m_last(last)
    {
    }
    char operator*() const { return *m_at; }
    LineCountingIterator& operator++()
    {
        *m_last = *m_at;
        if (*m_at == '\n') {
            ++*m_newlines;
        }
        ++m_at;
        return *this;
    }
    LineCountingIterator operator++(int)
    {
        LineCountingIterator before = *this;
        ++*this;
        return before;
    }
    bool operator==(const LineCountingIterator& other) const { return m_at == other.m_at; }

private:
    const char* m_at;
    std::size_t* m_newlines;
    char* m_last;
};

// Collects the scalars of one leaf array for its worker.
class Collector final : public nlohmann::json_sax<nlohmann::json>
{
public:
    Collector(std::vector<Scalar>& scalars, std::string& text) : m_scalars(scalars), m_text(text) {}

    bool null() override
    {
        m_scalars.emplace_back();
        return true;
    }
    bool boolean(bool value) override
    {
        Scalar& scalar = m_scalars.emplace_back();
        scalar.kind = Scalar::Kind::Boolean;
        scalar.boolean = value;
        return true;
    }
    bool number_integer(number_integer_t value) override
    {
        Scalar& scalar = m_scalars.emplace_back();
        scalar.kind = Scalar::Kind::Integer;
        scalar.integer = value;
        return true;
    }
    bool number_unsigned(number_unsigned_t value) override
    {
        Scalar& scalar = m_scalars.emplace_back();
        scalar.kind = Scalar::Kind::Unsigned;
        scalar.whole = value;
        return true;
    }
    bool number_float(number_float_t value, const string_t&) override
    {
        Scalar& scalar = m_scalars.emplace_back();
        scalar.kind = Scalar::Kind::Float;
        scalar.number = value;
        return true;
    }
    bool string(string_t& value) override
    {
        Scalar& scalar = m_scalars.emplace_back();
        scalar.kind = Scalar::Kind::String;
        scalar.textBegin = m_text.size();
        scalar.textLength = value.size();
        m_text += value;
        return true;
    }
    bool binary(binary_t&) override { return true; }
    // A leaf holds no containers; the only array is the leaf itself.
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t position, const std::string&,
                     const nlohmann::detail::exception& error) override
    {
        m_failed = true;
        m_position = position;
        m_id = error.id;
        m_what = error.what();
        return false;
    }

    bool m_failed = false;
    std::size_t m_position = 0;
    int m_id = 0;
    std::string m_what;

private:
    std::vector<Scalar>& m_scalars;
    std::string& m_text;
};

// Counts the scalars of a leaf as the parser reports them and notes the line it stands on at
// scalar number `wanted` (or at its error).
class LineFinder final : public nlohmann::json_sax<nlohmann::json>
{
public:
    LineFinder(std::size_t wanted, std::size_t firstLine) : m_wanted(wanted), m_firstLine(firstLine)
    {
    }

    // The line of the character last read: the newlines before it, not itself.
    std::size_t line() const { return m_firstLine + m_newlines - (m_last == '\n' ? 1 : 0); }

    bool null() override { return scalar(); }
    bool boolean(bool) override { return scalar(); }
    bool number_integer(number_integer_t) override { return scalar(); }
    bool number_unsigned(number_unsigned_t) override { return scalar(); }
    bool number_float(number_float_t, const string_t&) override { return scalar(); }
    bool string(string_t&) override { return scalar(); }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override
    {
        m_found = line();
        return false;
    }

    std::size_t m_newlines = 0;
    char m_last = 0;
    std::size_t m_found = 0;

private:
    bool scalar()
    {
        if (m_seen++ != m_wanted) {
            return true;
        }
        m_found = line();
        return false;
    }

    std::size_t m_wanted;
    std::size_t m_firstLine;
    std::size_t m_seen = 0;
};

// The offset after the string whose text starts at from (after its opening quote), counting its
// newlines; a backslash takes the character after it along. The end of the document ends an
// unclosed string.
std::size_t skipString(std::string_view document, std::size_t from, std::size_t& line)
{
    const char* const data = document.data();
    const char* const end = data + document.size();
    const char* p = data + from;
    while (p < end) {
        const auto* quote = static_cast<const char*>(std::memchr(p, '"', end - p));
        const char* stop = quote ? quote : end;
        const auto* backslash = static_cast<const char*>(std::memchr(p, '\\', stop - p));
        if (!backslash) {
            line += static_cast<std::size_t>(std::count(p, stop, '\n'));
            return quote ? static_cast<std::size_t>(quote + 1 - data) : document.size();
        }
        line += static_cast<std::size_t>(std::count(p, backslash, '\n'));
        if (backslash + 1 < end && backslash[1] == '\n') {
            ++line;
        }
        p = backslash + 2;
    }
    return document.size();
}

bool isJsonSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// One number at p in JSON's grammar, as the library reports it: a whole number that fits 64
// bits as Integer (negative) or Unsigned, any other as the nearest double. Returns the end of
// the number, or nullptr where the library might see it otherwise (not JSON's grammar, beyond
// 64 bits, beyond the normal doubles).
const char* plainNumber(const char* p, const char* end, Scalar& scalar)
{
    const char* const start = p;
    if (p < end && *p == '-') {
        ++p;
    }
    if (p == end || !isDigit(*p)) {
        return nullptr;
    }
    if (*p++ != '0') {
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    bool whole = true;
    if (p < end && *p == '.') {
        whole = false;
        if (++p == end || !isDigit(*p)) {
            return nullptr;
        }
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        whole = false;
        if (++p < end && (*p == '+' || *p == '-')) {
            ++p;
        }
        if (p == end || !isDigit(*p)) {
            return nullptr;
        }
        while (p < end && isDigit(*p)) {
            ++p;
        }
    }
    std::from_chars_result read{};
    if (!whole) {
        scalar.kind = Scalar::Kind::Float;
        read = std::from_chars(start, p, scalar.number);
        // Subnormals and underflow to zero are left to the library, whose reading names them.
        if (read.ec == std::errc() && scalar.number != 0.0 &&
            std::fabs(scalar.number) < std::numeric_limits<double>::min()) {
            return nullptr;
        }
    } else if (*start == '-') {
        scalar.kind = Scalar::Kind::Integer;
        read = std::from_chars(start, p, scalar.integer);
    } else {
        scalar.kind = Scalar::Kind::Unsigned;
        read = std::from_chars(start, p, scalar.whole);
    }
    return read.ec == std::errc() && read.ptr == p ? p : nullptr;
}

// The leaf array [first, end) read without the library where it holds only numbers that
// plainNumber takes and texts of printable ASCII without escapes, which is what sessions are
// written with: the same scalars as the library gives, added to scalars and text. Returns
// false, having added nothing, for anything else; the library then reads the leaf and names
// any fault.
bool readPlainLeaf(const char* first, const char* end, std::vector<Scalar>& scalars,
                   std::string& text)
{
    const std::size_t scalarsBefore = scalars.size();
    const std::size_t textBefore = text.size();
    const auto refuse = [&] {
        scalars.resize(scalarsBefore);
        text.resize(textBefore);
        return false;
    };
    const char* p = first + 1; // past '['
    const auto skipSpace = [&] {
        while (p < end && isJsonSpace(*p)) {
            ++p;
        }
    };
    skipSpace();
    if (p < end && *p == ']') {
        return p + 1 == end;
    }
    for (;;) {
        skipSpace();
        if (p == end) {
            return refuse();
        }
        Scalar& scalar = scalars.emplace_back();
        if (*p == '"') {
            const char* const begin = ++p;
            while (p < end && *p != '"') {
                const auto c = static_cast<unsigned char>(*p);
                if (c < 0x20 || c >= 0x7f || c == '\\') {
                    return refuse();
                }
                ++p;
            }
            if (p == end) {
                return refuse();
            }
            scalar.kind = Scalar::Kind::String;
            scalar.textBegin = text.size();
            scalar.textLength = static_cast<std::size_t>(p - begin);
            text.append(begin, p);
            ++p;
        } else {
            p = plainNumber(p, end, scalar);
            if (p == nullptr) {
                return refuse();
            }
        }
        skipSpace();
        if (p == end) {
            return refuse();
        }
        if (*p == ']') {
            return p + 1 == end ? true : refuse();
        }
        if (*p++ != ',') {
            return refuse();
        }
    }
}

} // namespace

Skeleton splitLeaves(std::string_view document)
{
    struct Opened
    {
        std::size_t begin;
        std::size_t line;
        bool array;
        bool leaf;
    };
    Skeleton skeleton;
    std::vector<Opened> open;
    std::size_t copied = 0;
    std::size_t line = 1;
    const std::size_t size = document.size();
    std::size_t i = 0;
    while (i < size) {
        const auto c = static_cast<unsigned char>(document[i]);
        switch (kClasses[c]) {
        case Plain:
            ++i;
            while (i < size && kClasses[static_cast<unsigned char>(document[i])] == Plain) {
                ++i;
            }
            break;
        case Newline:
            ++line;
            ++i;
            break;
        case Quote:
            i = skipString(document, i + 1, line);
            break;
        case Open:
        case OpenObject:
            if (!open.empty()) {
                open.back().leaf = false;
            }
            open.push_back({i, line, c == '[', c == '['});
            ++i;
            break;
        case Close:
        case CloseObject:
            if (!open.empty()) {
                const Opened opened = open.back();
                open.pop_back();
                if (c == ']' && opened.array && opened.leaf) {
                    skeleton.text.append(document.substr(copied, opened.begin + 1 - copied));
                    skeleton.text.append(line - opened.line, '\n');
                    skeleton.text += ']';
                    copied = i + 1;
                    skeleton.leaves.push_back({opened.begin, i + 1, opened.line});
                }
            }
            ++i;
            break;
        }
    }
    skeleton.text.append(document.substr(std::min(copied, size)));
    return skeleton;
}

LeafScalars::LeafScalars(std::string_view document, const std::vector<Leaf>& leaves, int threads)
    : m_document(document), m_leaves(leaves), m_threads(std::max(threads, 1))
{
}

void LeafScalars::prepare(std::size_t index)
{
    const auto holds = [index](const Batch& batch) {
        return index >= batch.begin && index < batch.end;
    };
    if (holds(m_current)) {
        return;
    }
    if (m_pending.valid()) {
        m_pending.get(); // what the workers threw passes on here
        std::swap(m_current, m_next);
    }
    if (!holds(m_current)) {
        parseBatch(m_current, index);
    }
    if (m_current.end < m_leaves.size()) {
        m_pending = std::async(std::launch::async,
                               [this, from = m_current.end] { parseBatch(m_next, from); });
    }
}

const Scalar* LeafScalars::scalars(std::size_t index, std::size_t& count) const
{
    const Parsed& leaf = parsed(index);
    count = leaf.count;
    return m_current.workers[leaf.worker].scalars.data() + leaf.first;
}

const LeafError* LeafScalars::error(std::size_t index) const
{
    const Parsed& leaf = parsed(index);
    return leaf.failed ? &leaf.error : nullptr;
}

std::string_view LeafScalars::text(const Scalar& scalar, std::size_t index) const
{
    return std::string_view(m_current.workers[parsed(index).worker].text)
        .substr(scalar.textBegin, scalar.textLength);
}

std::size_t LeafScalars::lineOf(std::size_t index, std::size_t scalar) const
{
    const Leaf& span = m_leaves[index];
    LineFinder finder(scalar, span.line);
    nlohmann::json::sax_parse(
        LineCountingIterator(m_document.data() + span.begin, &finder.m_newlines, &finder.m_last),
        LineCountingIterator(m_document.data() + span.end, nullptr, nullptr), &finder);
    return finder.m_found != 0 ? finder.m_found : finder.line();
}

void LeafScalars::parseBatch(Batch& batch, std::size_t from) const
{
    // The batch: leaves from `from` on, up to about kBatchBytes of text.
    std::size_t to = from;
    std::size_t bytes = 0;
    while (to < m_leaves.size() && (to == from || bytes < kBatchBytes)) {
        bytes += m_leaves[to].end - m_leaves[to].begin;
        ++to;
    }
    batch.begin = from;
    batch.end = from; // nothing of it is to be used until it is whole
    batch.parsed.assign(to - from, Parsed());

    // Contiguous runs of leaves of about equal text for the workers.
    const auto workers = static_cast<std::size_t>(std::min<std::size_t>(
        static_cast<std::size_t>(m_threads), std::max<std::size_t>(1, (to - from) / 8)));
    batch.workers.resize(std::max(batch.workers.size(), workers));
    std::vector<std::size_t> starts{from};
    std::size_t done = 0;
    for (std::size_t leaf = from; leaf < to && starts.size() < workers; ++leaf) {
        done += m_leaves[leaf].end - m_leaves[leaf].begin;
        if (done * workers >= bytes * starts.size()) {
            starts.push_back(leaf + 1);
        }
    }
    starts.push_back(to);

    const auto run = [this, &batch](std::size_t worker, std::size_t first, std::size_t last) {
        if (first == last) {
            return;
        }
        Worker& own = batch.workers[worker];
        own.scalars.clear();
        own.text.clear();
        // A scalar takes a few bytes of text or more: room for most runs without regrowing.
        own.scalars.reserve((m_leaves[last - 1].end - m_leaves[first].begin) / 8);
        for (std::size_t leaf = first; leaf < last; ++leaf) {
            const Leaf& span = m_leaves[leaf];
            Parsed& parsed = batch.parsed[leaf - batch.begin];
            parsed.worker = worker;
            parsed.first = own.scalars.size();
            if (readPlainLeaf(m_document.data() + span.begin, m_document.data() + span.end,
                              own.scalars, own.text)) {
                parsed.count = own.scalars.size() - parsed.first;
                continue;
            }
            Collector collector(own.scalars, own.text);
            nlohmann::json::sax_parse(m_document.data() + span.begin, m_document.data() + span.end,
                                      &collector);
            parsed.count = own.scalars.size() - parsed.first;
            if (collector.m_failed) {
                parsed.failed = true;
                parsed.error.id = collector.m_id;
                parsed.error.what = std::move(collector.m_what);
            }
        }
    };

    std::vector<std::exception_ptr> failures(starts.size() - 1);
    std::vector<std::thread> threads;
    for (std::size_t w = 1; w + 1 < starts.size(); ++w) {
        threads.emplace_back([&, w] {
            try {
                run(w, starts[w], starts[w + 1]);
            } catch (...) {
                failures[w] = std::current_exception();
            }
        });
    }
    try {
        run(0, starts[0], starts[1]);
    } catch (...) {
        failures[0] = std::current_exception();
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (const std::exception_ptr& failure : failures) {
        if (failure) {
            std::rethrow_exception(failure);
        }
    }
    batch.end = to;
}

} // namespace workspace::session_leaves
