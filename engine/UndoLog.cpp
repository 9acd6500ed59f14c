#include "engine/UndoLog.h"

#include "engine/ExportFailure.h"
#include "support/PosixFile.h"
#include "support/Result.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace {

// The log of this process: its pid and the time it started, so that a pid
// used again by another process is not taken for the writer.
std::string ProcessStart(pid_t pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    const size_t name = text.rfind(')');
    if (name == std::string::npos)
        return {};
    std::istringstream fields(text.substr(name + 2));
    std::string field;
    // The start time is field 22; fields() begins at field 3.
    for (int i = 3; i <= 22 && fields >> field; ++i) {
        if (i == 22)
            return field;
    }
    return {};
}

std::string Escaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::vector<std::string> Fields(std::string_view line) {
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '\t') {
            fields.emplace_back();
        } else if (line[i] == '\\' && i + 1 < line.size()) {
            const char next = line[++i];
            fields.back() += next == 't' ? '\t' : next == 'n' ? '\n' : next;
        } else {
            fields.back() += line[i];
        }
    }
    return fields;
}

struct TGroupBlock {
    std::string groupName;
    std::string endStart;
    bool ended = false;
    std::vector<std::vector<std::string>> changes;
};

bool SameFile(const struct stat& info, const std::string& device, const std::string& inode) {
    return std::to_string(info.st_dev) == device && std::to_string(info.st_ino) == inode;
}

// Undoes one change; a failure says why it could not be undone.
TResult Undo(const std::vector<std::string>& change) {
    const char kind = change[0][0];
    const std::string& file = change.back();
    struct stat info {};
    const bool exists = ::stat(file.c_str(), &info) == 0;
    bool failed = false;
    if (kind == 'X' || !exists)
        failed = exists && ::unlink(file.c_str()) != 0;
    else if ((kind == 'C' && info.st_size == 0 && S_ISREG(info.st_mode)) ||
             (kind == 'N' && change.size() == 4 && SameFile(info, change[1], change[2])))
        failed = ::unlink(file.c_str()) != 0;
    else if (kind == 'A' && change.size() == 5 && SameFile(info, change[2], change[3]))
        failed = ::truncate(file.c_str(), std::atoll(change[1].c_str())) != 0;
    return failed ? TResult::Failed(std::generic_category().message(errno)) : TResult();
}

} // namespace

TUndoLog::~TUndoLog() {
    if (fd_ >= 0)
        ::close(fd_);
}

std::string TUndoLog::LogFileOf(const std::string& settingsFile) {
    // Beside the file a save replaces, as the lock is, when given through a link.
    return LinkTarget(settingsFile) + ".undo-" + std::to_string(::getpid());
}

void TUndoLog::Open(const std::string& path) {
    if (fd_ >= 0 && path == path_)
        return;
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fd_ < 0)
        throw std::system_error(errno, std::generic_category(), "Unable to write " + path);
    path_ = path;
    Append('P', {std::to_string(::getpid()), ProcessStart(::getpid())});
}

void TUndoLog::GroupBegins(const std::string& groupName, const std::string& start) {
    Append('G', {groupName, start});
}

void TUndoLog::GroupEnds(const std::string& groupName, const std::string& start) {
    Append('E', {groupName, start});
}

void TUndoLog::Appending(const std::string& file, off_t length, dev_t device, ino_t inode) {
    Append('A', {std::to_string(length), std::to_string(device), std::to_string(inode), file});
}

void TUndoLog::Creating(const std::string& file) {
    Append('C', {file});
}

void TUndoLog::Created(const std::string& file, dev_t device, ino_t inode) {
    Append('N', {std::to_string(device), std::to_string(inode), file});
}

void TUndoLog::Temporary(const std::string& file) {
    Append('X', {file});
}

void TUndoLog::Discard() {
    if (fd_ < 0)
        return;
    ::close(fd_);
    fd_ = -1;
    ::unlink(path_.c_str());
}

void TUndoLog::Append(char kind, const std::vector<std::string_view>& fields) {
    if (fd_ < 0)
        return;
    std::string line(1, kind);
    for (const std::string_view field : fields) {
        line += '\t';
        line += Escaped(field);
    }
    line += '\n';
    // Written through before the change it announces is made.
    if (::write(fd_, line.data(), line.size()) != static_cast<ssize_t>(line.size()) ||
        ::fdatasync(fd_) != 0)
        throw TExportFailure(TExportFailure::TKind::Other,
                             "Unable to write " + path_ + ": " +
                                 std::generic_category().message(errno));
}

std::vector<std::string>
TUndoLog::Recover(const std::string& settingsFile,
                  const std::function<std::string(const std::string&)>& savedStart,
                  std::string& problems) {
    const std::filesystem::path settings(LinkTarget(settingsFile));
    const std::string prefix = settings.filename().string() + ".undo-";
    std::error_code error;
    std::vector<std::string> putBack;
    for (const auto& entry : std::filesystem::directory_iterator(
             settings.has_parent_path() ? settings.parent_path() : ".", error)) {
        if (!entry.path().filename().string().starts_with(prefix))
            continue;
        for (std::string& groupName : RecoverFile(entry.path().string(), savedStart, problems))
            putBack.push_back(std::move(groupName));
    }
    return putBack;
}

std::vector<std::string>
TUndoLog::RecoverFile(const std::string& path,
                      const std::function<std::string(const std::string&)>& savedStart,
                      std::string& problems) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    std::vector<TGroupBlock> blocks;
    size_t start = 0;
    // A last line without its end was cut short before its change was made.
    for (size_t end; (end = content.find('\n', start)) != std::string::npos; start = end + 1) {
        std::vector<std::string> fields =
            Fields(std::string_view(content).substr(start, end - start));
        const char kind = fields[0].empty() ? ' ' : fields[0][0];
        if (kind == 'P' && fields.size() == 3 && !fields[2].empty() &&
            ProcessStart(std::atoi(fields[1].c_str())) == fields[2])
            return {};
        if (kind == 'G' && fields.size() == 3)
            blocks.push_back({fields[1], {}, false, {}});
        else if (kind == 'E' && fields.size() == 3 && !blocks.empty()) {
            blocks.back().endStart = fields[2];
            blocks.back().ended = true;
        } else if (!blocks.empty() && std::string_view("ACNX").find(kind) != std::string_view::npos)
            blocks.back().changes.push_back(std::move(fields));
    }
    std::vector<std::string> putBack;
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) {
        // Ended and saved: the export is complete and its start moved on.
        if (block->ended && savedStart(block->groupName) == block->endStart)
            continue;
        for (auto change = block->changes.rbegin(); change != block->changes.rend(); ++change) {
            if (const TResult undone = Undo(*change); !undone.Ok())
                problems +=
                    (problems.empty() ? "" : "; ") + change->back() + ": " + undone.Reason();
        }
        if (!block->changes.empty())
            putBack.push_back(block->groupName);
    }
    std::error_code error;
    std::filesystem::remove(path, error);
    return putBack;
}
