// Reading session documents, from a text or a file: the JSON reader's events
// (main/session/json_events.h) go to the session reader (main/session/reader.h).
#include "main/session/document.h"

#include "main/files/file.h"
#include "main/session/input.h"
#include "main/session/reader.h"

#include <cmath>
#include <cstdio>
#include <new>

namespace workspace {
namespace {

using session_json::EventReader;
using session_json::JsonFault;
using session_reader::SessionReader;

std::string notEnoughMemory(std::size_t bytes)
{
    char amount[32];
    std::snprintf(amount, sizeof amount, "%.1f", std::ceil(static_cast<double>(bytes) / 1e8) / 10);
    return std::string("Not enough memory to open this session (it needs about ") + amount +
           " GB).";
}

Session read(session_input::Source& source, const mathmatrix::Progress& progress,
             std::size_t windowBytes)
{
    std::size_t needs = 0;
    try {
        EventReader json(source, progress, windowBytes);
        SessionReader reader(json);
        try {
            json.read(reader);
        } catch (const JsonFault& fault) {
            reader.refuse(fault);
        } catch (const std::bad_alloc&) {
            needs = reader.memoryEstimate(json.consumed(), source.size());
            throw;
        }
        return reader.take();
    } catch (const std::bad_alloc&) {
        // What the reading held is given back by now, so the message can be made.
        if (needs == 0)
            needs = source.size();
    }
    throw SessionError(notEnoughMemory(needs));
}

} // namespace

Session readSession(std::string_view document, const mathmatrix::Progress& progress,
                    std::size_t windowBytes)
{
    session_input::TextSource source(document);
    return read(source, progress, windowBytes);
}

Session readSessionFile(const std::string& path, const mathmatrix::Progress& progress,
                        std::size_t windowBytes)
{
    session_input::FileSource source(File::openForReading(path));
    return read(source, progress, windowBytes);
}

} // namespace workspace
