#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

// The paths of the drivers, programs and files the database fixtures use,
// found when the build was configured.
namespace FixturePaths {
std::string SchemaFile();
std::string DataGenerator();
std::string SqliteDriver();
std::string PostgresDriver();
std::string PostgresBinDir();
std::string SqliteProgram();
} // namespace FixturePaths

// One data source of an odbc.ini: its name and its attributes.
struct DsnEntry {
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
};

// An odbc.ini in folder with ODBCINI pointing at it while the object lives,
// and ODBCSYSINI at an odbcinst.ini that names the drivers by path, so the
// driver manager sees exactly these data sources and nothing of the machine's.
class OdbcConfig {
  public:
    explicit OdbcConfig(std::string folder);
    OdbcConfig(const OdbcConfig&) = delete;
    OdbcConfig& operator=(const OdbcConfig&) = delete;
    ~OdbcConfig();

    // A SQLite data source gets NoCreat = 1 unless the entry names NoCreat.
    void AddDsn(DsnEntry entry);
    const std::string& IniFile() const { return iniFile_; }

  private:
    std::string folder_;
    std::string iniFile_;
    std::string text_;
    std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

// The driver names that OdbcConfig's odbcinst.ini defines.
inline constexpr const char* SqliteDriverName = "SQLite3";
inline constexpr const char* PostgresDriverName = "PostgreSQL Unicode";
