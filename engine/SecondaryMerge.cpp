// TExportRun: repairing a primary series with the secondary database's series.

#include "engine/ExportRun.h"

#include "engine/Expdata.h"
#include "support/Format.h"

#include <charconv>
#include <optional>
#include <utility>

namespace {

// A value that does not read completely as a decimal number counts as 1E10,
// so that a number always wins the comparison against it.
float ValueNumber(std::string_view text) {
    constexpr float NotANumber = 1e10f;
    const size_t start = text.find_first_not_of(' ');
    if (start == std::string_view::npos)
        return NotANumber;
    text.remove_prefix(start);
    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // from_chars would also take "inf" and "nan", which are no decimal numbers.
    if (text.empty() || !((text[0] >= '0' && text[0] <= '9') || text[0] == '.'))
        return NotANumber;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size())
        return NotANumber;
    return static_cast<float>(negative ? -value : value);
}

bool IsNegative(std::string_view value) {
    return value.find('-') != std::string_view::npos;
}

} // namespace

void TExportRun::MergeSecondary(int k, const std::string& missing) {
    if (k < 0 || static_cast<size_t>(k) >= PrimarySeries.size() ||
        static_cast<size_t>(k) >= SecondarySeries.size())
        return;
    TDataList* primary = PrimarySeries[static_cast<size_t>(k)].get();
    const TDataList* secondary = SecondarySeries[static_cast<size_t>(k)].get();
    if (primary == nullptr || secondary == nullptr)
        return;
    // Entries pair by time, in one walk over both series (each in ascending
    // time order). Pre-filled series hold the same slots, so that every entry
    // finds its partner at the same place; series without slots may differ.
    // A time of the primary alone stays as it is; a time of the secondary
    // alone is a reading the primary lacks, and goes into it in time order.
    // Only then is the primary rebuilt; otherwise it is repaired in place.
    const TTextList& primaryTimes = primary->Times();
    const TTextList& secondaryTimes = secondary->Times();
    const size_t primaryCount = primary->Count();
    const size_t secondaryCount = secondary->Count();
    std::optional<TDataList> merged;
    // The primary's entries before copied are in the merged series already.
    size_t copied = 0;
    const auto addSecondary = [&](size_t i, size_t j) {
        if (!merged) {
            merged.emplace();
            merged->Reserve(primaryCount + secondaryCount);
        }
        for (; copied < i; ++copied)
            merged->Append(primaryTimes[copied], primary->Values()[copied]);
        AddSecondaryOnly(*merged, *secondary, j, missing);
    };
    size_t i = 0;
    size_t j = 0;
    // Times are read only where the texts differ, and each once.
    std::optional<TimeValue> primaryTime;
    std::optional<TimeValue> secondaryTime;
    while (i < primaryCount && j < secondaryCount) {
        int order = 0;
        if (primaryTimes[i] != secondaryTimes[j]) {
            if (!primaryTime)
                primaryTime = ScanTime(primaryTimes[i]);
            if (!secondaryTime)
                secondaryTime = ScanTime(secondaryTimes[j]);
            order = *primaryTime < *secondaryTime ? -1 : *primaryTime > *secondaryTime ? 1 : 0;
        }
        if (order >= 0) {
            if (order == 0)
                Repair(*primary, i, *secondary, j, missing);
            else
                addSecondary(i, j);
            ++j;
            secondaryTime.reset();
        }
        if (order <= 0) {
            ++i;
            primaryTime.reset();
        }
    }
    for (; j < secondaryCount; ++j)
        addSecondary(i, j);
    if (!merged)
        return;
    for (; copied < primaryCount; ++copied)
        merged->Append(primaryTimes[copied], primary->Values()[copied]);
    *primary = std::move(*merged);
}

// A time of the secondary series that the primary lacks: a missing primary
// value, which the secondary value replaces.
void TExportRun::AddSecondaryOnly(TDataList& merged, const TDataList& secondary, size_t j,
                                  const std::string& missing) {
    const std::string_view time = secondary.Times()[j];
    const std::string_view x = secondary.Values()[j];
    merged.Append(time, x);
    if (x != missing && engine_.High())
        engine_.Post(FormatText("Primary value at \"%p\" is missing, using secondary value - %p",
                                {time, x}));
}

// The repair rule with the primary series as base: entry i of the primary
// and entry j of the secondary are of the same time.
void TExportRun::Repair(TDataList& primary, size_t i, const TDataList& secondary, size_t j,
                        const std::string& missing) {
    const std::string_view b = primary.Values()[i];
    const std::string_view x = secondary.Values()[j];
    const std::string_view time = primary.Times()[i];
    if (b == missing) {
        if (x == missing)
            return;
        primary.SetValue(i, x);
        if (engine_.High())
            engine_.Post(FormatText(
                "Primary value at \"%p\" is missing, using secondary value - %p", {time, x}));
        return;
    }
    if (x == missing || x == b)
        return;
    if (IsNegative(b) && !IsNegative(x)) {
        // The message names the value replaced; the list may reuse its place.
        const std::string message =
            engine_.High() ? FormatText("Primary value at \"%p\" is negative - %p, using "
                                        "secondary value - %p",
                                        {time, b, x})
                           : std::string();
        primary.SetValue(i, x);
        if (!message.empty())
            engine_.Post(message);
        return;
    }
    const std::string message =
        engine_.High()
            ? FormatText(
                  "Both values positive. Primary value at \"%p\" is - %p , secondary value - %p",
                  {time, b, x})
            : std::string();
    if (ValueNumber(x) < ValueNumber(b))
        primary.SetValue(i, x);
    if (!message.empty())
        engine_.Post(message);
}
