#pragma once

#include <string>

// What --version prints: the program, the project's version and, when the
// build knows it, its commit: "zurarezi-cli 0.1.0 (commit 8afbcd1c2d3e)".
std::string VersionText(const std::string& program);
