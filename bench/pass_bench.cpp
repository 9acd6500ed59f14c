/*
 * Times one "zurarezi-cli export" pass over many small groups, each of SensorsPerGroup sensors
 * with its own output file, beside sqlite3 running every sensor's data query into one CSV file.
 * MeasurePass builds the database for groups x SensorsPerGroup sensors, writes settings derived
 * from the group count by SettingsText, and runs the dump and the pass each runs times through
 * RunMeasured, keeping the least time and the largest peak. Before each pass, prepare rebuilds the
 * output folder and settings and removes the activity file, so every pass starts alike. One more
 * pass under strace gives the flush count.
 */
#include "app/core/Password.h"
#include "bench/BenchSupport.h"
#include "bench/SqliteData.h"
#include "support/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// A pass of many small groups, as a network with a group per station makes
// it: "zurarezi-cli export" of GROUPS groups (default 1,000 and then twice as
// many) of 4 sensors with READINGS readings each (default 96, a day of
// 15-minute readings), one output file per group, on SQLite. Set against
// sqlite3 -csv running the same data queries, one per sensor, into one file.
// Best time of three (or --runs N); the peak is the largest. The flushes
// (fsync, fdatasync, syncfs) of one more pass are counted with strace when it
// is installed.
//
//   pass_bench [--runs N] [GROUPS [READINGS]]
namespace {

using namespace bench;

// Each group polls this many consecutive sites, and the database has groups times this many
// sensors.
constexpr int SensorsPerGroup = 4;

// Group g polls sites (g - 1) * 4 + 1 to g * 4, so G0002 gets SITE05 to SITE08; the names G0001,
// G0002, and so on are joined with commas for PollGroups.
std::string SettingsText(const std::filesystem::path& folder, int groups, TimeValue stop) {
    std::string names;
    for (int group = 1; group <= groups; ++group) {
        if (group > 1)
            names += ',';
        names += FormatText("G%04w", {group});
    }
    std::string text =
        FormatText("[Export]\nTotalPollGroups=%w\nPollGroups=%p\n\n", {groups, names});
    for (int group = 1; group <= groups; ++group) {
        const std::string name = FormatText("G%04w", {group});
        text += FormatText(
            "[PollGroup:%p]\nFormat=ASCII\nEnable=YES\nTimeBoundary=0\n"
            "Start=%j\nStop=%j\nOutputFile=%p\nOutputHeader=NO\nAlignData=YES\n"
            "TotalSites=%w\nPOLL=1,2,3,4\n",
            {name, Start, stop, (folder / "out" / name).string() + ".txt", SensorsPerGroup});
        for (int k = 1; k <= SensorsPerGroup; ++k)
            text +=
                FormatText("POLL%w=%p.STAGE\n", {k, SiteName((group - 1) * SensorsPerGroup + k)});
        text += "\n";
    }
    return text +
           "[Primary Database Settings]\nODBC Data Source=NVPASSBENCH\nODBC Username=\n"
           "ODBC Password=" +
           EncodePassword("") + "\n";
}

// The flushes a command makes, counted by strace; -1 without strace.
long CountFlushes(const std::string& command, const std::filesystem::path& folder) {
    // command -v fails when strace is absent, and then -1 stands for no count.
    if (std::system("command -v strace > /dev/null") != 0)
        return -1;
    const std::string log = (folder / "strace.log").string();
    // -f follows child processes, and -c writes a summary table of the three calls to the log.
    Run("strace -f -c -o " + log + " -e trace=fsync,fdatasync,syncfs " + command);
    std::ifstream in(log);
    long flushes = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string percent, seconds, perCall, calls, errors, name;
        fields >> percent >> seconds >> perCall >> calls;
        // A line has an errors column only when a call failed.
        if (!(fields >> errors))
            continue;
        // With only five fields, the fifth one read was the call name, so it moves from errors to
        // name.
        if (!(fields >> name))
            name = errors;
        if (name == "fsync" || name == "fdatasync" || name == "syncfs")
            flushes += std::atol(calls.c_str());
    }
    return flushes;
}

// best and dump keep the least seconds and the largest peak; flushes stays -1 without strace, and
// files counts the output files.
struct TPass {
    TMeasured best{1e9, 0, 0};
    TMeasured dump{1e9, 0, 0};
    long flushes = -1;
    long long files = 0;
};

