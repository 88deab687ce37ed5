// Reading session documents, from a text or a file: streamed in one pass, or with the rows
// parsed on several threads (main/session/reader.h holds the reader both feed).
#include "main/session/document.h"

#include "main/files/file_io.h"
#include "main/session/input.h"
#include "main/session/leaves.h"
#include "main/session/reader.h"

#include <unistd.h>

namespace workspace {
namespace {

using session_input::FileInput;
using session_input::Input;
using session_input::InputIterator;
using session_input::TextInput;
using session_input::WholeDocument;
using session_reader::SessionReader;

Session readStreamed(Input& input)
{
    SessionReader reader(input, nullptr, {}, 0);
    nlohmann::json::sax_parse(InputIterator(&input), InputIterator(), &reader);
    return reader.take();
}

// The skeleton is read as a stream; the rows it lacks come from the workers.
Session readParallel(std::string_view document, const mathmatrix::Progress& progress)
{
    const session_leaves::Skeleton skeleton = session_leaves::splitLeaves(document);
    session_leaves::LeafScalars leaves(document, skeleton.leaves, mathmatrix::ThreadCount());
    const mathmatrix::Progress none;
    TextInput input(skeleton.text, none);
    SessionReader reader(input, &leaves, progress, skeleton.leaves.size());
    nlohmann::json::sax_parse(InputIterator(&input), InputIterator(), &reader);
    return reader.take();
}

} // namespace

Session readSession(std::string_view document, const mathmatrix::Progress& progress,
                    SessionParsing parsing)
{
    if (parsing == SessionParsing::Parallel ||
        (parsing == SessionParsing::Automatic && document.size() <= kParallelReadLimit)) {
        return readParallel(document, progress);
    }
    TextInput input(document, progress);
    return readStreamed(input);
}

Session readSessionFile(const std::string& path, const mathmatrix::Progress& progress,
                        SessionParsing parsing)
{
    const auto [fd, size] = openRegularFile(path);
    if (parsing == SessionParsing::Parallel ||
        (parsing == SessionParsing::Automatic && size <= kParallelReadLimit)) {
        if (progress && !progress(0.0)) {
            ::close(fd);
            throw mathmatrix::Cancelled();
        }
        const WholeDocument document(fd, size, path);
        return readSession(document.text(), progress, SessionParsing::Parallel);
    }
    FileInput input(fd, size, path, progress);
    return readStreamed(input);
}

} // namespace workspace
