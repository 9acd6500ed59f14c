#include "tests/core/CoreTestSupport.h"
#include "tests/faults/FaultTestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A.Stage and A.Rain with a reading every minute for the days given, from
// 5 January 2004 on.
std::string DaysOfMinutes(int days) {
    return R"(
INSERT INTO NV_SITES (STATION_ID, SHEF_ID) VALUES ('A', 'NVA');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT) VALUES
('A', 'Stage', 'HG', '2'), ('A', 'Rain', 'PC', '1');
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < )" +
           std::to_string(days * 1440 - 1) + R"()
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE)
SELECT 'A', 'Stage', datetime('2004-01-05 00:00:00', '+' || i || ' minutes'), i % 997 * 0.01 FROM n
UNION ALL
SELECT 'A', 'Rain', datetime('2004-01-05 00:00:00', '+' || i || ' minutes'), i % 13 * 0.1 FROM n;
)";
}

// Two groups: an ASCII one appending to a file per day, one of which holds
// earlier records, and a SHEF one replacing a file that exists.
struct TInstallation {
    explicit TInstallation(const std::string& database) {
        const TKeys common = {{"Enable", "YES"},
                              {"Start", "01/05/2004 00:00:00"},
                              {"Stop", "01/19/2004 00:00:00"},
                              {"TimeBoundary", "1"}};
        TKeys ascii = common;
        ascii.emplace_back("AppendFile", "YES");
        TKeys shef = common;
        shef.emplace_back("AppendFile", "NO");
        settings = folder.File("ZURarezi.NFG");
        WriteFileText(settings,
                      GroupsText({{"Days", GroupKeys("ASCII", output.File("a_yyyymmdd.txt"),
                                                     {"A.Stage", "A.Rain"}, ascii)},
                                  {"Shef", GroupKeys("SHEF", output.File("s.shef"),
                                                     {"A.Stage", "A.Rain"}, shef)}}) +
                          database);
        WriteFileText(output.File("a_20040105.txt"), "earlier record\r\n");
        WriteFileText(output.File("s.shef"), ".A NVA 20040104 Z DH2300/DUE/HG  1.00\r\n");
    }

    ProcessResult Export() const {
        return RunProcess({ZURAREZI_CLI, "export", "--settings", settings}, {}, 120);
    }

    TempFolder folder;
    TempFolder output;
    std::string settings;
};

// The Start of each group, in file order.
std::vector<std::string> Starts(const std::string& settingsText) {
    std::vector<std::string> starts;
    for (size_t at = 0; (at = settingsText.find("\r\nStart=", at)) != std::string::npos; ++at)
        starts.push_back(settingsText.substr(at + 8, settingsText.find("\r\n", at + 2) - at - 8));
    return starts;
}

// An export killed with SIGKILL at points spread over its whole length, then
// an export to the end: the files and start times are those of one export
// that was never disturbed, so each reading is in its file exactly once.
TEST(KillFaults, AnExportKilledAnywhereIsCompletedByTheNextExactlyOnce) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(DaysOfMinutes(14));
    const std::string database = DatabaseText(source);

    const TInstallation reference(database);
    const auto begun = std::chrono::steady_clock::now();
    const ProcessResult undisturbed = reference.Export();
    const auto length = std::chrono::steady_clock::now() - begun;
    ASSERT_EQ(undisturbed.exitCode, 0) << undisturbed.output;
    const TFiles expected = FilesIn(reference.output.Path());
    const std::vector<std::string> expectedStarts = Starts(ReadFileText(reference.settings));
    ASSERT_EQ(expectedStarts.size(), 2u);
    ASSERT_NE(expectedStarts[0], "01/05/2004 00:00:00");

    constexpr int Points = 8;
    int killed = 0;
    int undone = 0;
    for (int k = 0; k < Points; ++k) {
        SCOPED_TRACE("kill point " + std::to_string(k));
        const TInstallation run(database);
        const pid_t pid = StartProcess({ZURAREZI_CLI, "export", "--settings", run.settings},
                                       {.output = run.folder.File("killed.log")});
        std::this_thread::sleep_for(length * (2 * k + 1) / (2 * Points));
        ::kill(pid, SIGKILL);
        if (WaitProcess(pid, 60) == 128 + SIGKILL)
            ++killed;

        const ProcessResult next = run.Export();
        EXPECT_EQ(next.exitCode, 0) << next.output;
        if (Contains(next.output, "was undone"))
            ++undone;
        EXPECT_FALSE(Contains(next.output, "Error 13")) << next.output;
        EXPECT_EQ(Differences(FilesIn(run.output.Path()), expected), "");
        EXPECT_EQ(Starts(ReadFileText(run.settings)), expectedStarts);
        // Nothing is left beside the settings file but the file, its lock and
        // the record of its exports.
        std::vector<std::string> left = FileNamesIn(run.folder.Path());
        std::erase(left, "killed.log");
        EXPECT_EQ(left, (std::vector<std::string>{"ZURarezi.NFG", "ZURarezi.NFG.activity",
                                                  "ZURarezi.NFG.lock"}));
    }
    // Most kills must land inside an export for the test to mean anything.
    EXPECT_GE(killed, Points / 2);
    EXPECT_GE(undone, 1);
}

// An export killed at each of its writes, and each of its writes through to
// the disk, exactly there (strace sends SIGKILL on the N-th call), then an
// export to the end: the files are those of one undisturbed export and
// nothing is left beside them.
TEST(KillFaults, AnExportKilledAtEachWriteLeavesNothingTheNextDoesNotMend) {
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(DaysOfMinutes(2));
    const std::string database = DatabaseText(source);
    const TInstallation reference(database);
    ASSERT_EQ(reference.Export().exitCode, 0);
    const TFiles expected = FilesIn(reference.output.Path());
    const std::string expectedSettings = ReadFileText(reference.settings);

    for (const std::string call : {"write", "fdatasync", "fsync"}) {
        int points = 0;
        // Every one of the first calls, where the files are opened and the
        // undo log begun; then ever sparser, as a sanitizer's build writes
        // its output in many more calls.
        for (int n = 1; n < 1000000; n += n <= 40 ? 1 : n / 8) {
            SCOPED_TRACE(call + " " + std::to_string(n));
            const TInstallation run(database);
            const ProcessResult killed =
                RunProcess({"strace", "-f", "-qq", "-o", "/dev/null", "-e", "trace=" + call, "-e",
                            "inject=" + call + ":signal=SIGKILL:when=" + std::to_string(n),
                            ZURAREZI_CLI, "export", "--settings", run.settings});
            // Past the last call the export runs to its end (a sanitizer's
            // leak check, which cannot run under strace, may still fail it).
            if (killed.exitCode != 128 + SIGKILL)
                break;
            ++points;
            const ProcessResult next = run.Export();
            EXPECT_EQ(next.exitCode, 0) << next.output;
            EXPECT_EQ(Differences(FilesIn(run.output.Path()), expected), "");
            EXPECT_EQ(Starts(ReadFileText(run.settings)), Starts(expectedSettings));
            std::vector<std::string> left = FileNamesIn(run.folder.Path());
            EXPECT_EQ(left, (std::vector<std::string>{"ZURarezi.NFG", "ZURarezi.NFG.activity",
                                                      "ZURarezi.NFG.lock"}));
        }
        EXPECT_GE(points, 2) << call;
    }
}

} // namespace
