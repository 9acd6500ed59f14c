#include "app/core/GroupActivity.h"

#include "tests/testkit/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// The process's time zone is UTC for the guard's lifetime, so that the Unix
// time of a local clock reading is known.
class TUtcZone {
  public:
    TUtcZone() {
        if (const char* zone = std::getenv("TZ"))
            saved_ = zone;
        setenv("TZ", "UTC", 1);
        tzset();
    }
    ~TUtcZone() {
        if (saved_)
            setenv("TZ", saved_->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    TUtcZone(const TUtcZone&) = delete;
    TUtcZone& operator=(const TUtcZone&) = delete;

  private:
    std::optional<std::string> saved_;
};

// Times after 2053 go into the activity file and come back as they were, and
// the metrics give their Unix times.
TEST(GroupActivity, TimesAfter2053ReadBackWithTheirUnixTimes) {
    struct Case {
        int32_t year, month, day, hour, minute, second;
        int64_t unixTime;
    };
    const Case cases[] = {
        {2053, 1, 18, 3, 14, 8, 2620782848},
        {2060, 2, 29, 12, 0, 0, 2845281600},
        {2100, 3, 1, 0, 0, 0, 4107542400},
        {9999, 12, 31, 23, 59, 59, 253402300799},
    };
    const TUtcZone utc;
    TempFolder folder;
    const std::string path = ActivityFileOf(folder.File("ZURarezi.NFG"));
    for (const Case& c : cases) {
        const TimeValue t = EncodeTimeValue(c.year, c.month, c.day, c.hour, c.minute, c.second);
        TGroupActivity activity;
        activity.LastAttempt = t;
        activity.LastSuccess = t;
        activity.WindowStart = t - 3600;
        activity.WindowEnd = t;
        ASSERT_TRUE(AddGroupActivity(path, "G", activity, {}).Ok()) << c.year;
        const TGroupActivity read = ReadActivityFile(path)["G"];
        EXPECT_EQ(read.LastAttempt, std::optional<TimeValue>(t)) << c.year;
        EXPECT_EQ(read.LastSuccess, std::optional<TimeValue>(t)) << c.year;
        EXPECT_EQ(read.WindowStart, t - 3600) << c.year;
        EXPECT_EQ(read.WindowEnd, t) << c.year;
        EXPECT_EQ(UnixTime(t), c.unixTime) << c.year;
    }
}

} // namespace
