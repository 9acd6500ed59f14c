/*
 * Times the export engine's series assembly and record writing on in-memory series, with no
 * database. main drives one TExportRun through the steps in a fixed order: pre-fill and row
 * intake, the interval form of BuildAlignedRows, the merge form with shared and then distinct
 * times, writing the merged records, and the sequential form with its writing. Fill and Group
 * rebuild the series and settings each step needs, and PutGroup stores them at index 0, the index
 * the run was made with. Each step prints rows per second and peak memory, and the build steps
 * exit with 1 when the record count differs from what the data's shape implies.
 */
#include "bench/BenchSupport.h"
#include "engine/Expdata.h"
#include "engine/ExportRun.h"
#include "support/Format.h"
#include "support/TimeValue.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// Series assembly and writing without a database: 10 sensors with the given
// number of readings each (default 100,000: 1,000,000 rows), every 15 minutes.
namespace {

using namespace bench;

// Sensors times readings is the row count each report line divides by.
constexpr int Sensors = 10;
// Readings lie Step apart, the 15 minutes of the file comment; Group's Stop and the interval
// form's DataInterval use the same Step.
constexpr int Step = 900;
const TimeValue First = EncodeTimeValue(2004, 1, 1, 0, 0, 0);

// The rate is rows / seconds / 1e6; for example, 1,000,000 rows in 0.5 s print 2.00 million
// rows/s.
void Report(const char* what, long rows, double seconds) {
    std::printf("%-44s %9ld rows %7.3f s %6.2f million rows/s  peak %ld MB\n", what, rows, seconds,
                rows / seconds / 1e6, PeakMegabytes());
}

// Every sensor has a reading at every time; with shift, sensor i is i
// seconds late, so that no two sensors share a time.
void Fill(TExportRun& run, int readings, int shift) {
    // Clearing first keeps exactly Sensors series in the run; otherwise the new series would be
    // pushed after the last step's.
    run.PrimarySeries.clear();
    // One buffer serves every row and is cleared before each FormatAppend, so no new string is
    // made per row.
    std::string time;
    for (int i = 0; i < Sensors; ++i) {
        auto series = std::make_unique<TDataList>();
        for (int j = 0; j < readings; ++j) {
            time.clear();
            // With shift 1, sensor 3's third reading lies at First + 1800 + 3 s; the largest lag,
            // 9 s, stays well inside one Step.
            FormatAppend(time, "%j", {First + j * Step + i * shift});
            series->Append(time, "12.345");
        }
        run.PrimarySeries.push_back(std::move(series));
    }
}

TIniRecord Group(const std::string& output, int readings) {
    TIniRecord group;
    group.Format = "ASCII";
    group.AlignData = true;
    group.Start = FormatText("%j", {First});
    // Stop is readings * Step after First, one Step past the last reading; 100,000 readings give
    // 90,000,000 s.
    group.Stop = FormatText("%j", {First + readings * Step});
    group.OutputFile = output;
    group.MissingData = "-9999";
    return group;
}

// The ASCII options go under the group's format name at the same index, and each step calls this
// before building, so the stored group matches that step's settings.
void PutGroup(TExpdata& engine, const TIniRecord& group) {
    TASCIIRec options;
    options.DateFormat = "MM/DD/YYYY";
    options.TimeFormat = "HH:MM:SS";
    options.Separator.assign(1, ',');
    engine.GroupStore().PutGroup(group, 0);
    engine.GroupStore().PutAsciiOptions(options, 0, group.Format);
}

} // namespace

int main(int argc, char** argv) {
    // The first argument is the readings per sensor; std::stoi throws on text that is not a
    // number.
    const int readings = argc > 1 ? std::stoi(argv[1]) : 100000;
    const long rows = static_cast<long>(readings) * Sensors;
    const std::string output =
        (std::filesystem::temp_directory_path() / ("assembly_bench_" + std::to_string(getpid())))
            .string();
    TExpdata engine;
    TExportRun run(engine, 0);

    // Pre-fill every sensor, then take in one row per slot.
    {
        TIniRecord group = Group(output, readings);
        // These two settings live only on this local group, which PreFillSeries and TakeInRow get
        // directly; nothing here is stored with PutGroup.
        group.AddMissingRecords = true;
        group.DataInterval = Step;
        run.PrimarySeries.clear();
        const auto start = Clock::now();
        std::string time;
        for (int i = 0; i < Sensors; ++i) {
            auto series = std::make_unique<TDataList>();
            const std::string sensor = std::to_string(i);
            // The series is pre-filled from one Step before the first reading, then every row is
            // taken in with both its TimeValue and its "%j" text.
            run.PreFillSeries(*series, "A", sensor, group, First - Step);
            for (int j = 0; j < readings; ++j) {
                time.clear();
                FormatAppend(time, "%j", {First + j * Step});
                run.TakeInRow(*series, First + j * Step, time, "12.345", "A", sensor, group);
            }
            run.PrimarySeries.push_back(std::move(series));
        }
        Report("pre-fill and intake", rows, Seconds(start));
    }

    // Interval form over the pre-filled series.
    {
        TIniRecord group = Group(output, readings);
        group.DataInterval = Step;
        PutGroup(engine, group);
        const auto start = Clock::now();
        // The stored group now has DataInterval set, and the check wants exactly one record per
        // slot, that is, readings records.
        run.BuildAlignedRows(Sensors, ",");
        Report("aligned, interval form", rows, Seconds(start));
        if (run.RowTimes.Count() != static_cast<size_t>(readings)) {
            std::printf("interval form gave %zu records\n", run.RowTimes.Count());
            return 1;
        }
    }

    // Merge form: shared times (one record per time), then distinct times
    // (one record per row).
    for (const int shift : {0, 1}) {
        // Fill replaces the pre-filled series, so the merge form works on plain series.
        Fill(run, readings, shift);
        PutGroup(engine, Group(output, readings));
        const auto start = Clock::now();
        run.BuildAlignedRows(Sensors, ",");
        Report(shift == 0 ? "aligned, merge form, shared times" : "aligned, merge form, own times",
               rows, Seconds(start));
        // With shift 0 all sensors share each time, giving readings records; with shift 1 every
        // row has its own time, giving rows records. For 100 readings that is 100 or 1,000.
        const size_t expected =
            shift == 0 ? static_cast<size_t>(readings) : static_cast<size_t>(rows);
        // The merge form must also have consumed every series, which AllSeriesEmpty checks.
        if (run.RowTimes.Count() != expected || !run.AllSeriesEmpty(Sensors)) {
            std::printf("merge form gave %zu records\n", run.RowTimes.Count());
            return 1;
        }
    }

    // Writing the merged records, then sequential records.
    {
        const auto start = Clock::now();
        // This writes the records left by the last merge step, the one with distinct times.
        run.WriteRecords("", "");
        Report("write merged records", rows, Seconds(start));
    }
    {
        Fill(run, readings, 0);
        TIniRecord group = Group(output, readings);
        // AlignData false selects the sequential build for this step.
        group.AlignData = false;
        PutGroup(engine, group);
        auto start = Clock::now();
        run.BuildSequentialRows(Sensors);
        Report("sequential records", rows, Seconds(start));
        start = Clock::now();
        run.WriteRecords("", "");
        Report("write sequential records", rows, Seconds(start));
    }
    std::filesystem::remove(output);
    return 0;
}
