#pragma once

#include <string>

class TAppCore;
struct TCliArguments;

// Runs "group show/new/copy/set/delete" on the settings file through the
// poll group editor, holding the settings file's lock throughout. The exit
// status: 0 done, 1 refused by the editor (its message on standard error,
// the file untouched), 2 wrong use (also a value or a name the settings file
// cannot hold).
int RunGroupCommand(TAppCore& core, const TCliArguments& arguments,
                    const std::string& settingsFile);
