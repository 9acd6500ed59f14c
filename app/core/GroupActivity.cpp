#include "app/core/GroupActivity.h"

#include "settings/IniFile.h"
#include "settings/SettingsFileIO.h"
#include "support/Format.h"
#include "support/PosixFile.h"
#include "support/TimeText.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

// The number after the first "Error " of a message; 0 without one.
int ErrorNumberOf(const std::string& line) {
    const std::string word = "Error ";
    const size_t at = line.find(word);
    if (at == std::string::npos)
        return 0;
    int number = 0;
    for (size_t i = at + word.size();
         i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0; ++i)
        number = number * 10 + (line[i] - '0');
    return number;
}

} // namespace

TActivityCounts& TActivityCounts::operator+=(const TActivityCounts& other) {
    RowsRead += other.RowsRead;
    Failures += other.Failures;
    return *this;
}

TActivityCounts TGroupActivity::Record(const TExportResult& result, const std::string& groupName,
                                       TimeValue at, TimeValue windowStart, TimeValue windowEnd) {
    LastAttempt = at;
    // The operator's cancel is no failure: the files and the start are as
    // they were, and nothing is counted.
    Cancelled = result.Cancelled();
    if (Cancelled) {
        LastError.clear();
        ErrorNumber = 0;
        return {0, 0};
    }
    if (result.Failure) {
        LastError = result.Failure->StatusLine(groupName);
        ErrorNumber = ErrorNumberOf(LastError);
        ++Failures;
        return {0, 1};
    }
    if (!result.Ran) {
        // The run posted why it refused the group.
        LastError = "PollGroup " + groupName + " was not exported; the status list says why.";
        ErrorNumber = 0;
        ++Failures;
        return {0, 1};
    }
    LastSuccess = at;
    RowsRead = result.RowsRead;
    RowsReadTotal += result.RowsRead;
    DataExported = result.DataExported;
    WindowStart = windowStart;
    WindowEnd = windowEnd;
    if (!result.OutputName.empty())
        OutputFile = result.OutputName;
    Lags = result.Lags;
    LastError.clear();
    ErrorNumber = 0;
    return {result.RowsRead, 0};
}

std::string TGroupActivity::ResultText() const {
    if (!LastAttempt)
        return {};
    if (Cancelled)
        return "cancelled";
    if (!LastError.empty())
        return ErrorNumber != 0 ? "Error " + std::to_string(ErrorNumber) : std::string("failed");
    if (!DataExported)
        return "no data";
    return std::to_string(RowsRead) + (RowsRead == 1 ? " row" : " rows");
}

namespace {

constexpr const char* SectionPrefix = "Group:";

std::string TimeText(TimeValue t) {
    return FormatText("%j", {t});
}

std::optional<TimeValue> ReadTime(const TIniFile& file, const std::string& section,
                                  const std::string& key) {
    const std::string text = file.ReadString(section, key, "");
    TimeValue t = 0;
    if (text.empty() || !ScanText(text, "%j", {&t}))
        return std::nullopt;
    return t;
}

int64_t ReadNumber(const TIniFile& file, const std::string& section, const std::string& key) {
    const std::string text = file.ReadString(section, key, "0");
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? number : 0;
}

// A text as one line of the file, whatever it held.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    return text;
}

// The keys of the nth lagging sensor: "Lag1Site", "Lag1Sensor", ...
std::string LagKey(size_t n, const char* part) {
    return "Lag" + std::to_string(n) + part;
}

std::vector<TSensorLag> ReadLags(const TIniFile& file, const std::string& section) {
    std::vector<TSensorLag> lags;
    for (size_t n = 1; file.ValueExists(section, LagKey(n, "Site")); ++n) {
        TSensorLag lag;
        lag.Site = file.ReadString(section, LagKey(n, "Site"), "");
        lag.Sensor = file.ReadString(section, LagKey(n, "Sensor"), "");
        lag.LastReading = ReadTime(file, section, LagKey(n, "LastReading")).value_or(0);
        lag.Seconds = ReadNumber(file, section, LagKey(n, "Seconds"));
        lags.push_back(std::move(lag));
    }
    return lags;
}

