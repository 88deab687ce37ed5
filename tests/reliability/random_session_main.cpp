// The random session as a plain program, for the ctest run and the nightly soak:
//   tabulon_session [--actions N] [--length L] [--seed S]
// runs sessions of L actions (default 2000), seeded S, S+1, ..., until N actions (default
// 20000) have run; odd seeds use the point locale, even ones the comma. Exits 1 at the first
// violation, naming the seed that reproduces it.
#include "choices.h"
#include "session.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <string_view>

namespace {

struct Options
{
    std::uint64_t actions = 20000;
    std::uint64_t length = 2000;
    std::uint64_t seed = 1;
};

// Takes the arguments as pairs of a name and a value; an unknown name fails at once. A value that
// isn't a number becomes 0, as strtoull gives it.
bool parse(int argc, char** argv, Options& options)
{
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::uint64_t value = std::strtoull(argv[i + 1], nullptr, 10);
        // The length is kept at 1 or more: sessions of 0 actions would never bring main's total to
        // its goal.
        if (name == "--actions")
            options.actions = value;
        else if (name == "--length")
            options.length = std::max<std::uint64_t>(value, 1);
        else if (name == "--seed")
            options.seed = value;
        else
            return false;
    }
    // argc also counts the program's name, so complete pairs make it odd: "--seed 5" gives 3,
    // while a lone "--seed" gives 2 and is refused.
    return argc % 2 == 1;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    if (!parse(argc, argv, options)) {
        std::fprintf(stderr, "usage: %s [--actions N] [--length L] [--seed S]\n", argv[0]);
        // Bad usage has an exit code of its own, apart from the 1 of a violation.
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    reliability::SessionReport total;
    std::uint64_t sessions = 0;
    // The last session is cut to what is left: 5000 actions with the default length run as 2000,
    // 2000 and 1000.
    while (total.actions < options.actions) {
        const std::uint64_t seed = options.seed + sessions;
        const char separator = seed % 2 == 1 ? '.' : ',';
        reliability::SeededChoices choices(seed);
        const reliability::SessionOutcome outcome = reliability::runSession(
            choices, separator, std::min(options.length, options.actions - total.actions));
        ++sessions;
        total.actions += outcome.report.actions;
        total.errorBoxes += outcome.report.errorBoxes;
        total.defaultBoxes += outcome.report.defaultBoxes;
        total.cancelPresses += outcome.report.cancelPresses;
        // The counts add up over the sessions, but these two are records, so the largest of any
        // session is kept.
        total.longestList = std::max(total.longestList, outcome.report.longestList);
        total.largestEditor = std::max(total.largestEditor, outcome.report.largestEditor);
        for (const auto& [message, count] : outcome.report.messages)
            total.messages[message] += count;
        // The report is read only after the session's counts are in the totals; the first
        // violation ends the run, and the summary below is not printed.
        if (!outcome.violation.empty()) {
            std::fprintf(stderr,
                         "FAILED: session with seed %llu (separator '%c'), action %llu: %s\n"
                         "last actions:",
                         static_cast<unsigned long long>(seed), separator,
                         static_cast<unsigned long long>(outcome.report.actions),
                         outcome.violation.c_str());
            for (const std::string& action : outcome.trail)
                std::fprintf(stderr, " [%s]", action.c_str());
            // The failing seed becomes the first seed, and as many actions as one session is long
            // make the run start with that session alone. The separator needs no option, since it
            // follows from the seed.
            std::fprintf(stderr, "\nreproduce: %s --seed %llu --length %llu --actions %llu\n",
                         argv[0], static_cast<unsigned long long>(seed),
                         static_cast<unsigned long long>(options.length),
                         static_cast<unsigned long long>(options.length));
            return 1;
        }
    }
    // A steady clock doesn't jump when the system time is set, which matters in a soak that runs
    // for hours.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%llu actions in %llu sessions, %.1f s: %llu error boxes, %llu default boxes, "
                "%llu with Cancel pressed; longest list %zu, largest editor %zu cells\n",
                static_cast<unsigned long long>(total.actions),
                static_cast<unsigned long long>(sessions), seconds,
                static_cast<unsigned long long>(total.errorBoxes),
                static_cast<unsigned long long>(total.defaultBoxes),
                static_cast<unsigned long long>(total.cancelPresses), total.longestList,
                total.largestEditor);
    for (const auto& [message, count] : total.messages)
        std::printf("  %8llu  %s\n", static_cast<unsigned long long>(count), message.c_str());
    return 0;
}
