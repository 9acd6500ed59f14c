#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words of a command text as a POSIX shell splits them, without any
// expansion: blanks separate words, single quotes keep everything, double
// quotes keep everything but a backslash before " \ $ or `, and a backslash
// outside quotes keeps the next character.
std::vector<std::string> SplitCommandWords(std::string_view command);

// The word as SplitCommandWords takes it back whole: unchanged when it holds
// nothing that splitting would act on, otherwise in single quotes.
std::string QuoteCommandWord(std::string_view word);

// Starts the command text as a program of its own, detached from this one,
// in the current folder. No shell is involved. True when the program started.
bool ShellOpen(const std::string& command);
