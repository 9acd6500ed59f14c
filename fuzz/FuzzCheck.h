#pragma once

#include "support/TimeValue.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

// A property that does not hold ends the run as a crash does, so that
// libFuzzer saves the input that broke it.
inline void Require(bool holds, std::string_view what, std::string_view detail = {}) {
    if (holds)
        return;
    std::fprintf(stderr, "property failed: %.*s\n%.*s\n", static_cast<int>(what.size()),
                 what.data(), static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// The lines of an input, so that the seeds stay readable texts.
inline std::vector<std::string> InputLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = std::min(input.find('\n', start), input.size());
        lines.emplace_back(input.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// A number of seconds taken into the instants handled, from a line of digits;
// the first instant for anything else.
inline TimeValue InstantOf(std::string_view line) {
    int64_t seconds = 0;
    std::from_chars(line.data(), line.data() + line.size(), seconds);
    const int64_t span = LastTimeValue - FirstTimeValue + 1;
    return FirstTimeValue + (seconds % span + span) % span;
}
