// TExportRun: the record lines and header lines of ASCII, EXCEL and MIKE11 files.

#include "engine/ExportRun.h"

#include "engine/DateTimeFields.h"
#include "engine/GroupSettings.h"
#include "engine/HeaderParameters.h"
#include "settings/IniValues.h"
#include "support/CalendarDateTime.h"
#include "support/Format.h"
#include "support/Regional.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

namespace {

// line = JoinNonEmpty(line, separator, part), without a new text per record.
void AppendJoined(std::string& line, std::string_view separator, std::string_view part) {
    if (!line.empty())
        line.append(separator);
    line.append(part);
}

// line = JoinNonEmpty(part, separator, line).
void PrependJoined(std::string& line, std::string_view separator, std::string_view part) {
    if (part.empty())
        return;
    line.insert(0, separator);
    line.insert(0, part);
}

std::string DateTimeTitle(const TASCIIRec& options, const std::string& separator) {
    return options.DateTimeOne ? std::string("DATE TIME") : "DATE" + separator + "TIME";
}

} // namespace

void TExportRun::BeginHeaderValues() {
    headerValues_.emplace();
    if (record_.Format == "MIKE11")
        unitLabels_.emplace();
}

void TExportRun::ReadHeaderValues(const TSiteRec& entry) {
    // The header lookups read the database queried last: the secondary one
    // when it is in use.
    TOdbcConnection* database = databases_.UseSecond ? databases_.Secondary : databases_.Primary;
    if (!record_.AlignData)
        AddHeaderValue(entry.Site + "." + entry.Sensor);
    else if (record_.Format == "MIKE11")
        queries_.ReadMike11Labels(database, entry.Site, entry.Sensor, &*headerValues_,
                                  unitLabels_ ? &*unitLabels_ : nullptr);
    else
        queries_.ReadSiteHeaderValues(database, entry.Site, ascii_, &*headerValues_);
}

std::string TExportRun::TitleRecord() {
    const TASCIIRec& options = ascii_;
    const std::string separator = SeparatorText(options);
    std::string titles;
    for (const THeaderParameter& parameter : HeaderParameters) {
        if (options.*parameter.flag && parameter.title != nullptr)
            AppendJoined(titles, separator, parameter.title);
    }
    return titles;
}

std::string TExportRun::SiteSensorLabels(const TSiteList& sites) {
    const std::string separator = SeparatorText(ascii_);
    std::string labels;
    for (const TSiteRec& entry : sites)
        AppendJoined(labels, separator, entry.Site + "." + entry.Sensor);
    return labels;
}

std::string TExportRun::WriteHeader(const std::string& columnLabels, bool existed) {
    const TASCIIRec& options = ascii_;
    const bool mike11 = record_.Format == "MIKE11";
    const std::string separator = SeparatorText(options);
    std::string line1 = mike11 ? "Time" : "";
    std::string line2 = mike11 ? "Unit" : "";
    std::string line3;
    if (!options.OutputHeader)
        return line1;
    if (options.CustomHeader && !mike11) {
        if (existed && !options.PollHeader)
            return line1;
        if (!options.CustomText1.empty())
            outputFile_.WriteLine(options.CustomText1);
        if (!options.CustomText2.empty())
            outputFile_.WriteLine(options.CustomText2);
        return options.CustomText2;
    }
    if (existed && !options.PollHeader)
        return line1;
    if (headerValues_) {
        for (size_t i = 0; i < headerValues_->Count(); ++i) {
            AppendJoined(line1, separator, (*headerValues_)[i]);
            if (mike11) {
                const bool unit = unitLabels_ && i < unitLabels_->Count();
                AppendJoined(line2, separator, unit ? (*unitLabels_)[i] : std::string_view());
                line3 = options.CustomText1;
            }
        }
    }
    if (!mike11 && options.HeaderText) {
        const std::string titles = TitleRecord();
        const std::string dateTime = DateTimeTitle(options, separator);
        if (!titles.empty() && options.HeaderFirst)
            line3 = titles + separator + dateTime + separator + columnLabels;
        else if (!titles.empty())
            line3 = dateTime + separator + titles + separator + columnLabels;
        else if (options.HeaderFirst)
            line3 = separator + dateTime + separator + columnLabels;
        outputFile_.WriteLine(line3);
    }
    if (options.HeaderPos == "TOP") {
        const bool noDate = AsciiUpper(options.DateFormat) == "NO DATE";
        const bool noTime = AsciiUpper(options.TimeFormat) == "NO TIME";
        if (!mike11 && options.HeaderFirst) {
            std::string formats = line1;
            if (!noDate)
                formats = JoinNonEmpty(line1, separator, options.DateFormat);
            if (!noTime)
                formats = JoinNonEmpty(formats, separator, options.TimeFormat);
            line1 = formats + separator + columnLabels;
        } else if (!mike11) {
            std::string formats;
            if (!noDate)
                formats = options.DateFormat;
            if (!noTime)
                formats = JoinNonEmpty(formats, options.DateTimeOne ? " " : separator,
                                       options.TimeFormat);
            line1 = line1.empty() ? formats : JoinNonEmpty(formats, separator, line1);
            line1 += separator + columnLabels;
        }
        if (mike11)
            outputFile_.WriteLine(line3);
        outputFile_.WriteLine(line1);
        if (mike11)
            outputFile_.WriteLine(line2);
    }
    return line1;
}

