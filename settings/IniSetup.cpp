/*
 * Reads and writes the settings file through an in-memory TIniFile copy. OpenSettings loads the
 * file and notes why it must not be written back, the Read methods turn section keys into records
 * and warn about values that do not read, the Write methods put records back, and FlushSettings
 * writes the copy to disk and closes it. A session is OpenSettings, then reads or writes, then
 * FlushSettings or FlushStartTimes; after that the copy is gone, and the methods that need it do
 * nothing or return false. Keys at their default are mostly left out when writing, and the
 * reader's defaults restore them. Database settings go through a copy loaded afresh from the last
 * opened path.
 */
#include "settings/IniSetup.h"

#include "settings/FormatOptions.h"
#include "settings/GroupStore.h"
#include "settings/IniValues.h"
#include "settings/SettingsFileIO.h"
#include "support/Format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace {

// Any result other than Failed or Read leaves the copy empty rather than failing; only Failed
// returns no copy, with the text of errno in failure.
std::optional<TIniFile> LoadCopy(const std::string& path, std::string* failure = nullptr) {
    std::string content;
    FileReadResult result = ReadWholeFile(path, content);
    if (result == FileReadResult::Failed) {
        if (failure != nullptr)
            *failure = FormatText("cannot read the settings file \"%p\": %p",
                                  {path, std::strerror(errno)});
        return std::nullopt;
    }
    TIniFile copy;
    if (result == FileReadResult::Read)
        copy.Parse(content);
    return copy;
}

bool IsGroupSection(std::string_view section) {
    const std::string_view prefix = GroupSectionPrefix;
    // The prefix is compared without regard to case, like section names everywhere in TIniFile.
    return section.size() >= prefix.size() && SameText(section.substr(0, prefix.size()), prefix);
}

// Why a copy read from path must not be written back; empty when it may be.
// Only a file that shows signs of a list that was not read is refused: one
// that holds database settings alone is what a first login makes.
std::string UnreadExportSection(const TIniFile& file, const std::string& path) {
    // The checks run in order: an [Export] section makes the file writable; without one, a
    // preamble line that is not a comment refuses it first, and then any group section does.
    if (file.SectionExists(ExportSection))
        return {};
    for (const std::string& line : file.Preamble()) {
        // Preamble lines are trimmed and never empty, so front() always exists.
        if (line.front() != ';') {
            return FormatText("\"%p\" has no [Export] section: \"%p\" stands before the first "
                              "section heading; the file is left as it is",
                              {path, line});
        }
    }
    for (const std::string& section : file.SectionNames()) {
        if (IsGroupSection(section)) {
            return FormatText("\"%p\" has no [Export] section to list its poll groups (such as "
                              "[%p]); the file is left as it is",
                              {path, section});
        }
    }
    return {};
}

// The group a section belongs to, as warnings name it.
std::string GroupOfSection(const std::string& section) {
    const size_t prefix = std::string_view(GroupSectionPrefix).size();
    // Group sections lose the prefix; any other section is named whole.
    return IsGroupSection(section) ? section.substr(prefix) : section;
}

// The highest site number among the items of a "POLL" text; 0 for none.
int32_t HighestSiteNumber(const std::string& poll) {
    int32_t highest = 0;
    if (poll.empty())
        return highest;
    // Items that are not whole numbers are skipped here; ReadGroupSites warns about them.
    for (const std::string& item : SplitList(poll)) {
        int32_t number = 0;
        if (ParseWholeNumber(item, number))
            highest = std::max(highest, number);
    }
    return highest;
}

// Reads keys of one section with the file's value encodings. A value that
// does not read as its kind gives a stand-in and a warning that names both.
class SectionReader {
  public:
    // The group names the warnings; the warnings vector is appended to and must outlive the
    // reader.
    SectionReader(const TIniFile& file, std::string section, std::string group,
                  std::vector<TSettingsWarning>& warnings)
        : file_(file), section_(std::move(section)), group_(std::move(group)), warnings_(warnings) {
    }

