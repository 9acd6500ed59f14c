/*
 * Sorts status messages into errors, warnings and info by searching for fixed phrases. Error
 * phrases are sought in the whole line, and warning tests look only at the text after the time
 * stamp. The first match, in that order, decides.
 */
#include "app/core/MessageSeverity.h"

#include <algorithm>
#include <array>

namespace {

// The stamp and the message of a status line are four blanks apart.
constexpr std::string_view StampEnd = "    ";

bool HasAny(std::string_view text, const auto& parts) {
    return std::any_of(parts.begin(), parts.end(), [text](std::string_view part) {
        return text.find(part) != std::string_view::npos;
    });
}

std::string_view WithoutStamp(std::string_view line) {
    const size_t end = line.find(StampEnd);
    // Without the four-blank gap the whole line is taken as the message: "10:00:00    Warning x"
    // gives "Warning x", and "Warning x" stays as it is.
    return end == std::string_view::npos ? line : line.substr(end + StampEnd.size());
}

constexpr std::array<std::string_view, 4> ErrorParts = {"Error 1", "ERROR!", "NOT connected",
                                                        " failed"};

constexpr std::array<std::string_view, 8> WarningParts = {
    "; it is not loaded",    ": never exported: ",   "; taken as missing",
    "; the row is left out", "\" was not written: ", " is encrypted could not",
    "\" not read: ",         " cannot be read: "};

} // namespace

TMessageSeverity MessageSeverity(std::string_view message) {
    // Errors come first: a line holding both an error phrase and a warning phrase is an error.
    if (HasAny(message, ErrorParts))
        return TMessageSeverity::Error;
    const std::string_view text = WithoutStamp(message);
    // A settings value that did not read names what is used instead.
    const bool replaced = text.ends_with(" is used") || text.ends_with(" is used.");
    // The starts_with and ends_with tests need the stamp removed, so they look at text rather than
    // message.
    if (text.starts_with("Warning") || text.starts_with("Error data: ") || replaced ||
        HasAny(text, WarningParts))
        return TMessageSeverity::Warning;
    return TMessageSeverity::Info;
}

bool IsErrorLine(std::string_view line) {
    return MessageSeverity(line) == TMessageSeverity::Error;
}
