// Runs a check as a user without privileges, so that tests of permissions hold for root too:
// root reads and writes every file, and would never see a refusal.
#pragma once

#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace workspace {

// The user that unprivileged checks run as.
inline constexpr uid_t kNobody = 65534;

// Runs check in a child process as kNobody when this process is root (as itself otherwise) and
// returns what check returned: "" for success or what went wrong. check must not use gtest's
// assertions (they would be counted in the child).
inline std::string runUnprivileged(const std::function<std::string()>& check)
{
    if (::geteuid() != 0) {
        return check();
    }
    int pipe[2];
    if (::pipe(pipe) != 0) {
        return "no pipe";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        std::string problem;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            problem = "cannot become nobody";
        } else {
            problem = check();
        }
        if (!problem.empty()) {
            static_cast<void>(::write(pipe[1], problem.data(), problem.size()));
        }
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string problem;
    char buffer[256];
    for (ssize_t got; (got = ::read(pipe[0], buffer, sizeof buffer)) > 0;) {
        problem.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status)) {
        return "the unprivileged check crashed";
    }
    return problem;
}

} // namespace workspace
