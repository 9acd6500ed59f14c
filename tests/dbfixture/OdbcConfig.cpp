#include "tests/dbfixture/OdbcConfig.h"

#include "tests/dbfixture/Process.h"
#include "tests/testkit/TempFolder.h"

#include <dlfcn.h>

#include <cstdlib>

namespace FixturePaths {
std::string SchemaFile() {
    return ZURAREZI_SOURCE_DIR "/data/schema.sql";
}
std::string DataGenerator() {
    return ZURAREZI_SOURCE_DIR "/data/generate_data.py";
}
std::string SqliteDriver() {
    return ZURAREZI_SQLITE_ODBC_DRIVER;
}
std::string PostgresDriver() {
    return ZURAREZI_POSTGRES_ODBC_DRIVER;
}
std::string PostgresBinDir() {
    return ZURAREZI_POSTGRES_BIN_DIR;
}
std::string SqliteProgram() {
    return ZURAREZI_SQLITE_PROGRAM;
}
} // namespace FixturePaths

namespace {

const char* const Variables[] = {"ODBCINI", "ODBCSYSINI"};

// The driver manager reads ODBCSYSINI once per process, so the drivers live in
// one folder for the whole test program. It holds no odbc.ini: system data
// sources would come from there, and the user odbc.ini is to be the one list.
struct DriverFolder {
    TempFolder folder;
    DriverFolder() {
        // The SQLite3 ODBC driver loads libodbcinst, which caches what it reads
        // of the ini files, and unloads it with the driver: kept loaded, that
        // cache stays reachable instead of showing up as the driver's leak.
        dlopen("libodbcinst.so.2", RTLD_NOW | RTLD_NODELETE);
        WriteFileText(folder.File("odbcinst.ini"),
                      std::string("[") + SqliteDriverName + "]\nDriver = " +
                          FixturePaths::SqliteDriver() + "\n\n[" + PostgresDriverName +
                          "]\nDriver = " + FixturePaths::PostgresDriver() + "\n");
    }
};

const std::string& DriverFolderPath() {
    static const DriverFolder drivers;
    return drivers.folder.Path();
}

} // namespace

OdbcConfig::OdbcConfig(std::string folder)
    : folder_(std::move(folder)), iniFile_(folder_ + "/odbc.ini") {
    WriteFileText(iniFile_, "");
    for (const char* name : Variables) {
        const char* value = std::getenv(name);
        savedEnvironment_.emplace_back(name, value == nullptr ? std::nullopt
                                                              : std::optional<std::string>(value));
    }
    setenv("ODBCINI", iniFile_.c_str(), 1);
    setenv("ODBCSYSINI", DriverFolderPath().c_str(), 1);
}

OdbcConfig::~OdbcConfig() {
    for (const auto& [name, value] : savedEnvironment_) {
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

void OdbcConfig::AddDsn(DsnEntry entry) {
    // A SQLite data source whose file is missing fails to connect, as in the
    // demo installation, instead of making a new empty database; an entry may
    // still say otherwise.
    bool sqlite = false;
    bool noCreat = false;
    for (const auto& [key, value] : entry.attributes) {
        sqlite = sqlite || (key == "Driver" && value == SqliteDriverName);
        noCreat = noCreat || key == "NoCreat";
    }
    if (sqlite && !noCreat)
        entry.attributes.emplace_back("NoCreat", "1");
    std::string text = "[" + entry.name + "]\n";
    for (const auto& [key, value] : entry.attributes)
        text += key + " = " + value + "\n";
    text_ += text + "\n";
    WriteFileText(iniFile_, text_);
}
