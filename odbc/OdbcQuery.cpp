/*
 * Runs a parameterised SQL text on an ODBC connection and reads its result forward through
 * column-wise bound text buffers, filled a block of rows at a time. Changing the SQL marks it
 * unparsed and unprepared. Open then rewrites the ':Name' markers to '?', allocates the statement
 * on the connection, prepares it, binds each marker to its parameter's text and executes.
 * DescribeColumns sizes one cell per column and picks the rows per block from a byte budget;
 * FetchInto fills a block and Next walks its rows. RowCount may fetch the rest into extra blocks,
 * which Next consumes before going back to one reused block. Calls that can wait go through
 * CallDriver, so a TQueryCancel can end them and a busy connection can retry them.
 */
#include "odbc/OdbcQuery.h"

#include "odbc/OdbcConnection.h"
#include "odbc/QueryCancel.h"
#include "odbc/SqlParameters.h"
#include "support/CalendarDateTime.h"
#include "support/TextOps.h"

#include <sqlext.h>

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace {

// Wide text columns shrink the block rather than the memory growing with them.
constexpr size_t BlockBudgetBytes = 4 << 20;
// Each text cell gets at least this many bytes before its closing zero, even for narrow columns.
constexpr SQLLEN MinTextBytes = 256;
// This caps one cell and is also used when the driver reports no size. A longer value makes
// CheckTruncation throw when the fetch comes back with info.
constexpr SQLLEN MaxTextBytes = 65536;

// Lengths are compared first, so strncasecmp only decides between equal-length names. For example,
// "id" and "ID" match, but "id" and "ids" do not.
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Only spaces and tabs are stripped, so a text of only blanks becomes empty, which the number and
// date-time readers read as 0.
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

TOdbcQuery::~TOdbcQuery() {
    ReleaseStatement();
}

// ReleaseStatement must run before connection_ changes, because it detaches from the connection
// the statement was allocated on.
void TOdbcQuery::SetConnection(TOdbcConnection* connection) {
    if (connection == connection_)
        return;
    ReleaseStatement();
    connection_ = connection;
}

void TOdbcQuery::SetForwardOnly(bool forwardOnly) {
    if (forwardOnly == forwardOnly_)
        return;
    // The cursor type can only be set on a statement not yet prepared.
    ReleaseStatement();
    forwardOnly_ = forwardOnly;
}

void TOdbcQuery::ClearSql() {
    sqlLines_.clear();
    SqlChanged();
}

void TOdbcQuery::AddSql(std::string_view line) {
    sqlLines_.emplace_back(line);
    SqlChanged();
}

// "a\r\nb\n\nc\r" gives "a", "b", "", "c": CR LF is one break, and the loop ends at the end of the
// text, so the trailing CR adds nothing. An empty text gives no lines.
void TOdbcQuery::SetSql(std::string_view text) {
    sqlLines_.clear();
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            sqlLines_.emplace_back(text.substr(start));
            break;
        }
        sqlLines_.emplace_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n')
            ++start;
    }
    SqlChanged();
}

// The statement handle is kept; only the open result is closed, and the next use parses and
// prepares again.
void TOdbcQuery::SqlChanged() {
    Close();
    prepared_ = false;
    parsed_ = false;
}

// Joins the lines with LF and replaces markers with '?'. params_ becomes the distinct names in
// order of first use, and markerParams_ maps each '?' position to one of them. For ":a + :b + :A",
// params_ is [a, b] and markerParams_ is [0, 1, 0]. Values bound earlier are carried over when
// their name is still used.
void TOdbcQuery::EnsureParameters() {
    if (parsed_)
        return;
    std::string sql;
    for (const std::string& line : sqlLines_) {
        if (!sql.empty())
            sql += '\n';
        sql += line;
    }
    TMarkedSql marked = MarkParameters(sql);
    std::vector<TParam> params;
    markerParams_.clear();
    for (const std::string& name : marked.markerNames) {
        auto same = [&](const TParam& p) { return SameName(p.name, name); };
        auto found = std::find_if(params.begin(), params.end(), same);
        if (found == params.end()) {
            TParam param;
            auto old = std::find_if(params_.begin(), params_.end(), same);
            if (old != params_.end())
                param = std::move(*old);
            // The spelling of the name's first marker in the new text replaces the spelling kept
            // from before.
            param.name = name;
            params.push_back(std::move(param));
            found = params.end() - 1;
        }
        markerParams_.push_back(static_cast<size_t>(found - params.begin()));
    }
    params_ = std::move(params);
    markedSql_ = std::move(marked.text);
    parsed_ = true;
}

