#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Zero-filled when created, like every record of a group.
struct TASCIIRec {
    bool OutputHeader = false;
    bool PollHeader = false;
    bool HeaderText = false;
    std::string HeaderPos;
    bool HeaderFirst = false;
    bool CustomHeader = false;
    bool OutputSiteID = false;
    bool OutputSiteEnabled = false;
    bool OutputStationName = false;
    bool OutputSiteComment = false;
    bool OutputState = false;
    bool OutputCounty = false;
    bool OutputBasin = false;
    bool OutputSetupFileName = false;
    bool OutputTimeZone = false;
    bool OutputLastUpdate = false;
    bool OutputLatitude = false;
    bool OutputLongitude = false;
    bool OutputElevation = false;
    bool OutputWeightingFactor = false;
    bool OutputAgency = false;
    bool OutputAlternateID1 = false;
    bool OutputAlternateID2 = false;
    bool OutputAlternateID3 = false;
    bool OutputAlternateID4 = false;
    bool OutputInstallationDate = false;
    bool OutputGPString1 = false;
    bool OutputGPString2 = false;
    bool OutputGPString3 = false;
    bool OutputGPString4 = false;
    bool OutputGPNumber1 = false;
    bool OutputGPNumber2 = false;
    bool OutputGPNumber3 = false;
    bool OutputGPNumber4 = false;
    bool OutputSatelliteID = false;
    bool OutputPrimaryChannel = false;
    bool OutputRandomChannel = false;
    bool OutputReportingTime = false;
    bool OutputReportingInterval = false;
    bool OutputPictureFileName = false;
    bool OutputShefTimeZone = false;
    bool OutputShefID = false;
    std::string DateFormat;
    std::string TimeFormat;
    bool DateTimeOne = false;
    // The separator itself, except blank space, which is held as "BLANK".
    std::string Separator;
    int32_t BlankNum = 0;
    bool Extra = false;
    std::string ExtraField;
    std::string CustomText1;
    std::string CustomText2;

    bool operator==(const TASCIIRec&) const = default;
};

struct THeaderFlag {
    const char* key;
    bool TASCIIRec::*field;
};

// The 36 header parameter flags in their order; each field bears its key's name.
extern const std::array<THeaderFlag, 36> HeaderFlags;

struct TShefRec {
    std::string SHEFFormat;
    int32_t RightDigits = 0;
    bool Metric = false;
    std::string TimeZone;
    bool CustomHeader = false;
    std::string CustomText1;
    std::string CustomText2;

    bool operator==(const TShefRec&) const = default;
};

// The options a group section without option keys reads as: what a group
// gets for a kind of format it has no options of its own for.
TASCIIRec AsciiFileDefaults();
TShefRec ShefFileDefaults();

// The separator as it is named in the settings file, and back.
std::string SeparatorToFile(std::string_view separator);
std::string SeparatorFromFile(std::string_view value);
