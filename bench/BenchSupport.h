#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// What the benchmark programs share: timing, peak memory, and running the
// command-line tools they are measured against.
namespace bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The most memory the process has held so far.
inline long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

// Runs a shell command; the benchmark ends when it fails.
inline void Run(const std::string& command) {
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// What a program run to its end cost: its time, and the most memory it, or
// a program it ran and waited for, held at once.
struct TMeasured {
    double seconds = 0;
    long peakMegabytes = 0;
    int status = -1;
};

// Runs a shell command in a process of its own and measures it.
inline TMeasured RunMeasured(const std::string& command) {
    TMeasured measured;
    const Clock::time_point start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (pid > 0 && wait4(pid, &status, 0, &usage) == pid) {
        measured.seconds = Seconds(start);
        measured.peakMegabytes = usage.ru_maxrss / 1024;
        measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return measured;
}

inline int64_t CountLines(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    int64_t lines = 0;
    for (std::string line; std::getline(in, line);)
        ++lines;
    return lines;
}

} // namespace bench
