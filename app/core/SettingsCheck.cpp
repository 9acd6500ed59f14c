// The checks of "zurarezi-cli check" and the groups listing: each asks the
// file system or the driver manager, and nothing is written.

#include "app/core/SettingsCheck.h"

#include "app/core/AfterExport.h"
#include "app/core/CoreMessages.h"
#include "app/core/Databases.h"
#include "app/core/HomeFolder.h"
#include "engine/DayFile.h"
#include "engine/Expdata.h"
#include "engine/GroupSettings.h"
#include "engine/OutputPath.h"
#include "odbc/DataSourceFiles.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"
#include "shef/ShefMessages.h"
#include "support/Format.h"
#include "support/Result.h"
#include "support/TextOps.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <optional>

namespace {

// The account whose rights access(2) checks, as the messages name it.
std::string AccountText() {
    // getpwuid_r puts the entry's strings into this buffer. When the lookup fails or finds no
    // entry, the numeric uid is named instead.
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr)
        return FormatText("the account \"%p\"", {std::string(found->pw_name)});
    return "the account " + std::to_string(::getuid());
}

// Whether this account may do what mode asks of path; if not, the system's reason.
TResult Allowed(const std::string& path, int mode) {
    // access checks against the real uid and gid, the same account that AccountText names through
    // getuid.
    if (::access(path.c_str(), mode) == 0)
        return {};
    // errno is saved at once, before strerror or the account lookup can change it.
    const int error = errno;
    std::string reason = std::strerror(error);
    // Only denials are tied to the account. Other errors, such as ENOENT, keep the bare system
    // text.
    if (error == EACCES || error == EROFS || error == EPERM)
        reason = FormatText("%p for %p", {reason, AccountText()});
    // Under systemd the file system is read-only but for the unit's own paths.
    if (error == EROFS)
        reason += " (a service writes only where its unit's ReadWritePaths= lets it)";
    return TResult::Failed(reason);
}

std::optional<struct stat> Status(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return std::nullopt;
    return status;
}

// Returns the first thing that would stop an export from writing the group's output, or nothing.
// The OutputFile is first resolved against the home folder.
std::optional<std::string> OutputProblem(const TIniRecord& group) {
    const std::string file = OutputPathIn(HomeFolder(), group.OutputFile);
    if (file.empty())
        return "no OutputFile is named";
    std::string folder(OutputDirectoryPart(file));
    // A bare name lies in the current folder, and "/x" in the root folder.
    // One character assigned as such: GCC 12 at -O3 warns falsely on "=".
    if (file.find('/') == std::string::npos)
        folder.assign(1, '.');
    else if (folder.empty())
        folder.assign(1, '/');
    const std::optional<struct stat> folderStatus = Status(folder);
    // errno still holds the value from the failed stat inside Status, since nothing runs between
    // the two.
    if (!folderStatus && errno == ENOENT)
        return FormatText("the output folder \"%p\" of \"%p\" does not exist", {folder, file});
    if (!folderStatus) {
        return FormatText("the output folder \"%p\" of \"%p\" cannot be reached: %p",
                          {folder, file, std::string(std::strerror(errno))});
    }
    if (!S_ISDIR(folderStatus->st_mode))
        return FormatText("the output folder \"%p\" of \"%p\" is no folder", {folder, file});
    // A file of its own, appended to or a device, is written where it is;
    // every other one is made in the folder or written beside the old one.
    const bool oneFile = !TDayFile(file.substr(file.rfind('/') + 1), "", "").HasPlaceholder();
    const std::optional<struct stat> fileStatus = oneFile ? Status(file) : std::nullopt;
    // An existing file that is appended to, or that is not a regular file, needs write permission
    // on itself alone. A regular file that is replaced, or a file not yet present, needs the
    // folder to be writable and searchable.
    if (fileStatus && (group.AppendFile || !S_ISREG(fileStatus->st_mode))) {
        if (const TResult allowed = Allowed(file, W_OK); !allowed.Ok())
            return FormatText("the output file \"%p\" cannot be written: %p",
                              {file, allowed.Reason()});
        return std::nullopt;
    }
    if (const TResult allowed = Allowed(folder, W_OK | X_OK); !allowed.Ok())
        return FormatText("no file can be made in the output folder \"%p\": %p",
                          {folder, allowed.Reason()});
    return std::nullopt;
}

} // namespace

// Empty and absolute names get no note. For example, "out/a.txt" is reported together with the
// path OutputPathIn makes of it under the home folder.
std::string RelativeOutputNote(const TIniRecord& group) {
    const std::string& file = group.OutputFile;
    if (file.empty() || file.front() == '/')
        return {};
    return FormatText("the relative OutputFile \"%p\" is written under the home folder, as \"%p\"",
                      {file, OutputPathIn(HomeFolder(), file)});
}

