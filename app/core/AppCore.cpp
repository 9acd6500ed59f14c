#include "app/core/AppCore.h"

#include "app/core/AfterExport.h"
#include "app/core/CoreObserver.h"
#include "app/core/HomeFolder.h"
#include "app/core/ShellOpen.h"
#include "support/Format.h"
#include "support/TextOps.h"

#include <exception>
#include <filesystem>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

namespace {

constexpr const char* SavedSectionPrefix = "PollGroup:";

bool IsAsciiFormat(const std::string& format) {
    return format == "ASCII" || format == "EXCEL" || format == "MIKE11";
}

// Once per load: each value that did not read (kept with the table for the
// group listing), and the reason when the group list could not be read.
void PostLoadNotes(TStatusLog& status, const TIniSetup& setup, TPollGroupTable& table,
                   bool listRead) {
    table.Warnings = setup.Warnings();
    for (const TSettingsWarning& warning : table.Warnings)
        status.PostStatus(warning.Message());
    if (!listRead && !setup.FailureReason().empty())
        status.PostStatus(setup.FailureReason());
}

} // namespace

TAppCore::TAppCore(TClock clock)
    : clock_(std::move(clock)), status_(clock_), shef_(engine_),
      databases_(setup_, status_, engine_), scheduler_(table_, status_, *this, clock_) {
    engine_.SetStatusSink(&status_);
}

std::string TAppCore::DefaultSettingsFile() {
    return HomeFolder() + "Tools/ZURarezi.NFG";
}

void TAppCore::SetObserver(TCoreObserver* observer) {
    observer_ = observer;
    status_.SetObserver(observer);
    scheduler_.SetObserver(observer);
    databases_.SetObserver(observer);
}

void TAppCore::Start(const std::string& settingsFile) {
    scheduler_.StartSchedule();
    LoadSettings(settingsFile);
    ConnectAtStartUp();
}

bool TAppCore::LoadSettings(const std::string& settingsFile) {
    setup_.OpenSettings(settingsFile);
    const bool listRead = setup_.ReadGroupList(table_.ExportRecord, table_.Names);
    if (listRead && LoadGroups())
        scheduler_.StartSchedule();
    RebuildSections(SavedSectionPrefix);
    PostLoadNotes(status_, setup_, table_, listRead);
    return listRead;
}

void TAppCore::ConnectAtStartUp() {
    if (databases_.StartUp()) {
        startedMinimised_ = true;
        if (observer_ != nullptr)
            observer_->MinimiseRequested();
    }
}

bool TAppCore::LoadGroups() {
    const int count = table_.ExportRecord.TotalPollGroups;
    scheduler_.ForgetReports();
    if (count <= 0)
        return false;
    const size_t size = static_cast<size_t>(count);
    table_.Records.assign(size, TIniRecord{});
    table_.Sections.assign(size, std::string());
    table_.SiteLists.assign(size, nullptr);
    bool result = false;
    for (size_t i = 0; i < size; ++i) {
        table_.SiteLists[i] = std::make_shared<TSiteList>();
        table_.Sections[i] = GroupSectionPrefix + table_.Names[i];
        setup_.ReadGroup(table_.Sections[i], table_.Records[i]);
        result = LoadGroup(static_cast<int>(i));
    }
    return result;
}

bool TAppCore::LoadGroup(int index) {
    const size_t i = static_cast<size_t>(index);
    const TIniRecord& record = table_.Records[i];
    const std::string& section = table_.Sections[i];
    TGroupStore& store = engine_.GroupStore();
    bool loaded = setup_.ReadGroupSites(section, record.Poll, *table_.SiteLists[i]);
    store.PutGroup(record, index);
    store.PutSiteList(table_.SiteLists[i], index);
    const std::string format = AsciiUpper(record.Format);
    if (IsAsciiFormat(format))
        loaded = setup_.ReadAsciiOptions(store, section, index, format) && loaded;
    else if (format == "SHEF")
        loaded = setup_.ReadShefOptions(store, section, index) && loaded;
    return loaded;
}

void TAppCore::RebuildSections(const char* prefix) {
    table_.Sections.clear();
    for (const std::string& name : table_.Names)
        table_.Sections.push_back(prefix + name);
}

