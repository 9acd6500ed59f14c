#include "app/core/GroupActivity.h"

#include "settings/IniFile.h"
#include "settings/SettingsFileIO.h"
#include "support/Format.h"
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

void TGroupActivity::Record(const TExportResult& result, const std::string& groupName, TimeValue at,
                            TimeValue windowStart, TimeValue windowEnd) {
    LastAttempt = at;
    if (result.Failure) {
        LastError = result.Failure->StatusLine(groupName);
        ErrorNumber = ErrorNumberOf(LastError);
        ++Failures;
        return;
    }
    if (!result.Ran) {
        // The run posted why it refused the group.
        LastError = "PollGroup " + groupName + " was not exported; the status list says why.";
        ErrorNumber = 0;
        ++Failures;
        return;
    }
    LastSuccess = at;
    RowsRead = result.RowsRead;
    RowsReadTotal += result.RowsRead;
    DataExported = result.DataExported;
    WindowStart = windowStart;
    WindowEnd = windowEnd;
    if (!result.OutputName.empty())
        OutputFile = result.OutputName;
    LastError.clear();
    ErrorNumber = 0;
}

std::string TGroupActivity::ResultText() const {
    if (!LastAttempt)
        return {};
    if (!LastError.empty())
        return ErrorNumber != 0 ? "Error " + std::to_string(ErrorNumber) : std::string("failed");
    if (!DataExported)
        return "no data";
    return std::to_string(RowsRead) + (RowsRead == 1 ? " row" : " rows");
}

namespace {

constexpr const char* SectionPrefix = "Group:";

std::string TimeText(TimeValue t) {
    const TConventionOff convention;
    return FormatText("%j", {t});
}

std::optional<TimeValue> ReadTime(const TIniFile& file, const std::string& section,
                                  const char* key) {
    const std::string text = file.ReadString(section, key, "");
    TimeValue t = 0;
    if (text.empty() || !ScanText(text, "%j", {&t}))
        return std::nullopt;
    return t;
}

int64_t ReadNumber(const TIniFile& file, const std::string& section, const char* key) {
    const std::string text = file.ReadString(section, key, "0");
    char* end = nullptr;
    const long long number = std::strtoll(text.c_str(), &end, 10);
    return end != nullptr && *end == '\0' ? number : 0;
}

} // namespace

std::string ActivityFileOf(const std::string& settingsFile) {
    return settingsFile + ".activity";
}

std::map<std::string, TGroupActivity> ReadActivityFile(const std::string& path) {
    std::map<std::string, TGroupActivity> records;
    std::string content;
    if (ReadWholeFile(path, content) != FileReadResult::Read)
        return records;
    TIniFile file;
    file.Parse(content);
    for (const std::string& section : file.SectionNames()) {
        if (!section.starts_with(SectionPrefix))
            continue;
        TGroupActivity& activity = records[section.substr(std::strlen(SectionPrefix))];
        activity.LastAttempt = ReadTime(file, section, "LastAttempt");
        activity.LastSuccess = ReadTime(file, section, "LastSuccess");
        activity.RowsRead = ReadNumber(file, section, "RowsRead");
        activity.DataExported = file.ReadString(section, "DataExported", "NO") == "YES";
        activity.OutputFile = file.ReadString(section, "OutputFile", "");
        activity.WindowStart = ReadTime(file, section, "WindowStart").value_or(0);
        activity.WindowEnd = ReadTime(file, section, "WindowEnd").value_or(0);
        activity.LastError = file.ReadString(section, "LastError", "");
        activity.ErrorNumber = static_cast<int>(ReadNumber(file, section, "ErrorNumber"));
        activity.RowsReadTotal = ReadNumber(file, section, "RowsReadTotal");
        activity.Failures = ReadNumber(file, section, "Failures");
        activity.StartKey = file.ReadString(section, "StartKey", "");
    }
    return records;
}

std::string WriteGroupActivity(const std::string& path, const std::string& groupName,
                               const TGroupActivity& activity) {
    std::string content;
    if (ReadWholeFile(path, content) == FileReadResult::Failed)
        return std::strerror(errno);
    TIniFile file;
    file.Parse(content);
    const std::string section = SectionPrefix + groupName;
    file.EraseSection(section);
    const auto write = [&file, &section](const char* key, const std::string& value) {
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
    std::string error = activity.LastError;
    for (char& c : error) {
        if (c == '\r' || c == '\n')
            c = ' ';
    }
    write("LastError", error);
    write("ErrorNumber", std::to_string(activity.ErrorNumber));
    write("RowsReadTotal", std::to_string(activity.RowsReadTotal));
    write("Failures", std::to_string(activity.Failures));
    if (!activity.StartKey.empty())
        write("StartKey", activity.StartKey);
    if (!ReplaceFileContents(path, file.Text()))
        return std::strerror(errno);
    return {};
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
