#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Every record starts zero-filled (false, 0, empty texts); the key defaults
// apply only when a record is read from the settings file.

struct TExportIniRec {
    int32_t TotalPollGroups = 0;
    std::string PollGroups;

    bool operator==(const TExportIniRec&) const = default;
};

struct TIniRecord {
    std::string Format;
    bool Enable = false;
    int32_t BaseTime = 0;
    uint8_t TypeInterval = 0;
    int32_t Interval = 0;
    int32_t DataInterval = 0;
    int32_t DataOffset = 0;
    bool SkipTimeUpdate = false;
    std::string Stop;
    std::string Start;
    bool AppendFile = false;
    std::string FilterFile;
    std::string OutputFile;
    int32_t TotalSites = 0;
    std::string Poll;
    bool AllData = false;
    std::string Run;
    bool AddMissingRecords = false;
    std::string MissingData;
    std::string DataTable;
    bool AlignData = false;
    bool Use24Hour = false;
    int32_t TimeBoundary = 0;
    // Seconds by which the window's stop is held back, so that readings
    // arriving that late are still exported once; 0 holds nothing back.
    int32_t SettleTime = 0;
    // Not a key of the file: the exact TIME_TAG (as the driver gave it) that
    // Start was moved to, when it had a fraction of a second; empty otherwise.
    std::string StartKey;

    bool operator==(const TIniRecord&) const = default;
};

struct TSiteRec {
    int32_t SiteNumber = 0;
    std::string Site;
    std::string Sensor;

    bool operator==(const TSiteRec&) const = default;
};

// One group's site-sensor entries in output order. The main window and the
// group store hold the same list object.
using TSiteList = std::vector<TSiteRec>;
using TSiteListPtr = std::shared_ptr<TSiteList>;
