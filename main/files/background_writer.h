// Writes a file's pieces on a thread of its own, so that the thread that makes them (a long job
// reading the window's state) never waits inside a system call. While the disk does not answer
// (a network file system that stopped, a USB stick pulled), the maker waits in steps of 50 ms
// and asks keepGoing each time; when that says no, the maker leaves at once, and the writing
// thread, once its system call returns, drops the file and ends. That thread owns everything it
// uses (the sink and the queued pieces, shared with this object), nothing of the maker's.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string_view>

namespace workspace {

class BackgroundWriter
{
public:
    // What the writing thread does with the file; every call runs on that thread, in the order
    // open, write..., commit, with discard after a failure or a cancel.
    class Sink
    {
    public:
        virtual ~Sink() = default;
        virtual void open() = 0;
        virtual void write(std::string_view piece) = 0;
        // Makes the file complete and puts it in place. stillWanted is asked after the data is
        // on the disk and before it replaces anything; when it says no, commit returns false
        // without replacing anything, and discard follows.
        virtual bool commit(const std::function<bool()>& stillWanted) = 0;
        // Removes what open made, whatever state the file is in.
        virtual void discard() noexcept = 0;
    };

    // The maker waits at most this long between two questions to keepGoing.
    static constexpr std::chrono::milliseconds kPoll{50};
    // Queued bytes beyond which a write waits for the disk.
    static constexpr std::size_t kQueueBytes = std::size_t{8} << 20;

    BackgroundWriter(std::shared_ptr<Sink> sink, std::function<bool()> keepGoing);
    // Without a finish that succeeded, the file is abandoned: the thread discards it.
    ~BackgroundWriter();
    BackgroundWriter(const BackgroundWriter&) = delete;
    BackgroundWriter& operator=(const BackgroundWriter&) = delete;

    // Queues a copy of piece. Throws what the sink threw (FileError), or mathmatrix::Cancelled
    // when keepGoing said no while the queue was full.
    void write(std::string_view piece);
    // Returns once the sink has committed. Throws as write does.
    void finish();

private:
    struct State;

    // The writing thread's whole work.
    static void writeAll(const std::shared_ptr<State>& state, const std::shared_ptr<Sink>& sink);
    // Waits until ready() holds, asking keepGoing every kPoll; rethrows the thread's failure.
    void waitFor(const std::function<bool()>& ready);
    void abandon();

    std::shared_ptr<State> m_state;
    std::function<bool()> m_keepGoing;
};

} // namespace workspace
