#pragma once

#include <string>

// A value of the settings file that did not read as its kind: loading went on
// with a stand-in, and the operator hears which one. A warning does not stop
// a group from being exported.
struct TSettingsWarning {
    // The poll group's name; empty for a key of the Export section.
    std::string group;
    std::string key;
    // The value as the file holds it.
    std::string text;
    // What it is not and what is used instead: "not a whole number; 2 is used".
    std::string consequence;

    // "PollGroup 3: "RightDigits" is "two", not a whole number; 2 is used".
    std::string Message() const;
    // The message without the group: for a place that already names it.
    std::string Detail() const;

    bool operator==(const TSettingsWarning&) const = default;
};
