#pragma once

#include <string_view>

// How much a status message matters to whoever watches the program run: the
// headless program sends warnings and errors to standard error, and under
// journald gives each its priority.
enum class TMessageSeverity { Info, Warning, Error };

// Of a message, with or without the status line's time stamp in front.
// An error reports a failure: a numbered error, a database not connected, a
// step that failed, a log that cannot be written. A warning reports what
// went on with a stand-in or may lose data unless someone acts: a text
// beginning "Warning", a settings value replaced by its default, a group that
// is never exported or not loaded, readings that are left out or missing.
TMessageSeverity MessageSeverity(std::string_view message);

// A status line that reports a failure.
bool IsErrorLine(std::string_view line);
