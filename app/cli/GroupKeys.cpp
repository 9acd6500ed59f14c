// The keys of a group as the command line names them: how each value reads
// (with the settings file's own encodings), how it is shown, and which of
// the editor's fields show it.
#include "app/cli/GroupKeys.h"

#include "editor/FieldRules.h"
#include "editor/SiteEntries.h"
#include "settings/EnteredText.h"
#include "settings/IniValues.h"
#include "support/TextOps.h"
#include "support/TimeText.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace {

using TReader = std::function<bool(const std::string&, TGroupValues&)>;
using TWriter = std::function<std::string(const TGroupValues&)>;
using TTake = void (*)(const TGroupFields&, TGroupFields&);

// A rule with a null read can only be shown (TotalSites). A rule with a null take changes no
// editor field; the format option keys are set through ApplyOptions instead.
struct TKeyRule {
    std::string key;
    TGroupKeyKind kind;
    std::string expects;
    TReader read;
    TWriter write;
    TTake take = nullptr;
    // The longest value a window's box holds whole; 0: no limit.
    size_t maxLength = 0;
};

// Copies one member from the shown fields, so that a key changes only the field that shows it.
template <auto Field> void Take(const TGroupFields& shown, TGroupFields& fields) {
    fields.*Field = shown.*Field;
}

// An interval shows in two fields, days and time, and both are taken together.
void TakeInterval(const TGroupFields& shown, TGroupFields& fields) {
    fields.IntervalDays = shown.IntervalDays;
    fields.IntervalTime = shown.IntervalTime;
}

// The period's type decides how its seconds are shown.
void TakeIntervalType(const TGroupFields& shown, TGroupFields& fields) {
    fields.IntervalChoice = shown.IntervalChoice;
    TakeInterval(shown, fields);
}

// Maps a part type to its key kind; any type other than TIniRecord or TASCIIRec counts as SHEF.
template <typename P> constexpr TGroupKeyKind KindOf() {
    if constexpr (std::is_same_v<P, TIniRecord>)
        return TGroupKeyKind::Record;
    else if constexpr (std::is_same_v<P, TASCIIRec>)
        return TGroupKeyKind::Ascii;
    else
        return TGroupKeyKind::Shef;
}

template <typename P> P& PartOf(TGroupValues& values) {
    if constexpr (std::is_same_v<P, TIniRecord>)
        return values.Record;
    else if constexpr (std::is_same_v<P, TASCIIRec>)
        return values.Ascii;
    else
        return values.Shef;
}

// Reuses the non-const overload; the const_cast only serves reading, as the result is returned
// const.
template <typename P> const P& PartOf(const TGroupValues& values) {
    return PartOf<P>(const_cast<TGroupValues&>(values));
}

// Accepts only YES or NO in any letter case, so "yes" reads as true and "1" is refused. The value
// is written back with YesNo.
template <typename P> TKeyRule Flag(const char* key, bool P::*field, TTake take = nullptr) {
    return {key,
            KindOf<P>(),
            "YES or NO",
            [field](const std::string& text, TGroupValues& values) {
                if (!SameText(text, "YES") && !SameText(text, "NO"))
                    return false;
                PartOf<P>(values).*field = ReadYesNo(text, false);
                return true;
            },
            [field](const TGroupValues& values) {
                return std::string(YesNo(PartOf<P>(values).*field));
            },
            take};
}

// Any text reads. When upper is set, it is stored in ASCII upper case, as for HeaderPos,
// DateFormat and TimeFormat.
template <typename P>
TKeyRule Text(const char* key, std::string P::*field, TTake take = nullptr, bool upper = false) {
    return {key,
            KindOf<P>(),
            "a text",
            [field, upper](const std::string& text, TGroupValues& values) {
                PartOf<P>(values).*field = upper ? AsciiUpper(text) : text;
                return true;
            },
            [field](const TGroupValues& values) { return PartOf<P>(values).*field; },
            take};
}

// Stores the choice's own spelling, so "ascii" is stored as "ASCII". Any text not in the list is
// refused.
TKeyRule Choice(const char* key, std::string TIniRecord::*field, std::vector<std::string> choices,
                const char* expects, TTake take) {
    return {key,
            TGroupKeyKind::Record,
            expects,
            [field, choices = std::move(choices)](const std::string& text, TGroupValues& values) {
                for (const std::string& choice : choices) {
                    if (SameText(text, choice)) {
                        values.Record.*field = choice;
                        return true;
                    }
                }
                return false;
            },
            [field](const TGroupValues& values) { return values.Record.*field; },
            take};
}

