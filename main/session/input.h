// Where the session reader takes a document's bytes from, a piece at a time: a text in memory
// or a file, so that a document of gigabytes is never held whole.
#pragma once

#include "main/files/file.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace workspace::session_input {

class Source
{
public:
    explicit Source(std::size_t size) : m_size(size) {}
    virtual ~Source() = default;
    Source(const Source&) = delete;
    Source& operator=(const Source&) = delete;

    // The document's size as known before reading (a file's size when it was opened), for
    // progress and for estimates of what reading will hold.
    std::size_t size() const { return m_size; }

    // Copies the next bytes, at most room, to out; returns how many; 0 only at the end.
    virtual std::size_t read(char* out, std::size_t room) = 0;

private:
    std::size_t m_size;
};

class TextSource final : public Source
{
public:
    explicit TextSource(std::string_view text) : Source(text.size()), m_rest(text) {}

    std::size_t read(char* out, std::size_t room) override;

private:
    std::string_view m_rest;
};

// An open file, of the size it has when the source is made. read throws FileError when the
// file cannot be read or does not end at that size (it changed while it was read).
class FileSource final : public Source
{
public:
    explicit FileSource(File file);

    std::size_t read(char* out, std::size_t room) override;

private:
    File m_file;
    std::size_t m_done = 0;
};

} // namespace workspace::session_input