// Parses first, so names can be bound before Prepare or any connection.
TOdbcQuery::TParam& TOdbcQuery::FindParam(std::string_view name) {
    EnsureParameters();
    for (TParam& param : params_)
        if (SameName(param.name, name))
            return param;
    throw TDatabaseError("Parameter \"" + std::string(name) + "\" not found");
}

void TOdbcQuery::BindText(std::string_view name, std::string_view value) {
    TParam& param = FindParam(name);
    param.value = value;
    // length serves both as the buffer length and as the indicator given to SQLBindParameter, so
    // it must follow value's size.
    param.length = static_cast<SQLLEN>(param.value.size());
    param.isDateTime = false;
    param.hasValue = true;
}

void TOdbcQuery::BindDateTime(std::string_view name, double dateTime) {
    // An unknown name is told before a value out of range.
    FindParam(name);
    if (!IsCalendarDateTimeInRange(dateTime))
        throw TDatabaseError("Parameter \"" + std::string(name) +
                             "\" is not a date-time between the years 1 and 9999");
    // A text without a fraction for whole seconds: SQLite keeps TIME_TAG as
    // text and would compare "...:00.000" after the stored "...:00".
    BindDateTimeText(name, CalendarDateTimeText(dateTime));
}

void TOdbcQuery::BindDateTimeText(std::string_view name, std::string_view text) {
    TParam& param = FindParam(name);
    param.value = text;
    param.length = static_cast<SQLLEN>(param.value.size());
    param.isDateTime = true;
    param.hasValue = true;
}

// The connection is checked on every call, even when a statement exists, so a closed connection
// fails before any driver call. A new statement is made known to the connection through Attach and
// BoundStatement. The cursor type is set right after allocation, ahead of SQLPrepare.
void TOdbcQuery::EnsureStatement() {
    if (connection_ == nullptr || !connection_->Connected())
        throw TDatabaseError("Database \"" + (connection_ ? connection_->DatabaseName() : "") +
                             "\" is not connected");
    if (statement_)
        return;
    statement_ = AllocateHandle<SQL_HANDLE_STMT>(SQL_HANDLE_DBC, connection_->Handle());
    connection_->Attach(this);
    connection_->BoundStatement(statement_.Get());
    if (forwardOnly_)
        CheckOdbc(SQLSetStmtAttr(statement_.Get(), SQL_ATTR_CURSOR_TYPE,
                                 reinterpret_cast<SQLPOINTER>(SQL_CURSOR_FORWARD_ONLY), 0),
                  SQL_HANDLE_STMT, statement_.Get(), "SQLSetStmtAttr");
}

// The order matters: Close needs the statement for SQLFreeStmt, Detach needs the connection the
// statement came from, and only then is the handle freed.
void TOdbcQuery::ReleaseStatement() {
    Close();
    prepared_ = false;
    if (statement_)
        connection_->Detach(this);
    statement_.Reset();
}

// prepared_ is cleared by any SQL change or statement release, so running the same text again
// skips SQLPrepare.
void TOdbcQuery::Prepare() {
    EnsureParameters();
    EnsureStatement();
    if (prepared_)
        return;
    Close();
    // SQLite reads the schema here, and may wait for a lock to do so.
    const SQLRETURN prepared = CallDriver([this] {
        return SQLPrepare(statement_.Get(), reinterpret_cast<SQLCHAR*>(markedSql_.data()),
                          static_cast<SQLINTEGER>(markedSql_.size()));
    });
    CheckOdbc(prepared, SQL_HANDLE_STMT, statement_.Get(), "SQLPrepare");
    prepared_ = true;
}