// A start or stop naming an instant outside the time values handled would
// fail every export of the group: it does not read. Malformed texts are left
// to the window's rules, as a person typing them meets them.
TKeyRule StartOrStop(const char* key, std::string TIniRecord::*field, TTake take) {
    // The range check uses the current time, so whether a text reads can depend on when the
    // command runs. The length limit is checked in ApplyGroupSetting before this reader runs.
    return {key,
            TGroupKeyKind::Record,
            "a time from " + TimeRangeText(),
            [field](const std::string& text, TGroupValues& values) {
                if (!IsStartStopInRange(text, CurrentTime()))
                    return false;
                values.Record.*field = text;
                return true;
            },
            [field](const TGroupValues& values) { return values.Record.*field; },
            take,
            MaxTimeTextLength};
}

// Stored as seconds. With allowNegative false, as for SettleTime, a text that scans to fewer than
// 0 seconds is refused.
TKeyRule Duration(const char* key, int32_t TIniRecord::*field, TTake take,
                  bool allowNegative = true) {
    return {key,
            TGroupKeyKind::Record,
            allowNegative ? "a duration hh:mm:ss" : "a duration hh:mm:ss of 00:00:00 or more",
            [field, allowNegative](const std::string& text, TGroupValues& values) {
                int32_t seconds = 0;
                if (!ScanDuration(text, seconds) || (!allowNegative && seconds < 0))
                    return false;
                values.Record.*field = seconds;
                return true;
            },
            [field](const TGroupValues& values) { return FormatDuration(values.Record.*field); },
            take};
}

// The number goes straight into the field; ParseWholeNumber decides what reads.
template <typename P> TKeyRule Whole(const char* key, int32_t P::*field, TTake take = nullptr) {
    return {
        key,
        KindOf<P>(),
        "a whole number",
        [field](const std::string& text, TGroupValues& values) {
            return ParseWholeNumber(text, PartOf<P>(values).*field);
        },
        [field](const TGroupValues& values) { return std::to_string(PartOf<P>(values).*field); },
        take};
}

// The order of the rules is the order of show's output: the record's keys first, then ASCII
// options, then SHEF options.
std::vector<TKeyRule> RecordRules() {
    using R = TIniRecord;
    using F = TGroupFields;
    return {
        Choice("DataTable", &R::DataTable, {"NV_DATA1", "NV_PPDATA1"}, "NV_DATA1 or NV_PPDATA1",
               Take<&F::DataTableChoice>),
        Choice("Format", &R::Format, {"ASCII", "EXCEL", "MIKE11", "SHEF"},
               "ASCII, EXCEL, MIKE11 or SHEF", Take<&F::Format>),
        Duration("BaseTime", &R::BaseTime, Take<&F::BaseTime>),
        // Seconds, or a duration, as the settings file's reader takes either.
        {"Interval", TGroupKeyKind::Record, "seconds or a duration hh:mm:ss",
         [](const std::string& text, TGroupValues& values) {
             // A colon decides the reader, so "3600" and "01:00:00" give the same seconds. The
             // value is always shown as plain seconds.
             return text.find(':') != std::string::npos
                        ? ScanDuration(text, values.Record.Interval)
                        : ParseWholeNumber(text, values.Record.Interval);
         },
         [](const TGroupValues& values) { return std::to_string(values.Record.Interval); },
         TakeInterval},
        {"TypeInterval", TGroupKeyKind::Record, "a period type from 0 to 6",
         [](const std::string& text, TGroupValues& values) {
             int32_t type = 0;
             // The type must lie from 0 to AsEnteredChoice before the narrowing cast to uint8_t.
             if (!ParseWholeNumber(text, type) || type < 0 || type > AsEnteredChoice)
                 return false;
             values.Record.TypeInterval = static_cast<uint8_t>(type);
             return true;
         },
         [](const TGroupValues& values) { return std::to_string(values.Record.TypeInterval); },
         TakeIntervalType},
        Duration("DataInterval", &R::DataInterval, Take<&F::DataInterval>),
        Duration("DataOffset", &R::DataOffset, Take<&F::DataOffset>),
        Duration("SettleTime", &R::SettleTime, Take<&F::SettleTime>, false),
        Flag("AlignData", &R::AlignData, Take<&F::AlignData>),
        Flag("Use24Hour", &R::Use24Hour, Take<&F::Use24Hour>),
        Flag("AddMissingRecords", &R::AddMissingRecords, Take<&F::AddMissingRecords>),
        Text("MissingData", &R::MissingData, Take<&F::MissingData>),
        Flag("Enable", &R::Enable, Take<&F::Enable>),
        Flag("SkipTimeUpdate", &R::SkipTimeUpdate, Take<&F::SkipUpdate>),
        Flag("AppendFile", &R::AppendFile, Take<&F::AlwaysAppend>),
        StartOrStop("Stop", &R::Stop, Take<&F::Stop>),
        Text("FilterFile", &R::FilterFile, Take<&F::FilterFile>),
        Text("OutputFile", &R::OutputFile, Take<&F::OutputFile>),
        // Counted by the save from the entries; it is shown, never set.
        {"TotalSites", TGroupKeyKind::Record, "", nullptr,
         [](const TGroupValues& values) { return std::to_string(values.Record.TotalSites); }},
        Flag("AllData", &R::AllData, Take<&F::DataFlag>),
        Text("Run", &R::Run, Take<&F::Run>),
        Whole("TimeBoundary", &R::TimeBoundary, Take<&F::TimeBoundary>),
        StartOrStop("Start", &R::Start, Take<&F::Start>),
    };
}

