/*
 * Records every output file a run opens so that the run's writes can be committed together or
 * undone. Open notes, per name, what undoing needs: the length and identity of a file appended to,
 * the identity of a file it creates, or a temporary name beside a file being replaced. Each step
 * goes to the undo log first when there is one. Commit syncs the files, renames temporaries over
 * their targets and syncs the folders touched. Rollback walks the files in reverse order, removing
 * temporaries and created files and cutting appended ones back. Both clear the record, and the
 * destructor rolls back what is left.
 */
#include "engine/OutputJournal.h"

#include "engine/UndoLog.h"
#include "support/PosixFile.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <random>
#include <set>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

// The message is the step and the file name, for example "Unable to open" followed by the name,
// with the system's reason attached.
[[noreturn]] void Fail(const std::string& what, const std::string& name, int error) {
    throw std::system_error(error, std::generic_category(), what + " " + name);
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    // The closing slash is kept, so "/data/a.csv" gives "/data/" and a bare name gives "./".
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

mode_t NewFileMode() {
    // The mask can only be read by setting it, so it is set to 0 and put back at once. For
    // example, a mask of 022 gives 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A name beside the file for its new contents, with six random letters or
// digits at the end, as mkstemp makes them.
std::string TemporaryName(const std::string& real) {
    static constexpr std::string_view Letters =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    // Seeded once per thread, so names from different threads do not follow one sequence.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, Letters.size() - 1);
    const size_t slash = real.rfind('/');
    std::string name =
        FolderOf(real) + "." + real.substr(slash == std::string::npos ? 0 : slash + 1) + ".zr-";
    for (int i = 0; i < 6; ++i)
        name += Letters[pick(engine)];
    return name;
}

void SyncPath(const std::string& path, int flags, const std::string& name) {
    const TFileDescriptor fd(::open(path.c_str(), flags | O_CLOEXEC));
    if (fd.Get() < 0 || ::fsync(fd.Get()) != 0)
        Fail("Unable to write", name, errno);
}

} // namespace

TOutputJournal::~TOutputJournal() {
    Rollback();
}

TOutputJournal::TTarget TOutputJournal::Open(const std::string& name, bool append) {
    // A second opening in the same run goes where the first went. A replaced file's temporary is
    // appended to, so the run's earlier lines stay. A regular file is appended to, and a
    // non-regular one is opened without append.
    if (const auto found = entries_.find(name); found != entries_.end()) {
        const TEntry& entry = found->second;
        return {entry.temporary.empty() ? name : entry.temporary, entry.regular};
    }
    TEntry entry;
    entry.name = name;
    struct stat info {};
    const bool exists = ::stat(name.c_str(), &info) == 0;
    // Any stat failure other than a missing file stops the opening.
    if (!exists && errno != ENOENT)
        Fail("Unable to open", name, errno);
    TTarget target{name, append};
    // A device or pipe is written directly and is skipped by both commit and rollback.
    if (exists && !S_ISREG(info.st_mode)) {
        entry.regular = false;
    } else if (append && exists) {
        // The length before the run is what rollback cuts the file back to.
        entry.length = info.st_size;
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
        if (log_ != nullptr)
            log_->Appending(name, entry.length, entry.device, entry.inode);
    } else if (append) {
        if (log_ != nullptr)
            log_->Creating(name);
        const TFileDescriptor fd(
            ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (fd.Get() < 0)
            Fail("Unable to open", name, errno);
        entry.created = true;
        ::fstat(fd.Get(), &info);
        entry.device = info.st_dev;
        entry.inode = info.st_ino;
        if (log_ != nullptr)
            log_->Created(name, entry.device, entry.inode);
    } else {
        // Logged before it is made: a program killed in between leaves no
        // file that the next export does not know to remove.
        const std::string real = LinkTarget(name);
        // The temporary is placed beside LinkTarget(name), the same path that commit renames it
        // onto.
        std::string temporary;
        int made = -1;
        // Up to 100 names are tried; only a name that already exists leads to another try.
        for (int tries = 0; made < 0 && tries < 100; ++tries) {
            temporary = TemporaryName(real);
            if (log_ != nullptr)
                log_->Temporary(temporary);
            made = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (made < 0 && errno != EEXIST)
                Fail("Unable to open", name, errno);
        }
        if (made < 0)
            Fail("Unable to open", name, EEXIST);
        const TFileDescriptor fd(made);
        entry.temporary = temporary;
        // Noted at once, so that a failure below still removes it.
        Note(entry);
        // The new file gets the old one's permissions, or those of any new file.
        if (::fchmod(fd.Get(), exists ? (info.st_mode & 07777) : NewFileMode()) != 0)
            Fail("Unable to open", name, errno);
        // Ownership is copied only when it differs. EPERM is tolerated, so a run without that
        // right keeps its own owner.
        if (exists && (info.st_uid != ::geteuid() || info.st_gid != ::getegid()) &&
            ::fchown(fd.Get(), info.st_uid, info.st_gid) != 0 && errno != EPERM)
            Fail("Unable to open", name, errno);
        // The temporary starts empty, so appending to it writes the new contents from the start.
        // It was already noted above.
        return {temporary, true};
    }
    Note(entry);
    return target;
}

void TOutputJournal::Note(TEntry& entry) {
    // order_ keeps the order of first opening, and noting a name again adds no duplicate.
    if (!entries_.contains(entry.name))
        order_.push_back(entry.name);
    entries_[entry.name] = entry;
}

void TOutputJournal::Commit() {
    // A set, so that each folder is synced once.
    std::set<std::string> folders;
    for (const std::string& name : order_) {
        const TEntry& entry = entries_.at(name);
        if (!entry.regular)
            continue;
        // Every file is synced before any rename, so no replacement becomes visible before all
        // contents are on disk.
        SyncPath(entry.temporary.empty() ? name : entry.temporary, O_RDONLY, name);
        // Only folders where a name was created or replaced need their entries made durable.
        if (entry.created || !entry.temporary.empty())
            folders.insert(FolderOf(LinkTarget(name)));
    }
    for (const std::string& name : order_) {
        TEntry& entry = entries_.at(name);
        if (entry.temporary.empty())
            continue;
        // rename swaps in the new contents in one step, so a reader sees either the old file or
        // the new one.
        if (::rename(entry.temporary.c_str(), LinkTarget(name).c_str()) != 0)
            Fail("Unable to replace", name, errno);
        entry.temporary.clear();
        // Replaced: a later failure of the commit can no longer bring the old file back.
        entry.regular = false;
    }
    // Syncing the folders makes the renames and the new names durable.
    for (const std::string& folder : folders)
        SyncPath(folder, O_RDONLY | O_DIRECTORY, folder);
    Clear();
}

// Files are put back in the reverse of their first opening. Each problem is collected, and the
// walk goes on to the next file.
TResult TOutputJournal::Rollback() {
    std::string problems;
    const auto problem = [&problems](const std::string& name, const std::string& reason) {
        problems += (problems.empty() ? "" : "; ") + name + " could not be put back: " + reason;
    };
    for (auto name = order_.rbegin(); name != order_.rend(); ++name) {
        const TEntry& entry = entries_.at(*name);
        if (!entry.temporary.empty()) {
            ::unlink(entry.temporary.c_str());
            continue;
        }
        if (!entry.regular)
            continue;
        struct stat info {};
        if (entry.created) {
            // A created file that is already gone counts as put back.
            if (::stat(name->c_str(), &info) != 0 && errno == ENOENT)
                continue;
            // A file now at the name with another device or inode is left alone and reported.
            if (info.st_dev != entry.device || info.st_ino != entry.inode)
                problem(*name, "another file has taken its name");
            else if (::unlink(name->c_str()) != 0)
                problem(*name, std::generic_category().message(errno));
            continue;
        }
        // The identity is checked on the same descriptor that is then truncated, so the cut hits
        // the file that was checked.
        const TFileDescriptor fd(::open(name->c_str(), O_WRONLY | O_CLOEXEC));
        if (fd.Get() < 0 || ::fstat(fd.Get(), &info) != 0)
            // NOLINTNEXTLINE(bugprone-branch-clone): false positive: the branches are not adjacent
            problem(*name, std::generic_category().message(errno));
        else if (info.st_dev != entry.device || info.st_ino != entry.inode)
            problem(*name, "another file has taken its name");
        else if (::ftruncate(fd.Get(), entry.length) != 0)
            problem(*name, std::generic_category().message(errno));
    }
    Clear();
    // An empty text means every file was put back; otherwise the problems are joined by "; ".
    return problems.empty() ? TResult() : TResult::Failed(problems);
}

void TOutputJournal::Clear() {
    entries_.clear();
    order_.clear();
}
