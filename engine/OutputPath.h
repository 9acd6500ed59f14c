#pragma once

#include <string>
#include <string_view>

// The folder of an output file name, without its closing "/"; empty for a
// bare file name.
std::string_view OutputDirectoryPart(std::string_view fileName);

// The output path that is written: an absolute path as it is, a relative one
// under the home folder (which ends with "/"); as it is when there is none.
std::string OutputPathIn(const std::string& homeFolder, const std::string& path);
