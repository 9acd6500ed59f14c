/*
 * Ties a Qt core application to the core for the commands that need an event loop. application_ is
 * declared before core_, so it is built first and destroyed last. PrintStatus hooks a TLogPrinter
 * into the core and the error boxes. The destructor removes both hooks only when PrintStatus was
 * called.
 */
#include "app/cli/CliSession.h"

#include "support/UserMessages.h"

TCliSession::TCliSession(int& argc, char** argv) : application_(argc, argv) {}

TCliSession::~TCliSession() {
    if (!printer_)
        return;
    SetErrorMessageHandler(nullptr);
    core_.SetObserver(nullptr);
}

TResult TCliSession::LoadSettings(const std::string& settingsFile) {
    if (core_.LoadSettings(settingsFile))
        return {};
    const std::string& reason = core_.Setup().FailureReason();
    return TResult::Failed(reason.empty() ? "cannot read the group list of \"" + settingsFile + "\""
                                          : reason);
}

TLogPrinter& TCliSession::PrintStatus(const TConsole& out) {
    TLogPrinter& printer = printer_.emplace(core_.Status(), out, TConsole::Err());
    core_.SetObserver(&printer);
    SetErrorMessageHandler([&printer](const std::string& text) { printer.ShowBox(text); });
    return printer;
}
