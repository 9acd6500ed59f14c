/*
 * Chooses a database password from the decoded stored one, a systemd credential file, an
 * environment variable and a password file. FindPassword collects every source that gives a
 * non-empty password, in that fixed order, and takes the first. It names the rest as unused. Read
 * failures go to Problems rather than stopping the search. OriginText names each source in those
 * messages.
 */
#include "app/core/PasswordSources.h"

#include "settings/SettingsFileIO.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

// A password file holds the password on its first line; the line end that
// editors and "echo" add is not part of it.
std::string FirstLine(const std::string& text) {
    // A CRLF ending is trimmed too, so "secret\r\n" gives "secret". Text with no line end is taken
    // whole.
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return line;
}

// The first line of path; nothing when it is missing and may be, or cannot
// be read (then problems says why).
std::optional<std::string> ReadPasswordFile(const std::string& path, bool mayBeMissing,
                                            const std::string& what,
                                            std::vector<std::string>& problems) {
    std::string content;
    const FileReadResult result = ReadWholeFile(path, content);
    if (result == FileReadResult::Read)
        return FirstLine(content);
    // Only a source that may be missing stays silent when it is absent. Any other failure, and a
    // missing file that must exist, is reported.
    if (result == FileReadResult::Missing && mayBeMissing)
        return std::nullopt;
    problems.push_back(what + " cannot be read: " + std::strerror(errno));
    return std::nullopt;
}

std::string CredentialPath(const std::string& name) {
    const char* folder = std::getenv("CREDENTIALS_DIRECTORY");
    // No credentials folder, or no credential name, means there is no credential source at all,
    // rather than a problem.
    if (folder == nullptr || *folder == '\0' || name.empty())
        return {};
    return std::string(folder) + "/" + name;
}

} // namespace

TPasswordSources PrimaryPasswordSources() {
    return {"zurarezi-db-password", "ZURAREZI_DB_PASSWORD", {}};
}

TPasswordSources SecondaryPasswordSources() {
    return {"zurarezi-db2-password", "ZURAREZI_DB2_PASSWORD", {}};
}

std::string OriginText(TPasswordOrigin origin, const TPasswordSources& sources) {
    switch (origin) {
    case TPasswordOrigin::Stored:
        return "the settings file";
    case TPasswordOrigin::Credential:
        return "the systemd credential \"" + sources.Credential + "\"";
    case TPasswordOrigin::Environment:
        return "the environment variable " + sources.Variable;
    case TPasswordOrigin::File:
        return "the password file \"" + sources.File + "\"";
    case TPasswordOrigin::Driver:
        break;
    }
    return "the data source's own settings";
}

TFoundPassword FindPassword(const std::string& stored, const TPasswordSources& sources) {
    TFoundPassword found;
    std::vector<std::pair<TPasswordOrigin, std::string>> given;
    if (!stored.empty())
        given.emplace_back(TPasswordOrigin::Stored, stored);
    if (const std::string path = CredentialPath(sources.Credential); !path.empty()) {
        // A missing credential file is passed over silently, whereas a missing password file named
        // on the command line is reported.
        const std::optional<std::string> text = ReadPasswordFile(
            path, true, OriginText(TPasswordOrigin::Credential, sources), found.Problems);
        // A file whose first line is empty gives no password, so a later source can still win.
        if (text && !text->empty())
            given.emplace_back(TPasswordOrigin::Credential, *text);
    }
    if (const char* value =
            sources.Variable.empty() ? nullptr : std::getenv(sources.Variable.c_str());
        value != nullptr && *value != '\0')
        given.emplace_back(TPasswordOrigin::Environment, value);
    if (!sources.File.empty()) {
        const std::optional<std::string> text = ReadPasswordFile(
            sources.File, false, OriginText(TPasswordOrigin::File, sources), found.Problems);
        if (text && !text->empty())
            given.emplace_back(TPasswordOrigin::File, *text);
    }
    // With no source, Password stays empty and Origin stays Driver, so the driver's own settings
    // apply.
    if (given.empty())
        return found;
    found.Password = given.front().second;
    found.Origin = given.front().first;
    for (size_t i = 1; i < given.size(); ++i)
        found.Unused.push_back(OriginText(given[i].first, sources));
    return found;
}
