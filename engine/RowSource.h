#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TOdbcQuery;

// The rows of a sensor's data query: TIME_TAG and value as the driver gives
// them as text, NULL as an empty text. A failed read raises a TDatabaseError.
class TRowSource {
  public:
    virtual ~TRowSource() = default;
    // Stands on the next row; false at the end.
    virtual bool Next() = 0;
    // The current row's texts, valid until Next.
    virtual std::string_view Time() const = 0;
    virtual std::string_view Value() const = 0;
};

// An open data query read a page at a time, so that no driver holds more
// than a page: when a page ends full, nextPage opens the query again for the
// rows from the last TIME_TAG read on (the key of a sensor's rows). The rows
// of that TIME_TAG already given come again and are passed over, value for
// value, so that rows sharing a TIME_TAG across the end of a page are all
// read once.
class TQueryPages final : public TRowSource {
  public:
    using TNextPage = std::function<void(const std::string& from)>;
    // Told the rows fetched (those given again not counted), a few hundred
    // at a time and whenever a page ends, from the thread that reads them.
    using TFetched = std::function<void(int64_t rows)>;

    TQueryPages(TOdbcQuery& query, std::string valueColumn, int64_t pageRows, TNextPage nextPage,
                TFetched fetched = {});

    bool Next() override;
    std::string_view Time() const override;
    std::string_view Value() const override;

  private:
    void OpenNextPage();
    void TellFetched();
    // A row of the last TIME_TAG that an earlier page gave already.
    bool GivenBefore(std::string_view time, std::string_view value);

    TOdbcQuery& query_;
    const std::string valueColumnName_;
    const int64_t pageRows_;
    const TNextPage nextPage_;
    const TFetched fetched_;
    int64_t untold_ = 0;
    int timeColumn_ = 0;
    int valueColumn_ = 0;
    bool onPageStart_ = true;
    int64_t pageLimit_ = 0;
    int64_t pageRead_ = 0;
    bool pageGave_ = false;
    std::string lastTimeTag_;
    // The values given with the last TIME_TAG, and of those the ones the
    // current page has yet to give again.
    std::vector<std::string> lastTagValues_;
    std::vector<std::string> toPass_;
};
