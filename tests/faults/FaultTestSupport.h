#pragma once

#include "tests/dbfixture/Process.h"
#include "tests/testkit/TextChecks.h"

#include <algorithm>
#include <string>
#include <vector>

// Every occurrence of from replaced by to.
inline std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// The Start value of the one group in a settings file.
inline std::string StartIn(const std::string& settingsText) {
    const size_t key = settingsText.find("\r\nStart=");
    return settingsText.substr(key + 8, settingsText.find("\r\n", key + 2) - key - 8);
}

// The last lines of what was posted, for a failure's message.
inline std::string LastLines(const std::vector<std::string>& lines, size_t count = 20) {
    std::string text;
    for (size_t i = lines.size() > count ? lines.size() - count : 0; i < lines.size(); ++i)
        text += lines[i] + "\n";
    return text;
}

// Empty when both folders' files are equal; otherwise which differ and where,
// short enough to print for files of megabytes.
inline std::string Differences(const TFiles& actual, const TFiles& expected) {
    std::string text;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            text += name + " is missing; ";
            continue;
        }
        if (found->second == bytes)
            continue;
        const auto [at, unused] =
            std::mismatch(bytes.begin(), bytes.end(), found->second.begin(), found->second.end());
        text += name + " has " + std::to_string(found->second.size()) + " bytes, not " +
                std::to_string(bytes.size()) + ", first different at " +
                std::to_string(at - bytes.begin()) + "; ";
    }
    for (const auto& [name, bytes] : actual) {
        if (!expected.contains(name))
            text += name + " should not be there; ";
    }
    return text;
}
