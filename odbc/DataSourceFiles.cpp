#include "odbc/DataSourceFiles.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcEnvironment.h"

#include <pwd.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

const char* Variable(const char* name) {
    return std::getenv(name);
}

// unixODBC takes the home folder from the password database, with "/home"
// when the account has none there.
std::string AccountHome() {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr)
        return found->pw_dir;
    return "/home";
}

std::string UserFile() {
    const char* file = Variable("ODBCINI");
    return file != nullptr && *file != '\0' ? std::string(file) : AccountHome() + "/.odbc.ini";
}

// Set but empty, the variable still counts: the files are then in "/".
std::string SystemFolder() {
    const char* folder = Variable("ODBCSYSINI");
    return folder != nullptr ? std::string(folder) : std::string("/etc");
}

// A file and, when it cannot be read, the system's reason.
std::string FileAndState(const std::string& file) {
    if (::access(file.c_str(), R_OK) == 0)
        return file;
    return file + " (" + std::strerror(errno) + ")";
}

bool Listed(const std::string& dataSource) {
    try {
        const std::vector<std::string> names = OdbcAliasNames();
        return std::any_of(names.begin(), names.end(), [&](const std::string& name) {
            return ::strcasecmp(name.c_str(), dataSource.c_str()) == 0;
        });
    } catch (const TDatabaseError&) {
        // The list itself failed: the files searched are what is left to say.
        return false;
    }
}

} // namespace

TDataSourceFiles DataSourceFiles() {
    TDataSourceFiles files;
    const char* search = Variable("ODBCSEARCH");
    const std::string mode = search != nullptr ? search : "";
    if (mode != "ODBC_SYSTEM_DSN")
        files.DataSources.push_back(UserFile());
    if (mode != "ODBC_USER_DSN")
        files.DataSources.push_back(SystemFolder() + "/odbc.ini");
    const char* drivers = Variable("ODBCINSTINI");
    files.Drivers = SystemFolder() + "/" + (drivers != nullptr ? drivers : "odbcinst.ini");
    return files;
}

std::string DataSourceNotFoundText(const std::string& dataSource) {
    const TDataSourceFiles files = DataSourceFiles();
    // Listed, it is defined: the driver manager then found no driver for it.
    if (Listed(dataSource))
        return "the data source \"" + dataSource + "\" names no driver that " + files.Drivers +
               " defines";
    std::string text = "no data source \"" + dataSource + "\" in the odbc.ini files searched: ";
    for (size_t i = 0; i < files.DataSources.size(); ++i) {
        if (i > 0)
            text += ", ";
        text += FileAndState(files.DataSources[i]);
    }
    return text;
}

std::string ConnectFailureText(const std::exception& error, const std::string& dataSource) {
    const auto* database = dynamic_cast<const TDatabaseError*>(&error);
    if (database == nullptr || database->SqlState() != "IM002")
        return error.what();
    return std::string(error.what()) + "; " + DataSourceNotFoundText(dataSource);
}
