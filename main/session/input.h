// Where the session reader takes a document's characters from: a text in memory or a file, in
// chunks, with the line of the character last read and the progress of reading; and a whole
// file held for parallel reading.
#pragma once

#include "mathmatrix/errors.h"
#include "mathmatrix/progress.h"

#include <cstddef>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace workspace::session_input {

// Chunks of files, and of texts, that the reader takes at a time.
inline constexpr std::size_t kChunkBytes = std::size_t{1} << 20;

// The document in chunks, with the line count that messages name and the progress of reading.
class Input
{
public:
    Input(std::size_t totalBytes, const mathmatrix::Progress& progress)
        : m_total(std::max<std::size_t>(totalBytes, 1)), m_progress(progress)
    {
    }
    virtual ~Input() = default;
    Input(const Input&) = delete;
    Input& operator=(const Input&) = delete;

    bool atEnd() { return m_pos == m_length && !refill(); }
    char current() const { return m_data[m_pos]; }
    void advance() { ++m_pos; }

    // The line (from 1) of the character last read.
    std::size_t line() const
    {
        const std::size_t pos = m_pos == 0 ? 0 : m_pos - 1;
        return m_linesBefore + 1 + static_cast<std::size_t>(std::count(m_data, m_data + pos, '\n'));
    }
    std::size_t consumed() const { return m_before + m_pos; }
    std::size_t total() const { return m_total; }

protected:
    // The next chunk of the document; an empty one at its end.
    virtual std::string_view fetch() = 0;

private:
    bool refill()
    {
        m_linesBefore += static_cast<std::size_t>(std::count(m_data, m_data + m_length, '\n'));
        m_before += m_length;
        const std::string_view chunk = fetch();
        m_data = chunk.data();
        m_length = chunk.size();
        m_pos = 0;
        if (m_progress && !m_progress(static_cast<double>(m_before) / static_cast<double>(m_total)))
            throw mathmatrix::Cancelled();
        return m_length > 0;
    }

    const char* m_data = nullptr;
    std::size_t m_length = 0;
    std::size_t m_pos = 0;
    std::size_t m_before = 0;
    std::size_t m_linesBefore = 0;
    std::size_t m_total;
    const mathmatrix::Progress& m_progress;
};

class TextInput final : public Input
{
public:
    TextInput(std::string_view text, const mathmatrix::Progress& progress)
        : Input(text.size(), progress), m_rest(text)
    {
    }

private:
    std::string_view fetch() override;

    std::string_view m_rest;
};

// Takes fd and closes it.
class FileInput final : public Input
{
public:
    FileInput(int fd, std::size_t size, std::string path, const mathmatrix::Progress& progress);
    ~FileInput() override;

private:
    std::string_view fetch() override;

    int m_fd;
    std::string m_path;
    std::vector<char> m_buffer;
};

// What nlohmann's iterator input wants: characters, one after the other, up to the end.
class InputIterator
{
public:
    using iterator_category = std::input_iterator_tag;
    using value_type = char;
    using difference_type = std::ptrdiff_t;
    using pointer = const char*;
    using reference = char;

    explicit InputIterator(Input* input = nullptr) : m_input(input) {}
    char operator*() const { return m_input->current(); }
    InputIterator& operator++()
    {
        m_input->advance();
        return *this;
    }
    InputIterator operator++(int)
    {
        InputIterator before = *this;
        m_input->advance();
        return before;
    }
    // Only ever compared with the end.
    bool operator==(const InputIterator& other) const { return ended() == other.ended(); }

private:
    bool ended() const { return m_input == nullptr || m_input->atEnd(); }
    Input* m_input;
};

// A whole file in memory for parallel reading. The memory is asked for in transparent huge
// pages where the system has them: a document of tens of megabytes then costs a few page
// faults instead of thousands, which would take longer than the parse on its threads.
class WholeDocument
{
public:
    // Takes fd and closes it. Throws FileError, std::bad_alloc.
    WholeDocument(int fd, std::size_t size, const std::string& path);
    ~WholeDocument();
    WholeDocument(const WholeDocument&) = delete;
    WholeDocument& operator=(const WholeDocument&) = delete;

    std::string_view text() const { return {m_data, m_size}; }

private:
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    char* m_data = nullptr;
    std::size_t m_size = 0;
};

} // namespace workspace::session_input
