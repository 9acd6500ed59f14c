#pragma once

#include "app/core/MessageSeverity.h"

#include <ostream>
#include <string_view>

// True when the file descriptor is the stream journald gave the program:
// JOURNAL_STREAM names its device and inode ("DEV:INO").
bool IsJournalStream(int fd);

// Standard output or standard error, and whether journald reads it.
//
// To a terminal, a file or a pipe each message goes as it always did: its
// head (the status line's time stamp, or the program's name) in front. To
// journald it goes without a head, which the journal has of its own, behind
// the sd-daemon prefix of its priority, and with its line breaks made blanks:
// every line the journal reads is an entry of its own.
class TConsole {
  public:
    TConsole(std::ostream& stream, bool journal) : stream_(stream), journal_(journal) {}
    static TConsole Out();
    static TConsole Err();

    void Write(TMessageSeverity severity, std::string_view head, std::string_view message) const;

  private:
    std::ostream& stream_;
    bool journal_;
};