void TExportRun::BeginRecords(const std::string& columnLabels) {
    TRecordWriting& w = writing_;
    w = TRecordWriting{};
    w.record = record_;
    w.options = ascii_;
    w.columnLabels = columnLabels;
    w.separator = SeparatorText(w.options);
    w.timeSeparator = w.options.DateTimeOne ? std::string(" ") : w.separator;
    w.noDate = AsciiUpper(w.options.DateFormat) == "NO DATE";
    w.noTime = AsciiUpper(w.options.TimeFormat) == "NO TIME";
    w.headerAlways = w.options.OutputHeader && AsciiUpper(w.options.HeaderPos) == "ALWAYS";
    w.openName = w.record.OutputFile;
    BeginWritingPass();
}

void TExportRun::WriteRecord(std::string_view time, std::string_view text, std::string_view label) {
    TRecordWriting& w = writing_;
    const TASCIIRec& options = w.options;
    const std::string& separator = w.separator;
    TimeValue t = 0;
    ScanText(time, "%j", {&t});
    bool existed = false;
    const bool opened =
        OpenRecordFile(w.record.OutputFile, t, w.record.AppendFile, w.openName, existed);
    if (w.record.AlignData && opened)
        w.header = WriteHeader(w.columnLabels, existed);
    line_.clear();
    if (!w.noDate)
        line_.append(FormatDateField(options.DateFormat, t, w.record.Use24Hour));
    if (!w.noTime)
        AppendJoined(line_, w.timeSeparator,
                     FormatTimeField(options.TimeFormat, t, w.record.Use24Hour));
    if (w.record.AlignData && w.headerAlways) {
        if (options.HeaderFirst)
            PrependJoined(line_, separator, w.header);
        else
            AppendJoined(line_, separator, w.header);
    } else if (!w.record.AlignData && options.OutputHeader) {
        if (options.HeaderFirst) {
            line_.insert(0, separator);
            line_.insert(0, label);
        } else {
            line_.append(separator).append(label);
        }
    }
    // An aligned row whose first field is empty brings its own separator.
    if (separator.size() == 1 && !text.empty() && text[0] == separator[0])
        line_.append(text);
    else
        AppendJoined(line_, separator, text);
    if (options.Extra)
        AppendJoined(line_, separator, options.ExtraField);
    outputFile_.WriteLine(line_);
    ++w.records;
}

TimeValue TExportRun::WriteSeriesRecords(const std::vector<TSeriesStream*>& series,
                                         const std::string& separator) {
    const TRecordSink write = [this](std::string_view time, std::string_view text,
                                     std::string_view label) { WriteRecord(time, text, label); };
    return writing_.record.AlignData ? AlignedRecords(series, separator, write)
                                     : SequentialRecords(series, write);
}

TWriteStatus TExportRun::EndRecords(const std::string& lastText) {
    if (writing_.records == 0) {
        report_.Post(NoDataMessage(writing_.record.Start));
        return TWriteStatus::NoData;
    }
    outputFile_.Flush();
    CloseOutputFile();
    report_.Post(FormatText("Data exported to \"%p\", Last data: \"%p\"", {outputName_, lastText}));
    return TWriteStatus::Written;
}
