/*
 * Reads a filter file into its text lines. The name is first checked to be an existing regular
 * file, then its bytes are read whole and split at CR, LF or CR LF. A file that exists but cannot
 * be opened gives no lines and no error.
 */
#include "editor/FilterFile.h"

#include "support/PosixFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool IsExistingFile(const std::string& fileName) {
    struct stat status {};
    // stat follows the name and S_ISREG turns away directories, so the name of a folder gets the
    // error.
    return stat(fileName.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The bytes up to the end of the file or up to a read that fails.
std::string ReadReadable(const std::string& fileName) {
    std::string text;
    const TFileDescriptor file(open(fileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0)
        return text;
    char buffer[8192];
    for (;;) {
        const ssize_t count = read(file.Get(), buffer, sizeof buffer);
        // A read interrupted by a signal is tried again, so the text is not cut short.
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return text;
        text.append(buffer, static_cast<size_t>(count));
    }
}

std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        // "a\r\nb\n\nc" gives "a", "b", "" and "c". A line end at the very end adds no empty line,
        // because the loop stops once start reaches the end of the text.
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    return lines;
}

} // namespace

TFilterFile ReadFilterFile(const std::string& fileName) {
    TFilterFile filter;
    if (fileName.empty())
        return filter;
    if (!IsExistingFile(fileName))
        filter.Error = InvalidFilterFileText;
    else
        filter.Lines = SplitLines(ReadReadable(fileName));
    return filter;
}
