// Start-up of the program against a bare Qt window with the same widgets, texts, face and
// button pixmaps (BareWindow.cpp): time from launch to the first frame shown, peak resident
// memory by then, and the instructions run by then. The two are launched in alternation, the
// order swapped every pair, and each figure is given as the program's over the bare window's:
// the median of the pairs' ratios with the lowest and highest. The platform is QT_QPA_PLATFORM
// as set (offscreen when unset); run under xvfb-run -a with QT_QPA_PLATFORM=xcb for a real X
// server.
//
// Instructions are counted by the processor (perf stat) where the kernel lets perf count them,
// and otherwise by valgrind's callgrind, which counts them whatever else the machine runs; they
// are left out, with a note, when neither is there.
//
//   startup_bench [pairs [counted pairs]]      (20 timed pairs and 5 counted when not told)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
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

// Starts `argv` with its standard output into a pipe and its standard error into `errorFile`
// (or this program's own when empty), and returns what it wrote to the pipe once it has ended,
// with its process id.
std::string RunToEnd(const std::vector<std::string>& argv, const std::string& errorFile,
                     pid_t* started = nullptr) {
    int out[2];
    if (pipe(out) != 0)
        std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    if (!errorFile.empty())
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorFile.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    if (posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ) != 0) {
        std::perror(args[0]);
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
    if (started != nullptr)
        *started = child;
    return report;
}

// Starts a probe and waits for its report of the first frame.
Launch Run(const char* program) {
    const long long start = Now();
    const std::string report = RunToEnd({program}, "");
    long long shown = 0;
    long kilobytes = 0;
    if (std::sscanf(report.c_str(), "%lld %ld", &shown, &kilobytes) != 2) {
        std::fprintf(stderr, "%s reported no frame\n", program);
        std::exit(1);
    }
    return {static_cast<double>(shown - start) / 1e6, kilobytes};
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    std::stringstream whole;
    whole << file.rdbuf();
    return whole.str();
}

// The whole number written after `label` in `text`, thousands separators and all.
std::optional<double> NumberAfter(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return std::nullopt;
    std::size_t i = text.find_first_not_of(' ', at + label.size());
    std::string digits;
    for (; i < text.size() && ((text[i] >= '0' && text[i] <= '9') || text[i] == ','); ++i)
        if (text[i] != ',')
            digits += text[i];
    if (digits.empty())
        return std::nullopt;
    return std::strtod(digits.c_str(), nullptr);
}

// How the instructions of one start are counted.
class InstructionCounter {
public:
    // The first way this machine offers, or nothing.
    static std::optional<InstructionCounter> Find(const std::string& scratch) {
        InstructionCounter perf{Tool::Perf, scratch};
        if (perf.Count("true"))
            return perf;
        InstructionCounter callgrind{Tool::Callgrind, scratch};
        if (callgrind.Count("true"))
            return callgrind;
        return std::nullopt;
    }

    const char* Name() const {
        return tool_ == Tool::Perf ? "perf stat (instructions:u)" : "valgrind --tool=callgrind";
    }

    // The instructions `program` ran in user space until it ended.
    std::optional<double> Count(const char* program) const {
        if (tool_ == Tool::Perf) {
            const std::string report = scratch_ + ".perf";
            RunToEnd({"perf", "stat", "-x", ",", "-e", "instructions:u", "-o", report, program},
                     "/dev/null");
            // CSV: the count, then the unit, then the event's name.
            const std::string text = ReadWhole(report);
            const std::size_t line = text.find(",instructions");
            if (line == std::string::npos)
                return std::nullopt;
            const std::size_t begin = text.rfind('\n', line);
            const std::string count =
                text.substr(begin == std::string::npos ? 0 : begin + 1, line - begin - 1);
            if (count.empty() || count[0] < '0' || count[0] > '9')
                return std::nullopt; // "<not supported>" or "<not counted>"
            return std::strtod(count.c_str(), nullptr);
        }
        // One log per process: a child the program forks (a D-Bus autolaunch) logs its own.
        const std::string logs = scratch_ + ".callgrind.%p";
        pid_t pid = 0;
        RunToEnd({"valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null",
                  "--log-file=" + logs, program},
                 "/dev/null", &pid);
        const std::string log = scratch_ + ".callgrind." + std::to_string(pid);
        const std::optional<double> count = NumberAfter(ReadWhole(log), "Collected :");
        std::remove(log.c_str());
        return count;
    }

private:
    enum class Tool { Perf, Callgrind };
    InstructionCounter(Tool tool, std::string scratch)
        : tool_(tool), scratch_(std::move(scratch)) {}

    Tool tool_;
    std::string scratch_;
};

template <typename T> T Median(std::vector<T> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void PrintRatios(const char* figure, const std::vector<double>& ratios) {
    const auto [lowest, highest] = std::minmax_element(ratios.begin(), ratios.end());
    std::printf("%s: %.3f (median of %zu pairs; %.3f to %.3f)\n", figure, Median(ratios),
                ratios.size(), *lowest, *highest);
}

} // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::atoi(argv[1]) : 20;
    const int countedPairs = argc > 2 ? std::atoi(argv[2]) : 5;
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
    PrintRatios("time to the first frame, ratio", timeRatios);
    std::printf("peak memory: program %ld KiB, bare window %ld KiB (medians)\n",
                Median(programMemory), Median(bareMemory));
    PrintRatios("peak memory, ratio", memoryRatios);

    const std::string scratch = "/tmp/startup_bench." + std::to_string(getpid());
    const std::optional<InstructionCounter> counter = InstructionCounter::Find(scratch);
    if (!counter || countedPairs <= 0) {
        std::printf("instructions: not counted (neither perf stat nor valgrind can here)\n");
        return 0;
    }
    std::vector<double> programCounts, bareCounts, countRatios;
    for (int i = 0; i < countedPairs; ++i) {
        const std::optional<double> first = counter->Count(i % 2 == 0 ? program : bare);
        const std::optional<double> second = counter->Count(i % 2 == 0 ? bare : program);
        if (!first || !second) {
            std::fprintf(stderr, "%s counted nothing\n", counter->Name());
            return 1;
        }
        const double p = i % 2 == 0 ? *first : *second;
        const double b = i % 2 == 0 ? *second : *first;
        programCounts.push_back(p);
        bareCounts.push_back(b);
        countRatios.push_back(p / b);
    }
    std::printf("instructions to the first frame (%s): program %.2f M, bare window %.2f M "
                "(medians)\n",
                counter->Name(), Median(programCounts) / 1e6, Median(bareCounts) / 1e6);
    PrintRatios("instructions, ratio", countRatios);
    return 0;
}