    std::string Text(const char* key, const char* defaultValue = "") const {
        return file_.ReadString(section_, key, defaultValue);
    }
    std::string Upper(const char* key, const char* defaultValue) const {
        return AsciiUpper(Text(key, defaultValue));
    }
    // An absent key gives the default silently; a present value other than YES or NO in any case
    // warns. "Y" for AlignData warns and gives YES.
    bool Flag(const char* key, bool defaultValue) const {
        if (!Exists(key))
            return defaultValue;
        const std::string text = Text(key);
        if (SameText(text, "YES") || SameText(text, "NO"))
            return ReadYesNo(text, defaultValue);
        Warn(key, text, FormatText("neither YES nor NO; %p is used", {YesNo(defaultValue)}));
        return defaultValue;
    }
    // An absent key reads as 0 without a warning; a value that does not scan also gives 0, with a
    // warning.
    int32_t Duration(const char* key) const {
        if (!Exists(key))
            return 0;
        const std::string text = Text(key);
        int32_t seconds = 0;
        if (ScanDuration(text, seconds))
            return seconds;
        Warn(key, text, "not a duration hh:mm:ss; 00:00:00 is used");
        return 0;
    }
    // A duration that only makes sense forwards: a negative one is refused too.
    int32_t Length(const char* key) const {
        // A value that failed to scan has already warned in Duration and given 0, so only a
        // scanned negative reaches the warning below.
        const int32_t seconds = Duration(key);
        if (seconds >= 0)
            return seconds;
        Warn(key, Text(key), "a negative duration; 00:00:00 is used");
        return 0;
    }
    // The whole number of the key, missing when it is absent; a value that is
    // no whole number gives fallback, which used describes when not empty.
    int32_t Whole(const char* key, int32_t missing, int32_t fallback,
                  const std::string& used = {}) const {
        // missing and fallback differ so that an absent key and a broken one can give different
        // values: for TotalPollGroups, absent gives 0 and broken gives the number of listed names.
        if (!Exists(key))
            return missing;
        const std::string text = Text(key);
        int32_t value = 0;
        if (ParseWholeNumber(text, value))
            return value;
        // When used is given, it stands in the message in place of the fallback's digits, as the
        // callers' descriptive texts do.
        Warn(key, text,
             FormatText("not a whole number; %p is used",
                        {used.empty() ? std::to_string(fallback) : used}));
        return fallback;
    }
    bool Exists(const char* key) const { return file_.ValueExists(section_, key); }
    // Each warning carries the group, the key, the raw value and the consequence.
    void Warn(const std::string& key, const std::string& text, std::string consequence) const {
        warnings_.push_back(TSettingsWarning{group_, key, text, std::move(consequence)});
    }

  private:
    const TIniFile& file_;
    std::string section_;
    std::string group_;
    std::vector<TSettingsWarning>& warnings_;
};

// Writes keys of one section with the file's value encodings.
class SectionWriter {
  public:
    SectionWriter(TIniFile& file, std::string section)
        : file_(file), section_(std::move(section)) {}

    void Text(const char* key, std::string_view value) { file_.WriteString(section_, key, value); }
    // omitted is compared without regard to case, so "ascii" is left out as well as "ASCII".
    void TextUnless(const char* key, const std::string& value, const char* omitted) {
        if (!SameText(value, omitted))
            Text(key, value);
    }
    void TextUnlessEmpty(const char* key, const std::string& value) {
        if (!value.empty())
            Text(key, value);
    }
    void Flag(const char* key, bool value) { Text(key, YesNo(value)); }
    // The flag is written only when it equals written, the value that differs from what the reader
    // gives an absent key; the other value is left for the default to restore.
    void FlagWhen(const char* key, bool value, bool written) {
        if (value == written)
            Flag(key, value);
    }
    void Number(const char* key, int32_t value) { Text(key, std::to_string(value)); }
    void Duration(const char* key, int32_t seconds) { Text(key, FormatDuration(seconds)); }

  private:
    TIniFile& file_;
    std::string section_;
};

// The export periods that have a type of their own; others keep their seconds.
uint8_t TypeOfInterval(int32_t& interval) {
    struct Period {
        int32_t seconds;
        uint8_t type;
    };
    // Example: an Interval of 21600 gives type 1 and sets the interval to 0; 7200 stays 7200 with
    // type 6.
    static constexpr Period periods[] = {{3600, 0}, {21600, 1}, {43200, 2}, {86400, 3}};
    for (const Period& period : periods) {
        if (interval == period.seconds) {
            interval = 0;
            return period.type;
        }
    }
    return 6;
}

