#include "bench/BenchSupport.h"
#include "bench/SqliteData.h"
#include "support/Format.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

// Whole "zurarezi-cli export" runs of sensors x readings rows from SQLite
// (default 10 x 1,000,000), one process per run, so that each run's peak
// memory is its own: an aligned merge-form group, an aligned interval-form
// group that adds missing records, and a sequential group. Each is set against
// the sqlite3 command line writing the same rows of the same queries into a
// file. Best time of three runs; the peak is the largest of the three.
//
//   scale_bench [SENSORS [READINGS]]
namespace {

using namespace bench;

constexpr int Runs = 3;

struct TForm {
    const char* group;
    const char* name;
    const char* keys;
};

const TForm Forms[] = {
    {"Merge", "aligned, merge form", "AlignData=YES\n"},
    {"Interval", "aligned, interval form, missing records",
     "AlignData=YES\nDataInterval=00:01:00\nAddMissingRecords=YES\nMissingData=-9999\n"},
    {"Sequential", "sequential", "AlignData=NO\n"},
};

std::string SettingsText(const std::filesystem::path& folder, const std::string& dsn, int sensors,
                         TimeValue stop) {
    std::string poll;
    std::string entries;
    for (int site = 1; site <= sensors; ++site) {
        if (site > 1)
            poll += ',';
        poll += std::to_string(site);
        entries += FormatText("POLL%w=%p.STAGE\n", {site, SiteName(site)});
    }
    std::string text = "[Export]\nTotalPollGroups=3\nPollGroups=Merge,Interval,Sequential\n\n";
    for (const TForm& form : Forms) {
        text += FormatText("[PollGroup:%p]\nFormat=ASCII\nEnable=YES\nTimeBoundary=0\n"
                           "Start=%j\nStop=%j\nOutputFile=%p\nOutputHeader=NO\n",
                           {form.group, Start, stop, (folder / form.group).string() + ".txt"});
        text += form.keys;
        text += FormatText("TotalSites=%w\nPOLL=%p\n", {sensors, poll}) + entries + "\n";
    }
    return text + "[Primary Database Settings]\nODBC Data Source=" + dsn +
           "\nODBC Username=\nODBC Password=\n";
}

} // namespace

int main(int argc, char** argv) {
    const int sensors = argc > 1 ? std::atoi(argv[1]) : 10;
    const int readings = argc > 2 ? std::atoi(argv[2]) : 1000000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zurarezi-scale-bench-" + std::to_string(getpid()));
    const std::string dsn = "NVSCALEBENCH";
    const long long rows = static_cast<long long>(sensors) * readings;
    Clock::time_point start = Clock::now();
    MakeDatabase(folder, dsn, sensors, readings);
    std::printf("%d sensors x %d readings = %lld rows generated into SQLite in %.1f s\n", sensors,
                readings, rows, Seconds(start));
    const std::string environment =
        "ODBCINI=" + (folder / "odbc.ini").string() + " ODBCSYSINI=" + folder.string() + " ";
    const TimeValue stop = StopOf(sensors, readings);

    const std::string dumpFile = (folder / "dump.csv").string();
    TMeasured dump{1e9, 0, 0};
    for (int run = 0; run < Runs; ++run) {
        const TMeasured measured = RunMeasured("sqlite3 -csv " + (folder / "nerovale.db").string() +
                                               " \"" + DumpSql(sensors, stop) + "\" > " + dumpFile);
        if (measured.status != 0) {
            std::fprintf(stderr, "sqlite3 failed\n");
            return 1;
        }
        dump.seconds = std::min(dump.seconds, measured.seconds);
        dump.peakMegabytes = std::max(dump.peakMegabytes, measured.peakMegabytes);
    }
    const long long dumped = CountLines(dumpFile);

    const std::string settings = (folder / "ZURarezi.NFG").string();
    for (const TForm& form : Forms) {
        TMeasured best{1e9, 0, 0};
        const std::string output = (folder / form.group).string() + ".txt";
        for (int run = 0; run < Runs; ++run) {
            // Each run from the same start, into a new file.
            std::ofstream(settings, std::ios::binary) << SettingsText(folder, dsn, sensors, stop);
            std::filesystem::remove(output);
            const TMeasured measured =
                RunMeasured(environment + ZURAREZI_CLI + " export --detail low --settings " +
                            settings + " " + form.group + " > /dev/null");
            if (measured.status != 0 || !std::filesystem::exists(output)) {
                std::fprintf(stderr, "%s: the export failed\n", form.name);
                return 1;
            }
            best.seconds = std::min(best.seconds, measured.seconds);
            best.peakMegabytes = std::max(best.peakMegabytes, measured.peakMegabytes);
        }
        std::printf("%-42s %8.3f s  %5.2f x sqlite3  peak %5ld MB  %10lld lines\n", form.name,
                    best.seconds, best.seconds / dump.seconds, best.peakMegabytes,
                    static_cast<long long>(CountLines(output)));
    }
    std::printf("%-42s %8.3f s                peak %5ld MB  %10lld lines\n",
                "sqlite3 -csv of the same queries", dump.seconds, dump.peakMegabytes, dumped);
    std::filesystem::remove_all(folder);
    if (dumped != rows) {
        std::fprintf(stderr, "sqlite3 dumped %lld rows, %lld were generated\n", dumped, rows);
        return 1;
    }
    return 0;
}
