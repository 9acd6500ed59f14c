/*
 * Runs the command-line program's database actions as child processes against a settings file in a
 * temporary folder, and checks what they print, their exit codes and what they store. The fixture
 * writes an Export section and both database sections, with the primary password in encoded form,
 * and makes the file private (mode 0600) before each test. Stored values are read back through
 * TIniSetup rather than matched as text, so each expectation is about the value the settings
 * reader sees. Wrong uses must leave the file byte for byte. Two free-standing tests cover the
 * groups listing's note about a readable password and a password file reaching a real connection.
 */
#include "tests/core/CoreTestSupport.h"

#include "app/core/SettingsLock.h"
#include "settings/IniSetup.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

// Holds a ';' and a '=', the separators of key=value text, so a value written out raw would show
// up in the output checks. Tests check that neither this text nor its encoded form is ever
// printed.
constexpr const char* Secret = "Sec;ret=77";

// The program with its standard input read from input (none when empty).
ProcessResult Cli(const std::vector<std::string>& args, const std::string& input = {}) {
    // The program's path comes first, as argv[0], and the caller's arguments follow unchanged. The
    // input parameter is a file path, not the text itself: tests write the text to a file and pass
    // that file's name.
    std::vector<std::string> command = {ZURAREZI_CLI};
    command.insert(command.end(), args.begin(), args.end());
    return RunProcess(command, {.input = input}, 60);
}

// Reads one key of a database section back through the settings reader. A failed read gives
// "<unread>", which no expectation uses, so a missing key fails the check instead of passing as an
// empty value, as at the empty-password check.
std::string Stored(const std::string& settings, const char* section, const char* key) {
    TIniSetup reader;
    reader.OpenSettings(settings);
    return reader.ReadDatabaseSetting(section, key, "").value_or("<unread>");
}

class DatabaseCommandTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Kept so that tests can check the encoded form is never printed and that a section the
        // command did not touch still holds it.
        stored_ = EncodePassword(Secret);
        text_ = SectionText("Export", {{"TotalPollGroups", "0"}, {"PollGroups", ""}}) +
                SectionText("Primary Database Settings", {{"ODBC Data Source", "NVPRIMARY"},
                                                          {"ODBC Username", "reader"},
                                                          {"ODBC Password", stored_}}) +
                SectionText("Secondary Database Settings", {{"ODBC Data Source", "NVSECOND"},
                                                            {"ODBC Username", ""},
                                                            {"ODBC Password", ""},
                                                            {"Use Second DB", "NO"}});
        // text_ is the exact original content; wrong-use and lock tests compare the file against
        // it byte for byte.
        WriteFileText(settings_, text_);
        // A private file keeps the set tests free of the readability warning; the warning test
        // widens the mode to 0640 itself. ASSERT stops the test if chmod fails.
        ASSERT_EQ(::chmod(settings_.c_str(), 0600), 0);
    }

    // Declared before settings_, so it is constructed first and settings_' initializer can already
    // call folder_.File.
    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    std::string stored_;
    std::string text_;
};

TEST_F(DatabaseCommandTest, ShowNeverPrintsThePasswordNorItsStoredForm) {
    const ProcessResult result = Cli({"database", "show", "--settings", settings_});
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // Only the two database sections are listed, not Export. A stored password prints as a
    // placeholder, while an empty one prints as empty.
    EXPECT_EQ(result.output, "[Primary Database Settings]\n"
                             "ODBC Data Source=NVPRIMARY\n"
                             "ODBC Username=reader\n"
                             "ODBC Password=(stored, not shown)\n"
                             "[Secondary Database Settings]\n"
                             "ODBC Data Source=NVSECOND\n"
                             "ODBC Username=\n"
                             "ODBC Password=\n"
                             "Use Second DB=NO\n");
    EXPECT_FALSE(Contains(result.output, Secret));
    EXPECT_FALSE(Contains(result.output, stored_));
}

TEST_F(DatabaseCommandTest, SetStoresThePasswordFromStandardInputEnciphered) {
    const std::string input = folder_.File("input");
    WriteFileText(input, "new;Pass{1}\n");
    // Without --second the values go to the primary section.
    const ProcessResult result = Cli({"database", "set", "--settings", settings_, "--data-source",
                                      "NVOTHER", "--user", "loader", "--password-stdin"},
                                     input);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // An empty output also means no readability warning, since the fixture left the file at 0600.
    EXPECT_EQ(result.output, "");
    const std::string text = ReadFileText(settings_);
    EXPECT_FALSE(Contains(text, "new;Pass{1}"));
    EXPECT_EQ(Stored(settings_, "Primary Database Settings", "ODBC Data Source"), "NVOTHER");
    EXPECT_EQ(Stored(settings_, "Primary Database Settings", "ODBC Username"), "loader");
    // The newline that ends the input line is not part of the password: "new;Pass{1}\n" decodes
    // back to "new;Pass{1}".
    EXPECT_EQ(DecodePassword(Stored(settings_, "Primary Database Settings", "ODBC Password")),
              "new;Pass{1}");
    // The other section is as it was.
    EXPECT_EQ(Stored(settings_, "Secondary Database Settings", "ODBC Data Source"), "NVSECOND");
}

