// Parallel reading of a JSON document held in memory, for session files.
//
// Nearly all of a session is its rows: arrays of numbers or texts without arrays or objects
// inside ("leaf arrays"). splitLeaves finds them in one pass that follows only strings and
// brackets, and leaves a skeleton: the document with the content of every leaf array taken
// out, its newlines kept, so that the skeleton has the document's lines. LeafScalars then has
// the JSON library parse the leaf arrays on several threads, a batch at a time, while the one
// reader of the skeleton takes their scalars in document order where each emptied array
// stands. Everything is still parsed and validated by the library; the split decides only
// what runs where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <future>
#include <string>
#include <string_view>
#include <vector>

namespace workspace::session_leaves {

struct Leaf
{
    std::size_t begin = 0; // offset of its '['
    std::size_t end = 0;   // offset one past its ']'
    std::size_t line = 1;  // line of its '[', from 1
};

struct Skeleton
{
    std::string text;
    std::vector<Leaf> leaves; // in document order, as their emptied arrays stand in text
};

Skeleton splitLeaves(std::string_view document);

// One scalar of a leaf array, as the library reported it.
struct Scalar
{
    enum class Kind : std::uint8_t
    {
        Null,
        Boolean,
        Integer,
        Unsigned,
        Float,
        String
    };
    Kind kind = Kind::Null;
    union {
        bool boolean;
        std::int64_t integer;
        std::uint64_t whole;
        double number;
        std::size_t textBegin; // into the worker's text
    };
    std::size_t textLength = 0;
};

// What the library said about a leaf array it refused.
struct LeafError
{
    int id = 0;       // the library's error id (406: number out of range)
    std::string what; // the library's message
};

class LeafScalars
{
public:
    LeafScalars(std::string_view document, const std::vector<Leaf>& leaves, int threads);

    // Makes the batch that holds leaf index the present one, and has the batch after it parsed
    // meanwhile on other threads, so that parsing and reading overlap. What scalars and text
    // gave before stays valid until the present batch changes.
    void prepare(std::size_t index);
    // The scalars of leaf index (prepared), or its error.
    const Scalar* scalars(std::size_t index, std::size_t& count) const;
    const LeafError* error(std::size_t index) const;
    std::string_view text(const Scalar& scalar, std::size_t index) const;
    // The line (in the document) where a reader of the whole document stands when it meets
    // scalar number `scalar` of leaf index, or its error when scalar is the count. Parses the
    // leaf once more, counting lines: lines are needed only for messages, so the fast parse
    // does without them.
    std::size_t lineOf(std::size_t index, std::size_t scalar) const;

private:
    struct Parsed
    {
        std::size_t worker = 0;
        std::size_t first = 0;
        std::size_t count = 0;
        bool failed = false;
        LeafError error;
    };
    struct Worker
    {
        std::vector<Scalar> scalars;
        std::string text;
    };
    struct Batch
    {
        std::size_t begin = 0;
        std::size_t end = 0; // begin == end: none
        std::vector<Parsed> parsed;
        std::vector<Worker> workers;
    };
    void parseBatch(Batch& batch, std::size_t from) const;
    const Parsed& parsed(std::size_t index) const
    {
        return m_current.parsed[index - m_current.begin];
    }

    std::string_view m_document;
    const std::vector<Leaf>& m_leaves;
    int m_threads;
    Batch m_current;
    Batch m_next;
    std::future<void> m_pending; // parses m_next; its end waits for it
};

} // namespace workspace::session_leaves
