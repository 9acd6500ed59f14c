/*
 * Supplies the option values a group reads as when its section has none, the table that ties each
 * header flag key to its TASCIIRec field, and the mapping between the held separator and its
 * spelling in the file. The defaults start from a zero-filled record and set only the fields that
 * differ from zero. The reader and the group store take their defaults from these functions, while
 * the writer compares against literals of the same values to leave defaults out, so the two must
 * change together.
 */
#include "settings/FormatOptions.h"

TASCIIRec AsciiFileDefaults() {
    TASCIIRec options;
    options.OutputHeader = true;
    options.HeaderPos = "TOP";
    options.OutputSiteID = true;
    options.DateFormat = "MM/DD/YYYY";
    options.TimeFormat = "HH:MM:SS";
    // Assigned as a character: GCC 12 at -O3 warns falsely (-Wrestrict) on = ",".
    options.Separator.assign(1, ',');
    return options;
}

TShefRec ShefFileDefaults() {
    TShefRec options;
    options.SHEFFormat = ".A";
    options.RightDigits = 2;
    options.TimeZone.assign(1, 'Z');
    return options;
}

// The order here is the order in which the reader reads and the writer writes the flag keys, and
// IsGroupKey takes every key here as a key a save writes again; the count in the type must match
// the entries.
const std::array<THeaderFlag, 36> HeaderFlags = {{
    {"OutputSiteID", &TASCIIRec::OutputSiteID},
    {"OutputSiteEnabled", &TASCIIRec::OutputSiteEnabled},
    {"OutputStationName", &TASCIIRec::OutputStationName},
    {"OutputSiteComment", &TASCIIRec::OutputSiteComment},
    {"OutputState", &TASCIIRec::OutputState},
    {"OutputCounty", &TASCIIRec::OutputCounty},
    {"OutputBasin", &TASCIIRec::OutputBasin},
    {"OutputSetupFileName", &TASCIIRec::OutputSetupFileName},
    {"OutputTimeZone", &TASCIIRec::OutputTimeZone},
    {"OutputLastUpdate", &TASCIIRec::OutputLastUpdate},
    {"OutputLatitude", &TASCIIRec::OutputLatitude},
    {"OutputLongitude", &TASCIIRec::OutputLongitude},
    {"OutputElevation", &TASCIIRec::OutputElevation},
    {"OutputWeightingFactor", &TASCIIRec::OutputWeightingFactor},
    {"OutputAgency", &TASCIIRec::OutputAgency},
    {"OutputAlternateID1", &TASCIIRec::OutputAlternateID1},
    {"OutputAlternateID2", &TASCIIRec::OutputAlternateID2},
    {"OutputAlternateID3", &TASCIIRec::OutputAlternateID3},
    {"OutputAlternateID4", &TASCIIRec::OutputAlternateID4},
    {"OutputInstallationDate", &TASCIIRec::OutputInstallationDate},
    {"OutputGPString1", &TASCIIRec::OutputGPString1},
    {"OutputGPString2", &TASCIIRec::OutputGPString2},
    {"OutputGPString3", &TASCIIRec::OutputGPString3},
    {"OutputGPString4", &TASCIIRec::OutputGPString4},
    {"OutputGPNumber1", &TASCIIRec::OutputGPNumber1},
    {"OutputGPNumber2", &TASCIIRec::OutputGPNumber2},
    {"OutputGPNumber3", &TASCIIRec::OutputGPNumber3},
    {"OutputGPNumber4", &TASCIIRec::OutputGPNumber4},
    {"OutputSatelliteID", &TASCIIRec::OutputSatelliteID},
    {"OutputPrimaryChannel", &TASCIIRec::OutputPrimaryChannel},
    {"OutputRandomChannel", &TASCIIRec::OutputRandomChannel},
    {"OutputReportingTime", &TASCIIRec::OutputReportingTime},
    {"OutputReportingInterval", &TASCIIRec::OutputReportingInterval},
    {"OutputPictureFileName", &TASCIIRec::OutputPictureFileName},
    {"OutputShefTimeZone", &TASCIIRec::OutputShefTimeZone},
    {"OutputShefID", &TASCIIRec::OutputShefID},
}};

std::string SeparatorToFile(std::string_view separator) {
    // An empty separator is written as COMMA, so it reads back as ","; a tab becomes TAB and the
    // held "BLANK" becomes BLANKSPACE. Any other text is written as it is, so ";" stays ";".
    if (separator.empty() || separator == ",")
        return "COMMA";
    if (separator == "\t")
        return "TAB";
    if (separator == "BLANK")
        return "BLANKSPACE";
    return std::string(separator);
}

// The names are matched exactly: "comma" is a five-letter separator.
std::string SeparatorFromFile(std::string_view value) {
    // The inverse of SeparatorToFile: BLANKSPACE gives back the held "BLANK", and an empty value
    // reads as a comma, like COMMA.
    if (value == "COMMA")
        return ",";
    if (value == "TAB")
        return "\t";
    if (value == "BLANKSPACE")
        return "BLANK";
    if (value.empty())
        return ",";
    return std::string(value);
}