// The header flags from HeaderFlags sit between the custom texts and the date format, in that
// table's order.
std::vector<TKeyRule> AsciiRules() {
    using A = TASCIIRec;
    std::vector<TKeyRule> rules = {
        Flag("OutputHeader", &A::OutputHeader), Flag("HeaderText", &A::HeaderText),
        Flag("PollHeader", &A::PollHeader),     Text("HeaderPos", &A::HeaderPos, nullptr, true),
        Flag("HeaderFirst", &A::HeaderFirst),   Flag("CustomHeader", &A::CustomHeader),
        Text("CustomText1", &A::CustomText1),   Text("CustomText2", &A::CustomText2),
    };
    for (const THeaderFlag& flag : HeaderFlags)
        rules.push_back(Flag(flag.key, flag.field));
    rules.push_back(Text("DateFormat", &A::DateFormat, nullptr, true));
    rules.push_back(Text("TimeFormat", &A::TimeFormat, nullptr, true));
    rules.push_back(Flag("Extra", &A::Extra));
    rules.push_back(Text("ExtraField", &A::ExtraField));
    rules.push_back(Flag("DateTimeOne", &A::DateTimeOne));
    // SeparatorFromFile takes any text, so this key never fails to read here.
    rules.push_back(
        {"Separator", TGroupKeyKind::Ascii, "a separator",
         [](const std::string& text, TGroupValues& values) {
             values.Ascii.Separator = SeparatorFromFile(text);
             return true;
         },
         [](const TGroupValues& values) { return SeparatorToFile(values.Ascii.Separator); }});
    // BlankNum is a whole number, stored without a range check.
    rules.push_back(Whole("BlankNum", &A::BlankNum));
    return rules;
}

std::vector<TKeyRule> ShefRules() {
    using S = TShefRec;
    return {
        Text("SHEFFormat", &S::SHEFFormat),
        Whole("RightDigits", &S::RightDigits),
        Flag("Metric", &S::Metric),
        Text("TimeZone", &S::TimeZone),
        Flag("CustomHeader", &S::CustomHeader),
        Text("CustomText1", &S::CustomText1),
        Text("CustomText2", &S::CustomText2),
    };
}

// Built once, on the first call, through a function-local static. The ASCII and SHEF parts both
// have CustomHeader, CustomText1 and CustomText2, told apart only by kind.
const std::vector<TKeyRule>& Rules() {
    static const std::vector<TKeyRule> rules = [] {
        std::vector<TKeyRule> all = RecordRules();
        // Each part list is copied before being appended to the full list.
        for (std::vector<TKeyRule> part : {AsciiRules(), ShefRules()})
            all.insert(all.end(), part.begin(), part.end());
        return all;
    }();
    return rules;
}

// Record keys fit every format. Keys of the ASCII family or SHEF fit only their own formats.
bool FitsFormat(TGroupKeyKind kind, const std::string& format) {
    if (kind == TGroupKeyKind::Ascii)
        return format == "ASCII" || format == "EXCEL" || format == "MIKE11";
    if (kind == TGroupKeyKind::Shef)
        return format == "SHEF";
    return true;
}

// The kind is needed because the custom header keys occur twice; a key alone would always find the
// ASCII rule first.
const TKeyRule* FindRule(const std::string& key, TGroupKeyKind kind) {
    for (const TKeyRule& rule : Rules()) {
        if (rule.kind == kind && SameText(rule.key, key))
            return &rule;
    }
    return nullptr;
}

} // namespace

