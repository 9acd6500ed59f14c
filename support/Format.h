#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <variant>

// One argument of FormatAppend: a tagged value of one of five kinds. Integers
// are kept in 64 bits, which time values need.
class TFormatArg {
  public:
    enum class TKind { Integer, Boolean, Character, Real, Text };

    TFormatArg(bool value) : kind_(TKind::Boolean), integer_(value ? 1 : 0) {}
    TFormatArg(char value) : kind_(TKind::Character), integer_(static_cast<unsigned char>(value)) {}
    template <std::integral T>
    requires(!std::same_as<T, bool> && !std::same_as<T, char>) TFormatArg(T value)
        : kind_(TKind::Integer), integer_(static_cast<int64_t>(value)) {}
    template <std::floating_point T>
    requires(!std::same_as<T, long double>) TFormatArg(T value)
        : kind_(TKind::Real), real_(value) {}
    TFormatArg(long double value) : kind_(TKind::Real), wide_(true), wideReal_(value) {}
    TFormatArg(std::string_view value) : kind_(TKind::Text), text_(value) {}
    TFormatArg(const char* value) : kind_(TKind::Text), text_(value) {}
    TFormatArg(const std::string& value) : kind_(TKind::Text), text_(value) {}

    TKind Kind() const { return kind_; }
    // The value seen by a placeholder of another kind (texts read as 0 or empty).
    int64_t AsInteger() const;
    long double AsReal() const;
    // The same as a double; false for a long double argument, which needs more bits.
    bool AsDouble(double& value) const;
    std::string_view AsText() const { return kind_ == TKind::Text ? text_ : std::string_view(); }

  private:
    TKind kind_;
    // Only a long double argument takes the wide member: a double is printed
    // for every data row, and it is cheaper to keep it as one.
    bool wide_ = false;
    int64_t integer_ = 0;
    union {
        double real_ = 0;
        long double wideReal_;
    };
    std::string_view text_;
};

// use24Hour: "%j" prints under the 24-hour convention of a group with Use 24
// Hour (DecodeTimeValue), a midnight as 24:00:00 of the day before.
void FormatAppend(std::string& text, std::string_view pattern, std::span<const TFormatArg> args,
                  bool use24Hour = false);
void FormatAppend(std::string& text, std::string_view pattern,
                  std::initializer_list<TFormatArg> args, bool use24Hour = false);
std::string FormatText(std::string_view pattern, std::span<const TFormatArg> args,
                       bool use24Hour = false);
std::string FormatText(std::string_view pattern, std::initializer_list<TFormatArg> args,
                       bool use24Hour = false);

// One variable the scan routine stores into. Numbers are converted to the
// variable's type; a text never goes into a number or the other way round.
// An int64_t variable takes time values, and "%i" or "%l" numbers of 64 bits.
using TScanTarget =
    std::variant<int32_t*, int64_t*, uint16_t*, float*, double*, bool*, char*, std::string*>;

// Reads from 1-based position (0 or less reads as 1); on return position is
// the first character not consumed. True when no counted error occurred.
bool ScanTextAt(std::string_view text, int& position, std::string_view pattern,
                std::span<const TScanTarget> targets);
bool ScanTextAt(std::string_view text, int& position, std::string_view pattern,
                std::initializer_list<TScanTarget> targets);
bool ScanText(std::string_view text, std::string_view pattern,
              std::initializer_list<TScanTarget> targets);
