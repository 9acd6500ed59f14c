/*
 * Tracks which statements of a cancel set are inside driver calls, so another thread can cancel
 * them. A TCall registers its statement under the mutex for the length of one call, or throws if
 * the set is already cancelled. Cancel marks the set and asks each registered statement's
 * connection to cancel it, and Reset clears the mark.
 */
#include "odbc/QueryCancel.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcConnection.h"

#include <algorithm>

void TQueryCancel::Cancel() {
    // Under the lock: a statement leaves the set, and only then may be
    // freed, after its call has returned.
    const std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (const auto& [statement, connection] : inCall_)
        connection->CancelStatement(statement);
}

bool TQueryCancel::Cancelled() const {
    const std::lock_guard lock(mutex_);
    return cancelled_;
}

void TQueryCancel::Reset() {
    const std::lock_guard lock(mutex_);
    cancelled_ = false;
}

TQueryCancel::TCall::TCall(TQueryCancel* cancel, SQLHSTMT statement,
                           const TOdbcConnection* connection)
    : cancel_(cancel), statement_(statement) {
    if (cancel_ == nullptr)
        return;
    const std::lock_guard lock(cancel_->mutex_);
    if (cancel_->cancelled_)
        throw TDatabaseError(CancelledText);
    cancel_->inCall_.emplace_back(statement_, connection);
}

TQueryCancel::TCall::~TCall() {
    if (cancel_ == nullptr)
        return;
    const std::lock_guard lock(cancel_->mutex_);
    auto& calls = cancel_->inCall_;
    // The entry is found by its statement. The constructor added it, because it either throws
    // before adding or adds.
    calls.erase(std::find_if(calls.begin(), calls.end(),
                             [this](const auto& call) { return call.first == statement_; }));
}
