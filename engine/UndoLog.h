#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// What the exports of a pass have changed in output files, written to disk
// ahead of each change and kept until the groups' new start times are saved.
// A program killed in the middle (kill -9, a power cut) leaves it behind, and
// the next program that takes the settings file's lock puts those files back,
// so the groups' unchanged start times export them again exactly once.
class TUndoLog {
  public:
    TUndoLog() = default;
    TUndoLog(const TUndoLog&) = delete;
    TUndoLog& operator=(const TUndoLog&) = delete;
    ~TUndoLog();

    // The log of a settings file, beside it.
    static std::string LogFileOf(const std::string& settingsFile);

    // Starts logging into path; a log this process left there (a save that
    // failed) is continued. Throws a system error.
    void Open(const std::string& path);
    bool IsOpen() const { return fd_ >= 0; }

    // A group's export begins from this start, and ended with that start.
    void GroupBegins(const std::string& groupName, const std::string& start);
    void GroupEnds(const std::string& groupName, const std::string& start);
    // Before a change: a file cut back to length, a file about to be made, a
    // file made, a temporary file.
    void Appending(const std::string& file, off_t length, dev_t device, ino_t inode);
    void Creating(const std::string& file);
    void Created(const std::string& file, dev_t device, ino_t inode);
    void Temporary(const std::string& file);

    // The start times are saved: nothing is left to undo.
    void Discard();

    // For every log beside the settings file whose program no longer runs:
    // puts back the files of each group whose saved start is not the one its
    // export ended with, then removes the log. Gives the groups put back;
    // problems gets what could not be put back.
    static std::vector<std::string>
    Recover(const std::string& settingsFile,
            const std::function<std::string(const std::string&)>& savedStart,
            std::string& problems);

  private:
    static std::vector<std::string>
    RecoverFile(const std::string& path,
                const std::function<std::string(const std::string&)>& savedStart,
                std::string& problems);
    void Append(char kind, const std::vector<std::string_view>& fields);

    int fd_ = -1;
    std::string path_;
};
