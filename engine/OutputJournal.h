#pragma once

#include "support/Result.h"

#include <sys/types.h>

#include <string>
#include <unordered_map>
#include <vector>

class TUndoLog;

// The output files of one run, kept so that the run is one unit: when it
// fails, every file it touched is put back as it was (an appended file is cut
// back to its length before the run, a file it made is removed); when it
// succeeds, everything it wrote is on disk before the start time moves. A
// file the group replaces is written beside it under a temporary name and
// takes its place only on success, so a reader never sees half of it.
class TOutputJournal {
  public:
    TOutputJournal() = default;
    TOutputJournal(const TOutputJournal&) = delete;
    TOutputJournal& operator=(const TOutputJournal&) = delete;
    // A run that neither committed nor rolled back leaves no temporary file.
    ~TOutputJournal();

    // Where each change is announced before it is made, so that a program
    // killed in the middle of a run is undone by the next; none by default.
    void SetUndoLog(TUndoLog* log) { log_ = log; }

    // Where the writer opens the file called name. Only its first opening in
    // the run replaces or notes it; later openings append to what the run
    // wrote. Throws a system error when the file cannot be prepared.
    struct TTarget {
        std::string path;
        bool append = true;
    };
    TTarget Open(const std::string& name, bool append);

    // The run has opened this file before.
    bool Touched(const std::string& name) const { return entries_.contains(name); }

    // Puts every touched file in its final place and makes it durable;
    // throws a system error when that fails (the caller then rolls back).
    void Commit();
    // Puts every touched file back; a failure says what could not be put back.
    TResult Rollback();

  private:
    struct TEntry {
        std::string name;
        // Written under this name until the commit; empty when the file
        // itself is written.
        std::string temporary;
        bool created = false;
        off_t length = 0;
        dev_t device = 0;
        ino_t inode = 0;
        // A device or pipe cannot be put back and is not replaced.
        bool regular = true;
    };

    void Note(TEntry& entry);
    void Clear();

    std::unordered_map<std::string, TEntry> entries_;
    std::vector<std::string> order_;
    TUndoLog* log_ = nullptr;
};
