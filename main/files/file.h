// An open file that owns its descriptor: the one place where the workspace opens, reads, writes,
// syncs and closes its files, with the messages the error box shows when one of them fails.
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>

namespace workspace {

// A file that cannot be read or written; what() says which file and why, for the error box:
// "Cannot write \"/home/a/m.tabulon\": No space left on device."
class FileError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class File
{
public:
    File() = default;
    // Takes fd (closed with the object). name is the file as messages name it (shownPath).
    File(int fd, std::string name) : m_fd(fd), m_name(std::move(name)) {}
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens path for reading without waiting: a FIFO without a writer, a socket or a device is
    // refused at once ("Cannot read \"/a/x\": it is not a regular file."), as is a missing or
    // forbidden file ("Cannot open \"/a/x\": No such file or directory."). Throws FileError.
    static File openForReading(const std::string& path);

    bool isOpen() const { return m_fd >= 0; }
    int descriptor() const { return m_fd; }
    const std::string& name() const { return m_name; }
    // Hands the descriptor on; it is no longer closed here.
    int release();

    // The size the file has now. Throws FileError.
    std::size_t size() const;
    // Reads up to capacity bytes; fewer only at the end of the file (0 there). Throws FileError.
    std::size_t read(char* into, std::size_t capacity);
    // Writes all of bytes. Throws FileError ("Cannot write ...").
    void write(std::string_view bytes);
    // The data on the disk. Throws FileError.
    void sync();
    // Closes now and reports close's own failure (on some file systems a write error shows
    // only here). Throws FileError.
    void close();

private:
    [[noreturn]] void fail(const char* verb, int error) const;

    int m_fd = -1;
    std::string m_name;
};

} // namespace workspace
