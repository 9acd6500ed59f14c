/*
 * Rewrites SQL text so that each ':Name' marker becomes an ODBC '?', and records the names in text
 * order. Quoted texts, line and block comments and '::' pairs are copied unchanged, so a colon
 * inside them is not read as a marker. A name starts with a letter or underscore and goes on with
 * letters, digits and underscores.
 */
#include "odbc/SqlParameters.h"

namespace {

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}

// Copies from pos up to and including the closing quote; a doubled quote
// stands for itself inside.
void CopyQuoted(std::string_view sql, size_t& pos, std::string& out) {
    // An unclosed quote copies the rest of the text.
    const char quote = sql[pos];
    out += sql[pos++];
    while (pos < sql.size()) {
        const char c = sql[pos++];
        out += c;
        if (c == quote) {
            if (pos < sql.size() && sql[pos] == quote) {
                out += sql[pos++];
                continue;
            }
            return;
        }
    }
}

} // namespace

// For "SELECT ':x', a::int FROM t WHERE b = :Id2 -- :c", only ":Id2" becomes '?', and markerNames
// is [Id2]. An unclosed block comment copies to the end of the text.
TMarkedSql MarkParameters(std::string_view sql) {
    TMarkedSql result;
    result.text.reserve(sql.size());
    size_t pos = 0;
    while (pos < sql.size()) {
        const char c = sql[pos];
        const char next = pos + 1 < sql.size() ? sql[pos + 1] : '\0';
        if (c == '\'' || c == '"') {
            CopyQuoted(sql, pos, result.text);
        } else if (c == '-' && next == '-') {
            const size_t end = sql.find('\n', pos);
            const size_t stop = end == std::string_view::npos ? sql.size() : end;
            result.text.append(sql.substr(pos, stop - pos));
            pos = stop;
        } else if (c == '/' && next == '*') {
            const size_t end = sql.find("*/", pos + 2);
            const size_t stop = end == std::string_view::npos ? sql.size() : end + 2;
            result.text.append(sql.substr(pos, stop - pos));
            pos = stop;
        } else if (c == ':' && next == ':') {
            result.text += "::";
            pos += 2;
        } else if (c == ':' && IsNameStart(next)) {
            size_t end = pos + 1;
            while (end < sql.size() && IsNameChar(sql[end]))
                ++end;
            result.markerNames.emplace_back(sql.substr(pos + 1, end - pos - 1));
            result.text += '?';
            pos = end;
        } else {
            result.text += c;
            ++pos;
        }
    }
    return result;
}
