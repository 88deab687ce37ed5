/*
 * Hands pieces from the maker to a detached thread through a bounded queue, with one mutex and one
 * condition variable serving both sides. A piece goes from write into the queue, out again in
 * writeAll and on to the sink; finish marks the end, and the thread commits once the queue is
 * empty. The outcome comes back as done or failure, which waitFor reads on the maker's side. The
 * sink is called without the mutex held, so a stuck disk does not block the maker on the lock.
 */
#include "main/files/background_writer.h"

#include "mathmatrix/errors.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace workspace {

// The maker and the thread each hold a shared_ptr to it, so it lives until the later of the two
// lets go. The mutex guards all the other data.
struct BackgroundWriter::State
{
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> pieces;
    // Bytes accepted but not yet through sink->write: the piece being written still counts, though
    // it has left pieces.
    std::size_t queued = 0;
    bool finishing = false; // no more pieces come
    bool abandoned = false; // the maker has left: drop the file
    bool done = false;      // committed
    std::exception_ptr failure;
};

void BackgroundWriter::writeAll(const std::shared_ptr<State>& state,
                                const std::shared_ptr<Sink>& sink)
{
    auto& s = *state;
    const auto stillWanted = [&s] {
        const std::lock_guard lock(s.mutex);
        return !s.abandoned;
    };
    try {
        if (!stillWanted()) {
            return;
        }
        sink->open();
        for (;;) {
            std::string piece;
            {
                std::unique_lock lock(s.mutex);
                s.changed.wait(lock,
                               [&s] { return s.abandoned || s.finishing || !s.pieces.empty(); });
                if (s.abandoned) {
                    break;
                }
                // With abandoned ruled out, an empty queue here means finishing, so all queued
                // data is written before the commit. The lock is released because commit calls
                // stillWanted, which takes the same mutex.
                if (s.pieces.empty()) {
                    lock.unlock();
                    if (!sink->commit(stillWanted)) {
                        break;
                    }
                    lock.lock();
                    s.done = true;
                    s.changed.notify_all();
                    return;
                }
                piece = std::move(s.pieces.front());
                s.pieces.pop_front();
            }
            sink->write(piece);
            {
                const std::lock_guard lock(s.mutex);
                s.queued -= piece.size();
            }
            s.changed.notify_all();
        }
    } catch (...) {
        const std::lock_guard lock(s.mutex);
        s.failure = std::current_exception();
        s.changed.notify_all();
    }
    // Reached after a failure, an abandon or a commit that returned false; a successful commit has
    // already returned.
    sink->discard();
}

BackgroundWriter::BackgroundWriter(std::shared_ptr<Sink> sink, std::function<bool()> keepGoing)
    : m_state(std::make_shared<State>()), m_keepGoing(std::move(keepGoing))
{
    // Detached: the maker never joins a thread that may be stuck in a system call.
    std::thread([state = m_state, sink = std::move(sink)] { writeAll(state, sink); }).detach();
}

BackgroundWriter::~BackgroundWriter()
{
    abandon();
}

void BackgroundWriter::abandon()
{
    {
        const std::lock_guard lock(m_state->mutex);
        if (m_state->done || m_state->failure) {
            return;
        }
        m_state->abandoned = true;
        m_state->pieces.clear();
    }
    m_state->changed.notify_all();
}

void BackgroundWriter::waitFor(const std::function<bool()>& ready)
{
    State& s = *m_state;
    std::unique_lock lock(s.mutex);
    for (;;) {
        if (s.failure) {
            std::rethrow_exception(s.failure);
        }
        if (ready()) {
            return;
        }
        if (!s.changed.wait_for(lock, kPoll, [&] { return s.failure || ready(); })) {
            // keepGoing runs unlocked because it is the maker's code and may take long, and
            // because abandon locks the same mutex.
            lock.unlock();
            const bool goOn = !m_keepGoing || m_keepGoing();
            if (!goOn) {
                abandon();
                throw mathmatrix::Cancelled();
            }
            lock.lock();
        }
    }
}

void BackgroundWriter::write(std::string_view piece)
{
    if (piece.empty()) {
        return;
    }
    std::string copy(piece);
    State& s = *m_state;
    // The limit is tested before the piece is added, so the queue can pass it by one piece: with
    // 7.5 MiB queued, a 1 MiB piece enters at once and makes 8.5 MiB.
    waitFor([&s] { return s.queued < kQueueBytes; });
    {
        const std::lock_guard lock(s.mutex);
        s.queued += copy.size();
        s.pieces.push_back(std::move(copy));
    }
    s.changed.notify_all();
}

void BackgroundWriter::finish()
{
    State& s = *m_state;
    {
        const std::lock_guard lock(s.mutex);
        s.finishing = true;
    }
    s.changed.notify_all();
    waitFor([&s] { return s.done; });
}

} // namespace workspace