TPass MeasurePass(int groups, int readings, int runs) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zurarezi-pass-bench-" + std::to_string(getpid()));
    // Removing and recreating the folder starts each size from an empty folder.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const int sensors = groups * SensorsPerGroup;
    MakeDatabase(folder, "NVPASSBENCH", sensors, readings);
    setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
    setenv("ODBCSYSINI", folder.c_str(), 1);
    const TimeValue stop = StopOf(sensors, readings);

    TPass pass;
    const std::string sqlFile = (folder / "dump.sql").string();
    // sqlite3 reads .mode csv and then the semicolon-joined queries from its standard input.
    std::ofstream(sqlFile) << ".mode csv\n" << DumpSql(sensors, stop) << "\n";
    const std::string dumpCommand = "sqlite3 " + (folder / "nerovale.db").string() + " < " +
                                    sqlFile + " > " + (folder / "dump.csv").string();
    for (int run = 0; run < runs; ++run) {
        const TMeasured measured = RunMeasured(dumpCommand);
        if (measured.status != 0) {
            std::fprintf(stderr, "sqlite3 failed\n");
            std::exit(1);
        }
        pass.dump.seconds = std::min(pass.dump.seconds, measured.seconds);
        pass.dump.peakMegabytes = std::max(pass.dump.peakMegabytes, measured.peakMegabytes);
    }
    const long long dumped = CountLines((folder / "dump.csv").string());

    const std::string settings = (folder / "ZURarezi.NFG").string();
    const std::string exportCommand = std::string(ZURAREZI_CLI) +
                                      " export --detail low --settings " + settings + " > " +
                                      (folder / "export.log").string();
    // Each pass from the same starts, into new files.
    const auto prepare = [&] {
        std::filesystem::remove_all(folder / "out");
        std::filesystem::create_directories(folder / "out");
        std::ofstream(settings, std::ios::binary) << SettingsText(folder, groups, stop);
        // The activity file is removed, so a pass does not find the previous pass's file.
        std::filesystem::remove(settings + ".activity");
    };
    for (int run = 0; run < runs; ++run) {
        prepare();
        const TMeasured measured = RunMeasured(exportCommand);
        if (measured.status != 0) {
            std::fprintf(stderr, "the pass failed; see %s\n", (folder / "export.log").c_str());
            std::exit(1);
        }
        pass.best.seconds = std::min(pass.best.seconds, measured.seconds);
        pass.best.peakMegabytes = std::max(pass.best.peakMegabytes, measured.peakMegabytes);
    }
    long long exported = 0;
    // Each output file counts once, and exported sums their lines.
    for (const auto& file : std::filesystem::directory_iterator(folder / "out")) {
        ++pass.files;
        exported += CountLines(file.path().string());
    }
    // The strace pass is prepared like the timed passes, so its flushes are those of a normal
    // pass.
    prepare();
    pass.flushes = CountFlushes(exportCommand, folder);
    std::filesystem::remove_all(folder);
    // The pass must give one file per group and some lines, and sqlite3 must give one line per
    // generated row.
    if (pass.files != groups || dumped != static_cast<long long>(sensors) * readings ||
        exported == 0) {
        std::fprintf(stderr, "%lld files of %d groups, %lld lines; sqlite3 wrote %lld rows\n",
                     pass.files, groups, exported, dumped);
        std::exit(1);
    }
    return pass;
}

} // namespace

int main(int argc, char** argv) {
    int runs = 3;
    std::vector<int> numbers;
    // --runs N sets the runs, at least 1; every other argument is a number, taken in order as
    // groups and readings.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(std::atoi(argv[++i]), 1);
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    const int groups = !numbers.empty() ? numbers[0] : 1000;
    const int readings = numbers.size() > 1 ? numbers[1] : 96;
    std::printf("%-7s %8s %9s %9s %7s %8s %9s\n", "groups", "rows", "pass s", "sqlite3 s", "ratio",
                "flushes", "peak MB");
    double first = 0;
    // The given count, then twice as many; a ratio near 2.00 means time grows linearly with
    // groups.
    for (const int count : {groups, 2 * groups}) {
        const TPass pass = MeasurePass(count, readings, runs);
        std::printf("%-7d %8lld %9.3f %9.3f %6.1fx %8ld %9ld\n", count,
                    static_cast<long long>(count) * SensorsPerGroup * readings, pass.best.seconds,
                    pass.dump.seconds, pass.best.seconds / pass.dump.seconds, pass.flushes,
                    pass.best.peakMegabytes);
        // first stays 0 until the first size's time is stored, so only the second size prints the
        // ratio.
        if (first == 0)
            first = pass.best.seconds;
        else
            std::printf("twice the groups take %.2f times as long\n", pass.best.seconds / first);
    }
    return 0;
}
