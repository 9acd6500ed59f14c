/*
 * Sends each status line to one of two consoles according to its severity. Each line is split into
 * stamp and message at the first four blanks. Error boxes become lines of the same form.
 */
#include "app/cli/LogPrinter.h"

#include "app/core/MainThread.h"
#include "app/core/StatusLog.h"

#include <string_view>
#include <utility>

namespace {

// The stamp and the message of a log line are four blanks apart.
constexpr std::string_view StampEnd = "    ";

} // namespace

TLogPrinter::TLogPrinter(const TStatusLog& status, TConsole statusOut, TConsole problemsOut)
    : status_(status), statusOut_(statusOut), problemsOut_(problemsOut) {}

void TLogPrinter::ScheduleChanged() {
    if (scheduleChanged_)
        scheduleChanged_();
}

void TLogPrinter::ExportingChanged() {
    if (exportingChanged_)
        exportingChanged_();
}

void TLogPrinter::ShowBox(const std::string& text) {
    OnMainThread([this, &text] { Print(status_.Stamp() + std::string(StampEnd) + text); });
}

void TLogPrinter::Print(const std::string& line) {
    const std::string_view whole = line;
    const size_t stampEnd = whole.find(StampEnd);
    // A line without the four blanks is taken whole as the message, with an empty stamp.
    const size_t messageAt = stampEnd == std::string_view::npos ? 0 : stampEnd + StampEnd.size();
    const std::string_view message = whole.substr(messageAt);
    // Only a message that begins with "Error 13" sets the flag, and nothing here clears it.
    if (message.starts_with("Error 13"))
        errorSeen_ = true;
    const TMessageSeverity severity = MessageSeverity(message);
    const TConsole& out = severity == TMessageSeverity::Info ? statusOut_ : problemsOut_;
    out.Write(severity, whole.substr(0, messageAt), message);
}