// The deadline is taken once, before the first try, so all retries while the connection is busy
// share one limit. Each TCall ends before RetryWhenBusy, so a statement that is waiting is out of
// the cancel set, and a cancel in between makes the next TCall throw.
SQLRETURN TOdbcQuery::CallDriver(const std::function<SQLRETURN()>& call) {
    const auto deadline = connection_->QueryDeadline();
    for (;;) {
        SQLRETURN result = SQL_ERROR;
        {
            const TQueryCancel::TCall inCall(cancel_, statement_.Get(), connection_);
            result = call();
        }
        if (result != SQL_ERROR || !connection_->RetryWhenBusy(statement_.Get(), deadline))
            return result;
    }
}

// Every parameter must have a value before any is bound, so a missing one fails before anything is
// bound. Markers are bound 1-based in text order, and a name used twice is bound twice to the same
// buffer.
void TOdbcQuery::BindParameters() {
    for (const TParam& param : params_)
        if (!param.hasValue)
            throw TDatabaseError("No value for parameter \"" + param.name + "\"");
    for (size_t marker = 0; marker < markerParams_.size(); ++marker) {
        // This is a reference into params_, because the driver keeps the addresses of value's
        // bytes and of length until execution.
        TParam& param = params_[markerParams_[marker]];
        const SQLSMALLINT sqlType = param.isDateTime ? SQL_TYPE_TIMESTAMP : SQL_VARCHAR;
        // The text is the date-time's literal, so its length is its precision.
        const SQLULEN size = std::max<SQLULEN>(param.value.size(), 1);
        // A date-time text longer than 19 characters is declared with 3 fractional digits; a
        // shorter one gets none.
        const SQLSMALLINT digits = param.isDateTime && param.value.size() > 19 ? 3 : 0;
        CheckOdbc(SQLBindParameter(statement_.Get(), static_cast<SQLUSMALLINT>(marker + 1),
                                   SQL_PARAM_INPUT, SQL_C_CHAR, sqlType, size, digits,
                                   param.value.data(), param.length, &param.length),
                  SQL_HANDLE_STMT, statement_.Get(), "SQLBindParameter");
    }
}

// This Close ends the result of an earlier Open so the query can run again. Parameters are rebound
// on each run because Close resets them with SQL_RESET_PARAMS.
void TOdbcQuery::Open() {
    Prepare();
    Close();
    BindParameters();
    // Only a bound on what the driver holds: a driver that cannot keep to it
    // gives the whole result, which is read the same way.
    SQLSetStmtAttr(statement_.Get(), SQL_ATTR_MAX_ROWS, reinterpret_cast<SQLPOINTER>(maxRows_), 0);
    const SQLRETURN executed = CallDriver([this] { return SQLExecute(statement_.Get()); });
    // SQL_NO_DATA from execution is not an error here; whether there are columns to read is
    // checked below.
    if (executed != SQL_NO_DATA)
        CheckOdbc(executed, SQL_HANDLE_STMT, statement_.Get(), "SQLExecute");
    // active_ is set before the columns are read, so the Close in the catch really closes the
    // cursor and unbinds.
    active_ = true;
    try {
        DescribeColumns();
        if (columns_.empty())
            throw TDatabaseError("The SQL text gives no result to read");
        blocks_.resize(1);
        ShapeBlock(blocks_[0]);
        // SIZE_MAX means no block is bound, which forces FetchInto to bind block 0's buffers.
        boundBlock_ = SIZE_MAX;
        blockIndex_ = 0;
        rowIndex_ = 0;
        rowsDropped_ = 0;
        endOfResult_ = false;
        // For an empty result, eof_ is true right after Open.
        eof_ = !FetchInto(0);
    } catch (...) {
        Close();
        throw;
    }
}

