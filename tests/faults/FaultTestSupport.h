#pragma once

#include <string>
#include <vector>

inline bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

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
