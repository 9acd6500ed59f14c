#pragma once

#include "engine/Expdata.h"
#include "engine/GroupSettings.h"
#include "engine/SeriesStream.h"
#include "engine/StatusSink.h"
#include "support/Format.h"
#include "support/TimeValue.h"
#include "tests/settings/SettingsTestData.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Collects the posted messages at a chosen detail level.
class TCollectingSink : public TStatusSink {
  public:
    explicit TCollectingSink(TDetailLevel level = TDetailLevel::High) : level_(level) {}
    TDetailLevel DetailLevel() const override { return level_; }
    void PostStatus(const std::string& text) override { Messages.push_back(text); }

    std::vector<std::string> Messages;

  private:
    TDetailLevel level_;
};

inline TimeValue At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    return EncodeTimeValue(year, month, day, hour, minute, second);
}

// The "%j" text of a time, as the series of a group hold it.
inline std::string J(TimeValue t, bool use24Hour = false) {
    return FormatText("%j", {t}, use24Hour);
}

using TEntries = std::vector<std::pair<std::string, std::string>>;

// Readings given in the order listed, as the rows of a query come.
class TFixedStream final : public TSeriesStream {
  public:
    explicit TFixedStream(std::vector<TReading> readings) : readings_(std::move(readings)) {}

  protected:
    bool Read(TReading& reading) override {
        if (next_ == readings_.size())
            return false;
        reading = readings_[next_++];
        return true;
    }

  private:
    std::vector<TReading> readings_;
    size_t next_ = 0;
};

// The entries of a series as readings, each time text scanned as a query's is.
inline std::unique_ptr<TFixedStream> EntryStream(const TEntries& entries) {
    std::vector<TReading> readings;
    for (const auto& [time, value] : entries)
        readings.push_back(TReading{ScanTime(time), time, value, {}});
    return std::make_unique<TFixedStream>(std::move(readings));
}

inline TReading Row(TimeValue t, const std::string& value, std::string key = {}) {
    return TReading{t, J(t), value, std::move(key)};
}

// Every reading left in a stream.
inline TEntries Drain(TSeriesStream& stream) {
    TEntries entries;
    TReading reading;
    while (stream.Next(reading))
        entries.emplace_back(reading.timeText, reading.value);
    return entries;
}

inline std::vector<std::string> TextsOf(const TTextList& list) {
    std::vector<std::string> texts;
    for (size_t i = 0; i < list.Count(); ++i)
        texts.emplace_back(list[i]);
    return texts;
}

inline std::string CrLfLines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// An engine holding one group at index 0 with the given sites.
inline void PutGroup(TExpdata& engine, const TIniRecord& record, const TASCIIRec& options,
                     const TSiteList& sites) {
    engine.GroupStore().PutGroup(record, 0);
    engine.GroupStore().PutSiteList(std::make_shared<TSiteList>(sites), 0);
    engine.GroupStore().PutAsciiOptions(options, 0, record.Format);
}
