/*
 * Collects CR LF lines of one output file and writes them with POSIX calls in blocks of about 64
 * KiB. After each block write, the file's link count is read, so StillLinked notices a removed
 * file without a look-up per line.
 */
#include "engine/OutputTextFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr size_t BlockSize = size_t{64} * 1024;

} // namespace

TOutputTextFile::~TOutputTextFile() {
    Abandon();
}

bool TOutputTextFile::Open(const std::string& path, bool append, const std::string& name) {
    // Closing any earlier file first keeps its descriptor from leaking and its pending lines from
    // reaching the new file.
    Abandon();
    const int mode = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    descriptor_ = ::open(path.c_str(), mode, 0666);
    if (descriptor_ < 0)
        return false;
    name_ = name;
    linked_ = true;
    // The room beyond the block size takes the line that pushes pending_ past the threshold.
    pending_.reserve(BlockSize + 4096);
    return true;
}

void TOutputTextFile::WriteLine(std::string_view line) {
    if (!IsOpen())
        throw std::runtime_error("Output file is not open");
    pending_.append(line);
    pending_.append("\r\n");
    if (pending_.size() >= BlockSize)
        WriteOut();
}

void TOutputTextFile::Flush() {
    if (IsOpen() && !pending_.empty())
        WriteOut();
}

void TOutputTextFile::WriteOut() {
    size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t written =
            ::write(descriptor_, pending_.data() + done, pending_.size() - done);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            // Only the unwritten rest stays pending, so a later Flush does not write the same
            // bytes twice.
            pending_.erase(0, done);
            throw std::system_error(error, std::generic_category(), "Unable to write " + name_);
        }
        done += static_cast<size_t>(written);
    }
    pending_.clear();
    struct stat info {};
    // A link count of 0 means the file no longer has a name in any folder.
    linked_ = ::fstat(descriptor_, &info) == 0 && info.st_nlink > 0;
}

void TOutputTextFile::Close() {
    if (!IsOpen())
        return;
    try {
        Flush();
    } catch (...) {
        Abandon();
        throw;
    }
    const int descriptor = descriptor_;
    // The object counts as closed even when close reports an error, so neither Abandon nor the
    // destructor closes the descriptor again.
    descriptor_ = -1;
    // Closing reports the last deferred write error.
    if (::close(descriptor) != 0)
        throw std::system_error(errno, std::generic_category(), "Unable to close " + name_);
}

void TOutputTextFile::Abandon() {
    if (IsOpen())
        ::close(descriptor_);
    descriptor_ = -1;
    pending_.clear();
}
