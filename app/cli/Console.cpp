/*
 * Finds out whether standard output or error is journald's stream, and writes each message in the
 * form for it.
 */
#include "app/cli/Console.h"

#include <sys/stat.h>
#include <systemd/sd-daemon.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

bool IsJournalStream(int fd) {
    const char* stream = std::getenv("JOURNAL_STREAM");
    if (stream == nullptr)
        return false;
    unsigned long long device = 0;
    unsigned long long inode = 0;
    char rest = 0;
    // The %c catches anything after the inode. "8:1234x" fills three fields and is refused, while
    // "8:1234" fills two.
    if (std::sscanf(stream, "%llu:%llu%c", &device, &inode, &rest) != 2)
        return false;
    struct stat info {};
    // The descriptor counts as the journal only when both its device and its inode equal the ones
    // named.
    return ::fstat(fd, &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

TConsole TConsole::Out() {
    return TConsole(std::cout, IsJournalStream(STDOUT_FILENO));
}

TConsole TConsole::Err() {
    return TConsole(std::cerr, IsJournalStream(STDERR_FILENO));
}

void TConsole::Write(TMessageSeverity severity, std::string_view head,
                     std::string_view message) const {
    if (!journal_) {
        stream_ << head << message << '\n' << std::flush;
        return;
    }
    const char* priority = severity == TMessageSeverity::Error     ? SD_ERR
                           : severity == TMessageSeverity::Warning ? SD_WARNING
                                                                   : SD_INFO;
    std::string line = priority;
    // A CR LF pair becomes one blank, and a lone CR or LF one blank each. "a\r\nb" gives "a b",
    // while "a\n\nb" gives "a  b", so that every message stays one journal entry.
    for (size_t i = 0; i < message.size(); ++i) {
        const char c = message[i];
        if (c != '\r' && c != '\n')
            line += c;
        else if (!(c == '\n' && i > 0 && message[i - 1] == '\r'))
            line += ' ';
    }
    stream_ << line << '\n' << std::flush;
}