// The keys that a save writes again into a group section: the record's, the
// site keys and both option records'. Every other line there is kept.
bool IsGroupKey(std::string_view key) {
    // Built once on first use, lower-cased so that it matches the file's case-blind keys.
    static const std::unordered_set<std::string> keys = [] {
        std::unordered_set<std::string> all;
        for (const char* name : {"DataTable",
                                 "Format",
                                 "BaseTime",
                                 "Interval",
                                 "TypeInterval",
                                 "DataInterval",
                                 "DataOffset",
                                 "SettleTime",
                                 "AlignData",
                                 "Use24Hour",
                                 "AddMissingRecords",
                                 "MissingData",
                                 "Enable",
                                 "SkipTimeUpdate",
                                 "AppendFile",
                                 "Stop",
                                 "Start",
                                 "FilterFile",
                                 "OutputFile",
                                 "TotalSites",
                                 "POLL",
                                 "AllData",
                                 "TimeBoundary",
                                 "Run",
                                 "OutputHeader",
                                 "HeaderText",
                                 "PollHeader",
                                 "HeaderPos",
                                 "HeaderFirst",
                                 "CustomHeader",
                                 "CustomText1",
                                 "CustomText2",
                                 "DateFormat",
                                 "TimeFormat",
                                 "Extra",
                                 "ExtraField",
                                 "DateTimeOne",
                                 "Separator",
                                 "BlankNum",
                                 "SHEFFormat",
                                 "RightDigits",
                                 "Metric",
                                 "TimeZone"})
            all.insert(AsciiLower(name));
        for (const THeaderFlag& flag : HeaderFlags)
            all.insert(AsciiLower(flag.key));
        return all;
    }();
    const std::string lower = AsciiLower(key);
    if (keys.contains(lower))
        return true;
    // The numbered site keys; one that names no number was never read as one.
    int32_t number = 0;
    // "POLL12" is a group key and is written again; "POLLX" is not, so it stays as one of the
    // operator's lines.
    return lower.starts_with("poll") && ParseWholeNumber(lower.substr(4), number);
}

} // namespace

bool TIniSetup::OpenSettings(const std::string& path) {
    // Each open starts clean: the previous copy, refusal, failure and warnings are dropped even
    // when this open fails.
    copy_.reset();
    refusal_.clear();
    failure_.clear();
    warnings_.clear();
    if (path.empty()) {
        failure_ = "no settings file is named";
        return false;
    }
    copy_ = LoadCopy(path, &failure_);
    if (!copy_)
        return false;
    // The opened text is kept so that the write watcher hears what the file held before.
    opened_ = copy_->Text();
    path_ = path;
    // A refused file still opens, so it can be read and its database settings found, but
    // FlushSettings will not write it and ReadGroupList fails with the refusal.
    refusal_ = UnreadExportSection(*copy_, path);
    return true;
}

bool TIniSetup::FlushSettings() {
    if (!copy_)
        return false;
    // The copy is closed whatever the outcome, so a failed flush needs a new OpenSettings before
    // any further writes.
    bool ok = refusal_.empty() && Replace(opened_, *copy_);
    copy_.reset();
    refusal_.clear();
    return ok;
}

bool TIniSetup::FlushStartTimes() {
    // Clearing the refusal first lets this flush write even a file that OpenSettings refused.
    refusal_.clear();
    return FlushSettings();
}

bool TIniSetup::SectionExists(const std::string& section) const {
    return copy_ && copy_->SectionExists(section);
}

