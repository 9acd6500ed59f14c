#pragma once

#include "app/cli/CliCommand.h"

#include <string>

// "zurarezi-cli sites": lists the sites and sensors of the primary database
// that a poll group can export, as the Export Parameters window's tree or one
// SITE.SENSOR line each. Its status messages go to standard error, so that
// standard output is the list alone. The exit status: 0 listed, 1 the
// database or the filter file failed, 2 wrong use.
class TSitesCommand : public TCliCommand {
  public:
    TSitesCommand();

    const std::string& View() const { return view_; }
    const std::string& FilterFile() const { return filterFile_; }
    const std::string& Table() const { return table_; }
    bool Flat() const { return flat_; }

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

  private:
    // The view's caption.
    std::string view_ = "View By Stations";
    std::string filterFile_;
    std::string table_ = "NV_DATA1";
    bool flat_ = false;
    std::string passwordFile_;
    std::string secondPasswordFile_;
};