void TOdbcQuery::DescribeColumns() {
    SQLSMALLINT count = 0;
    CheckOdbc(SQLNumResultCols(statement_.Get(), &count), SQL_HANDLE_STMT, statement_.Get(),
              "SQLNumResultCols");
    columns_.resize(static_cast<size_t>(count));
    size_t rowBytes = 0;
    for (SQLUSMALLINT i = 0; i < static_cast<SQLUSMALLINT>(count); ++i) {
        SQLCHAR name[256] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT digits = 0;
        SQLSMALLINT nullable = 0;
        CheckOdbc(SQLDescribeCol(statement_.Get(), i + 1, name, sizeof name, &nameLength, &sqlType,
                                 &size, &digits, &nullable),
                  SQL_HANDLE_STMT, statement_.Get(), "SQLDescribeCol");
        TColumn& column = columns_[i];
        column.name = reinterpret_cast<const char*>(name);
        // Every column is fetched as the driver's text, which costs the
        // drivers less than their own conversions and is parsed here when a
        // number or a date-time is asked for. There must be room for
        // multi-byte characters, and for SQLite, which does not hold texts to
        // their declared size; unknown sizes get the most.
        const SQLLEN bytes = size == 0 || size > static_cast<SQLULEN>(MaxTextBytes / 4)
                                 ? MaxTextBytes
                                 : static_cast<SQLLEN>(size) * 4;
        // For example, a declared size of 50 gives 200 bytes, raised to the 256 minimum plus 1 for
        // the zero, so 257. A size of 0 or above 16384 gives 65537.
        column.width = std::max(bytes, MinTextBytes) + 1;
        rowBytes += static_cast<size_t>(column.width) + sizeof(SQLLEN);
    }
    // The budget is divided by the bytes of one row, which are each cell plus one indicator. Three
    // 257-byte columns with 8-byte indicators make 795 bytes, which gives 5275 rows, clamped to
    // 1024. Two 65537-byte columns give 31 rows.
    rowsPerBlock_ =
        std::clamp<size_t>(BlockBudgetBytes / std::max<size_t>(rowBytes, 1), 1, maxRowsPerBlock_);
    rowStatus_.resize(rowsPerBlock_);
    // With no columns nothing is bound, and Open then throws because columns_ is empty.
    if (count == 0)
        return;
    const SQLHSTMT s = statement_.Get();
    // Column-wise binding matches TRowBlock: each column's cells form one contiguous array of
    // rowsPerBlock_ cells.
    CheckOdbc(SQLSetStmtAttr(s, SQL_ATTR_ROW_BIND_TYPE,
                             reinterpret_cast<SQLPOINTER>(SQL_BIND_BY_COLUMN), 0),
              SQL_HANDLE_STMT, s, "SQLSetStmtAttr");
    const SQLRETURN sized =
        SQLSetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowsPerBlock_), 0);
    CheckOdbc(sized, SQL_HANDLE_STMT, s, "SQLSetStmtAttr");
    if (sized == SQL_SUCCESS_WITH_INFO) {
        // The driver chose a smaller block.
        SQLULEN granted = 0;
        CheckOdbc(SQLGetStmtAttr(s, SQL_ATTR_ROW_ARRAY_SIZE, &granted, 0, nullptr), SQL_HANDLE_STMT,
                  s, "SQLGetStmtAttr");
        // The clamp keeps the granted count between 1 and the requested count that rowStatus_ and
        // the cell buffers are sized for.
        rowsPerBlock_ = std::clamp<size_t>(granted, 1, rowsPerBlock_);
    }
    // On each fetch the driver writes the row count into rowsFetched_ and one status per row into
    // rowStatus_.
    CheckOdbc(SQLSetStmtAttr(s, SQL_ATTR_ROWS_FETCHED_PTR, &rowsFetched_, 0), SQL_HANDLE_STMT, s,
              "SQLSetStmtAttr");
    CheckOdbc(SQLSetStmtAttr(s, SQL_ATTR_ROW_STATUS_PTR, rowStatus_.data(), 0), SQL_HANDLE_STMT, s,
              "SQLSetStmtAttr");
}

// Each column's buffer is width × rowsPerBlock_ bytes, so row r's cell starts at r × width.
void TOdbcQuery::ShapeBlock(TRowBlock& block) const {
    block.cells.resize(columns_.size());
    block.indicators.resize(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        block.cells[i].resize(static_cast<size_t>(columns_[i].width) * rowsPerBlock_);
        block.indicators[i].resize(rowsPerBlock_);
    }
    block.rows = 0;
}