bool TIniSetup::ReadGroupList(TExportIniRec& exportRecord,
                              std::vector<std::string>& groupNames) const {
    // An earlier open failure is kept as the reason, rather than replaced.
    if (!copy_) {
        if (failure_.empty())
            failure_ = "no settings file is open";
        return false;
    }
    // Cleared before any further return, so a refusal leaves groupNames empty and the export
    // record zeroed.
    groupNames.clear();
    if (!refusal_.empty()) {
        exportRecord = TExportIniRec{};
        failure_ = refusal_;
        return false;
    }
    SectionReader reader(*copy_, ExportSection, {}, warnings_);
    exportRecord.PollGroups = reader.Text("PollGroups");
    std::vector<std::string> listed;
    if (!exportRecord.PollGroups.empty())
        listed = SplitList(exportRecord.PollGroups);
    // A count that does not read would load nothing: every listed name is taken.
    const int32_t names = static_cast<int32_t>(listed.size());
    // Example: "PollGroups=a,b,c" with "TotalPollGroups=x" warns and takes 3; with the count key
    // absent the total is 0 and no group loads.
    const int32_t total =
        reader.Whole("TotalPollGroups", 0, names,
                     FormatText("%w, the number of names in \"PollGroups\",", {names}));
    exportRecord.TotalPollGroups = total;
    // A total of 0 or less loads no groups but still succeeds.
    if (total <= 0)
        return true;
    // Both sets hold lower-cased names, so each missing or repeated name is handled once, whatever
    // its case.
    std::unordered_set<std::string> taken;
    std::unordered_set<std::string> missing;
    for (std::string& name : listed) {
        // Stops once total names are kept; names skipped as missing or repeated do not count, and
        // those after the stop are not examined.
        if (static_cast<int32_t>(groupNames.size()) >= total)
            break;
        if (!copy_->SectionExists(GroupSectionPrefix + name)) {
            // A group saved to the list whose section went (a hand edit, a crash
            // between two writes) would otherwise vanish unheard.
            if (!name.empty() && missing.insert(AsciiLower(name)).second) {
                // Each missing name warns once; an empty name is skipped without a warning.
                warnings_.push_back(TSettingsWarning{
                    name, "PollGroups", exportRecord.PollGroups,
                    FormatText("which names it without a [%p%p] section; it is not loaded",
                               {GroupSectionPrefix, name})});
            }
            continue;
        }
        // Sections are found without regard to case, so "a" and "A" are one group.
        if (!taken.insert(AsciiLower(name)).second) {
            // The earlier spelling is always found, because a name enters taken only just before
            // it is pushed to groupNames.
            const auto first =
                std::find_if(groupNames.begin(), groupNames.end(),
                             [&](const std::string& n) { return SameText(n, name); });
            warnings_.push_back(TSettingsWarning{
                *first, "PollGroups", exportRecord.PollGroups,
                FormatText("which names the group twice; the second (\"%p\") is left out",
                           {name})});
            continue;
        }
        groupNames.push_back(std::move(name));
    }
    // A count above the names kept would ask for groups that are not there.
    if (static_cast<int32_t>(groupNames.size()) < total)
        exportRecord.TotalPollGroups = static_cast<int32_t>(groupNames.size());
    return true;
}

