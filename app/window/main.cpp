#include "app/core/Version.h"
#include "app/window/MainWindow.h"
#include "app/window/SingleInstance.h"

#include <QApplication>

#include <csignal>
#include <cstring>
#include <iostream>

int main(int argc, char** argv) {
    // Answered without a display, and without asking a running copy.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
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
    TfrmMain main(TAppCore::DefaultSettingsFile());
    window = &main;
    if (main.Core().StartedMinimised())
        main.showMinimized();
    else
        main.show();
    const int status = QApplication::exec();
    window = nullptr;
    return status;
}
