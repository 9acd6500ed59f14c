#pragma once

#include "engine/ExportRun.h"
#include "engine/GroupSettings.h"
#include "tests/engine/EngineTestSupport.h"
#include "tests/testkit/TempFolder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using TTimedValues = std::vector<std::pair<TimeValue, std::string>>;
using TSeriesSpec = std::vector<std::optional<TTimedValues>>;
using TFiles = std::map<std::string, std::string>;

inline TimeValue Jan5(int hour, int minute = 0) {
    return At(2004, 1, 5, hour, minute);
}

// Every file of a folder with its content.
inline TFiles FilesIn(const TempFolder& folder) {
    TFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files[entry.path().filename().string()] = ReadBytes(entry.path().string());
    return files;
}

// What an export run does between its queries and its result: the series,
// header values and labels go in as the queries would have delivered them,
// then the records are assembled, written and committed.
struct TWriterRun {
    TIniRecord record;
    TASCIIRec options;
    TSiteList sites;
    TSeriesSpec series;
    std::vector<std::string> headerValues;
    std::vector<std::string> unitLabels;

    // Puts the group into the engine's store, makes the run of it there and
    // writes its records as an export does.
    TWriteStatus Run(std::optional<TExportRun>& made, TExpdata& engine, TimeValue& last) const {
        PutGroup(engine, record, options, sites);
        TExportRun& run = made.emplace(engine.GroupStore(), 0, engine.Queries(), engine.Report(),
                                       engine.Options());
        const TASCIIRec& a = run.AsciiOptions();
        const bool mike11 = record.Format == "MIKE11";
        if (a.OutputHeader) {
            run.BeginHeaderValues();
            for (const std::string& value : headerValues)
                run.AddHeaderValue(value);
            if (mike11) {
                for (const std::string& label : unitLabels)
                    run.AddUnitLabel(label);
            }
        }
        // A series whose query failed counts as empty.
        std::vector<std::unique_ptr<TFixedStream>> streams;
        std::vector<TSeriesStream*> readings;
        for (const auto& entries : series) {
            TEntries texts;
            if (entries) {
                for (const auto& [t, value] : *entries)
                    texts.emplace_back(J(t, record.Use24Hour), value);
            }
            streams.push_back(EntryStream(texts));
            readings.push_back(streams.back().get());
        }
        const std::string separator = SeparatorText(a);
        const std::string labels = (a.HeaderText || a.HeaderPos == "TOP") && !mike11
                                       ? run.SiteSensorLabels(sites)
                                       : std::string();
        run.BeginRecords(labels);
        last = run.WriteSeriesRecords(readings, separator);
        const TWriteStatus status = run.EndRecords(J(last, record.Use24Hour));
        run.CommitOutput();
        return status;
    }
};

inline TIniRecord BaseRecord() {
    TIniRecord record;
    record.Format = "ASCII";
    record.AlignData = true;
    record.Start = "01/05/2004 00:00:00";
    record.Stop = "01/06/2004 12:00:00";
    record.OutputFile = "out.txt";
    return record;
}
