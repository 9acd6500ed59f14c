#include "app/window/AsciiSetup.h"

#include "support/TextOps.h"

const std::array<const char*, 36> HeaderParameterCaptions = {"Site ID",
                                                             "Enabled",
                                                             "Name",
                                                             "Site Comment",
                                                             "State",
                                                             "County",
                                                             "Basin",
                                                             "Setup File Name",
                                                             "Time Zone",
                                                             "Last Update",
                                                             "Latitude",
                                                             "Longitude",
                                                             "Elevation",
                                                             "Weighting Factor",
                                                             "Agency",
                                                             "Alternate Char ID1",
                                                             "Alternate Char ID2",
                                                             "Alternate Char ID3",
                                                             "Alternate Char ID4",
                                                             "Installation Date",
                                                             "GP String1",
                                                             "GP String2",
                                                             "GP String3",
                                                             "GP String4",
                                                             "GP Number1",
                                                             "GP Number2",
                                                             "GP Number3",
                                                             "GP Number4",
                                                             "Satellite ID",
                                                             "Primary Channel",
                                                             "Random Channel",
                                                             "Reporting Time",
                                                             "Reporting Interval",
                                                             "Picture File Name",
                                                             "Shef Time Zone",
                                                             "Shef ID"};

const std::vector<const char*> DateFormats = {
    "MM/DD/YY", "MM/DD/YYYY", "MM/YYYY", "DD/MM/YY", "DD/MM/YYYY", "YYYY", "YYYY/DD/MM", "YYYY/MM",
    "YYYY/MM/DD", "YY/MM/DD", "YY/DD/MM", "DDD", "MMDDYY", "MMDDYYYY", "MMYYYY", "DDMMYY",
    "DDMMYYYY", "YYYYDDMM", "YYYYMM", "YYYYMMDD", "YYDDMM",
    // Every layout an export writes is offered, the dashed ones too: EXCEL and
    // MIKE11 groups start with "YYYY-MM-DD".
    "MM-DD-YY", "MM-DD-YYYY", "MM-YYYY", "DD-MM-YY", "DD-MM-YYYY", "YYYY-DD-MM", "YYYY-MM",
    "YYYY-MM-DD", "YY-DD-MM", "YY-MM-DD"};

const std::vector<const char*> TimeFormats = {"HH:MM:SS", "HH",     "HH:MM", "HHHH",
                                              "MMMM",     "HHMMSS", "HHMM"};

const std::vector<const char*> SeparatorNames = {"COMMA", "TAB", "BLANKSPACE", "/", "\\"};

std::vector<std::string> BlankCounts() {
    std::vector<std::string> counts;
    for (int count = 1; count <= 15; ++count)
        counts.push_back(std::to_string(count));
    return counts;
}

std::string SeparatorName(const std::string& separator) {
    if (separator == "\t")
        return "TAB";
    if (separator == ",")
        return "COMMA";
    if (separator == "BLANK")
        return "BLANKSPACE";
    return separator;
}

std::string SeparatorOfName(const std::string& name) {
    // Letter case is ignored as the Blanks box ignores it: "tab" typed means
    // the tab, not the three letters.
    std::string separator;
    if (SameText(name, "COMMA"))
        separator.assign(1, ',');
    else if (SameText(name, "TAB"))
        separator.assign(1, '\t');
    else if (IsBlankSpace(name))
        separator = "BLANK";
    else
        separator = name;
    return separator;
}

bool IsBlankSpace(const std::string& name) {
    return SameText(name, "BLANKSPACE");
}

std::string AsciiSetupCaption(const std::string& format) {
    return format == "EXCEL" ? "EXCEL Setup" : "ASCII Setup";
}

bool ShowsSeparators(const std::string& format) {
    return format != "EXCEL";
}

TAsciiControls AsciiControlsOf(const TASCIIRec& options, const std::string& format) {
    TAsciiControls controls;
    controls.OutputHeader = options.OutputHeader;
    controls.PollHeader = options.PollHeader;
    controls.HeaderText = options.HeaderText;
    controls.HeaderAlways = SameText(options.HeaderPos, "ALWAYS");
    controls.HeaderFirst = options.HeaderFirst;
    controls.CustomHeader = options.CustomHeader;
    controls.CustomText1 = options.CustomText1;
    controls.CustomText2 = options.CustomText2;
    for (size_t i = 0; i < HeaderFlags.size(); ++i)
        controls.Parameters[i] = options.*HeaderFlags[i].field;
    controls.DateFormat = options.DateFormat.empty() ? "MM/DD/YY" : options.DateFormat;
    controls.TimeFormat = options.TimeFormat.empty() ? "HH:MM:SS" : options.TimeFormat;
    controls.DateTimeOne = options.DateTimeOne;
    controls.Extra = options.Extra;
    controls.ExtraField = options.ExtraField;
    if (ShowsSeparators(format))
        controls.Separator = options.Separator.empty() ? "COMMA" : SeparatorName(options.Separator);
    else
        controls.Separator = "TAB";
    controls.Blanks = IsBlankSpace(controls.Separator) ? std::to_string(options.BlankNum) : "1";
    return controls;
}

namespace {

void CopyHeader(const TAsciiControls& controls, TASCIIRec& options) {
    options.OutputHeader = true;
    options.HeaderText = controls.HeaderText;
    options.PollHeader = controls.PollHeader;
    options.HeaderPos = controls.HeaderAlways ? "ALWAYS" : "TOP";
    options.HeaderFirst = controls.HeaderFirst;
    options.CustomHeader = controls.CustomHeader;
    options.CustomText1 = controls.CustomText1;
    options.CustomText2 = controls.CustomText2;
    for (size_t i = 0; i < HeaderFlags.size(); ++i)
        options.*HeaderFlags[i].field = controls.Parameters[i];
}

std::string NotAnInteger(const std::string& text) {
    std::string message(1, '\'');
    message += text;
    message += "' is not a valid integer value";
    return message;
}

} // namespace

std::string CopyAsciiControls(const TAsciiControls& controls, const std::string& format,
                              TASCIIRec& options) {
    // Unchecked, the header's settings wait unchanged for the day it is back.
    if (controls.OutputHeader)
        CopyHeader(controls, options);
    else
        options.OutputHeader = false;
    if (controls.DateFormat.empty())
        return "Please select Date Format.";
    options.DateFormat = controls.DateFormat;
    if (controls.TimeFormat.empty())
        return "Please select Time Format.";
    options.TimeFormat = controls.TimeFormat;
    options.DateTimeOne = controls.DateTimeOne;
    options.Extra = controls.Extra;
    options.ExtraField = controls.ExtraField;
    if (!ShowsSeparators(format)) {
        options.Separator.assign(1, '\t');
        return {};
    }
    if (controls.Separator.empty())
        return "Please select Separator type.";
    options.Separator = SeparatorOfName(controls.Separator);
    if (options.Separator != "BLANK")
        return {};
    if (controls.Blanks.empty())
        return "Please select number of Blankspaces. It must be greater than zero.";
    int32_t blanks = 0;
    if (!ParseWholeNumber(controls.Blanks, blanks))
        return NotAnInteger(controls.Blanks);
    options.BlankNum = blanks;
    // A negative count would write no blanks at all between the fields.
    if (blanks <= 0)
        return "Please select number of Blankspaces. It must be greater than zero.";
    return {};
}
