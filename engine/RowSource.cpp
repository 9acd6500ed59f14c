/*
 * Reads a sensor's data query page by page. Next walks the open page, and when a page ends full,
 * OpenNextPage opens the query again from the last TIME_TAG, with a row limit widened by that
 * TIME_TAG's values already given. GivenBefore then passes over those repeats. Fetched rows build
 * up in untold_ and are told in batches of 256 and at each page's end. The column positions are
 * looked up afresh at each page's start.
 */
#include "engine/RowSource.h"

#include "odbc/DatabaseError.h"
#include "odbc/OdbcQuery.h"

#include <algorithm>
#include <optional>
#include <utility>

// The first page has nothing to pass over, so its limit is the plain page size.
TQueryPages::TQueryPages(TOdbcQuery& query, std::string valueColumn, int64_t pageRows,
                         TNextPage nextPage, TFetched fetched)
    : query_(query), valueColumnName_(std::move(valueColumn)), pageRows_(pageRows),
      nextPage_(std::move(nextPage)), fetched_(std::move(fetched)), pageLimit_(pageRows) {}

// The count is cleared even without a callback, so that it cannot keep growing.
void TQueryPages::TellFetched() {
    if (fetched_ && untold_ > 0)
        fetched_(untold_);
    untold_ = 0;
}

bool TQueryPages::Next() {
    for (;;) {
        // On a page's first call the query already stands on its first row, so it is not advanced;
        // only the columns are looked up.
        if (onPageStart_) {
            onPageStart_ = false;
            timeColumn_ = query_.ColumnIndex("TIME_TAG");
            valueColumn_ = query_.ColumnIndex(valueColumnName_);
        } else {
            query_.Next();
        }
        if (query_.Eof()) {
            // Told before the next page is asked for, which may take a while.
            TellFetched();
            // A page that read fewer rows than its limit was the last one. For example, with a
            // limit of 1000, a page that reads 740 rows ends the source. A page size of 0 or below
            // means no paging at all.
            if (pageRows_ <= 0 || pageRead_ != pageLimit_)
                return false;
            OpenNextPage();
            continue;
        }
        // Counted before the pass-over test, since the repeated rows also take room in the page
        // limit.
        ++pageRead_;
        const std::string_view time = query_.TextViewAt(timeColumn_);
        const std::string_view value = query_.TextViewAt(valueColumn_);
        if (GivenBefore(time, value))
            continue;
        constexpr int64_t RowsPerTelling = 256;
        if (++untold_ == RowsPerTelling)
            TellFetched();
        // After a page ends, lastTagValues_ holds every value given with the last TIME_TAG, which
        // is what the next page must pass over.
        if (time != lastTimeTag_) {
            lastTimeTag_.assign(time);
            lastTagValues_.clear();
        }
        lastTagValues_.emplace_back(value);
        pageGave_ = true;
        return true;
    }
}

void TQueryPages::OpenNextPage() {
    // A page that gave nothing new would be asked for again and again.
    if (!pageGave_)
        throw TDatabaseError("The rows from TIME_TAG " + lastTimeTag_ +
                             " on gave no row that was not read before");
    // For example, a page ending with time T and values a and b opens the next page from T; a and
    // b come again and are passed over.
    toPass_ = lastTagValues_;
    // Room for the rows given again, and a page of new ones after them.
    pageLimit_ = pageRows_ + static_cast<int64_t>(toPass_.size());
    query_.SetMaxRows(static_cast<size_t>(pageLimit_));
    nextPage_(lastTimeTag_);
    pageRead_ = 0;
    pageGave_ = false;
    onPageStart_ = true;
}

bool TQueryPages::GivenBefore(std::string_view time, std::string_view value) {
    if (toPass_.empty())
        return false;
    // Once another time appears, no repeats of the last TIME_TAG can follow, so what is left to
    // pass is dropped.
    if (time != lastTimeTag_) {
        // A driver that compared the key loosely would give earlier rows again.
        const std::optional<double> row = TOdbcQuery::DateTimeFromText(time);
        const std::optional<double> from = TOdbcQuery::DateTimeFromText(lastTimeTag_);
        // Checked only when both texts read as date-times.
        if (row && from && *row < *from)
            throw TDatabaseError("The rows from TIME_TAG " + lastTimeTag_ + " began with " +
                                 std::string(time));
        toPass_.clear();
        return false;
    }
    // Each match is removed, so a value that occurs twice is passed over only twice.
    const auto found = std::find(toPass_.begin(), toPass_.end(), value);
    if (found == toPass_.end())
        return false;
    toPass_.erase(found);
    return true;
}

std::string_view TQueryPages::Time() const {
    return query_.TextViewAt(timeColumn_);
}

std::string_view TQueryPages::Value() const {
    return query_.TextViewAt(valueColumn_);
}
