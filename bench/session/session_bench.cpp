// Saving and opening sessions through TFormMain's commands, on the in-memory platform.
//
//   tabulon_session_bench compare N FOLDER REPEATS
//       A session of one N x N matrix of random doubles and a full N x N editor showing it:
//       prints "save_seconds open_seconds bytes FILE" (the best of REPEATS), the file left in
//       FOLDER for bench/compare to give to Python's json.
//   tabulon_session_bench huge N FOLDER
//       The same once, printing time and peak resident memory of each step, and that a
//       cancelled save and open change nothing.
//   tabulon_session_bench read FILE REPEATS
//       Reading the session file alone (readSessionFile): prints "read_seconds bytes" (the best
//       of REPEATS).
#include "memory_platform.h"
#include "peak_memory.h"

#include "main/form/main.h"
#include "main/session/document.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <sys/stat.h>

namespace {

using workspace::MemoryPlatform;
using workspace::TFormMain;

double seconds(const std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One stored N x N matrix of random doubles in [-1, 1), shown in the editor.
void fill(TFormMain& form, int n)
{
    auto matrix = std::make_unique<mathmatrix::Matrix>(n, n, mathmatrix::Matrix::Unfilled{});
    std::mt19937_64 random(20261224);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c)
            matrix->Entries[r][c] = uniform(random);
    matrix->DeterminantStale = 1;
    workspace::ListItem& item = form.LVMatrix.addItem();
    item.setCaption("A");
    item.addSubItem(std::to_string(n));
    item.addSubItem(std::to_string(n));
    item.setValue(std::move(matrix));
    form.LVMatrix.userSelect(&item);
}

std::size_t fileSize(const std::string& path)
{
    struct stat status
    {
    };
    return ::stat(path.c_str(), &status) == 0 ? static_cast<std::size_t>(status.st_size) : 0;
}

int compare(int n, const std::string& folder, int repeats)
{
    const std::string path = folder + "/bench.tabulon";
    MemoryPlatform platform;
    TFormMain form(platform);
    fill(form, n);
    double save = 1e30;
    double open = 1e30;
    for (int i = 0; i < repeats; ++i) {
        platform.answerSaveFile(path);
        auto start = std::chrono::steady_clock::now();
        form.SaveSessionAs1Click();
        save = std::min(save, seconds(start));

        MemoryPlatform openPlatform;
        TFormMain opened(openPlatform);
        openPlatform.answerOpenFile(path);
        start = std::chrono::steady_clock::now();
        opened.OpenSession1Click();
        open = std::min(open, seconds(start));
        if (!platform.errors().empty() || !openPlatform.errors().empty() ||
            opened.LVMatrix.count() != 1) {
            std::fprintf(stderr, "the session did not come back\n");
            return 1;
        }
    }
    std::printf("%.4f %.4f %zu %s\n", save, open, fileSize(path), path.c_str());
    return 0;
}

int huge(int n, const std::string& folder)
{
    const std::string path = folder + "/huge.tabulon";
    MemoryPlatform platform;
    TFormMain form(platform);
    auto start = std::chrono::steady_clock::now();
    fill(form, n);
    std::printf("filled %d x %d: %.1f s, resident %zu MiB\n", n, n, seconds(start),
                reliability::processStatusKiB("VmRSS") / 1024);

    {
        const reliability::PeakMemory peak;
        platform.answerSaveFile(path);
        start = std::chrono::steady_clock::now();
        form.SaveSessionAs1Click();
        std::printf("save: %.1f s, %zu bytes, peak %zu MiB (%zu MiB above its start), %d progress "
                    "reports\n",
                    seconds(start), fileSize(path), peak.peakMiB(), peak.growthMiB(),
                    platform.progressCalls());
    }
    {
        const reliability::PeakMemory peak;
        platform.answerOpenFile(path);
        platform.answerSaveChanges(workspace::SaveChangesAnswer::Discard);
        start = std::chrono::steady_clock::now();
        form.OpenSession1Click();
        std::printf("open over the same session: %.1f s, peak %zu MiB (%zu MiB above its start), "
                    "%d progress reports\n",
                    seconds(start), peak.peakMiB(), peak.growthMiB(), platform.progressCalls());
    }
    const std::size_t bytes = fileSize(path);
    form.EditEPS.setText("changed");
    platform.cancelAfter(3);
    form.SaveSesion1Click();
    platform.answerOpenFile(path);
    form.OpenSession1Click();
    const bool unchanged = fileSize(path) == bytes && form.EditEPS.text() == "changed" &&
                           form.LVMatrix.count() == 1 && platform.errors().empty();
    std::printf("cancelled save and open: %s\n", unchanged ? "nothing changed" : "CHANGED");
    std::remove(path.c_str());
    return unchanged ? 0 : 1;
}

int read(const std::string& path, int repeats)
{
    double best = 1e30;
    for (int i = 0; i < repeats; ++i) {
        const auto start = std::chrono::steady_clock::now();
        const workspace::Session session = workspace::readSessionFile(path);
        best = std::min(best, seconds(start));
        if (session.matrices.empty()) {
            std::fprintf(stderr, "the session holds no matrix\n");
            return 1;
        }
    }
    std::printf("%.4f %zu\n", best, fileSize(path));
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "compare" && argc == 5)
        return compare(std::atoi(argv[2]), argv[3], std::max(1, std::atoi(argv[4])));
    if (mode == "huge" && argc == 4)
        return huge(std::atoi(argv[2]), argv[3]);
    if (mode == "read" && argc == 4)
        return read(argv[2], std::max(1, std::atoi(argv[3])));
    std::fprintf(stderr, "usage: %s compare N FOLDER REPEATS | huge N FOLDER | read FILE REPEATS\n",
                 argv[0]);
    return 2;
}
