#include "app/cli/CliProgram.h"

#include "app/cli/CheckCommand.h"
#include "app/cli/CliArguments.h"
#include "app/cli/DatabaseCommand.h"
#include "app/cli/GroupCommand.h"
#include "app/cli/GroupListing.h"
#include "app/cli/LogPrinter.h"
#include "app/cli/Metrics.h"
#include "app/cli/ServiceNotifier.h"
#include "app/cli/SignalPipe.h"
#include "app/cli/SiteListing.h"
#include "app/core/AppCore.h"
#include "app/core/CoreEventLoop.h"
#include "app/core/HomeFolder.h"
#include "app/core/MainThread.h"
#include "app/core/SecretFile.h"
#include "app/core/SettingsCheck.h"
#include "app/core/Version.h"
#include "editor/OfferedSites.h"
#include "editor/SiteTree.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"
#include "support/Result.h"
#include "support/TextOps.h"
#include "support/UserMessages.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int ExitErrorPosted = 1;
constexpr int ExitWrongUse = 2;

constexpr const char* ProgramHead = "zurarezi-cli: ";

void Complain(TMessageSeverity severity, const std::string& text) {
    TConsole::Err().Write(severity, ProgramHead, text);
}

int WrongUse(const std::string& reason) {
    Complain(TMessageSeverity::Error, reason);
    return ExitWrongUse;
}

// Whether the settings file can be read, and if not why.
TResult CheckSettingsFile(const std::string& path) {
    std::error_code error;
    if (std::filesystem::is_directory(path, error))
        return TResult::Failed("cannot read the settings file \"" + path + "\": it is a folder");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return TResult::Failed("cannot read the settings file \"" + path +
                               "\": " + std::strerror(errno));
    return {};
}

// The default settings file lies in the home folder: the reason says how
// that was found, and how to name another file.
std::string DefaultSettingsNotRead(const std::string& reason) {
    std::string text = reason;
    if (const std::string problem = HomeFolderProblem(); !problem.empty())
        text += "; " + problem;
    return text + "; name the settings file with --settings FILE";
}

// The settings file's own reason when it gives one.
int SettingsNotLoaded(TAppCore& core, const std::string& settingsFile) {
    const std::string& reason = core.Setup().FailureReason();
    return WrongUse(reason.empty() ? "cannot read the group list of \"" + settingsFile + "\""
                                   : reason);
}

int ListGroups(TAppCore& core, const std::string& settingsFile, bool json) {
    if (!core.LoadSettings(settingsFile))
        return SettingsNotLoaded(core, settingsFile);
    const auto activityOf = [&core](const std::string& name) { return core.Activity(name); };
    const TimeValue now = CurrentTime();
    const auto problemsOf = [&core, now](size_t i) {
        const int index = static_cast<int>(i);
        return GroupProblems(core.Table().Records[i],
                             core.Engine().GroupStore().GetShefOptions(index).SHEFFormat, now);
    };
    if (json) {
        std::cout << GroupsJson(settingsFile, core.Table(), activityOf, now, problemsOf);
    } else {
        std::vector<std::vector<std::string>> rows =
            GroupRows(core.Table(), activityOf, now, problemsOf);
        // Every group's password is as open as the file: each row says so.
        if (const std::string note = ReadableSecretNote(core.Setup()); !note.empty()) {
            for (size_t i = 1; i < rows.size(); ++i)
                rows[i].back() = JoinNonEmpty(rows[i].back(), "; ", note);
        }
        std::cout << AlignColumns(rows);
    }
    if (const std::string warning = ReadableSecretWarning(core.Setup()); !warning.empty())
        Complain(TMessageSeverity::Warning, warning);
    // A group's warnings stand in its row; those of the group list have none.
    for (const TSettingsWarning& warning : core.Table().Warnings) {
        if (warning.group.empty())
            Complain(TMessageSeverity::Warning, warning.Message());
    }
    return 0;
}

// The offered sites and sensors of the primary database; its status
// messages went to standard error, so that standard output is the list alone.
int ListSites(TAppCore& core, const TCliArguments& arguments, const std::string& settingsFile) {
    if (!core.LoadSettings(settingsFile))
        return SettingsNotLoaded(core, settingsFile);
    core.ConnectAtStartUp();
    if (!core.Databases().Primary().IsConnected())
        return ExitErrorPosted;
    TStationSensorCache catalogue;
    // The command line names its table, so a group list without groups
    // does not turn it into the unfiltered sensor catalogue.
    const TLoadResult loaded =
        LoadOfferedSites(core.Engine(), core.Databases().Primary().Connection(),
                         arguments.filterFile, arguments.table, false, catalogue);
    core.Databases().CloseAll();
    if (loaded.Outcome != TLoadOutcome::Loaded) {
        Complain(TMessageSeverity::Error, loaded.Message);
        return ExitErrorPosted;
    }
    TSiteView view = TSiteView::Stations;
    for (const TSiteView each : SiteViews) {
        if (arguments.view == SiteViewCaption(each))
            view = each;
    }
    const std::vector<TSiteTreeNode> tree = BuildSiteTree(catalogue, view);
    std::cout << (arguments.flat ? FlatSiteText(tree) : SiteTreeText(tree));
    return 0;
}

