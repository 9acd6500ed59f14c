#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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
// rows after the last TIME_TAG read (the key of a sensor's rows).
class TQueryPages final : public TRowSource {
  public:
    using TNextPage = std::function<void(const std::string& after)>;

    TQueryPages(TOdbcQuery& query, std::string valueColumn, int64_t pageRows, TNextPage nextPage);

    bool Next() override;
    std::string_view Time() const override;
    std::string_view Value() const override;

  private:
    TOdbcQuery& query_;
    const std::string valueColumnName_;
    const int64_t pageRows_;
    const TNextPage nextPage_;
    int timeColumn_ = 0;
    int valueColumn_ = 0;
    bool onPageStart_ = true;
    int64_t pageRead_ = 0;
    std::string lastTimeTag_;
};
