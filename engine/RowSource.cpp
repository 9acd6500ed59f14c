#include "engine/RowSource.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"

#include <utility>

TQueryPages::TQueryPages(TOdbcQuery& query, std::string valueColumn, int64_t pageRows,
                         TNextPage nextPage)
    : query_(query), valueColumnName_(std::move(valueColumn)), pageRows_(pageRows),
      nextPage_(std::move(nextPage)) {}

bool TQueryPages::Next() {
    if (onPageStart_) {
        onPageStart_ = false;
        timeColumn_ = query_.ColumnIndex("TIME_TAG");
        valueColumn_ = query_.ColumnIndex(valueColumnName_);
    } else {
        query_.Next();
    }
    if (query_.Eof() && pageRows_ > 0 && pageRead_ == pageRows_) {
        const std::string previous = lastTimeTag_;
        nextPage_(previous);
        pageRead_ = 0;
        onPageStart_ = true;
        if (!Next())
            return false;
        // A driver that compared the key loosely would give the row again,
        // page after page.
        if (lastTimeTag_ == previous)
            throw TDatabaseError("The rows after TIME_TAG " + previous + " began with it again");
        return true;
    }
    if (query_.Eof())
        return false;
    ++pageRead_;
    lastTimeTag_.assign(query_.TextViewAt(timeColumn_));
    return true;
}

std::string_view TQueryPages::Time() const {
    return query_.TextViewAt(timeColumn_);
}

std::string_view TQueryPages::Value() const {
    return query_.TextViewAt(valueColumn_);
}
