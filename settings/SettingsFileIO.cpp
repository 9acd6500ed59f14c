#include "settings/SettingsFileIO.h"

#include "support/PosixFile.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

void SyncFolder(const std::string& folder) {
    TFileDescriptor fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

// The temporary files of a save are ".<name>.XXXXXX" beside the file. The
// save holds an exclusive flock on its own from creation to rename, so one
// whose lock can be taken belongs to no running save: a save that was killed
// left it behind.
bool IsTemporaryOf(std::string_view entry, std::string_view name) {
    constexpr size_t suffix = 7; // "." and the six characters mkstemp chose
    if (entry.size() != 1 + name.size() + suffix || entry.front() != '.' ||
        entry.substr(1, name.size()) != name || entry[1 + name.size()] != '.')
        return false;
    for (char c : entry.substr(entry.size() - 6)) {
        if (!std::isalnum(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files that killed saves of this file left behind.
// What cannot be removed stays; the save goes on either way.
void RemoveLeftovers(const std::string& folder, const std::string& name) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    std::vector<std::string> candidates;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryOf(entry->d_name, name))
            candidates.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    for (const std::string& candidate : candidates) {
        const std::string path = folder + candidate;
        TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat opened {};
        struct stat named {};
        if (fd.Get() < 0 || ::fstat(fd.Get(), &opened) != 0 || !S_ISREG(opened.st_mode) ||
            ::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        // Still the file that was locked: a name is never given out twice
        // while it exists, so the name is this dead save's to remove.
        if (::lstat(path.c_str(), &named) == 0 && SameFile(opened, named))
            ::unlink(path.c_str());
    }
}

// Creates ".<name>.XXXXXX" in folder and locks it. A save that cleans up may
// have removed the file between its creation and the lock; then another is made.
int CreateLockedTemporary(const std::string& folder, const std::string& name,
                          std::string& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = folder + "." + name + ".XXXXXX";
        TFileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));
        if (fd.Get() < 0)
            return -1;
        int locked = 0;
        do
            locked = ::flock(fd.Get(), LOCK_EX);
        while (locked != 0 && errno == EINTR);
        struct stat opened {};
        struct stat named {};
        if (locked != 0 || ::fstat(fd.Get(), &opened) != 0) {
            ::unlink(temporary.c_str());
            return -1;
        }
        if (::lstat(temporary.c_str(), &named) == 0 && SameFile(opened, named)) {
            return fd.Release();
        }
    }
    return -1;
}

} // namespace

FileReadResult ReadWholeFile(const std::string& path, std::string& content) {
    TFileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0)
        return errno == ENOENT ? FileReadResult::Missing : FileReadResult::Failed;
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        return FileReadResult::Failed;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return FileReadResult::Failed;
    }
    std::string text;
    char buffer[65536];
    for (;;) {
        ssize_t count = ::read(fd.Get(), buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return FileReadResult::Failed;
        }
        if (count == 0)
            break;
        text.append(buffer, static_cast<size_t>(count));
    }
    content = std::move(text);
    return FileReadResult::Read;
}

bool ReplaceFileContents(const std::string& path, std::string_view content, mode_t newFileMode) {
    const std::string target = LinkTarget(path);
    mode_t mode = newFileMode;
    bool existed = false;
    struct stat old {};
    if (::stat(target.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return false;
        existed = true;
        mode = old.st_mode & 07777;
    } else if (errno != ENOENT) {
        return false;
    }

    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "./" : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    RemoveLeftovers(folder, name);

    std::string temporary;
    TFileDescriptor fd(CreateLockedTemporary(folder, name, temporary));
    if (fd.Get() < 0)
        return false;
    // A second descriptor of the same open file holds the lock until the
    // rename is done, while the first is closed and checked before it.
    TFileDescriptor lock(::fcntl(fd.Get(), F_DUPFD_CLOEXEC, 0));
    bool ok = lock.Get() >= 0 && WriteAll(fd.Get(), content) && ::fsync(fd.Get()) == 0;
    // Another owner's file stays theirs when we may give it back; when we may
    // not, it becomes ours, which still loses nothing.
    if (ok && existed && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
        ok = ::fchown(fd.Get(), old.st_uid, old.st_gid) == 0 || errno == EPERM;
    ok = ok && ::fchmod(fd.Get(), mode) == 0;
    ok = fd.Close() && ok;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}
