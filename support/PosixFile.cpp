#include "support/PosixFile.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

TFileDescriptor::~TFileDescriptor() {
    if (fd_ >= 0)
        ::close(fd_);
}

int TFileDescriptor::Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

bool TFileDescriptor::Close() {
    return ::close(Release()) == 0;
}

std::string LinkTarget(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
        return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}
