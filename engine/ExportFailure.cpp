#include "engine/ExportFailure.h"

#include "support/Format.h"

std::string TExportFailure::StatusLine(const std::string& groupName) const {
    switch (kind_) {
    case TKind::Complete:
        return what();
    case TKind::OutputOpen:
        return FormatText("Error 1303: PollGroup %p: Unable to open Output File: %p",
                          {groupName, std::string(what())});
    case TKind::Other:
        break;
    }
    return FormatText("Error 1302: PollGroup %p: Data export failed: %p",
                      {groupName, std::string(what())});
}
