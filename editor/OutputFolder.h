#pragma once

#include <functional>
#include <string>

// Asks the user a question with the answers Yes and No; true for Yes. The
// editor supplies its message box, tests their own answer.
using TYesNoQuestion = std::function<bool(const std::string& text)>;

// True when the folder of the output file exists or, after the user agreed,
// was created; raises "Unable to create " and the folder when creating fails.
bool CheckOutputDirectory(const std::string& fileName, const TYesNoQuestion& askYesNo);
