#include "app/core/Password.h"
#include "bench/BenchSupport.h"
#include "bench/SqliteData.h"
#include "support/Format.h"
#include "tests/dbfixture/OdbcConfig.h"
#include "tests/dbfixture/TestDatabase.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Whole "zurarezi-cli export" runs of sensors x readings rows (default 10 x
// 1,000,000), one process per run, so that each run's peak memory is its own:
// an aligned merge-form group, an aligned interval-form group that adds
// missing records, a sequential group, and SHEF .A and .E groups (one
// sensor a site, each .E message a whole window long). Each is set against the
// database's own client writing the same rows of the same queries into a
// file: sqlite3 -csv, or psql's \copy to CSV. Best time of three runs (or
// of --runs N); the peak is the largest.
//
// With --reference, another build of zurarezi-cli exports each group once
// first, and the files and the moved start times must come out the same.
//
//   scale_bench [--postgres] [--reference CLI] [--runs N] [SENSORS [READINGS]]
namespace {

using namespace bench;

struct TForm {
    const char* group;
    const char* name;
    const char* format;
    const char* keys;
};

const TForm Forms[] = {
    {"Merge", "aligned, merge form", "ASCII", "AlignData=YES\n"},
    {"Interval", "aligned, interval form, missing records", "ASCII",
     "AlignData=YES\nDataInterval=00:01:00\nAddMissingRecords=YES\nMissingData=-9999\n"},
    {"Sequential", "sequential", "ASCII", "AlignData=NO\n"},
    {"ShefA", "SHEF .A, aligned", "SHEF", "SHEFFormat=.A\nAlignData=YES\n"},
    {"ShefE", "SHEF .E", "SHEF", "SHEFFormat=.E\nDataInterval=00:01:00\n"},
};

struct TSource {
    std::string dsn;
    std::string user;
    std::string password;
};

std::string SettingsText(const std::filesystem::path& folder, const TSource& source, int sensors,
                         TimeValue stop) {
    std::string poll;
    std::string entries;
    for (int site = 1; site <= sensors; ++site) {
        if (site > 1)
            poll += ',';
        poll += std::to_string(site);
        entries += FormatText("POLL%w=%p.STAGE\n", {site, SiteName(site)});
    }
    std::string groups;
    for (const TForm& form : Forms) {
        if (!groups.empty())
            groups += ',';
        groups += form.group;
    }
    std::string text = FormatText("[Export]\nTotalPollGroups=%w\nPollGroups=%p\n\n",
                                  {static_cast<int32_t>(std::size(Forms)), groups});
    for (const TForm& form : Forms) {
        text += FormatText(
            "[PollGroup:%p]\nFormat=%p\nEnable=YES\nTimeBoundary=0\n"
            "Start=%j\nStop=%j\nOutputFile=%p\nOutputHeader=NO\n",
            {form.group, form.format, Start, stop, (folder / form.group).string() + ".txt"});
        text += form.keys;
        text += FormatText("TotalSites=%w\nPOLL=%p\n", {sensors, poll}) + entries + "\n";
    }
    return text + "[Primary Database Settings]\nODBC Data Source=" + source.dsn +
           "\nODBC Username=" + source.user + "\nODBC Password=" + EncodePassword(source.password) +
           "\n";
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool SameFiles(const std::string& a, const std::string& b) {
    std::ifstream first(a, std::ios::binary);
    std::ifstream second(b, std::ios::binary);
    std::vector<char> x(1 << 16);
    std::vector<char> y(1 << 16);
    while (first && second) {
        first.read(x.data(), static_cast<std::streamsize>(x.size()));
        second.read(y.data(), static_cast<std::streamsize>(y.size()));
        if (first.gcount() != second.gcount() ||
            !std::equal(x.begin(), x.begin() + first.gcount(), y.begin()))
            return false;
    }
    return first.eof() && second.eof();
}

// The group's Start line in the settings file.
std::string StartLine(const std::string& settings, const std::string& group) {
    const std::string text = FileText(settings);
    const size_t section = text.find("[PollGroup:" + group + "]");
    const size_t key = text.find("\nStart=", section);
    if (section == std::string::npos || key == std::string::npos)
        return {};
    return text.substr(key + 1, text.find_first_of("\r\n", key + 1) - key - 1);
}

// The rows of one sensor like the SQLite data's, made by the server itself.
std::string PostgresRows(int site, int readings) {
    const std::string x = std::to_string(site);
    return "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE)\n"
           "SELECT '" +
           SiteName(site) + "', 'STAGE', timestamp '" + SqliteTime(First) + "' + ((j + (j + " + x +
           " * " + std::to_string(GapShift) + ") / " + std::to_string(GapEvery) + ") * " +
           std::to_string(Step) +
           ") * interval '1 second',\n"
           "       2.0 + ((j * 7 + " +
           x + " * 13) % 1000) / 1000.0\nFROM generate_series(0, " + std::to_string(readings - 1) +
           ") AS j;\n";
}

// The client of the database writing the rows of every sensor's query.
std::string DumpCommand(bool postgres, const std::filesystem::path& folder, const DsnEntry& dsn,
                        const TSource& source, int sensors, TimeValue stop) {
    const std::string sql = DumpSql(sensors, stop);
    if (!postgres)
        return "sqlite3 -csv " + (folder / "nerovale.db").string() + " \"" + sql + "\"";
    std::string port;
    for (const auto& [key, value] : dsn.attributes) {
        if (key == "Port")
            port = value;
    }
    const std::string script = (folder / "dump.psql").string();
    std::ofstream out(script);
    for (size_t start = 0, end; (end = sql.find(';', start)) != std::string::npos; start = end + 1)
        out << "\\copy (" << sql.substr(start, end - start) << ") TO STDOUT WITH CSV\n";
    setenv("PGPASSWORD", source.password.c_str(), 1);
    return FixturePaths::PostgresBinDir() + "/psql -X -q -h 127.0.0.1 -p " + port + " -U " +
           source.user + " -d nerovale -f " + script;
}

} // namespace

int main(int argc, char** argv) {
    bool postgres = false;
    std::string reference;
    int runs = 3;
    std::vector<int> numbers;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--postgres") == 0)
            postgres = true;
        else if (std::strcmp(argv[i], "--reference") == 0 && i + 1 < argc)
            reference = argv[++i];
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(std::atoi(argv[++i]), 1);
        else
            numbers.push_back(std::atoi(argv[i]));
    }
    const int sensors = numbers.size() > 0 ? numbers[0] : 10;
    const int readings = numbers.size() > 1 ? numbers[1] : 1000000;
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("zurarezi-scale-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const long long rows = static_cast<long long>(sensors) * readings;
    const TimeValue stop = StopOf(sensors, readings);

    Clock::time_point start = Clock::now();
    TSource source{"NVSCALEBENCH", "", ""};
    DsnEntry dsn;
    std::unique_ptr<PostgresServer> server;
    std::unique_ptr<OdbcConfig> config;
    if (postgres) {
        server = std::make_unique<PostgresServer>();
        // A sensor at a time: the server's client is given a time limit.
        for (int site = 1; site <= sensors; ++site)
            server->Execute(PostgresRows(site, readings));
        server->Execute("ANALYZE NV_DATA1;");
        dsn = server->Dsn(source.dsn);
        source.user = server->UserName();
        source.password = server->Password();
        // Points ODBCINI and ODBCSYSINI at the data source for the programs run.
        config = std::make_unique<OdbcConfig>(folder.string());
        config->AddDsn(dsn);
    } else {
        MakeDatabase(folder, source.dsn, sensors, readings);
        setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        setenv("ODBCSYSINI", folder.c_str(), 1);
    }
    std::printf("%d sensors x %d readings = %lld rows generated into %s in %.1f s\n", sensors,
                readings, rows, postgres ? "PostgreSQL" : "SQLite", Seconds(start));

    const std::string dumpFile = (folder / "dump.csv").string();
    const std::string dumpCommand = DumpCommand(postgres, folder, dsn, source, sensors, stop);
    TMeasured dump{1e9, 0, 0};
    for (int run = 0; run < runs; ++run) {
        const TMeasured measured = RunMeasured(dumpCommand + " > " + dumpFile);
        if (measured.status != 0) {
            std::fprintf(stderr, "the database's own client failed\n");
            return 1;
        }
        dump.seconds = std::min(dump.seconds, measured.seconds);
        dump.peakMegabytes = std::max(dump.peakMegabytes, measured.peakMegabytes);
    }
    const long long dumped = CountLines(dumpFile);

    const std::string settings = (folder / "ZURarezi.NFG").string();
    const auto exportGroup = [&](const std::string& program, const TForm& form) {
        // Each run from the same start, into a new file.
        std::ofstream(settings, std::ios::binary) << SettingsText(folder, source, sensors, stop);
        std::filesystem::remove((folder / form.group).string() + ".txt");
        std::filesystem::remove(settings + ".activity");
        return RunMeasured(program + " export --detail low --settings " + settings + " " +
                           form.group + " > /dev/null");
    };
    bool same = true;
    for (const TForm& form : Forms) {
        const std::string output = (folder / form.group).string() + ".txt";
        // Kept as a file: a benchmark that held it would lend its memory to
        // the programs it starts, whose peak counts what they inherit.
        const std::string referenceOutput = output + ".reference";
        std::string referenceStart;
        TMeasured referenceRun;
        if (!reference.empty()) {
            referenceRun = exportGroup(reference, form);
            if (referenceRun.status != 0) {
                std::fprintf(stderr, "%s: the reference export failed\n", form.name);
                return 1;
            }
            std::filesystem::rename(output, referenceOutput);
            referenceStart = StartLine(settings, form.group);
        }
        TMeasured best{1e9, 0, 0};
        for (int run = 0; run < runs; ++run) {
            const TMeasured measured = exportGroup(ZURAREZI_CLI, form);
            if (measured.status != 0 || !std::filesystem::exists(output)) {
                std::fprintf(stderr, "%s: the export failed\n", form.name);
                return 1;
            }
            best.seconds = std::min(best.seconds, measured.seconds);
            best.peakMegabytes = std::max(best.peakMegabytes, measured.peakMegabytes);
        }
        std::string comparison;
        if (!reference.empty()) {
            const bool sameFile = SameFiles(output, referenceOutput);
            std::filesystem::remove(referenceOutput);
            const bool sameStart = StartLine(settings, form.group) == referenceStart;
            comparison = sameFile && sameStart
                             ? FormatText("  same as the reference (%p s, peak %p MB)",
                                          {FormatText("%1.3r", {referenceRun.seconds}),
                                           std::to_string(referenceRun.peakMegabytes)})
                             : std::string("  DIFFERS from the reference");
            same = same && sameFile && sameStart;
        }
        std::printf("%-42s %8.3f s  %5.2f x %-6s  peak %5ld MB  %10lld lines%s\n", form.name,
                    best.seconds, best.seconds / dump.seconds, postgres ? "psql" : "sqlite3",
                    best.peakMegabytes, static_cast<long long>(CountLines(output)),
                    comparison.c_str());
    }
    std::printf("%-42s %8.3f s                 peak %5ld MB  %10lld lines\n",
                postgres ? "psql \\copy of the same queries" : "sqlite3 -csv of the same queries",
                dump.seconds, dump.peakMegabytes, dumped);
    config.reset();
    server.reset();
    std::filesystem::remove_all(folder);
    if (dumped != rows) {
        std::fprintf(stderr, "the client wrote %lld rows, %lld were made\n", dumped, rows);
        return 1;
    }
    return same ? 0 : 1;
}