TEST_F(DatabaseCommandTest, SetOfTheSecondDatabaseAndItsSwitch) {
    const std::string input = folder_.File("input");
    WriteFileText(input, "two\n");
    // --second sends --user and the password to the secondary section. "yes" is stored in upper
    // case as "YES".
    const ProcessResult result =
        Cli({"database", "set", "--settings", settings_, "--second", "--user", "second user",
             "--password-stdin", "--use-second", "yes"},
            input);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    EXPECT_EQ(Stored(settings_, "Secondary Database Settings", "ODBC Username"), "second user");
    EXPECT_EQ(DecodePassword(Stored(settings_, "Secondary Database Settings", "ODBC Password")),
              "two");
    EXPECT_EQ(Stored(settings_, "Secondary Database Settings", "Use Second DB"), "YES");
    // The primary password still equals the fixture's encoded value, so setting the second
    // database touched nothing else.
    EXPECT_EQ(Stored(settings_, "Primary Database Settings", "ODBC Password"), stored_);

    // An empty line removes the stored password; the switch alone goes off.
    WriteFileText(input, "\n");
    // No --second here, so the empty line clears the primary password to "", not the secondary
    // one.
    EXPECT_EQ(Cli({"database", "set", "--settings", settings_, "--password-stdin"}, input).exitCode,
              0);
    EXPECT_EQ(Stored(settings_, "Primary Database Settings", "ODBC Password"), "");
    // --use-second with no other option only flips the switch.
    EXPECT_EQ(Cli({"database", "set", "--settings", settings_, "--use-second", "no"}).exitCode, 0);
    EXPECT_EQ(Stored(settings_, "Secondary Database Settings", "Use Second DB"), "NO");
}

// A password stored into a file that others can read is warned about.
TEST_F(DatabaseCommandTest, SetWarnsWhenOthersCanReadTheStoredPassword) {
    // 0640 gives the group read access, which is enough to trigger the warning.
    ASSERT_EQ(::chmod(settings_.c_str(), 0640), 0);
    const std::string input = folder_.File("input");
    WriteFileText(input, "open-pw\n");
    const ProcessResult result =
        Cli({"database", "set", "--settings", settings_, "--password-stdin"}, input);
    EXPECT_EQ(result.exitCode, 0) << result.output;
    // The whole output is this one line. The mode is printed as four octal digits.
    EXPECT_EQ(result.output, "zurarezi-cli: Warning: the settings file \"" + settings_ +
                                 "\" stores a database password and others can read it (mode "
                                 "0640): chmod 600 it, or keep the password elsewhere\n");
    EXPECT_EQ(DecodePassword(Stored(settings_, "Primary Database Settings", "ODBC Password")),
              "open-pw");
}

// Wrong uses end with 2 and leave the file as it was, byte for byte.
TEST_F(DatabaseCommandTest, WrongUseLeavesTheFileAlone) {
    // Each args list follows "database". message is a part of the expected output, not the whole
    // of it.
    const struct {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"set", "--user", "a\nODBC Password=x"}, "the user name cannot hold a line feed (0x0A)"},
        {{"set", "--data-source", "NV\r"}, "the data source cannot hold a carriage return (0x0D)"},
        {{"set", "--user", "a\x1b"}, "the user name cannot hold a control character (0x1B)"},
        {{"set"}, "database set needs"},
        {{"show", "--user", "x"}, "database show takes no settings"},
        {{"set", "--use-second", "maybe"}, "--use-second takes yes or no"},
        {{"set", "--password-stdin=x"}, "takes no value"},
        {{"drop"}, "unknown database action"},
    };
    for (const auto& c : cases) {
        std::vector<std::string> args = {"database"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // --settings goes after the case's arguments, so the action word stays right after
        // "database".
        args.insert(args.end(), {"--settings", settings_});
        const ProcessResult result = Cli(args);
        EXPECT_EQ(result.exitCode, 2) << c.message;
        EXPECT_TRUE(Contains(result.output, c.message)) << result.output;
        // A refused command must not rewrite the file, even with equal content under a new layout.
        EXPECT_EQ(ReadFileText(settings_), text_) << c.message;
    }
}

