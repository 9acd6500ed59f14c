#pragma once

#include <string>

// The suite's installation folder, always ending with "/": the "Home" value of
// the suite's system settings when it names a folder, else the current folder.
std::string HomeFolder();

// Why HomeFolder is the current folder: the suite's system settings (the
// file named) have no Home value, or one that names no folder. Empty when
// Home names a folder.
std::string HomeFolderProblem();

// The rule behind HomeFolder for one stored value.
std::string HomeFolderFrom(const std::string& storedValue);
