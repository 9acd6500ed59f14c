#pragma once

#include "app/cli/CliCommand.h"

#include <string>
#include <vector>

// "zurarezi-cli group ACTION": lists the poll groups (list) or shows, makes,
// copies, changes or deletes one (show, new, copy, set, delete) through the
// poll group editor, holding the settings file's lock throughout. The exit
// status: 0 done, 1 refused by the editor (its message on standard error,
// the file untouched), 2 wrong use (also a value or a name the settings file
// cannot hold).
class TGroupCommand : public TCliCommand {
  public:
    TGroupCommand();

    // The names and KEY=VALUE settings after the action.
    const std::vector<std::string>& Operands() const { return operands_; }
    // The answers to the editor's questions: delete, create the output folder.
    bool Yes() const { return yes_; }
    bool CreateFolder() const { return createFolder_; }

    std::string Usage() const override;
    int Run(const std::string& settingsFile, int& argc, char** argv) override;

  private:
    TResult TakeOperand(const std::string& operand) override;
    TResult Check() const override;

    std::vector<std::string> operands_;
    bool yes_ = false;
    bool createFolder_ = false;
};
