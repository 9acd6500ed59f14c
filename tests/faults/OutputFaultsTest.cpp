/*
 * Runs the command-line export as its own process for each of five output formats crossed with
 * three write faults, all against one SQLite day of readings. For the file size faults, an earlier
 * clean export first creates the output and moves the start. The stop is then widened, and an
 * undisturbed export into a copy serves as the reference. The faulty export then runs under a size
 * limit that falls halfway through what the reference added. Each fault must end with status 1 and
 * a posted reason, and must leave every file unchanged; the following normal export must match the
 * reference.
 */
#include "tests/core/CoreTestSupport.h"
#include "tests/faults/FaultTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sites A and B, both with SHEF ids, and readings every ten minutes through
// 5 January 2004 for A.Stage, A.Rain and B.Flow.
std::string DayRows() {
    std::string sql = R"(
INSERT INTO NV_SITES (STATION_ID, SHEF_ID, TZONE_CODE) VALUES ('A', 'NVA', 'MST'), ('B', 'NVB', 'MST');
INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, SHEF_PE_CODE, RIGHT_DIGIT, MIKE11_LABEL_1, MIKE11_LABEL_2) VALUES
('A', 'Stage', 'HG', '2', 'Water Level', 'm'),
('A', 'Rain', 'PC', '1', 'Rainfall', 'mm'),
('B', 'Flow', 'QR', '2', 'Discharge', 'm3/s');
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES
)";
    char row[160];
    // 144 steps of ten minutes cover 00:00 to 23:50. For example, i = 13 gives 02:10 with Stage
    // 1.13, Rain 6.3 and Flow 5.91, and i = 130 gives 21:40 with Stage 2.30.
    for (int i = 0; i < 144; ++i) {
        const int hour = i / 6;
        const int minute = i % 6 * 10;
        // The first triple has no leading comma, so all rows join into one VALUES list, which the
        // final semicolon closes.
        std::snprintf(row, sizeof row,
                      "%s('A', 'Stage', '2004-01-05 %02d:%02d:00', %d.%02d),\n"
                      "('A', 'Rain', '2004-01-05 %02d:%02d:00', %d.%d),\n"
                      "('B', 'Flow', '2004-01-05 %02d:%02d:00', %d.%02d)",
                      i == 0 ? "" : ",\n", hour, minute, 1 + i / 100, i % 100, hour, minute, i % 7,
                      i % 10, hour, minute, 5 + i % 13, i * 7 % 100);
        sql += row;
    }
    return sql + ";\n";
}

ProcessResult Export(const std::string& settings) {
    return RunProcess({ZURAREZI_CLI, "export", "--settings", settings}, {}, 60);
}

// The export under a limit on the size of the files it writes. Its output
// passes through a pipe, which the limit does not reach.
ProcessResult ExportUnderLimit(const std::string& settings, long limit) {
    // prlimit sets the file size limit on the program only. The program path and the settings
    // reach the script as $0 and $1 so that they stay quoted. PIPESTATUS[0] returns the program's
    // status rather than cat's.
    return RunProcess({"bash", "-c",
                       "prlimit --fsize=" + std::to_string(limit) +
                           " -- \"$0\" export --settings \"$1\" 2>&1 | cat; "
                           "exit ${PIPESTATUS[0]}",
                       ZURAREZI_CLI, settings},
                      {}, 60);
}

// The files of a folder of settings files other than their locks and the
// records of their exports, which the program makes and keeps.
std::vector<std::string> SettingsFiles(const TempFolder& folder) {
    std::vector<std::string> names = FileNamesIn(folder.Path());
    std::erase_if(names, [](const std::string& name) {
        return name.ends_with(".lock") || name.ends_with(".activity");
    });
    return names;
}

struct TFormat {
    const char* name;
    const char* format;
    std::vector<std::string> sites;
    TKeys extra;
};

enum class TFault { LimitWhileAppending, LimitWhileReplacing, DeviceFull };

const char* FaultName(TFault fault) {
    switch (fault) {
    case TFault::LimitWhileAppending:
        return "file size limit, AppendFile=YES";
    case TFault::LimitWhileReplacing:
        return "file size limit, AppendFile=NO";
    case TFault::DeviceFull:
        return "/dev/full";
    }
    return "";
}