bool TIniSetup::ReadGroup(const std::string& section, TIniRecord& record) const {
    if (!copy_)
        return false;
    SectionReader reader(*copy_, section, GroupOfSection(section), warnings_);
    // Text values are upper-cased here, and the writer compares them with their defaults without
    // regard to case.
    record.DataTable = reader.Upper("DataTable", "NV_DATA1");
    record.Format = reader.Upper("Format", "ASCII");
    record.BaseTime = reader.Duration("BaseTime");

    // A period that does not read is no period at all, as for the durations.
    record.Interval = 0;
    if (reader.Exists("Interval")) {
        const std::string interval = reader.Text("Interval");
        int32_t seconds = 0;
        // A value with ":" is read as hh:mm:ss and any other as seconds, so "01:00:00" and "3600"
        // both give 3600.
        if (interval.find(':') != std::string::npos ? ScanDuration(interval, seconds)
                                                    : ParseWholeNumber(interval, seconds))
            record.Interval = seconds;
        else
            reader.Warn("Interval", interval, "neither seconds nor a duration hh:mm:ss; 0 is used");
    }
    // A present TypeInterval that is not a whole number gives 3; an absent one is derived from
    // Interval.
    if (reader.Exists("TypeInterval")) {
        // Only the low byte fits the field, as for any 8-bit value.
        record.TypeInterval = static_cast<uint8_t>(reader.Whole("TypeInterval", 3, 3, "3 (daily)"));
    } else {
        // TypeOfInterval may set Interval to 0 when the period has a type of its own, so Interval
        // has to be read before this line.
        record.TypeInterval = TypeOfInterval(record.Interval);
    }

    record.DataInterval = reader.Duration("DataInterval");
    record.DataOffset = reader.Duration("DataOffset");
    record.SettleTime = reader.Length("SettleTime");
    record.AlignData = reader.Flag("AlignData", true);
    record.Use24Hour = reader.Flag("Use24Hour", false);
    record.AddMissingRecords = reader.Flag("AddMissingRecords", false);
    record.MissingData = reader.Text("MissingData");
    record.Enable = reader.Flag("Enable", false);
    record.SkipTimeUpdate = reader.Flag("SkipTimeUpdate", false);
    record.AppendFile = reader.Flag("AppendFile", true);
    record.Stop = reader.Text("Stop", "Now");
    record.Start = reader.Text("Start", "Yesterday");
    record.FilterFile = reader.Text("FilterFile");
    record.OutputFile = reader.Text("OutputFile");
    record.Poll = reader.Text("POLL");
    // Sites above the count are neither exported nor saved: the count covers
    // every site number listed, so that no site is lost.
    const int32_t listed = HighestSiteNumber(record.Poll);
    // Example: "POLL=1,4" gives 4 here; "TotalSites=2" warns and becomes 4, "TotalSites=9" warns
    // and becomes 4, and an absent key gives 4 silently. With no site numbers the message names
    // plain 0.
    record.TotalSites = reader.Whole(
        "TotalSites", listed, listed,
        listed > 0 ? FormatText("%w, the highest site number in \"POLL\",", {listed}) : "0");
    if (record.TotalSites < listed) {
        reader.Warn("TotalSites", reader.Text("TotalSites"),
                    FormatText("below the site numbers in \"POLL\"; %w is used", {listed}));
        record.TotalSites = listed;
    }
    // Above them it would only add an empty site key per number at every save,
    // each loading back as an empty entry; a count in the millions exhausts memory.
    if (record.TotalSites > listed) {
        reader.Warn("TotalSites", reader.Text("TotalSites"),
                    FormatText("above the site numbers in \"POLL\"; %w is used", {listed}));
        record.TotalSites = listed;
    }
    record.AllData = reader.Flag("AllData", true);
    record.TimeBoundary = reader.Whole("TimeBoundary", 0, 0);
    record.Run = reader.Text("Run");
    return true;
}

bool TIniSetup::ReadGroupSites(const std::string& section, const std::string& poll,
                               TSiteList& siteList) const {
    if (!copy_)
        return false;
    // An empty POLL leaves the list as it is and succeeds.
    if (poll.empty())
        return true;
    // Entries are appended to siteList; what it held before stays.
    for (const std::string& number : SplitList(poll)) {
        int32_t siteNumber = 0;
        // A bad item warns once through a reader built just for it, and its key is skipped.
        if (!ParseWholeNumber(number, siteNumber)) {
            // Its entries stay in the file under their key, which no save removes.
            SectionReader(*copy_, section, GroupOfSection(section), warnings_)
                .Warn("POLL", poll,
                      FormatText("in which \"%p\" is not a site number; the entries of "
                                 "\"POLL%p\" are not exported",
                                 {number, number}));
            continue;
        }
        // The key is spelled from the item as it is listed, not from the parsed number.
        const std::string value = copy_->ReadString(section, "POLL" + number, "");
        for (const std::string& entry : SplitList(value)) {
            // An entry splits at its first dot: "A12.T.1" gives site A12 and sensor T.1, and an
            // entry without a dot has an empty sensor.
            const size_t dot = entry.find('.');
            if (dot == std::string::npos)
                siteList.push_back(TSiteRec{siteNumber, entry, {}});
            else
                siteList.push_back(
                    TSiteRec{siteNumber, entry.substr(0, dot), entry.substr(dot + 1)});
        }
    }
    return true;
}

