#include "app/cli/RunCommand.h"

#include "app/cli/CliSession.h"
#include "app/cli/Metrics.h"
#include "app/cli/ServiceNotifier.h"
#include "app/cli/SignalPipe.h"
#include "app/core/CoreEventLoop.h"
#include "app/core/MainThread.h"
#include "settings/IniSetup.h"
#include "settings/IniValues.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <optional>

namespace {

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

} // namespace

TRunCommand::TRunCommand()
    : TCliCommand("run", "export poll groups on their schedule until SIGINT or SIGTERM") {
    AddDetailOption(detail_);
    AddOption("--log", logFile_);
    AddOption("--metrics", metricsFile_);
    AddPasswordFileOptions(passwordFile_, secondPasswordFile_);
}

std::string TRunCommand::Usage() const {
    return std::string("Usage: zurarezi-cli run [--settings FILE] [--detail LEVEL] [--log FILE]\n"
                       "                        [--metrics FILE]\n"
                       "\n"
                       "Exports the enabled poll groups of the settings file on their schedule\n"
                       "until SIGINT or SIGTERM, then writes the start times into the file and\n"
                       "closes the databases. SIGHUP reads the settings file again between\n"
                       "exports. Every status message goes to standard output. Under systemd\n"
                       "(Type=notify) it tells the service manager when it is ready, what it is\n"
                       "doing and, when the unit has a watchdog, that it is alive.\n"
                       "\n"
                       "Options:\n") +
           SettingsHelp + DetailHelp + PasswordFilesHelp +
           "  --log FILE        also write every status message to FILE, continuing it\n"
           "                    when it exists\n"
           "  --metrics FILE    after every export and at the start, write each group's\n"
           "                    record to FILE in the text format of node exporter's\n"
           "                    textfile collector, with the lag of each sensor that\n"
           "                    lagged in its last successful export\n" +
           HelpHelp +
           "\n"
           "Exit status: 0 after a signal, 2 for wrong arguments or a settings file that\n"
           "cannot be read.\n";
}

int TRunCommand::Run(const std::string& settingsFile, int& argc, char** argv) {
    TCliSession session(argc, argv);
    TAppCore& core = session.Core();
    core.Status().SetDetailLevel(detail_);
    core.Databases().SetPasswordFiles(passwordFile_, secondPasswordFile_);
    TLogPrinter& printer = session.PrintStatus(TConsole::Out());
    if (!logFile_.empty())
        core.Status().StartLogging(logFile_, true);
    core.Scheduler().StartSchedule();
    if (const TResult loaded = session.LoadSettings(settingsFile); !loaded.Ok())
        return WrongUse(loaded.Reason());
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
        if (metricsFile_.empty())
            return;
        const std::string text = MetricsText(core.Table(), core.Scheduler(),
                                             [&core](auto& name) { return core.Activity(name); }) +
                                 SettingsLoadMetricsText(settingsRead, settingsReadAt);
        if (const TResult written = WriteMetricsFile(metricsFile_, text); !written.Ok())
            core.Status().PostStatus("The metrics file \"" + metricsFile_ +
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
