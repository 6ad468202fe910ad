// Start-up of the program against a bare Qt window with the same kinds of
// widgets: time from launch to the first frame shown, and peak resident
// memory by then. The two are launched in alternation, the order swapped
// every pair, and the medians compared. The platform is QT_QPA_PLATFORM as
// set (offscreen when unset); run under xvfb-run -a with QT_QPA_PLATFORM=xcb
// for a real X server.
//
//   startup_bench [pairs]      (20 pairs when not told)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Launch {
    double milliseconds;
    long kilobytes;
};

long long Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// Starts a probe and waits for its report of the first frame.
Launch Run(const char* program) {
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    char* argv[] = {const_cast<char*>(program), nullptr};
    const long long start = Now();
    pid_t child = 0;
    if (posix_spawn(&child, program, &actions, nullptr, argv, environ) != 0) {
        std::perror(program);
        std::exit(1);
    }
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    std::string report;
    char buffer[256];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    long long shown = 0;
    long kilobytes = 0;
    if (std::sscanf(report.c_str(), "%lld %ld", &shown, &kilobytes) != 2) {
        std::fprintf(stderr, "%s reported no frame\n", program);
        std::exit(1);
    }
    return {static_cast<double>(shown - start) / 1e6, kilobytes};
}

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 20;
    setenv("QT_QPA_PLATFORM", "offscreen", /*overwrite=*/0);
    const char* program = LEAFCRAFT_STARTUP_PROBE;
    const char* bare = BARE_WINDOW_PROBE;
    Run(program); // warm the file cache for both
    Run(bare);
    std::vector<double> programTimes, bareTimes, timeRatios, memoryRatios;
    std::vector<long> programMemory, bareMemory;
    for (int i = 0; i < pairs; ++i) {
        Launch first = Run(i % 2 == 0 ? program : bare);
        Launch second = Run(i % 2 == 0 ? bare : program);
        const Launch& p = i % 2 == 0 ? first : second;
        const Launch& b = i % 2 == 0 ? second : first;
        programTimes.push_back(p.milliseconds);
        bareTimes.push_back(b.milliseconds);
        programMemory.push_back(p.kilobytes);
        bareMemory.push_back(b.kilobytes);
        timeRatios.push_back(p.milliseconds / b.milliseconds);
        memoryRatios.push_back(static_cast<double>(p.kilobytes) / static_cast<double>(b.kilobytes));
    }
    std::printf("platform %s, %d alternated pairs\n", getenv("QT_QPA_PLATFORM"), pairs);
    std::printf("first frame: program %.1f ms, bare window %.1f ms (medians)\n",
                Median(programTimes), Median(bareTimes));
    std::printf("time ratio: %.3f (median of pairs), %.3f (ratio of medians)\n", Median(timeRatios),
                Median(programTimes) / Median(bareTimes));
    std::printf("peak memory: program %ld KiB, bare window %ld KiB, ratio %.3f (median of pairs)\n",
                Median(programMemory), Median(bareMemory), Median(memoryRatios));
    return 0;
}