TGroupActivity ReadRecord(const TIniFile& file, const std::string& section) {
    TGroupActivity activity;
    activity.LastAttempt = ReadTime(file, section, "LastAttempt");
    activity.LastSuccess = ReadTime(file, section, "LastSuccess");
    activity.RowsRead = ReadNumber(file, section, "RowsRead");
    activity.DataExported = file.ReadString(section, "DataExported", "NO") == "YES";
    activity.OutputFile = file.ReadString(section, "OutputFile", "");
    activity.WindowStart = ReadTime(file, section, "WindowStart").value_or(0);
    activity.WindowEnd = ReadTime(file, section, "WindowEnd").value_or(0);
    activity.LastError = file.ReadString(section, "LastError", "");
    activity.ErrorNumber = static_cast<int>(ReadNumber(file, section, "ErrorNumber"));
    activity.Cancelled = file.ReadString(section, "Cancelled", "NO") == "YES";
    activity.Lags = ReadLags(file, section);
    activity.RowsReadTotal = ReadNumber(file, section, "RowsReadTotal");
    activity.Failures = ReadNumber(file, section, "Failures");
    activity.StartKey = file.ReadString(section, "StartKey", "");
    return activity;
}

} // namespace

std::string ActivityFileOf(const std::string& settingsFile) {
    // Beside the file a save replaces, as the lock is, when given through a link.
    return LinkTarget(settingsFile) + ".activity";
}

std::map<std::string, TGroupActivity> ReadActivityFile(const std::string& path) {
    std::map<std::string, TGroupActivity> records;
    std::string content;
    if (ReadWholeFile(path, content) != FileReadResult::Read)
        return records;
    TIniFile file;
    file.Parse(content);
    for (const std::string& section : file.SectionNames()) {
        if (section.starts_with(SectionPrefix))
            records[section.substr(std::strlen(SectionPrefix))] = ReadRecord(file, section);
    }
    return records;
}

TResult AddGroupActivity(const std::string& path, const std::string& groupName,
                         TGroupActivity& activity, const TActivityCounts& added) {
    std::string content;
    if (ReadWholeFile(path, content) == FileReadResult::Failed)
        return TResult::Failed(std::strerror(errno));
    TIniFile file;
    file.Parse(content);
    const std::string section = SectionPrefix + groupName;
    // Another program's runs since this one last wrote are in the file's counters.
    const TGroupActivity onDisk = ReadRecord(file, section);
    TActivityCounts counts{onDisk.RowsReadTotal, onDisk.Failures};
    counts += added;
    file.EraseSection(section);
    const auto write = [&file, &section](const std::string& key, const std::string& value) {
        file.WriteString(section, key, value);
    };
    write("LastAttempt", activity.LastAttempt ? TimeText(*activity.LastAttempt) : "");
    write("LastSuccess", activity.LastSuccess ? TimeText(*activity.LastSuccess) : "");
    write("RowsRead", std::to_string(activity.RowsRead));
    write("DataExported", activity.DataExported ? "YES" : "NO");
    write("OutputFile", activity.OutputFile);
    write("WindowStart", activity.WindowStart != 0 ? TimeText(activity.WindowStart) : "");
    write("WindowEnd", activity.WindowEnd != 0 ? TimeText(activity.WindowEnd) : "");
    // One line, whatever the driver's text held.
    write("LastError", OneLine(activity.LastError));
    write("ErrorNumber", std::to_string(activity.ErrorNumber));
    if (activity.Cancelled)
        write("Cancelled", "YES");
    for (size_t n = 1; n <= activity.Lags.size(); ++n) {
        const TSensorLag& lag = activity.Lags[n - 1];
        write(LagKey(n, "Site"), OneLine(lag.Site));
        write(LagKey(n, "Sensor"), OneLine(lag.Sensor));
        write(LagKey(n, "LastReading"), lag.LastReading != 0 ? TimeText(lag.LastReading) : "");
        write(LagKey(n, "Seconds"), std::to_string(lag.Seconds));
    }
    write("RowsReadTotal", std::to_string(counts.RowsRead));
    write("Failures", std::to_string(counts.Failures));
    if (!activity.StartKey.empty())
        write("StartKey", activity.StartKey);
    if (!ReplaceFileContents(path, file.Text()))
        return TResult::Failed(std::strerror(errno));
    activity.RowsReadTotal = counts.RowsRead;
    activity.Failures = counts.Failures;
    return {};
}

std::string LagText(const TSensorLag& lag) {
    return lag.Site + "." + lag.Sensor + " lags " + std::to_string(lag.Seconds) + " s";
}

int64_t UnixTime(TimeValue t) {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    DecodeTimeValue(t, year, month, day, hour, minute, second);
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    // Whether daylight saving time was on is for the time zone rules to say.
    fields.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&fields));
}
