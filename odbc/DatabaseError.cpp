/*
 * Turns ODBC diagnostics into a TDatabaseError. OdbcError reads every diagnostic record of a
 * handle, joins their texts with "; " and keeps the first record's SQLSTATE. CheckOdbc throws that
 * error for a failed return, but reports an invalid handle without asking it for records.
 */
#include "odbc/DatabaseError.h"

#include <sqlext.h>

TDatabaseError OdbcError(SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    std::string message;
    std::string firstState;
    // Records are numbered from 1; the loop ends at the first read that does not succeed, such as
    // SQL_NO_DATA after the last record.
    for (SQLSMALLINT record = 1;; ++record) {
        SQLCHAR state[SQL_SQLSTATE_SIZE + 1] = {};
        SQLINTEGER nativeError = 0;
        SQLCHAR text[SQL_MAX_MESSAGE_LENGTH] = {};
        SQLSMALLINT textLength = 0;
        const SQLRETURN r = SQLGetDiagRec(handleType, handle, record, state, &nativeError, text,
                                          sizeof text, &textLength);
        if (r != SQL_SUCCESS && r != SQL_SUCCESS_WITH_INFO)
            break;
        if (record == 1)
            firstState = reinterpret_cast<const char*>(state);
        std::string line = reinterpret_cast<const char*>(text);
        // Trailing line breaks are cut so that joined texts stay on one line: "locked\r\n" becomes
        // "locked".
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
            line.pop_back();
        if (!message.empty())
            message += "; ";
        message += line;
    }
    // With no record read, firstState stays empty too.
    if (message.empty())
        message = std::string(what) + " failed without a diagnostic message";
    return TDatabaseError(message, firstState);
}

void CheckOdbc(SQLRETURN result, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(result))
        return;
    if (result == SQL_INVALID_HANDLE)
        throw TDatabaseError(std::string(what) + " was given an invalid handle");
    throw OdbcError(handleType, handle, what);
}
