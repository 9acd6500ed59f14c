#pragma once

#include "app/cli/CliCommand.h"

#include <memory>
#include <string>
#include <vector>

// zurarezi-cli, the program without a window: its commands, the reading of
// its arguments and its top-level help.
class TCliProgram {
  public:
    // What the arguments ask for: help (of a command, or of the program when
    // there is none), the version, or a command with its options read; or
    // the one-line reason they are wrong.
    struct TRequest {
        TCliCommand* command = nullptr;
        bool help = false;
        bool version = false;
        std::string error;
    };

    TCliProgram();

    // args holds the arguments after the program's name.
    TRequest Parse(const std::vector<std::string>& args);
    std::string Usage() const;
    // Gives the exit status.
    int Run(int argc, char** argv);

  private:
    std::vector<std::unique_ptr<TCliCommand>> commands_;
};
