#pragma once

#include <string>
#include <vector>

inline constexpr const char* InvalidFilterFileText =
    "Invalid Filter file or file does not exist.  Please try again.";

struct TFilterFile {
    // The text lines of the file, in order (CR LF, LF or CR end a line).
    std::vector<std::string> Lines;
    // InvalidFilterFileText when the name names no existing file; else empty.
    std::string Error;
};

// An empty name gives no lines. A file that cannot be read to its end gives
// the lines read before.
TFilterFile ReadFilterFile(const std::string& fileName);
