#include "app/core/StatusLog.h"

#include "app/core/CoreObserver.h"
#include "app/core/MainThread.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

TStatusLog::TStatusLog(TClock clock) : clock_(std::move(clock)), lines_(1) {}

std::string TStatusLog::Stamp() const {
    return FormatText("%j", {clock_()});
}

void TStatusLog::PostStatus(const std::string& message) {
    OnMainThread([this, &message] { Post(message); });
}

void TStatusLog::Post(const std::string& message) {
    if (lines_.size() >= MaxLines)
        lines_.pop_back();
    // One message, one line: a text from a database or a driver that holds a
    // line break could otherwise forge a line of the list or the log.
    const std::string logLine = Stamp() + "    " + EscapeControls(message);
    lines_.push_front(logLine + ".");
    const bool logged = !loggingOn_ || WriteLogLine(logLine);
    if (observer_ != nullptr) {
        observer_->StatusPosted(logLine);
        if (!logged)
            observer_->LogWriteFailed(lines_.front());
    }
    ListChanged();
}

bool TStatusLog::WriteLogLine(const std::string& line) {
    std::FILE* file = std::fopen(logFileName_.c_str(), logStarted_ ? "ab" : "wb");
    bool written = false;
    if (file != nullptr) {
        logStarted_ = true;
        const std::string text = line + "\r\n";
        written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
        written = std::fflush(file) == 0 && written;
        written = std::fclose(file) == 0 && written;
    }
    if (!written) {
        // Outside the 100-line rule and never logged, so that a log that
        // cannot be written is seen at once. The list still has a bound, or
        // months of failing posts would fill the memory.
        lines_.push_front(Stamp() + "    " + LogFailureText);
        while (lines_.size() > MaxLinesWhileLogFails)
            lines_.pop_back();
    }
    return written;
}

void TStatusLog::Clear() {
    lines_.clear();
    ListChanged();
}

void TStatusLog::ToggleLogging(const TFileChooser& chooseFile, const TQuestion& ask) {
    loggingOn_ = !loggingOn_;
    if (loggingOn_) {
        const std::optional<std::string> file = chooseFile();
        std::error_code error;
        if (!file) {
            loggingOn_ = false;
        } else if (std::filesystem::exists(*file, error)) {
            if (ask(*file + "exists.  Overwrite?") && std::filesystem::remove(*file, error)) {
                logFileName_ = *file;
                logStarted_ = false;
            } else {
                loggingOn_ = false;
            }
        } else {
            logFileName_ = *file;
            logStarted_ = false;
        }
    }
    ListChanged();
}

void TStatusLog::StartLogging(const std::string& file, bool continueExisting) {
    loggingOn_ = true;
    logFileName_ = file;
    std::error_code error;
    logStarted_ = continueExisting && std::filesystem::exists(file, error);
    ListChanged();
}

void TStatusLog::StopLogging() {
    loggingOn_ = false;
    ListChanged();
}

void TStatusLog::ListChanged() {
    if (observer_ != nullptr)
        observer_->StatusListChanged();
}