// The command waits for another program's lock and writes once it is free.
TEST_F(DatabaseCommandTest, SetWaitsForTheSettingsLock) {
    TSettingsLock lock;
    ASSERT_TRUE(lock.Open(settings_).Ok());
    // The test process holds the lock itself. TryLock must succeed because nothing else holds it
    // yet.
    ASSERT_TRUE(lock.TryLock());
    const std::string input = folder_.File("input");
    WriteFileText(input, "locked-pw\n");
    const std::string output = folder_.File("output");
    // StartProcess returns without waiting, so the child runs while the lock is still held. Its
    // output goes to a file read later.
    const pid_t pid =
        StartProcess({ZURAREZI_CLI, "database", "set", "--settings", settings_, "--password-stdin"},
                     {.input = input, .output = output});
    // After 1.5 s the child must still be running and the file unchanged, which shows it is
    // waiting for the lock rather than writing past it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    int exitCode = -1;
    EXPECT_FALSE(ProcessEnded(pid, exitCode));
    EXPECT_EQ(ReadFileText(settings_), text_);
    // Once the lock is released the child should take it, write and exit 0.
    lock.Release();
    EXPECT_EQ(WaitProcess(pid, 30), 0);
    EXPECT_TRUE(Contains(ReadFileText(output), "Waiting for another program to finish with"));
    // The waiting message names the file but never echoes the password read from standard input.
    EXPECT_FALSE(Contains(ReadFileText(output), "locked-pw"));
    EXPECT_EQ(DecodePassword(Stored(settings_, "Primary Database Settings", "ODBC Password")),
              "locked-pw");
}

// The groups listing notes a stored password that others can read in every
// row, and says why on standard error; a private file gets no note.
TEST(CliGroups, NoteAStoredPasswordThatOthersCanRead) {
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    WriteFileText(
        settings,
        GroupsText({{"Levels", GroupKeys("ASCII", folder.File("l.txt"), {"A.Stage"})},
                    {"Rain", GroupKeys("ASCII", folder.File("r.txt"), {"A.Rain"})}}) +
            SectionText("Primary Database Settings",
                        {{"ODBC Data Source", "NONE"}, {"ODBC Password", EncodePassword(Secret)}}));
    // 0644 lets everyone read the file, and the primary section holds a password, so the listing
    // should add its note.
    ASSERT_EQ(::chmod(settings.c_str(), 0644), 0);
    const ProcessResult open = Cli({"groups", "--settings", settings});
    EXPECT_EQ(open.exitCode, 0) << open.output;
    size_t notes = 0;
    // Each match moves the search one character past its start, so an occurrence is counted once.
    // With two groups listed, the expected count is 2.
    for (size_t at = 0; (at = open.output.find("settings file readable by others (mode 0644)",
                                               at)) != std::string::npos;
         ++at)
        ++notes;
    EXPECT_EQ(notes, 2u) << open.output;
    // This warning is printed on standard error; it appears in output along with the rows.
    EXPECT_TRUE(Contains(open.output, "zurarezi-cli: Warning: the settings file \"" + settings +
                                          "\" stores a database password"))
        << open.output;
    EXPECT_FALSE(Contains(open.output, Secret));

    // Back at 0600, the same listing carries neither the row note nor the warning.
    ASSERT_EQ(::chmod(settings.c_str(), 0600), 0);
    const ProcessResult closed = Cli({"groups", "--settings", settings});
    EXPECT_EQ(closed.exitCode, 0) << closed.output;
    EXPECT_FALSE(Contains(closed.output, "readable by others")) << closed.output;
}

// The password file of the command line reaches the connection: the server's
// role is refused without it.
TEST(CliPasswordFile, ConnectsWithThePasswordOfTheFile) {
    TestDataSource source(Backend::Postgres);
    source.Database().Execute(CoreRows);
    TempFolder folder;
    const std::string settings = folder.File("ZURarezi.NFG");
    // The settings name the data source and user but no password, so the server's role can log in
    // only with the password file given.
    WriteFileText(settings, SectionText("Primary Database Settings",
                                        {{"ODBC Data Source", source.DsnName()},
                                         {"ODBC Username", source.Database().UserName()}}));
    const std::string passwordFile = folder.File("password");
    WriteFileText(passwordFile, source.Database().Password() + "\n");
    const ProcessResult without = Cli({"sites", "--settings", settings, "--flat"});
    // Without the password the connection is refused and the program exits 1.
    EXPECT_EQ(without.exitCode, 1) << without.output;
    const ProcessResult with =
        Cli({"sites", "--settings", settings, "--flat", "--password-file", passwordFile});
    EXPECT_EQ(with.exitCode, 0) << with.output;
    EXPECT_TRUE(Contains(with.output, "A.Stage\n")) << with.output;
    // The password read from the file is used but never printed.
    EXPECT_FALSE(Contains(with.output, source.Database().Password()));
}

} // namespace
