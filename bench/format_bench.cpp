/*
 * Times FormatText of count "%j" texts 900 apart, then ScanText of each back, and checks the round
 * trip with a checksum.
 */
#include "support/Format.h"
#include "support/TimeValue.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// Formats and scans one "%j" text per data row, as an export does.
int main(int argc, char** argv) {
    const int count = argc > 1 ? std::stoi(argv[1]) : 1000000;
    const TimeValue first = EncodeTimeValue(2004, 1, 1, 0, 0, 0);
    using Clock = std::chrono::steady_clock;

    std::vector<std::string> texts;
    // Reserving up front keeps vector growth out of the formatting time.
    texts.reserve(static_cast<size_t>(count));
    const auto formatStart = Clock::now();
    for (int i = 0; i < count; ++i)
        texts.push_back(FormatText("%j", {first + TimeValue{i} * 900}));
    const std::chrono::duration<double> formatTime = Clock::now() - formatStart;

    int64_t checksum = 0;
    const auto scanStart = Clock::now();
    for (const std::string& text : texts) {
        TimeValue t = 0;
        ScanText(text, "%j", {&t});
        checksum += t - first;
    }
    const std::chrono::duration<double> scanTime = Clock::now() - scanStart;

    // Text i scans back to i * 900 after first, so the sum is 900 * count * (count - 1) / 2; count
    // 4 gives 5,400.
    const int64_t expected = static_cast<int64_t>(count) * (count - 1) / 2 * 900;
    std::printf("format %%j: %d texts in %.3f s, %.2f million/s\n", count, formatTime.count(),
                count / formatTime.count() / 1e6);
    std::printf("scan   %%j: %d texts in %.3f s, %.2f million/s\n", count, scanTime.count(),
                count / scanTime.count() / 1e6);
    if (checksum != expected) {
        std::printf("scan results do not match the formatted times\n");
        return 1;
    }
    return 0;
}
