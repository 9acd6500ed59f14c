#include "support/TextOps.h"

#include <charconv>

namespace {

char UpperChar(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char LowerChar(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

int PosFrom(int start, std::string_view text, char c) {
    const size_t from = start <= 1 ? 0 : static_cast<size_t>(start - 1);
    if (from >= text.size())
        return 0;
    const size_t found = text.find(c, from);
    return found == std::string_view::npos ? 0 : static_cast<int>(found) + 1;
}

void TrimRightChar(std::string& text, char c) {
    const size_t last = text.find_last_not_of(c);
    text.erase(last == std::string::npos ? 0 : last + 1);
}

void ReplaceChar(std::string& text, char oldChar, char newChar) {
    for (char& c : text) {
        if (c == oldChar)
            c = newChar;
    }
}

void AddDirectory(std::string& fileName, std::string_view directory) {
    if (directory.empty() || fileName.find('/') != std::string::npos)
        return;
    std::string qualified(directory);
    if (qualified.back() != '/')
        qualified.push_back('/');
    fileName = qualified + fileName;
}

void AddExtension(std::string& fileName, std::string_view extension) {
    if (!extension.empty() && fileName.find('.') == std::string::npos)
        fileName.append(extension);
}

void QualifyFileName(std::string& fileName, std::string_view directory,
                     std::string_view extension) {
    AddDirectory(fileName, directory);
    AddExtension(fileName, extension);
}

std::string JoinNonEmpty(std::string_view first, std::string_view separator,
                         std::string_view second) {
    if (first.empty())
        return std::string(second);
    std::string joined(first);
    joined.append(separator);
    joined.append(second);
    return joined;
}

void SplitFirst(char delimiter, std::string& text, std::string& head) {
    const size_t found = text.find(delimiter);
    if (found == std::string::npos) {
        head = text;
        return;
    }
    head = text.substr(0, found);
    text.erase(0, found + 1);
}

std::string CommaIfNotEmpty(std::string_view text) {
    return text.empty() ? std::string() : std::string(",");
}

std::string AsciiUpper(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = UpperChar(c);
    return result;
}

std::string AsciiLower(std::string_view text) {
    std::string result(text);
    for (char& c : result)
        c = LowerChar(c);
    return result;
}

bool SameText(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (UpperChar(a[i]) != UpperChar(b[i]))
            return false;
    }
    return true;
}

bool ParseWholeNumber(std::string_view text, int32_t& value) {
    // from_chars takes no "+", which a settings file may hold.
    if (!text.empty() && text.front() == '+' && (text.size() < 2 || text[1] != '-'))
        text.remove_prefix(1);
    int32_t parsed = 0;
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || error != std::errc() || stop != end)
        return false;
    value = parsed;
    return true;
}

bool ParseDouble(std::string_view text, double& value) {
    // A sign and up to 19 digits, perhaps with a point that has a digit on
    // either side: the form of nearly every reading. While the digits make an
    // integer of at most 2^53 it is an exact double, and so is the power of ten
    // of at most 18 decimals; their one correctly rounded quotient is then the
    // nearest double, as from_chars gives.
    static constexpr double PowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                             1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                             1e14, 1e15, 1e16, 1e17, 1e18};
    const bool negative = !text.empty() && text.front() == '-';
    size_t pos = negative ? 1 : 0;
    uint64_t digits = 0;
    size_t count = 0;
    const auto readDigits = [&] {
        const size_t start = pos;
        for (; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
            digits = digits * 10 + static_cast<uint64_t>(text[pos] - '0');
            ++count;
        }
        return pos - start;
    };
    bool plain = readDigits() > 0;
    size_t decimals = 0;
    if (plain && pos < text.size() && text[pos] == '.') {
        ++pos;
        decimals = readDigits();
        plain = decimals > 0;
    }
    if (plain && pos == text.size() && count <= 19 && digits <= (uint64_t{1} << 53)) {
        const double magnitude = static_cast<double>(digits) / PowersOfTen[decimals];
        value = negative ? -magnitude : magnitude;
        return true;
    }
    double parsed = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (error != std::errc() || stop != end)
        return false;
    value = parsed;
    return true;
}

std::string EscapeControls(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            static constexpr char Hex[] = "0123456789ABCDEF";
            escaped += "\\x";
            escaped += Hex[byte >> 4];
            escaped += Hex[byte & 0xF];
        }
    }
    return escaped;
}