// Columns are rebound only when a different block is filled, since the driver keeps the bound
// addresses across fetches.
bool TOdbcQuery::FetchInto(size_t index) {
    TRowBlock& block = blocks_[index];
    const SQLHSTMT s = statement_.Get();
    if (boundBlock_ != index) {
        for (size_t i = 0; i < columns_.size(); ++i)
            CheckOdbc(SQLBindCol(s, static_cast<SQLUSMALLINT>(i + 1), SQL_C_CHAR,
                                 block.cells[i].data(), columns_[i].width,
                                 block.indicators[i].data()),
                      SQL_HANDLE_STMT, s, "SQLBindCol");
        boundBlock_ = index;
    }
    block.rows = 0;
    // Past the end, the block is emptied without a driver call.
    if (endOfResult_)
        return false;
    rowsFetched_ = 0;
    const SQLRETURN r = CallDriver([s] { return SQLFetch(s); });
    if (r == SQL_NO_DATA) {
        endOfResult_ = true;
        return false;
    }
    CheckOdbc(r, SQL_HANDLE_STMT, s, "SQLFetch");
    // The count is clamped to the block size, so readers never index beyond the buffers.
    block.rows = std::min<size_t>(rowsFetched_, rowsPerBlock_);
    // A plain SQL_SUCCESS skips the per-row status check and the per-cell length scan.
    if (r == SQL_SUCCESS_WITH_INFO) {
        for (size_t row = 0; row < block.rows; ++row)
            if (rowStatus_[row] == SQL_ROW_ERROR)
                throw OdbcError(SQL_HANDLE_STMT, s, "SQLFetch");
        CheckTruncation(block);
    }
    // A short block means there are no more rows, so the next FetchInto returns false without
    // calling SQLFetch. For example, 2500 rows at 1024 per block come as 1024, 1024 and 452.
    if (block.rows < rowsPerBlock_)
        endOfResult_ = true;
    return block.rows > 0;
}

// A length at or above the width means the value had more than width − 1 bytes. SQL_NO_TOTAL means
// the driver could not tell, and is treated the same.
void TOdbcQuery::CheckTruncation(const TRowBlock& block) const {
    for (size_t i = 0; i < columns_.size(); ++i) {
        for (size_t row = 0; row < block.rows; ++row) {
            const SQLLEN length = block.indicators[i][row];
            if (length == SQL_NO_TOTAL || length >= columns_[i].width)
                throw TDatabaseError("A value of column " + columns_[i].name + " is longer than " +
                                     std::to_string(columns_[i].width - 1) + " bytes");
        }
    }
}

// At the end of a block, Next moves to the next kept block if it has rows (those come from
// RowCount). Otherwise all kept rows are added to rowsDropped_ and block 0 is refilled.
void TOdbcQuery::Next() {
    if (!OnRow())
        return;
    if (++rowIndex_ < blocks_[blockIndex_].rows)
        return;
    rowIndex_ = 0;
    if (blockIndex_ + 1 < blocks_.size() && blocks_[blockIndex_ + 1].rows > 0) {
        ++blockIndex_;
        return;
    }
    // Back to one block, reused for the rest of the result.
    for (const TRowBlock& block : blocks_)
        rowsDropped_ += static_cast<int64_t>(block.rows);
    blocks_.resize(1);
    blockIndex_ = 0;
    eof_ = !FetchInto(0);
}

// Appends every remaining block after the current one, so Next still reads them in order. Example:
// after 1500 of 2500 rows at 1024 per block, rowsDropped_ is 1024, block 0 holds 1024 and the new
// block holds 452, for a total of 2500.
int64_t TOdbcQuery::RowCount() {
    if (!active_)
        return 0;
    while (!endOfResult_) {
        blocks_.emplace_back();
        ShapeBlock(blocks_.back());
        // The last fetch is empty when the previous block was full and ended exactly at the end of
        // the result. That block is removed again.
        if (!FetchInto(blocks_.size() - 1)) {
            blocks_.pop_back();
            break;
        }
    }
    int64_t count = rowsDropped_;
    for (const TRowBlock& block : blocks_)
        count += static_cast<int64_t>(block.rows);
    return count;
}