bool TIniSetup::ReadAsciiOptions(TGroupStore& store, const std::string& section, int index,
                                 const std::string& format) const {
    if (!copy_)
        return false;
    SectionReader reader(*copy_, section, GroupOfSection(section), warnings_);
    // Each key falls back to the file default, and every field of the zero-filled options is
    // assigned below.
    const TASCIIRec d = AsciiFileDefaults();
    TASCIIRec options;
    options.OutputHeader = reader.Flag("OutputHeader", d.OutputHeader);
    options.HeaderText = reader.Flag("HeaderText", d.HeaderText);
    options.PollHeader = reader.Flag("PollHeader", d.PollHeader);
    options.HeaderPos = reader.Upper("HeaderPos", d.HeaderPos.c_str());
    options.HeaderFirst = reader.Flag("HeaderFirst", d.HeaderFirst);
    options.CustomHeader = reader.Flag("CustomHeader", d.CustomHeader);
    options.CustomText1 = reader.Text("CustomText1", d.CustomText1.c_str());
    options.CustomText2 = reader.Text("CustomText2", d.CustomText2.c_str());
    for (const THeaderFlag& flag : HeaderFlags)
        options.*flag.field = reader.Flag(flag.key, d.*flag.field);
    options.DateFormat = reader.Upper("DateFormat", d.DateFormat.c_str());
    options.TimeFormat = reader.Upper("TimeFormat", d.TimeFormat.c_str());
    options.Extra = reader.Flag("Extra", d.Extra);
    options.ExtraField = reader.Text("ExtraField", d.ExtraField.c_str());
    options.DateTimeOne = reader.Flag("DateTimeOne", d.DateTimeOne);
    // The default goes in file spelling so that it passes through SeparatorFromFile like a read
    // value: "," arrives as COMMA and comes back as ",".
    options.Separator =
        SeparatorFromFile(reader.Text("Separator", SeparatorToFile(d.Separator).c_str()));
    options.BlankNum = reader.Whole("BlankNum", d.BlankNum, d.BlankNum);
    // The store applies what EXCEL forces before keeping the options.
    store.PutAsciiOptions(options, index, format);
    return true;
}

bool TIniSetup::ReadShefOptions(TGroupStore& store, const std::string& section, int index) const {
    if (!copy_)
        return false;
    SectionReader reader(*copy_, section, GroupOfSection(section), warnings_);
    const TShefRec d = ShefFileDefaults();
    TShefRec options;
    options.SHEFFormat = reader.Text("SHEFFormat", d.SHEFFormat.c_str());
    options.RightDigits = reader.Whole("RightDigits", d.RightDigits, d.RightDigits);
    options.Metric = reader.Flag("Metric", d.Metric);
    options.TimeZone = reader.Text("TimeZone", d.TimeZone.c_str());
    options.CustomHeader = reader.Flag("CustomHeader", d.CustomHeader);
    options.CustomText1 = reader.Text("CustomText1", d.CustomText1.c_str());
    options.CustomText2 = reader.Text("CustomText2", d.CustomText2.c_str());
    store.PutShefOptions(options, index);
    return true;
}

void TIniSetup::WriteGroupList(const TExportIniRec& exportRecord) {
    if (!copy_)
        return;
    SectionWriter writer(*copy_, ExportSection);
    // Written first, so a fresh [Export] section lists the count before the names.
    writer.Number("TotalPollGroups", exportRecord.TotalPollGroups);
    writer.Text("PollGroups", exportRecord.PollGroups);
}

