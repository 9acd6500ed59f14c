#pragma once

#include <string>
#include <string_view>
#include <vector>

// SQL text with ":Name" parameters rewritten into ODBC "?" markers.
struct TMarkedSql {
    std::string text;
    // The parameter name of each marker, in marker order; a name used twice
    // stands here twice.
    std::vector<std::string> markerNames;
};

// Quoted texts, quoted identifiers, comments and "::" casts are left alone.
TMarkedSql MarkParameters(std::string_view sql);
