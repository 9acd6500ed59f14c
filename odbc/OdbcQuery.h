#pragma once

#include "odbc/OdbcHandle.h"

#include <sql.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TOdbcConnection;
class TQueryCancel;

// A query on a connection, which outlives it. The SQL text may name
// parameters as ":Name". The result is read forward, one row at a time,
// from bound columns that are fetched in blocks, so walking a large result
// costs no allocation per row.
class TOdbcQuery {
  public:
    TOdbcQuery() = default;
    explicit TOdbcQuery(TOdbcConnection* connection) : connection_(connection) {}
    TOdbcQuery(const TOdbcQuery&) = delete;
    TOdbcQuery& operator=(const TOdbcQuery&) = delete;
    ~TOdbcQuery();

    // Closes the query when the connection changes. Without one (null) the
    // query does not run.
    void SetConnection(TOdbcConnection* connection);

    bool ForwardOnly() const { return forwardOnly_; }
    void SetForwardOnly(bool forwardOnly);

    // The most rows fetched at once (1024 unless set); a run that keeps many
    // queries open at a time asks for fewer. Takes effect at the next Open.
    void SetMaxRowsPerBlock(size_t rows) { maxRowsPerBlock_ = std::max<size_t>(rows, 1); }
    // The most rows a result gives (0, the default, for all), asked of the
    // driver at the next Open; a driver may give more.
    void SetMaxRows(size_t rows) { maxRows_ = rows; }

    // The calls that prepare, run and fetch the query end early, with an
    // error, when this set is cancelled from another thread; none by default.
    void SetCancel(TQueryCancel* cancel) { cancel_ = cancel; }

    // The SQL text as lines; changing it closes and unprepares the query and
    // keeps the values of parameters whose names are still used.
    const std::vector<std::string>& SqlLines() const { return sqlLines_; }
    void ClearSql();
    void AddSql(std::string_view line);
    // Splits at CR LF, LF or CR; a final line break adds no empty line.
    void SetSql(std::string_view text);

    // Needs the connection to be open.
    void Prepare();

    // Parameter names compare without regard to letter case; a name the SQL
    // text does not use is an error.
    void BindText(std::string_view name, std::string_view value);
    // dateTime is a calendar date-time (days since 1899-12-30).
    void BindDateTime(std::string_view name, double dateTime);
    // A date-time exactly as the driver gave it as text.
    void BindDateTimeText(std::string_view name, std::string_view text);

    // Runs the SQL text (preparing it when needed) and stands on the first
    // row; an open query runs again. Throws TDatabaseError with the driver's
    // message on failure.
    void Open();
    void Close();
    bool Active() const { return active_; }

    bool Eof() const { return eof_; }
    void Next();

    int ColumnCount() const { return static_cast<int>(columns_.size()); }
    const std::string& ColumnName(int index) const;
    // Compared without regard to letter case; a missing column is an error.
    int ColumnIndex(std::string_view name) const;

    // Past the last row every column reads as NULL.
    bool IsNullAt(int index) const;
    // NULL reads as an empty text.
    std::string TextAt(int index) const;
    // As TextAt, valid until the query moves on.
    std::string_view TextViewAt(int index) const { return CellText(index); }
    // NULL reads as 0; a text that is not a number is an error.
    double FloatAt(int index) const;
    // A calendar date-time; NULL reads as 0; a text that is not a date-time is
    // an error.
    double DateTimeAt(int index) const;
    // As FloatAt and DateTimeAt, with nothing for a text that does not read.
    std::optional<double> TryFloatAt(int index) const;
    std::optional<double> TryDateTimeAt(int index) const;
    // As TryFloatAt and TryDateTimeAt, of a cell's text (NULL as empty).
    static std::optional<double> FloatFromText(std::string_view text);
    static std::optional<double> DateTimeFromText(std::string_view text);

    bool IsNull(std::string_view name) const { return IsNullAt(ColumnIndex(name)); }
    std::string Text(std::string_view name) const { return TextAt(ColumnIndex(name)); }
    double Float(std::string_view name) const { return FloatAt(ColumnIndex(name)); }
    double DateTime(std::string_view name) const { return DateTimeAt(ColumnIndex(name)); }

    // The number of rows of the whole result. The rows not read yet are
    // fetched and kept, so this is meant for small results.
    int64_t RowCount();

    // Called by the connection when it closes: the statement goes with it.
    void ReleaseStatement();

  private:
    struct TColumn {
        std::string name;
        // Bytes of one cell, the closing zero included.
        SQLLEN width = 0;
    };

    struct TRowBlock {
        std::vector<std::vector<char>> cells;
        std::vector<std::vector<SQLLEN>> indicators;
        size_t rows = 0;
    };

    struct TParam {
        std::string name;
        bool hasValue = false;
        bool isDateTime = false;
        std::string value;
        SQLLEN length = 0;
    };

    void SqlChanged();
    void EnsureParameters();
    TParam& FindParam(std::string_view name);
    void EnsureStatement();
    void BindParameters();
    // Makes a driver call on the statement, which a cancel can end, again
    // while the connection says so.
    SQLRETURN CallDriver(const std::function<SQLRETURN()>& call);
    void DescribeColumns();
    void ShapeBlock(TRowBlock& block) const;
    // Fetches the next block into blocks_[index]; false at the end of the result.
    bool FetchInto(size_t index);
    void CheckTruncation(const TRowBlock& block) const;
    const TColumn& Column(int index) const;
    SQLLEN Indicator(int index) const;
    // The driver's text of the current row's cell; empty for NULL.
    std::string_view CellText(int index) const;
    bool OnRow() const { return active_ && !eof_; }

    bool forwardOnly_ = false;
    std::vector<std::string> sqlLines_;

    bool parsed_ = false;
    std::string markedSql_;
    std::vector<TParam> params_;
    std::vector<size_t> markerParams_;

    TOdbcConnection* connection_ = nullptr;
    TQueryCancel* cancel_ = nullptr;
    // A statement of connection_, which knows of it.
    TStatementHandle statement_;
    bool prepared_ = false;
    bool active_ = false;
    bool eof_ = true;

    std::vector<TColumn> columns_;
    size_t maxRowsPerBlock_ = 1024;
    size_t maxRows_ = 0;
    size_t rowsPerBlock_ = 0;
    std::vector<TRowBlock> blocks_;
    size_t boundBlock_ = SIZE_MAX;
    size_t blockIndex_ = 0;
    size_t rowIndex_ = 0;
    bool endOfResult_ = false;
    int64_t rowsDropped_ = 0;
    SQLULEN rowsFetched_ = 0;
    std::vector<SQLUSMALLINT> rowStatus_;
};
