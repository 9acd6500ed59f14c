#include "app/core/SettingsLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The file a save replaces: a link is followed to the file it names.
fs::path SavedFile(const std::string& settingsFile) {
    std::error_code error;
    const fs::path resolved = fs::weakly_canonical(settingsFile, error);
    return error ? fs::absolute(settingsFile, error) : resolved;
}

std::string Reason(const std::string& what, int error) {
    return what + ": " + std::strerror(error);
}

} // namespace

std::string TSettingsLock::LockFileOf(const std::string& settingsFile) {
    return SavedFile(settingsFile).string() + ".lock";
}

TResult TSettingsLock::Open(const std::string& settingsFile) {
    Release();
    const std::string path = LockFileOf(settingsFile);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd_ >= 0) {
        // Whatever the umask, the other accounts on this file must open it too.
        ::fchmod(fd_, 0644);
        return {};
    }
    if (errno == EEXIST)
        fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return TResult::Failed(Reason("cannot open the lock file \"" + path + "\"", errno));
    return {};
}

TResult TSettingsLock::OpenAndWait(const std::string& settingsFile,
                                   const std::function<void()>& waiting) {
    if (TResult opened = Open(settingsFile); !opened.Ok())
        return opened;
    if (TryLock())
        return {};
    waiting();
    while (!TryLock())
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return {};
}

bool TSettingsLock::TryLock() {
    if (!held_ && fd_ >= 0)
        held_ = ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
    return held_;
}

void TSettingsLock::Release() {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    held_ = false;
}

std::string SettingsFileProblem(const std::string& settingsFile) {
    const fs::path target = SavedFile(settingsFile);
    // Built piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on "." + name.
    std::string name(1, '.');
    name += target.filename().string();
    name += ".XXXXXX";
    std::string temporary = (target.parent_path() / name).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Reason("cannot create a file in \"" + target.parent_path().string() + "\"", errno);
    ::close(fd);
    ::unlink(temporary.c_str());
    const int file = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    if (file < 0 && errno != ENOENT)
        return Reason("cannot write it", errno);
    if (file >= 0)
        ::close(file);
    return {};
}
