#pragma once

#include "app/core/Clock.h"
#include "app/core/MessageSeverity.h"
#include "engine/StatusSink.h"

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>

class TCoreObserver;

// The status list (newest line first) and the log file. Every message of the
// program reaches the user through PostStatus; the caller has already decided
// by the detail level that it is to be posted.
class TStatusLog : public TStatusSink {
  public:
    static constexpr size_t MaxLines = 100;
    // Each message with its log failure line.
    static constexpr size_t MaxLinesWhileLogFails = 2 * MaxLines;
    static constexpr const char* LogFailureText =
        "ERROR! Unable to write status message to log file.";

    explicit TStatusLog(TClock clock);

    // The level may be read by a run on another thread while the window sets it.
    TDetailLevel DetailLevel() const override { return detail_; }
    void SetDetailLevel(TDetailLevel level) { detail_ = level; }

    // From any thread: the list and the log file belong to the main thread,
    // which takes each line in order while the posting thread waits.
    void PostStatus(const std::string& message) override;
    // False when the line could not be written; a line saying so is then
    // put at the top of the status list.
    bool WriteLogLine(const std::string& line);
    // The Clear Status Messages command; the log file is not touched.
    void Clear();
    const std::deque<std::string>& Lines() const { return lines_; }
    // The current date and time as the status lines carry it.
    std::string Stamp() const;

    bool LoggingOn() const { return loggingOn_; }
    const std::string& LogFileName() const { return logFileName_; }
    bool LogStarted() const { return logStarted_; }

    // The Log Status Messages command. chooseFile asks for the log file (no
    // value when cancelled); ask puts a Yes/No question.
    using TFileChooser = std::function<std::optional<std::string>()>;
    using TQuestion = std::function<bool(const std::string& question)>;
    void ToggleLogging(const TFileChooser& chooseFile, const TQuestion& ask);
    // Logging into file without asking. A continued file is appended to from
    // the first line on; otherwise the first line empties it.
    void StartLogging(const std::string& file, bool continueExisting);
    void StopLogging();

    void SetObserver(TCoreObserver* observer) { observer_ = observer; }

  private:
    void Post(const std::string& message);
    void ListChanged();

    TClock clock_;
    std::atomic<TDetailLevel> detail_ = TDetailLevel::Medium;
    std::deque<std::string> lines_;
    bool loggingOn_ = false;
    std::string logFileName_;
    bool logStarted_ = false;
    TCoreObserver* observer_ = nullptr;
};
