/*
 * Tests how TIniSetup reads and writes database settings in a CR LF settings file in three states:
 * with its copy of the file open after OpenSettings, with no copy after FlushSettings, and with a
 * path that cannot be read or written. Writes go to the file as it is on disk and also update an
 * open copy. Without a copy, reads go to the file itself.
 */
#include "settings/IniSetup.h"

#include "tests/settings/SettingsTestData.h"
#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

// The password holds an "=", so only the first "=" on a line may split key from value. The notes
// section has a line with no "=" at all. The final empty item gives the last line its CR LF.
const std::string Settings = CrLf(
    {"[Export]", "TotalPollGroups=0", "", "[Primary Database Settings]", "ODBC Data Source=Main",
     "ODBC Username=reader", "ODBC Password=abc=", "", "[Site Notes]", "free text", ""});

class DatabaseSettings : public ::testing::Test {
  protected:
    TempFolder folder;
    // The file does not exist until a test writes it.
    std::string path = folder.File("ZURarezi.NFG");
    TIniSetup setup;
};

// Reads come from the open copy; a write changes the file as it is on disk,
// so that what another program wrote since the copy was read stays, and the
// copy takes the keys too.
TEST_F(DatabaseSettings, WithTheCopyOpen) {
    WriteBytes(path, Settings);
    ASSERT_TRUE(setup.OpenSettings(path));
    std::string onDisk = Settings;
    // Nine is the length of "free text". The file changes behind the open copy.
    onDisk.replace(onDisk.find("free text"), 9, "another program's text");
    WriteBytes(path, onDisk);
    EXPECT_EQ(setup.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, ""), "Main");
    // Section and key names match whatever their case.
    EXPECT_EQ(setup.ReadDatabaseSetting("primary database settings", "odbc password", ""), "abc=");
    // A section the file does not have gives the default.
    EXPECT_EQ(setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO"), "NO");

    ASSERT_TRUE(setup.WriteDatabaseSettings(SecondaryDatabaseSection, {{UseSecondDbKey, "YES"}}));
    EXPECT_TRUE(setup.IsOpen());
    // The new section is appended after the other program's text, which survives because the write
    // read the file from disk.
    EXPECT_EQ(ReadBytes(path),
              onDisk + CrLf({"[Secondary Database Settings]", "Use Second DB=YES", ""}));
    EXPECT_EQ(setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO"), "YES");
    // Existing keys are changed in place, and the lines around them stay in order.
    ASSERT_TRUE(setup.WriteDatabaseSettings(
        PrimaryDatabaseSection,
        {{DataSourceKey, "Other"}, {UserNameKey, "writer"}, {PasswordKey, "xyz"}}));
    EXPECT_TRUE(setup.IsOpen());
    std::string expected = onDisk;
    expected.replace(expected.find("Main"), 4, "Other");
    expected.replace(expected.find("reader"), 6, "writer");
    expected.replace(expected.find("abc="), 4, "xyz");
    expected += CrLf({"[Secondary Database Settings]", "Use Second DB=YES", ""});
    EXPECT_EQ(ReadBytes(path), expected);
    EXPECT_EQ(setup.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, ""), "Other");
}

TEST_F(DatabaseSettings, WithoutACopy) {
    WriteBytes(path, Settings);
    ASSERT_TRUE(setup.OpenSettings(path));
    // FlushSettings drops the copy.
    ASSERT_TRUE(setup.FlushSettings());
    ASSERT_FALSE(setup.IsOpen());

    WriteBytes(path, CrLf({"[Primary Database Settings]", "ODBC Data Source=Changed", "",
                           "[Site Notes]", "free text", ""}));
    // With no copy, reads see the file as it is now; a key it lacks gives the default.
    EXPECT_EQ(setup.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, ""), "Changed");
    EXPECT_EQ(setup.ReadDatabaseSetting(PrimaryDatabaseSection, UserNameKey, "none"), "none");
    ASSERT_TRUE(setup.WriteDatabaseSettings(SecondaryDatabaseSection, {{UseSecondDbKey, "NO"}}));
    EXPECT_FALSE(setup.IsOpen());
    EXPECT_EQ(ReadBytes(path),
              CrLf({"[Primary Database Settings]", "ODBC Data Source=Changed", "", "[Site Notes]",
                    "free text", "", "[Secondary Database Settings]", "Use Second DB=NO", ""}));

    // A missing file reads as empty, so the default comes back rather than nullopt.
    std::filesystem::remove(path);
    EXPECT_EQ(setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO"), "NO");
    // Writing to a missing file creates it with only that section. The file is readable and
    // writable by its owner alone.
    ASSERT_TRUE(setup.WriteDatabaseSettings(PrimaryDatabaseSection, {{UserNameKey, "u"}}));
    EXPECT_EQ(ReadBytes(path), CrLf({"[Primary Database Settings]", "ODBC Username=u", ""}));
    EXPECT_EQ(FileMode(path), 0600u);
}

TEST_F(DatabaseSettings, FileThatCannotBeReadOrWritten) {
    // Before OpenSettings names a file, reads give nullopt and writes fail.
    EXPECT_EQ(setup.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, ""), std::nullopt);
    EXPECT_FALSE(setup.WriteDatabaseSettings(PrimaryDatabaseSection, {{DataSourceKey, "x"}}));

    ASSERT_TRUE(setup.OpenSettings(path));
    ASSERT_TRUE(setup.FlushSettings());
    std::filesystem::remove(path);
    // With a directory in the file's place, reads give nullopt and writes fail, and nothing is
    // created inside the directory.
    std::filesystem::create_directory(path);
    EXPECT_EQ(setup.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, ""), std::nullopt);
    EXPECT_FALSE(setup.WriteDatabaseSettings(PrimaryDatabaseSection, {{DataSourceKey, "x"}}));
    EXPECT_TRUE(std::filesystem::is_empty(path));
}

} // namespace