void TIniSetup::WriteGroup(const TIniRecord& record, const std::string& section) {
    if (!copy_)
        return;
    // Comments and keys of the operator's own stay; the program's keys are
    // written anew in their order.
    copy_->RestartSection(section, IsGroupKey);
    // The restart put this section at the end of the file, so group sections stand in the order in
    // which they are saved.
    SectionWriter writer(*copy_, section);
    writer.TextUnless("DataTable", record.DataTable, "NV_DATA1");
    writer.TextUnless("Format", record.Format, "ASCII");
    writer.Duration("BaseTime", record.BaseTime);
    writer.Number("Interval", record.Interval);
    writer.Number("TypeInterval", record.TypeInterval);
    writer.Duration("DataInterval", record.DataInterval);
    writer.Duration("DataOffset", record.DataOffset);
    // Left out at 0, so that files without it are written back unchanged.
    if (record.SettleTime != 0)
        writer.Duration("SettleTime", record.SettleTime);
    // AlignData is written only as NO, since YES is what an absent key reads as; the FlagWhen
    // lines below follow the same rule for their own defaults.
    writer.FlagWhen("AlignData", record.AlignData, false);
    writer.FlagWhen("Use24Hour", record.Use24Hour, true);
    writer.FlagWhen("AddMissingRecords", record.AddMissingRecords, true);
    writer.TextUnlessEmpty("MissingData", record.MissingData);
    writer.Flag("Enable", record.Enable);
    writer.FlagWhen("SkipTimeUpdate", record.SkipTimeUpdate, true);
    writer.FlagWhen("AppendFile", record.AppendFile, false);
    // Stop and Start are always written, even at their defaults of Now and Yesterday.
    writer.Text("Stop", record.Stop);
    writer.TextUnlessEmpty("FilterFile", record.FilterFile);
    writer.TextUnlessEmpty("OutputFile", record.OutputFile);
    // Always written; it bounds the POLLn keys that WriteGroupSites writes.
    writer.Number("TotalSites", record.TotalSites);
    writer.FlagWhen("AllData", record.AllData, false);
    writer.TextUnlessEmpty("Run", record.Run);
    if (record.TimeBoundary != 0)
        writer.Number("TimeBoundary", record.TimeBoundary);
    writer.Text("Start", record.Start);
}

void TIniSetup::WriteGroupSites(TGroupStore& store, const TSiteList* siteList,
                                const std::string& section, int index, const std::string& format,
                                int32_t totalSites) {
    if (!copy_)
        return;
    // A count of 0 or less writes no POLLn keys and an empty POLL. The values vector leaves slot 0
    // unused, so a site number indexes its slot directly.
    const size_t sites = totalSites > 0 ? static_cast<size_t>(totalSites) : 0;
    // One pass over the list groups the entries by site number.
    std::vector<std::string> values(sites + 1);
    if (siteList != nullptr) {
        for (const TSiteRec& entry : *siteList) {
            // Entries numbered outside 1 to totalSites are left out of the save.
            if (entry.SiteNumber < 1 || static_cast<size_t>(entry.SiteNumber) > sites)
                continue;
            std::string& value = values[static_cast<size_t>(entry.SiteNumber)];
            if (!value.empty())
                value += ',';
            value += entry.Site;
            value += '.';
            // An entry with an empty sensor still gets its dot, so "A12." reads back as site A12
            // with an empty sensor.
            value += entry.Sensor;
        }
    }
    SectionWriter writer(*copy_, section);
    std::string poll;
    for (size_t n = 1; n <= sites; ++n) {
        const std::string number = std::to_string(n);
        // Every number up to the count gets a key, empty when no entry has that number. POLLn keys
        // above the count are not written, and after WriteGroup has restarted the section they are
        // gone from the file.
        writer.Text(("POLL" + number).c_str(), values[n]);
        if (n > 1)
            poll += ',';
        poll += number;
    }
    // POLL lists every number from 1 to the count, "1,2,3" for 3, whether or not each has entries.
    writer.Text("POLL", poll);
    // The format is compared as given, in the capitals ReadGroup stores; any other format writes
    // no option keys.
    if (format == "ASCII" || format == "EXCEL" || format == "MIKE11")
        WriteAsciiOptions(store, section, index, format);
    else if (format == "SHEF")
        WriteShefOptions(store, section, index);
}

void TIniSetup::WriteStart(const std::string& section, const std::string& start) {
    // Writes only the Start key into the open copy; an existing key keeps its place in the
    // section.
    if (copy_)
        copy_->WriteString(section, "Start", start);
}