// Splits at the first "=", so a value may itself hold "=". The key is matched in any letter case,
// and setting.Key takes the rule's own spelling ("enable" becomes "Enable"). Edit compares keys
// such as "Start" exactly, so it relies on that spelling.
TResult ParseGroupSetting(const std::string& text, const std::string& format,
                          TGroupSetting& setting) {
    const size_t equals = text.find('=');
    if (equals == std::string::npos)
        return TResult::Failed("\"" + EscapeControls(text) + "\" is no KEY=VALUE");
    const std::string key = text.substr(0, equals);
    setting.Value = text.substr(equals + 1);
    // "sites" has no rule: it is recognised first, and its value is checked only in
    // ApplyGroupSetting.
    if (SameText(key, "sites")) {
        setting.Key = "sites";
        setting.Kind = TGroupKeyKind::Sites;
        return {};
    }
    const TKeyRule* other = nullptr;
    for (const TKeyRule& rule : Rules()) {
        if (!SameText(rule.key, key))
            continue;
        // A rule of another format is remembered but the scan goes on. With a SHEF group,
        // CustomHeader skips the ASCII rule and finds the SHEF one.
        if (!FitsFormat(rule.kind, format)) {
            other = &rule;
            continue;
        }
        // A key without a reader is refused even though it exists, pointing to sites= instead.
        if (!rule.read)
            return TResult::Failed("\"" + rule.key +
                                   "\" is counted from the entries: give sites= instead");
        setting.Key = rule.key;
        setting.Kind = rule.kind;
        return {};
    }
    // The key exists only for another format's options, so the message names that format instead
    // of calling the key unknown.
    if (other != nullptr) {
        return TResult::Failed(
            "\"" + other->key + "\" is an option of " +
            (other->kind == TGroupKeyKind::Shef ? "SHEF" : "ASCII, EXCEL and MIKE11") +
            " groups, not of " + format + " ones");
    }
    return TResult::Failed("no group key \"" + EscapeControls(key) + "\"");
}

// RefusedValueText checks every kind, entries included, before any value is read.
TResult ApplyGroupSetting(const TGroupSetting& setting, TGroupValues& values) {
    if (std::string refused = RefusedValueText({{setting.Key, setting.Value}}); !refused.empty())
        return TResult::Failed(refused);
    if (setting.Kind == TGroupKeyKind::Sites) {
        // An empty sites= value clears every entry.
        values.Sites.clear();
        if (setting.Value.empty())
            return {};
        // "A.1,,B.2" is refused for its empty entry, and "a.1,A.1" for a repeat, since SameText
        // does not tell letter case apart.
        for (const std::string& entry : SplitList(setting.Value)) {
            if (entry.empty())
                return TResult::Failed(
                    "sites= takes SITE.SENSOR entries separated by \",\", without empty ones");
            if (!IsSiteEntry(entry))
                return TResult::Failed("sites= entry \"" + entry +
                                       "\" is no SITE.SENSOR with a site and a sensor");
            for (const std::string& taken : values.Sites) {
                if (SameText(taken, entry))
                    return TResult::Failed("sites= entry \"" + entry + "\" repeats \"" + taken +
                                           "\" (letter case is not told apart)");
            }
            values.Sites.push_back(entry);
        }
        return {};
    }
    const TKeyRule* rule = FindRule(setting.Key, setting.Kind);
    // The length limit is checked before the reader, so an over-long start text is refused for its
    // length.
    if (rule != nullptr && rule->maxLength > 0 && setting.Value.size() > rule->maxLength)
        return TResult::Failed(setting.Key + " takes at most " + std::to_string(rule->maxLength) +
                               " characters, not \"" + setting.Value + "\"");
    // A null rule, meaning a key and kind not in the table, gets "takes no value" as its message.
    if (rule == nullptr || !rule->read(setting.Value, values))
        return TResult::Failed(setting.Key + " takes " +
                               (rule ? rule->expects : std::string("no value")) + ", not \"" +
                               setting.Value + "\"");
    return {};
}

void TakeSettingFields(const TGroupSetting& setting, const TGroupFields& shown,
                       TGroupFields& fields) {
    // Keys without a take, and the sites setting, which has no rule, leave the fields alone.
    if (const TKeyRule* rule = FindRule(setting.Key, setting.Kind); rule && rule->take)
        rule->take(shown, fields);
}

std::vector<std::string> GroupKeyLines(const TGroupValues& values) {
    const std::string format = AsciiUpper(values.Record.Format);
    std::vector<std::string> lines;
    // Only keys fitting the group's format are listed, in rule order, with TotalSites among them.
    // Then follows one sites= line with the entries joined by commas, which is empty when the
    // group has none.
    for (const TKeyRule& rule : Rules()) {
        if (FitsFormat(rule.kind, format))
            lines.push_back(rule.key + "=" + rule.write(values));
    }
    std::string sites;
    for (const std::string& entry : values.Sites)
        sites.append(sites.empty() ? "" : ",").append(entry);
    lines.push_back("sites=" + sites);
    return lines;
}
