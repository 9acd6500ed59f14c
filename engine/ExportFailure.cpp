/*
 * Turns a failure into the line posted for a group: Complete text unchanged, a cancel message, or
 * a message naming the group and the cause.
 */
#include "engine/ExportFailure.h"

#include "engine/Messages.h"
#include "support/Format.h"

std::string TExportFailure::StatusLine(const std::string& groupName) const {
    switch (kind_) {
    case TKind::Complete:
        return what();
    case TKind::OutputOpen:
        return FormatText(OutputNotOpenedText, {groupName, std::string(what())});
    case TKind::Cancelled:
        return FormatText(ExportCancelledText, {groupName});
    case TKind::Other:
        break;
    }
    return FormatText(ExportFailedText, {groupName, std::string(what())});
}