// A group of each format on a day of readings; each fault hits its export,
// which must leave every file as it was and the start where it was, say why,
// and end with status 1. The export after it writes what an undisturbed one
// would have.
TEST(OutputFaults, AFailedWriteLeavesTheFilesAndTheStartAndTheNextRunWritesEachReadingOnce) {
    const TFormat formats[] = {
        {"ASCII", "ASCII", {"A.Stage", "A.Rain", "B.Flow"}, {}},
        {"EXCEL", "EXCEL", {"A.Stage", "B.Flow"}, {}},
        {"MIKE11", "MIKE11", {"A.Stage", "B.Flow"}, {}},
        {"SHEF .A", "SHEF", {"A.Stage", "A.Rain"}, {}},
        {"SHEF .E",
         "SHEF",
         {"A.Stage", "B.Flow"},
         {{"SHEFFormat", ".E"}, {"DataInterval", "00:10:00"}}},
    };
    const TFault faults[] = {TFault::LimitWhileAppending, TFault::LimitWhileReplacing,
                             TFault::DeviceFull};
    // The database is built once and read by all fifteen combinations.
    TestDataSource source(Backend::Sqlite);
    source.Database().Execute(DayRows());
    const std::string database = DatabaseText(source);

    for (const TFormat& f : formats) {
        for (const TFault fault : faults) {
            SCOPED_TRACE(std::string(f.name) + ", " + FaultName(fault));
            TempFolder run;
            TempFolder reference;
            TempFolder settingsFolder;
            const bool devFull = fault == TFault::DeviceFull;
            // /dev/full receives the group's output directly; the other faults write into a folder
            // of their own.
            const std::string output = devFull ? "/dev/full" : run.File("out.txt");
            TKeys keys = {{"Enable", "YES"},
                          {"Start", "01/05/2004 00:00:00"},
                          {"Stop", "01/05/2004 06:00:00"},
                          {"AppendFile", fault == TFault::LimitWhileAppending ? "YES" : "NO"}};
            keys.insert(keys.end(), f.extra.begin(), f.extra.end());
            const std::string settings = settingsFolder.File("ZURarezi.NFG");
            std::string text =
                GroupsText({{"G", GroupKeys(f.format, output, f.sites, keys)}}) + database;
            std::string referenceSettings;
            long limit = 0;
            std::string reason = "No space left on device";
            if (!devFull) {
                // An earlier export made the file the faulty one finds.
                WriteFileText(settings, text);
                const ProcessResult earlier = Export(settings);
                ASSERT_EQ(earlier.exitCode, 0) << earlier.output;
                // Moving Stop to the next day leaves the faulty run readings after 06:00 to write.
                // The check confirms that the earlier export moved Start away from 00:00.
                text = Replaced(ReadFileText(settings), "Stop=01/05/2004 06:00:00",
                                "Stop=01/06/2004 00:00:00");
                ASSERT_NE(StartIn(text), "01/05/2004 00:00:00");
                WriteFileText(settings, text);
                // The undisturbed export from the same start, into a copy.
                WriteFileText(reference.File("out.txt"), ReadFileText(output));
                referenceSettings = settingsFolder.File("Reference.NFG");
                WriteFileText(referenceSettings, Replaced(text, output, reference.File("out.txt")));
                const ProcessResult undisturbed = Export(referenceSettings);
                ASSERT_EQ(undisturbed.exitCode, 0) << undisturbed.output;
                // The limit falls in the middle of what the export writes.
                const long before = fault == TFault::LimitWhileAppending
                                        ? static_cast<long>(fs::file_size(output))
                                        : 0;
                const long after = static_cast<long>(fs::file_size(reference.File("out.txt")));
                ASSERT_GT(after - before, 400);
                limit = before + (after - before) / 2;
                // The settings text must fit below the limit, so the limit can only stop the
                // output.
                ASSERT_GT(limit, static_cast<long>(text.size()));
                reason = "File too large";
            } else {
                // /dev/full has no earlier output, so there is no earlier export, reference or
                // limit, and the device fails the write.
                WriteFileText(settings, text);
            }
            const TFiles outputsBefore = FilesIn(run.Path());
            const std::vector<std::string> settingsFilesBefore = SettingsFiles(settingsFolder);

            const ProcessResult failed =
                devFull ? Export(settings) : ExportUnderLimit(settings, limit);
            EXPECT_EQ(failed.exitCode, 1) << failed.output;
            bool reported = false;
            size_t line = 0;
            // Only lines that end in a newline are scanned. A report must hold the indented "Error
            // 13" prefix and the output path, and must end with the reason.
            for (size_t end; (end = failed.output.find('\n', line)) != std::string::npos;
                 line = end + 1) {
                const std::string posted = failed.output.substr(line, end - line);
                if (Contains(posted, "    Error 13") && Contains(posted, output) &&
                    posted.ends_with(": " + reason))
                    reported = true;
            }
            EXPECT_TRUE(reported) << failed.output;
            EXPECT_EQ(FilesIn(run.Path()), outputsBefore);
            EXPECT_EQ(ReadFileText(settings), text);
            EXPECT_EQ(SettingsFiles(settingsFolder), settingsFilesBefore);
            // The device must still be a character device with no ".full" entry beside it in /dev.
            // No retry follows, because the device cannot take a successful write.
            if (devFull) {
                struct stat info {};
                EXPECT_EQ(::stat("/dev/full", &info), 0);
                EXPECT_TRUE(S_ISCHR(info.st_mode));
                for (const auto& entry : fs::directory_iterator("/dev"))
                    EXPECT_FALSE(entry.path().filename().string().starts_with(".full"))
                        << entry.path();
                continue;
            }

            // Without the limit, the export must produce the reference bytes, leave only out.txt
            // in its folder, and save the reference's start, which differs from the start left
            // after the failed run.
            const ProcessResult again = Export(settings);
            EXPECT_EQ(again.exitCode, 0) << again.output;
            EXPECT_EQ(ReadFileText(output), ReadFileText(reference.File("out.txt")));
            EXPECT_EQ(FileNamesIn(run.Path()), std::vector<std::string>{"out.txt"});
            EXPECT_EQ(StartIn(ReadFileText(settings)), StartIn(ReadFileText(referenceSettings)));
            EXPECT_NE(StartIn(ReadFileText(settings)), StartIn(text));
        }
    }
}

} // namespace