// Closes the cursor and drops the column and parameter bindings, so the next Open rebinds them
// all. blocks_ is kept for ShapeBlock to reuse.
void TOdbcQuery::Close() {
    if (!active_)
        return;
    active_ = false;
    eof_ = true;
    const SQLHSTMT s = statement_.Get();
    SQLFreeStmt(s, SQL_CLOSE);
    SQLFreeStmt(s, SQL_UNBIND);
    SQLFreeStmt(s, SQL_RESET_PARAMS);
    boundBlock_ = SIZE_MAX;
    columns_.clear();
}

const std::string& TOdbcQuery::ColumnName(int index) const {
    return Column(index).name;
}

int TOdbcQuery::ColumnIndex(std::string_view name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (SameName(columns_[i].name, name))
            return static_cast<int>(i);
    throw TDatabaseError("Field '" + std::string(name) + "' not found");
}

const TOdbcQuery::TColumn& TOdbcQuery::Column(int index) const {
    if (index < 0 || static_cast<size_t>(index) >= columns_.size())
        throw TDatabaseError("Column index " + std::to_string(index) + " out of range");
    return columns_[static_cast<size_t>(index)];
}

// Column validates the index first, so a bad index throws even past the last row.
SQLLEN TOdbcQuery::Indicator(int index) const {
    Column(index);
    if (!OnRow())
        return SQL_NULL_DATA;
    return blocks_[blockIndex_].indicators[static_cast<size_t>(index)][rowIndex_];
}

bool TOdbcQuery::IsNullAt(int index) const {
    return Indicator(index) == SQL_NULL_DATA;
}

// The view points into the current block's buffer. With indicator 3 for "abc", it is the first 3
// bytes of the cell at rowIndex_ × width.
std::string_view TOdbcQuery::CellText(int index) const {
    const SQLLEN length = Indicator(index);
    if (length == SQL_NULL_DATA)
        return {};
    const size_t i = static_cast<size_t>(index);
    const size_t width = static_cast<size_t>(columns_[i].width);
    const char* cell = blocks_[blockIndex_].cells[i].data() + rowIndex_ * width;
    // A driver that does not report the length still ends the text with a zero.
    if (length < 0 || static_cast<size_t>(length) >= width)
        return std::string_view(cell, strnlen(cell, width - 1));
    return std::string_view(cell, static_cast<size_t>(length));
}

std::string TOdbcQuery::TextAt(int index) const {
    return std::string(CellText(index));
}

double TOdbcQuery::FloatAt(int index) const {
    if (const std::optional<double> value = TryFloatAt(index))
        return *value;
    throw TDatabaseError("'" + std::string(CellText(index)) +
                         "' is not a valid floating point value");
}

double TOdbcQuery::DateTimeAt(int index) const {
    if (const std::optional<double> value = TryDateTimeAt(index))
        return *value;
    throw TDatabaseError("'" + std::string(CellText(index)) + "' is not a valid date and time");
}

std::optional<double> TOdbcQuery::TryFloatAt(int index) const {
    return FloatFromText(CellText(index));
}

std::optional<double> TOdbcQuery::TryDateTimeAt(int index) const {
    return DateTimeFromText(CellText(index));
}

// A leading '+' is dropped before ParseDouble, so " +2.5 " reads as 2.5.
std::optional<double> TOdbcQuery::FloatFromText(std::string_view text) {
    text = Trimmed(text);
    if (text.empty())
        return 0.0;
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    if (!ParseDouble(text, value))
        return std::nullopt;
    return value;
}

// After trimming, a non-empty text must parse as a calendar date-time, or the result is empty.
std::optional<double> TOdbcQuery::DateTimeFromText(std::string_view text) {
    text = Trimmed(text);
    if (text.empty())
        return 0.0;
    double value = 0;
    if (!ParseCalendarDateTime(text, value))
        return std::nullopt;
    return value;
}
