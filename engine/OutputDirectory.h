#pragma once

#include <functional>
#include <string>
#include <string_view>

// Asks the user a question with the answers Yes and No; true for Yes. The
// editor supplies its message box, tests their own answer.
using TYesNoQuestion = std::function<bool(const std::string& text)>;

// The folder of an output file name, without its closing "/"; empty for a
// bare file name.
std::string_view OutputDirectoryPart(std::string_view fileName);

// The output path that is written: an absolute path as it is, a relative one
// under the home folder (which ends with "/"); as it is when there is none.
std::string OutputPathIn(const std::string& homeFolder, const std::string& path);

// True when the folder of the output file exists or, after the user agreed,
// was created; raises "Unable to create " and the folder when creating fails.
bool CheckOutputDirectory(const std::string& fileName, const TYesNoQuestion& askYesNo);
