#include "settings/PollGroupTable.h"

#include "settings/GroupStore.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"
#include "support/Format.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

bool LoadPollGroups(TIniSetup& setup, TGroupStore& store, const std::string& path,
                    TPollGroupTable& table) {
    table = TPollGroupTable{};
    store.Clear();
    setup.OpenSettings(path);
    if (!setup.ReadGroupList(table.ExportRecord, table.Names)) {
        table.Warnings = setup.Warnings();
        return false;
    }
    const int count = table.ExportRecord.TotalPollGroups;
    for (int i = 0; i < count; ++i) {
        const std::string section = GroupSectionPrefix + table.Names[static_cast<size_t>(i)];
        auto siteList = std::make_shared<TSiteList>();
        TIniRecord record;
        // A group that reads only in part is kept with what was read.
        setup.ReadGroup(section, record);
        setup.ReadGroupSites(section, record.Poll, *siteList);
        store.PutGroup(record, i);
        store.PutSiteList(siteList, i);
        const std::string format = AsciiUpper(record.Format);
        if (format == "ASCII" || format == "EXCEL" || format == "MIKE11")
            setup.ReadAsciiOptions(store, section, i, format);
        else if (format == "SHEF")
            setup.ReadShefOptions(store, section, i);
        table.Sections.push_back(section);
        table.Records.push_back(std::move(record));
        table.SiteLists.push_back(std::move(siteList));
    }
    table.Warnings = setup.Warnings();
    return true;
}

namespace {

// The error of the system call that just failed, read before anything else can change it.
bool Failed(std::string* reason, const std::string& what) {
    const int error = errno;
    if (reason != nullptr)
        *reason = what + ": " + (error != 0 ? std::strerror(error) : "unknown error");
    return false;
}

} // namespace

bool WriteStartTimes(TIniSetup& setup, const TPollGroupTable& table, std::string* reason) {
    const std::string path = setup.Path();
    errno = 0;
    if (!setup.OpenSettings(path))
        return Failed(reason, "cannot read it");
    // A file edited so that its group list no longer reads still takes the
    // start times of the groups running, into the sections it has: the
    // exports go on until it reads again.
    const bool listUnread = !setup.WriteRefusal().empty();
    const size_t count = std::min(table.Sections.size(), table.Records.size());
    for (size_t i = 0; i < count; ++i) {
        if (listUnread && !setup.SectionExists(table.Sections[i])) {
            if (reason != nullptr)
                *reason = FormatText("%p; it has no [%p] section for the group's start time either",
                                     {setup.WriteRefusal(), table.Sections[i]});
            setup.FlushSettings();
            return false;
        }
        setup.WriteStart(table.Sections[i], table.Records[i].Start);
    }
    errno = 0;
    return (listUnread ? setup.FlushStartTimes() : setup.FlushSettings()) ||
           Failed(reason, "cannot replace it");
}