int Export(TAppCore& core, const TLogPrinter& printer, const TCliArguments& arguments,
           const std::string& settingsFile) {
    if (!core.LoadSettings(settingsFile))
        return SettingsNotLoaded(core, settingsFile);
    const TPollGroupTable& table = core.Table();
    std::vector<std::string> names = arguments.groups;
    for (const std::string& name : names) {
        if (std::find(table.Names.begin(), table.Names.end(), name) == table.Names.end())
            return WrongUse("no poll group \"" + name + "\" in \"" + settingsFile + "\"");
    }
    if (names.empty()) {
        for (size_t i = 0; i < table.Names.size() && i < table.Records.size(); ++i) {
            if (table.Records[i].Enable)
                names.push_back(table.Names[i]);
        }
        if (names.empty())
            Complain(TMessageSeverity::Warning,
                     "no enabled poll group in \"" + settingsFile + "\"");
    }
    core.ConnectAtStartUp();
    core.Scheduler().ExportNow(names);
    core.Databases().CloseAll();
    return printer.ErrorSeen() ? ExitErrorPosted : 0;
}

// What the service manager shows: the group under way, or the next one.
std::string ServiceStatus(TAppCore& core) {
    TScheduler& scheduler = core.Scheduler();
    if (scheduler.Exporting())
        return "Exporting " + scheduler.PollGroupText();
    std::string status =
        scheduler.PollGroupText() == TScheduler::DisabledText
            ? std::string("No poll group is scheduled")
            : "Next: " + scheduler.PollGroupText() + " at " + scheduler.PollTimeText();
    if (scheduler.Stopped())
        status += " (stopped)";
    else if (scheduler.Paused())
        status += " (paused)";
    return status;
}

// The bound of every database call under a watchdog: half its period, so
// that a call that hangs fails before the service manager ends the program;
// not below a second, the smallest timeout ODBC knows.
std::chrono::seconds TimeoutLimit(std::chrono::microseconds watchdog) {
    if (watchdog.count() <= 0)
        return std::chrono::seconds(0);
    return std::max(std::chrono::duration_cast<std::chrono::seconds>(watchdog / 2),
                    std::chrono::seconds(1));
}

// What the service manager shows until the first connection is made.
std::string ConnectingStatus(TAppCore& core) {
    const TIniSetup& setup = core.Setup();
    std::string status =
        "Connecting to \"" +
        setup.ReadDatabaseSetting(PrimaryDatabaseSection, DataSourceKey, "").value_or("") + "\"";
    const std::optional<std::string> useSecond =
        setup.ReadDatabaseSetting(SecondaryDatabaseSection, UseSecondDbKey, "NO");
    if (useSecond && ReadYesNo(*useSecond, false)) {
        status +=
            " and \"" +
            setup.ReadDatabaseSetting(SecondaryDatabaseSection, DataSourceKey, "").value_or("") +
            "\"";
    }
    return status;
}

