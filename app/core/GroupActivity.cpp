#include "app/core/GroupActivity.h"

#include <cctype>

namespace {

// The number after the first "Error " of a message; 0 without one.
int ErrorNumberOf(const std::string& line) {
    const std::string word = "Error ";
    const size_t at = line.find(word);
    if (at == std::string::npos)
        return 0;
    int number = 0;
    for (size_t i = at + word.size();
         i < line.size() && std::isdigit(static_cast<unsigned char>(line[i])) != 0; ++i)
        number = number * 10 + (line[i] - '0');
    return number;
}

} // namespace

void TGroupActivity::Record(const TExportResult& result, const std::string& groupName, TimeValue at,
                            TimeValue windowStart, TimeValue windowEnd) {
    LastAttempt = at;
    if (result.Failure) {
        LastError = result.Failure->StatusLine(groupName);
        ErrorNumber = ErrorNumberOf(LastError);
        return;
    }
    if (!result.Ran) {
        // The run posted why it refused the group.
        LastError = "PollGroup " + groupName + " was not exported; the status list says why.";
        ErrorNumber = 0;
        return;
    }
    LastSuccess = at;
    RowsRead = result.RowsRead;
    DataExported = result.DataExported;
    WindowStart = windowStart;
    WindowEnd = windowEnd;
    if (!result.OutputName.empty())
        OutputFile = result.OutputName;
    LastError.clear();
    ErrorNumber = 0;
}

std::string TGroupActivity::ResultText() const {
    if (!LastAttempt)
        return {};
    if (!LastError.empty())
        return ErrorNumber != 0 ? "Error " + std::to_string(ErrorNumber) : std::string("failed");
    if (!DataExported)
        return "no data";
    return std::to_string(RowsRead) + (RowsRead == 1 ? " row" : " rows");
}
