#pragma once

#include <string>

// The choices of the interval, data table, data flag and time boundary boxes
// in the order the window lists them.
inline constexpr int AsEnteredChoice = 6;
inline constexpr int SensorDataChoice = 0;
inline constexpr int PostProcessedChoice = 1;
inline constexpr const char* AllDataText = "All Data";
inline constexpr const char* GoodDataText = "Good Data";
inline constexpr const char* NoTimeText = "00:00:00";

// The fields of "Poll Group Details" as the window shows them: masked boxes
// as their texts, choices as their positions or texts.
struct TGroupFields {
    bool Enable = false;
    bool SkipUpdate = false;
    bool AlwaysAppend = true;
    std::string BaseTime = NoTimeText;
    int IntervalChoice = 0;
    std::string IntervalDays = "0";
    std::string IntervalTime = NoTimeText;
    int DataTableChoice = SensorDataChoice;
    std::string Format = "ASCII";
    std::string DataOffset = NoTimeText;
    std::string DataInterval = NoTimeText;
    std::string SettleTime = NoTimeText;
    bool AddMissingRecords = false;
    std::string MissingData;
    bool Use24Hour = false;
    bool AlignData = false;
    std::string DataFlag = AllDataText;
    std::string OutputFile;
    std::string Run;
    std::string Start = "Yesterday";
    std::string Stop = "Now";
    int TimeBoundary = 0;
    std::string FilterFile;

    bool operator==(const TGroupFields&) const = default;
};

// Which of the fields' controls may be used, and the label beside the format.
struct TFieldStates {
    bool DetailsEnabled = false;
    bool IntervalEnabled = false;
    bool AddMissingRecordsEnabled = true;
    bool MissingDataEnabled = false;
    bool AlignDataEnabled = true;
    std::string ExcelLabel;

    bool operator==(const TFieldStates&) const = default;
};

// The control that gets the focus after a step that failed.
enum class TEditorControl {
    None,
    GroupList,
    IntervalTime,
    DayCount,
    DataInterval,
    AddMissingRecords,
    StartTime,
    StopTime,
    OutputFile,
    SelectionList,
    MissingData,
    Run,
    FilterFile,
};
