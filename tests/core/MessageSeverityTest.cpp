#include "app/core/MessageSeverity.h"
#include "app/core/CoreMessages.h"
#include "app/core/StatusLog.h"
#include "engine/Messages.h"
#include "settings/SettingsWarning.h"
#include "support/Format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::string message;
    TMessageSeverity expected;
};

void ExpectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(MessageSeverity(c.message), c.expected) << c.message;
        // The stamp of a status line changes nothing.
        EXPECT_EQ(MessageSeverity("01/05/2004 10:00:00    " + c.message), c.expected) << c.message;
        EXPECT_EQ(IsErrorLine(c.message), c.expected == TMessageSeverity::Error) << c.message;
    }
}

TEST(MessageSeverity, FailuresAreErrors) {
    ExpectAll({
        {FormatText(ConnectFailedText, {"[unixODBC]Data source name not found"}),
         TMessageSeverity::Error},
        {FormatText(StartUpConnectFailedText,
                    {FormatText(ConnectFailedText, {"gone"}), "NV", "/srv/ZURarezi.NFG"}),
         TMessageSeverity::Error},
        {FormatText(ExportFailedText, {"Levels", "a fault"}), TMessageSeverity::Error},
        {FormatText(OutputNotOpenedText, {"Levels", "/full/x.txt: No space left on device"}),
         TMessageSeverity::Error},
        {FormatText(PrimaryQueryFailedText, {"A", "STAGE"}) + ": database is locked",
         TMessageSeverity::Error},
        {FormatText(StartTimesNotSavedText, {"/srv/ZURarezi.NFG", "Permission denied"}),
         TMessageSeverity::Error},
        {"\"NVDEMO\" database NOT connected", TMessageSeverity::Error},
        {TStatusLog::LogFailureText, TMessageSeverity::Error},
        {"Timer event failed: out of memory", TMessageSeverity::Error},
        // An error that also names a warning's words is an error.
        {FormatText(SettingsNotSavableText, {"/srv/ZURarezi.NFG", "Warning.NFG is a folder"}),
         TMessageSeverity::Error},
    });
}

TEST(MessageSeverity, WhatWentOnWithAStandInOrMayLoseDataIsAWarning) {
    ExpectAll({
        {FormatText(SensorLagsText,
                    {"01/05/2004 13:00:00", "3600", "A", "RAIN", "01/05/2004 12:00:00"}),
         TMessageSeverity::Warning},
        {FormatText(SensorSilentText, {"01/05/2004 13:00:00", "A", "RAIN", "01/05/2004 10:00:00"}),
         TMessageSeverity::Warning},
        {"Warning: the settings file \"/srv/ZURarezi.NFG\" stores a database password and others "
         "can read it (mode 0644): chmod 600 it, or keep the password elsewhere",
         TMessageSeverity::Warning},
        {"Warning: the session with \"NV\" at 10.0.0.5 is not encrypted",
         TMessageSeverity::Warning},
        {TSettingsWarning{"Levels", "RightDigits", "two", "not a whole number; 2 is used"}
             .Message(),
         TMessageSeverity::Warning},
        {TSettingsWarning{"", "Use24Hour", "maybe", "neither YES nor NO; NO is used"}.Message(),
         TMessageSeverity::Warning},
        {TSettingsWarning{"Gone", "PollGroups", "Levels,Gone",
                          "which names it without a [Pollgroup:Gone] section; it is not loaded"}
             .Message(),
         TMessageSeverity::Warning},
        {"Primary Database Settings: \"Query Timeout\" is \"soon\", not a whole number of "
         "seconds; 60 is used",
         TMessageSeverity::Warning},
        {"PollGroup Levels: never exported: its interval is 0", TMessageSeverity::Warning},
        {"Value of \"A.STAGE\" at \"01/05/2004 10:00:00\" is empty; taken as missing",
         TMessageSeverity::Warning},
        {"Time \"yesterday\" of \"A.STAGE\" is not a date and time; the row is left out",
         TMessageSeverity::Warning},
        {"Error data: 3 rows of \"A.STAGE\" from \"01/05/2004 10:07:00\" to \"01/05/2004 "
         "10:37:00\" have no slot of the data interval; left out.",
         TMessageSeverity::Warning},
        {"The metrics file \"/var/lib/zurarezi/m.prom\" was not written: No space left on device",
         TMessageSeverity::Warning},
        {FormatText(ActivityNotWrittenText, {"/srv/ZURarezi.NFG.activity", "Read-only"}),
         TMessageSeverity::Warning},
        {"Password of \"NV\": the password file \"/etc/pw\" cannot be read: Permission denied",
         TMessageSeverity::Warning},
        {"Database settings \"Primary Database Settings\" not read: bad",
         TMessageSeverity::Warning},
        {"Whether the session with \"NV\" is encrypted could not be asked: gone",
         TMessageSeverity::Warning},
    });
}

TEST(MessageSeverity, EverythingElseIsInformation) {
    ExpectAll({
        {"Connecting to primary database..", TMessageSeverity::Info},
        {"Connected to database \"NVDEMO\"", TMessageSeverity::Info},
        {"PollGroup Levels:  Retrieving data..", TMessageSeverity::Info},
        {"Data exported to \"/srv/Warning.txt\", Last data: \"01/05/2004 13:00:00\"",
         TMessageSeverity::Info},
        {"Total records retrieved for \"A.STAGE\" - 4", TMessageSeverity::Info},
        {FormatText(SettingsReloadedText, {"/srv/ZURarezi.NFG"}), TMessageSeverity::Info},
        {FormatText(WaitingForSettingsText, {"/srv/ZURarezi.NFG"}), TMessageSeverity::Info},
        {"Primary Database Settings: \"Query Timeout\" is held to 2 seconds, half the watchdog "
         "period",
         TMessageSeverity::Info},
        {"Password of \"NV\" from the environment variable ZURAREZI_DB_PASSWORD",
         TMessageSeverity::Info},
        {"", TMessageSeverity::Info},
    });
}

} // namespace