int Run(TAppCore& core, TLogPrinter& printer, const TCliArguments& arguments,
        const std::string& settingsFile) {
    if (!arguments.logFile.empty())
        core.Status().StartLogging(arguments.logFile, true);
    core.Scheduler().StartSchedule();
    if (!core.LoadSettings(settingsFile))
        return SettingsNotLoaded(core, settingsFile);
    TCoreEventLoop loop(core);
    TServiceNotifier service;
    // The exports run beside the event loop, which goes on feeding the
    // watchdog and hearing signals; the timeouts bound each database call.
    core.Scheduler().SetPassRunner(RunOffMainThread);
    core.Databases().SetTimeoutLimit(TimeoutLimit(service.WatchdogPeriod()));
    bool connecting = true;
    bool settingsRead = true;
    TimeValue settingsReadAt = CurrentTime();
    const auto writeMetrics = [&] {
        if (arguments.metricsFile.empty())
            return;
        const std::string text = MetricsText(core.Table(), core.Scheduler(),
                                             [&core](auto& name) { return core.Activity(name); }) +
                                 SettingsLoadMetricsText(settingsRead, settingsReadAt);
        if (const TResult written = WriteMetricsFile(arguments.metricsFile, text); !written.ok())
            core.Status().PostStatus("The metrics file \"" + arguments.metricsFile +
                                     "\" was not written: " + written.Reason());
    };
    // Until a reload reads, the status says that the groups are the old ones.
    const auto status = [&] {
        return ServiceStatus(core) +
               (settingsRead ? "" : "; the settings file did not read, its groups before stay");
    };
    bool reloadPending = false;
    const auto reload = [&] {
        reloadPending = false;
        service.Reloading();
        settingsRead = core.ReloadSettings();
        settingsReadAt = CurrentTime();
        writeMetrics();
        service.Ready(status());
    };
    printer.OnScheduleChanged([&] { service.Status(status()); });
    printer.OnExportingChanged([&] {
        service.Status(status());
        if (core.Scheduler().Exporting())
            return;
        writeMetrics();
        if (reloadPending)
            reload();
    });
    const TSignalPipe signalPipe({SIGINT, SIGTERM, SIGHUP}, [&](int signal) {
        if (signal == SIGHUP) {
            // Between exports only: a running one reads the groups it began with.
            reloadPending = true;
            if (!connecting && !core.Scheduler().Exporting())
                reload();
            return;
        }
        // Stopped also ends a running export before its next group.
        if (!core.Scheduler().Stopped())
            core.Scheduler().ToggleStop();
        QCoreApplication::exit(0);
    });
    writeMetrics();
    service.Ready(ConnectingStatus(core));
    // Once the loop runs, so that a database that does not answer holds up
    // neither the watchdog nor a stop; a tick that falls due meanwhile waits.
    QTimer firstConnect;
    firstConnect.setSingleShot(true);
    QObject::connect(&firstConnect, &QTimer::timeout, [&] {
        {
            const TScheduler::THold hold(core.Scheduler());
            RunOffMainThread([&core] { core.ConnectAtStartUp(); });
        }
        connecting = false;
        service.Status(status());
        if (reloadPending)
            reload();
    });
    firstConnect.start(0);
    QCoreApplication::exec();
    // A stop before the loop came to it: nothing is connected to close.
    firstConnect.stop();
    service.Stopping();
    printer.OnScheduleChanged(nullptr);
    printer.OnExportingChanged(nullptr);
    core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    return 0;
}

} // namespace

int RunCli(int argc, char** argv) {
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    const TCliArguments arguments = ParseCliArguments(args);
    if (!arguments.error.empty())
        return WrongUse(arguments.error + " (see zurarezi-cli --help)");
    if (arguments.help) {
        std::cout << CliUsage(arguments.command, arguments.command == TCliCommand::Database
                                                     ? arguments.databaseAction
                                                     : arguments.groupAction);
        return 0;
    }
    if (arguments.version) {
        std::cout << VersionText("zurarezi-cli") << '\n';
        return 0;
    }
    const std::string settingsFile =
        arguments.settingsFile.empty() ? TAppCore::DefaultSettingsFile() : arguments.settingsFile;
    if (const TResult readable = CheckSettingsFile(settingsFile); !readable.ok())
        return WrongUse(arguments.settingsFile.empty() ? DefaultSettingsNotRead(readable.Reason())
                                                       : readable.Reason());

    if (arguments.command == TCliCommand::Database) {
        TDatabaseCommand command(settingsFile, std::cin, std::cout, std::cerr);
        return arguments.databaseAction == "show" ? command.Show()
                                                  : command.Set(arguments.database);
    }

    QCoreApplication application(argc, argv);
    TAppCore core;
    core.Status().SetDetailLevel(arguments.detail);
    core.Databases().SetPasswordFiles(arguments.passwordFile, arguments.secondPasswordFile);
    if (arguments.command == TCliCommand::Check)
        return TCheckCommand(core, std::cout, TConsole::Err()).Run(arguments, settingsFile);
    if (arguments.command == TCliCommand::Groups ||
        (arguments.command == TCliCommand::Group && arguments.groupAction == "list"))
        return ListGroups(core, settingsFile, arguments.json);

    const bool listing =
        arguments.command == TCliCommand::Sites || arguments.command == TCliCommand::Group;
    TLogPrinter printer(core.Status(), listing ? TConsole::Err() : TConsole::Out(),
                        TConsole::Err());
    core.SetObserver(&printer);
    SetErrorMessageHandler([&printer](const std::string& text) { printer.ShowBox(text); });
    int status = 0;
    if (arguments.command == TCliCommand::Export)
        status = Export(core, printer, arguments, settingsFile);
    else if (arguments.command == TCliCommand::Sites)
        status = ListSites(core, arguments, settingsFile);
    else if (arguments.command == TCliCommand::Group)
        status = RunGroupCommand(core, arguments, settingsFile);
    else
        status = Run(core, printer, arguments, settingsFile);
    SetErrorMessageHandler(nullptr);
    core.SetObserver(nullptr);
    return status;
}