void TIniSetup::WriteAsciiOptions(TGroupStore& store, const std::string& section, int index,
                                  const std::string& format) {
    if (!copy_)
        return;
    // Taken through GetAsciiOptions, so what EXCEL or MIKE11 force is what gets written.
    const TASCIIRec options = store.GetAsciiOptions(index, format);
    SectionWriter writer(*copy_, section);
    writer.Flag("OutputHeader", options.OutputHeader);
    writer.FlagWhen("HeaderText", options.HeaderText, true);
    writer.FlagWhen("PollHeader", options.PollHeader, true);
    writer.TextUnless("HeaderPos", options.HeaderPos, "TOP");
    writer.FlagWhen("HeaderFirst", options.HeaderFirst, true);
    writer.FlagWhen("CustomHeader", options.CustomHeader, true);
    writer.TextUnlessEmpty("CustomText1", options.CustomText1);
    writer.TextUnlessEmpty("CustomText2", options.CustomText2);
    // written is true for every flag except OutputSiteID, so the others are written only as YES,
    // and OutputSiteID only as NO.
    for (const THeaderFlag& flag : HeaderFlags) {
        // Site ID is on by default, so only its "NO" is written.
        writer.FlagWhen(flag.key, options.*flag.field, flag.field != &TASCIIRec::OutputSiteID);
    }
    writer.TextUnless("DateFormat", options.DateFormat, "MM/DD/YYYY");
    writer.TextUnless("TimeFormat", options.TimeFormat, "HH:MM:SS");
    writer.FlagWhen("Extra", options.Extra, true);
    writer.TextUnlessEmpty("ExtraField", options.ExtraField);
    writer.FlagWhen("DateTimeOne", options.DateTimeOne, true);
    // The default comma is left out; a tab, for example, is written as TAB.
    if (options.Separator != ",")
        writer.Text("Separator", SeparatorToFile(options.Separator));
    if (options.BlankNum != 0)
        writer.Number("BlankNum", options.BlankNum);
}

void TIniSetup::WriteShefOptions(TGroupStore& store, const std::string& section, int index) {
    if (!copy_)
        return;
    const TShefRec options = store.GetShefOptions(index);
    SectionWriter writer(*copy_, section);
    writer.TextUnless("SHEFFormat", options.SHEFFormat, ".A");
    if (options.RightDigits != 2)
        writer.Number("RightDigits", options.RightDigits);
    writer.FlagWhen("Metric", options.Metric, true);
    writer.TextUnless("TimeZone", options.TimeZone, "Z");
    writer.FlagWhen("CustomHeader", options.CustomHeader, true);
    writer.TextUnlessEmpty("CustomText1", options.CustomText1);
    writer.TextUnlessEmpty("CustomText2", options.CustomText2);
}

void TIniSetup::EraseGroup(const std::string& section) {
    // Only the copy changes; the file follows at the next flush.
    if (copy_)
        copy_->EraseSection(section);
}

std::optional<std::string> TIniSetup::ReadDatabaseSetting(const std::string& section,
                                                          const std::string& key,
                                                          const std::string& defaultValue) const {
    // An open copy answers first, including values written into it but not yet flushed.
    if (copy_)
        return copy_->ReadString(section, key, defaultValue);
    if (path_.empty())
        return std::nullopt;
    // Without an open copy the file is read afresh; if it cannot be read, the result is no value
    // at all rather than the default.
    std::optional<TIniFile> file = LoadCopy(path_);
    if (!file)
        return std::nullopt;
    return file->ReadString(section, key, defaultValue);
}

bool TIniSetup::WriteDatabaseSettings(
    const std::string& section, const std::vector<std::pair<std::string, std::string>>& values) {
    if (path_.empty())
        return false;
    std::optional<TIniFile> file = LoadCopy(path_);
    // A file that would be refused for a missing [Export] section is not written here either.
    if (!file || !UnreadExportSection(*file, path_).empty())
        return false;
    // The text of the fresh copy, handed to the write watcher together with the new text.
    const std::string before = file->Text();
    for (const auto& [key, value] : values) {
        file->WriteString(section, key, value);
        // The same values go into an open copy too, so a later flush of that session does not
        // write the old values back.
        if (copy_)
            copy_->WriteString(section, key, value);
    }
    return Replace(before, *file);
}

bool TIniSetup::Replace(const std::string& before, const TIniFile& after) {
    const std::string text = after.Text();
    // The watcher hears only of writes that succeeded.
    if (!ReplaceFileContents(path_, text))
        return false;
    if (writeWatch_)
        writeWatch_(before, text);
    return true;
}
