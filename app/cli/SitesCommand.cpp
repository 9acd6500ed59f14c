#include "app/cli/SitesCommand.h"

#include "app/cli/CliSession.h"
#include "app/cli/SiteListing.h"
#include "editor/OfferedSites.h"
#include "editor/SiteTree.h"
#include "editor/SiteView.h"
#include "support/TextOps.h"

#include <iostream>
#include <optional>
#include <vector>

namespace {

// The caption of the view named in any letter case.
std::optional<std::string> ViewCaption(const std::string& name) {
    for (const char* caption : SiteViewCaptions) {
        if (AsciiUpper(name) == AsciiUpper(caption))
            return std::string(caption);
    }
    return std::nullopt;
}

} // namespace

TSitesCommand::TSitesCommand()
    : TCliCommand("sites", "list the sites and sensors a poll group can export") {
    AddOption("--view", [this](const std::string& value) {
        const std::optional<std::string> caption = ViewCaption(value);
        if (!caption)
            return TResult::Failed("no view \"" + value + "\"");
        view_ = *caption;
        return TResult();
    });
    AddOption("--filter", filterFile_);
    AddOption("--table", [this](const std::string& value) {
        table_ = AsciiUpper(value);
        if (table_ != "NV_DATA1" && table_ != "NV_PPDATA1")
            return TResult::Failed("--table takes NV_DATA1 or NV_PPDATA1, not \"" + value + "\"");
        return TResult();
    });
    AddFlag("--flat", flat_);
    AddPasswordFileOptions(passwordFile_, secondPasswordFile_);
}

std::string TSitesCommand::Usage() const {
    return std::string("Usage: zurarezi-cli sites [--settings FILE] [--view VIEW] [--filter FILE]\n"
                       "                         [--table TABLE] [--flat]\n"
                       "\n"
                       "Lists the sites and sensors of the primary database of the settings file\n"
                       "that a poll group can export, arranged as the Export Parameters window's\n"
                       "tree shows them, or with --flat one SITE.SENSOR line each, ready for the\n"
                       "sites of a group.\n"
                       "\n"
                       "Options:\n") +
           SettingsHelp +
           "  --view VIEW       the arrangement: \"View By Stations\" (the default),\n"
           "                    \"View By Sensors\", \"View By Basin\", \"View By District\",\n"
           "                    \"View By City\", \"View By County\", \"View By State\",\n"
           "                    \"View By Country\", \"View By Primary Channel\" or\n"
           "                    \"View By Random Channel\"\n"
           "  --filter FILE     a filter file: its lines limit the sites and sensors\n"
           "  --table TABLE     NV_DATA1 (sensor data, the default) or NV_PPDATA1\n"
           "                    (post-processed data)\n"
           "  --flat            one SITE.SENSOR line per site-sensor instead of the tree\n" +
           PasswordFilesHelp + HelpHelp +
           "\n"
           "Exit status: 0 when listed, 1 when the database or the filter file failed,\n"
           "2 for wrong arguments or a settings file that cannot be read.\n";
}

int TSitesCommand::Run(const std::string& settingsFile, int& argc, char** argv) {
    TCliSession session(argc, argv);
    TAppCore& core = session.Core();
    core.Databases().SetPasswordFiles(passwordFile_, secondPasswordFile_);
    session.PrintStatus(TConsole::Err());
    if (const TResult loaded = session.LoadSettings(settingsFile); !loaded.Ok())
        return WrongUse(loaded.Reason());
    core.ConnectAtStartUp();
    if (!core.Databases().Primary().IsConnected())
        return ExitFailed;
    TStationSensorCache catalogue;
    // The command line names its table, so a group list without groups
    // does not turn it into the unfiltered sensor catalogue.
    const TLoadResult loaded =
        LoadOfferedSites(core.Engine().Queries(), core.Databases().Primary().Connection(),
                         filterFile_, table_, false, catalogue);
    core.Databases().CloseAll();
    if (loaded.Outcome != TLoadOutcome::Loaded) {
        Complain(TMessageSeverity::Error, loaded.Message);
        return ExitFailed;
    }
    TSiteView view = TSiteView::Stations;
    for (const TSiteView each : SiteViews) {
        if (view_ == SiteViewCaption(each))
            view = each;
    }
    const std::vector<TSiteTreeNode> tree = BuildSiteTree(catalogue, view);
    std::cout << (flat_ ? FlatSiteText(tree) : SiteTreeText(tree));
    return 0;
}
