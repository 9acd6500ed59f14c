#include "app/core/Version.h"
#include "app/window/MainWindow.h"
#include "app/window/SingleInstance.h"
#include "app/window/WindowSettings.h"

#include <QApplication>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr const char* Usage =
    "Usage: zurarezi [QT-OPTION ...]\n"
    "       zurarezi --help | --version\n"
    "\n"
    "The desktop program of ZURarezi: exports the poll groups of a settings file\n"
    "on their schedule, and makes and changes them. It opens the settings file\n"
    "it had open when it last ended, or else Tools/ZURarezi.NFG in the suite's\n"
    "home folder. It needs a display ($DISPLAY or $WAYLAND_DISPLAY); without\n"
    "one, zurarezi-cli exports the same settings files.\n"
    "\n"
    "Options:\n"
    "  --help            this text\n"
    "  --version         the program's version\n"
    "Qt's own options, such as -platform NAME, are taken too.\n";

bool Asked(int argc, char** argv, const char* option) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], option) == 0)
            return true;
    }
    return false;
}

// The file of the last run goes on being exported after a restart; one
// that has gone since gives way to the home folder's.
std::string StartSettingsFile() {
    const std::vector<std::string> recent = TWindowSettings().RecentFiles();
    if (!recent.empty() && std::filesystem::is_regular_file(recent.front()))
        return recent.front();
    return TAppCore::DefaultSettingsFile();
}

} // namespace

int main(int argc, char** argv) {
    // Answered without a display, and without asking a running copy.
    if (Asked(argc, argv, "--help") || Asked(argc, argv, "-h")) {
        std::cout << Usage;
        return 0;
    }
    if (Asked(argc, argv, "--version")) {
        std::cout << VersionText("zurarezi") << '\n';
        return 0;
    }
    // A file size limit then fails the write, which the export reports and
    // undoes, instead of killing the program in the middle of a line.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZURarezi");
    QApplication::setApplicationVersion(ZURAREZI_VERSION);

    TSingleInstance instance;
    TfrmMain* window = nullptr;
    if (!instance.Acquire([&window] {
            if (window != nullptr)
                window->ShowToOtherInstance();
        })) {
        if (!instance.RunningOneSilent())
            return 0;
        std::cerr << "zurarezi is already running but does not answer; if no copy runs, remove "
                  << instance.LockFile() << '\n';
        return 1;
    }
    TfrmMain main(StartSettingsFile());
    window = &main;
    if (main.Core().StartedMinimised())
        main.showMinimized();
    else
        main.show();
    const int status = QApplication::exec();
    window = nullptr;
    return status;
}