namespace {

// A program named without a folder is looked up on PATH, as starting it does.
std::optional<std::string> FindOnPath(const std::string& program) {
    // An unset PATH is searched as an empty string, which still yields one folder: the current
    // one.
    const char* path = std::getenv("PATH");
    const std::string folders = path != nullptr ? path : "";
    // The <= keeps a trailing colon, or an empty PATH, as one more empty entry standing for the
    // current folder. For "/bin:" the folders searched are "/bin", then ".".
    for (size_t start = 0; start <= folders.size();) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        const std::string folder = folders.substr(start, end - start);
        const std::string candidate = (folder.empty() ? std::string(".") : folder) + "/" + program;
        const std::optional<struct stat> status = Status(candidate);
        // Only a regular file this account may execute counts, so a folder or a non-executable
        // file of that name is passed over.
        if (status && S_ISREG(status->st_mode) && ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

std::vector<std::string> RunProblems(const TIniRecord& group) {
    std::vector<std::string> problems;
    if (group.Run.empty())
        return problems;
    // Each entry is checked on its own, so a single Run setting can give several problems.
    for (const std::string& entry : SplitRunEntries(group.Run)) {
        const std::string program = RunProgramOf(entry);
        if (program.empty()) {
            problems.push_back(
                FormatText("Run \"%p\" has an entry that names no program", {group.Run}));
        } else if (program.find('/') == std::string::npos) {
            if (!FindOnPath(program)) {
                const char* path = std::getenv("PATH");
                problems.push_back(FormatText("the Run program \"%p\" is not found on PATH (%p)",
                                              {program, std::string(path != nullptr ? path : "")}));
            }
        } else if (const std::optional<struct stat> status = Status(program); !status) {
            problems.push_back(errno == ENOENT
                                   ? FormatText("the Run program \"%p\" does not exist", {program})
                                   : FormatText("the Run program \"%p\" cannot be reached: %p",
                                                {program, std::string(std::strerror(errno))}));
        } else if (!S_ISREG(status->st_mode)) {
            problems.push_back(FormatText("the Run program \"%p\" is no file", {program}));
        } else if (const TResult allowed = Allowed(program, X_OK); !allowed.Ok()) {
            problems.push_back(FormatText("the Run program \"%p\" cannot be run: %p",
                                          {program, allowed.Reason()}));
        }
    }
    return problems;
}

std::optional<std::string> DataSourceProblem(const TIniSetup& setup, const char* section,
                                             const char* database,
                                             const std::vector<std::string>& known) {
    // No value read means there is nothing to check for this section. A value of spaces only is
    // reported as naming no data source.
    const std::optional<std::string> alias = setup.ReadDatabaseSetting(section, DataSourceKey, "");
    if (!alias)
        return std::nullopt;
    if (alias->find_first_not_of(' ') == std::string::npos) {
        return FormatText(
            "the %p database names no data source (\"%p\" in [%p])",
            {std::string(database), std::string(DataSourceKey), std::string(section)});
    }
    // The alias is compared with SameText against each name the driver manager listed.
    const bool listed = std::any_of(known.begin(), known.end(), [&](const std::string& name) {
        return SameText(name, *alias);
    });
    if (listed)
        return std::nullopt;
    return FormatText("the %p database: %p",
                      {std::string(database), DataSourceNotFoundText(*alias)});
}

} // namespace

std::vector<std::string> GroupProblems(const TIniRecord& group, const std::string& shefFormat,
                                       TimeValue now) {
    // The list from GroupRefusals comes first, followed by the SHEF, output and Run problems in
    // that order.
    std::vector<std::string> problems = GroupRefusals(group, now);
    // The .E SHEF form needs a positive DataInterval. Both names pass through AsciiUpper, so
    // "shef" and ".e" match as well.
    if (AsciiUpper(group.Format) == "SHEF" && AsciiUpper(shefFormat) == ".E" &&
        group.DataInterval <= 0)
        problems.emplace_back(NoDataIntervalText);
    if (std::optional<std::string> output = OutputProblem(group))
        problems.push_back(std::move(*output));
    for (std::string& run : RunProblems(group))
        problems.push_back(std::move(run));
    return problems;
}

std::vector<std::string> SettingsFileProblems(const std::string& settingsFile) {
    std::error_code error;
    // weakly_canonical resolves links in the existing part of the path, so the folder checked is
    // the one the file really lies in. If that fails, the plain absolute path is used.
    std::filesystem::path target = std::filesystem::weakly_canonical(settingsFile, error);
    if (error)
        target = std::filesystem::absolute(settingsFile, error);
    const std::string folder = target.parent_path().string();
    std::string reason;
    // Saving must be able to create a file in the folder. Only when that is allowed is an existing
    // file also checked for write access, and a file not yet present is no problem.
    if (const TResult allowed = Allowed(folder, W_OK | X_OK); !allowed.Ok()) {
        reason = FormatText("cannot create a file in \"%p\": %p", {folder, allowed.Reason()});
    } else if (Status(target.string())) {
        if (const TResult writable = Allowed(target.string(), W_OK); !writable.Ok())
            reason = "cannot write it: " + writable.Reason();
    }
    if (reason.empty())
        return {};
    return {FormatText(SettingsNotSavableText, {settingsFile, reason})};
}

std::vector<std::string> DataSourceProblems(const TIniSetup& setup) {
    std::vector<std::string> known;
    try {
        // If the data sources cannot be listed, that is the only problem returned, and both
        // section checks are skipped.
        known = DataSourceNames();
    } catch (const std::exception& error) {
        return {FormatText("the data sources of the driver manager could not be listed: %p",
                           {std::string(error.what())})};
    }
    std::vector<std::string> problems;
    if (std::optional<std::string> primary =
            DataSourceProblem(setup, PrimaryDatabaseSection, "primary", known))
        problems.push_back(std::move(*primary));
    const std::optional<std::string> second =
        setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO");
    // The secondary section is checked only when its use is turned on. A missing setting reads as
    // "NO" and leaves it unchecked.
    if (second && ReadYesNo(*second, false)) {
        if (std::optional<std::string> secondary =
                DataSourceProblem(setup, SecondaryDatabaseSection, "secondary", known))
            problems.push_back(std::move(*secondary));
    }
    return problems;
}