void TAppCore::ClearGroups() {
    engine_.GroupStore().Clear();
    table_ = TPollGroupTable{};
}

void TAppCore::SaveSettings() {
    engine_.GroupStore().SaveAllGroups(setup_, setup_.Path(), table_.ExportRecord, table_.Sections);
    SaveStartTimes();
}

bool TAppCore::OpenSettingsFile(const std::string& path) {
    if (scheduler_.Exporting()) {
        status_.PostStatus("Settings file not opened: an export is running");
        return false;
    }
    SaveSettings();
    ClearGroups();
    setup_.OpenSettings(path);
    const bool listRead = setup_.ReadGroupList(table_.ExportRecord, table_.Names);
    if (listRead) {
        scheduler_.Timer().SetEnabled(false);
        if (LoadGroups())
            scheduler_.StartSchedule();
    } else if (scheduler_.Stopped()) {
        scheduler_.StopSchedule();
    } else {
        // The groups of the previous file are gone: so is their schedule.
        scheduler_.StartSchedule();
    }
    if (!table_.Names.empty())
        RebuildSections(GroupSectionPrefix);
    PostLoadNotes(status_, setup_, table_, listRead);

    std::error_code error;
    const std::string fullPath = std::filesystem::absolute(path, error).lexically_normal().string();
    caption_ = SameText(fullPath, HomeFolder() + "ZURarezi.NFG")
                   ? std::string(Title)
                   : std::string(Title) + " - " + fullPath;
    if (observer_ != nullptr)
        observer_->CaptionChanged();
    return true;
}

void TAppCore::GroupsEdited() {
    RebuildSections(SavedSectionPrefix);
    if (table_.ExportRecord.TotalPollGroups <= 0)
        scheduler_.StopSchedule();
    else
        scheduler_.StartSchedule();
}

void TAppCore::SaveStartTimes() {
    WriteStartTimes(setup_, table_);
}

bool TAppCore::ConnectForExport() {
    if (!databases_.ConnectPrimary())
        return false;
    return !databases_.UseSecondDatabase() || databases_.ConnectSecondary();
}

void TAppCore::ExportGroup(int index) {
    try {
        const size_t i = static_cast<size_t>(index);
        const std::string name = table_.Names.at(i);
        const TIniRecord group = table_.Records.at(i);
        std::vector<std::string> errors;
        bool dataExported = false;
        bool fileOpened = true;
        std::string outputName = group.OutputFile;
        if (status_.IsMedium())
            status_.PostStatus(FormatText("PollGroup %p:  Retrieving data..", {name}));

        engine_.PrimaryDatabaseName = databases_.Primary().Alias;
        engine_.SecondaryDatabaseName = databases_.Secondary().Alias;
        engine_.UseSecondDatabase = databases_.UseSecondDatabase();
        const std::string format = AsciiUpper(group.Format);
        if (IsAsciiFormat(format))
            engine_.RunExport(index, outputName, dataExported, errors, fileOpened);
        else if (format == "SHEF")
            shef_.RunShefExport(index, outputName, dataExported, errors, fileOpened);
        const std::string writtenFile = outputName;

        // The run has moved the start time on in the group store.
        table_.Records.at(i) = engine_.GroupStore().GetGroup(index);
        const TIniRecord& exported = table_.Records[i];
        if (!exported.Run.empty()) {
            RunAfterExport(name, exported, writtenFile, ShellOpen,
                           [this](const std::string& message) { status_.PostStatus(message); });
        }
        if (!fileOpened) {
            status_.PostStatus(
                FormatText("Error 1303: PollGroup %p: Unable to open Output File", {name}));
        }
    } catch (const std::exception&) {
        // The step ends quietly; the next group is exported as usual.
    }
}

void TAppCore::Shutdown(TShutdownSave save) {
    if (!table_.Names.empty()) {
        RebuildSections(SavedSectionPrefix);
        if (save == TShutdownSave::AllGroups) {
            engine_.GroupStore().SaveAllGroups(setup_, setup_.Path(), table_.ExportRecord,
                                               table_.Sections);
        }
        SaveStartTimes();
    }
    ClearGroups();
    databases_.CloseAll();
}
