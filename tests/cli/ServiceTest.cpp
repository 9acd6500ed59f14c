#include "tests/core/CoreTestSupport.h"
#include "tests/dbfixture/SqliteLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// The service manager's end of NOTIFY_SOCKET: a datagram socket the program
// is pointed at, with the watchdog period in WATCHDOG_USEC, while it lives.
// It reads all the time, as the service manager does: a full socket would
// hold the program up in its next message.
class TNotifySocket {
  public:
    TNotifySocket(const std::string& path, const char* watchdogMicroseconds) : path_(path) {
        fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            ADD_FAILURE() << "cannot bind " << path << ": " << std::strerror(errno);
        ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
        ::setenv("WATCHDOG_USEC", watchdogMicroseconds, 1);
        reader_ = std::thread([this] { Read(); });
    }
    TNotifySocket(const TNotifySocket&) = delete;
    TNotifySocket& operator=(const TNotifySocket&) = delete;
    ~TNotifySocket() {
        stop_ = true;
        reader_.join();
        ::unsetenv("NOTIFY_SOCKET");
        ::unsetenv("WATCHDOG_USEC");
        ::close(fd_);
        std::filesystem::remove(path_);
    }

    // The messages that arrive within the time given, each as sent.
    std::vector<std::string> Receive(std::chrono::milliseconds during) {
        Take();
        std::this_thread::sleep_for(during);
        return Take();
    }
    // Waits until a message holding part has arrived; what arrived meanwhile,
    // in order, with that one last.
    std::vector<std::string> ReceiveUntil(const std::string& part,
                                          std::chrono::milliseconds limit) {
        std::vector<std::string> messages;
        const auto until = Clock::now() + limit;
        while (Clock::now() < until) {
            for (const std::string& message : Take()) {
                messages.push_back(message);
                if (Contains(message, part))
                    return messages;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return messages;
    }

  private:
    void Read() {
        while (!stop_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 20) != 1)
                continue;
            char buffer[4096];
            const ssize_t size = ::recv(fd_, buffer, sizeof buffer, 0);
            if (size > 0) {
                const std::lock_guard lock(mutex_);
                arrived_.emplace_back(buffer, static_cast<size_t>(size));
            }
        }
    }
    std::vector<std::string> Take() {
        const std::lock_guard lock(mutex_);
        return std::exchange(arrived_, {});
    }

    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_ = false;
    std::mutex mutex_;
    std::vector<std::string> arrived_;
    std::thread reader_;
};

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = 0; (at = text.find(part, at)) != std::string::npos; at += part.size())
        ++count;
    return count;
}

// The value of a metric's sample for a group; -1 without one.
long long Sample(const std::string& metrics, const std::string& name, const std::string& group) {
    const std::string head = name + "{group=\"" + group + "\"} ";
    const size_t at = metrics.find(head);
    return at == std::string::npos ? -1 : std::atoll(metrics.c_str() + at + head.size());
}

// The value of a metric without labels; -1 without one.
long long Unlabelled(const std::string& metrics, const std::string& name) {
    const std::string head = "\n" + name + " ";
    const size_t at = metrics.find(head);
    return at == std::string::npos ? -1 : std::atoll(metrics.c_str() + at + head.size());
}

// Writes the settings file under its lock, as an operator's tools do, so
// that a pass writing its start times cannot take the edit back.
void EditSettings(const std::string& settings,
                  const std::function<std::string(std::string)>& text) {
    const int lock = ::open((settings + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(lock, 0) << std::strerror(errno);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0) << std::strerror(errno);
    WriteFileText(settings, text(ReadFileText(settings)));
    ::close(lock);
}

size_t CountOf(const std::vector<std::string>& messages, const std::string& part) {
    size_t count = 0;
    for (const std::string& message : messages)
        count += Contains(message, part) ? 1 : 0;
    return count;
}

// The lines of an export of A.Stage from 10:00, start excluded.
std::string StageLines(const std::vector<const char*>& times) {
    std::string text;
    const char* const values[] = {"1.30", "1.40", "1.50", "1.60", "1.70", "1.80"};
    for (size_t i = 0; i < times.size(); ++i)
        text += std::string("01/05/2004,") + times[i] + "," + values[i] + "\r\n";
    return text;
}

// A settings file of one group due every two seconds, on a SQLite data source
// that would wait up to a minute for a database another program has locked.
class ServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        source_.Database().Execute(CoreRows);
        const auto& database = static_cast<SqliteDatabase&>(source_.Database());
        source_.Config().AddDsn(
            {"WAITING",
             {{"Driver", SqliteDriverName}, {"Database", database.File()}, {"Timeout", "60000"}}});
        databaseFile_ = database.File();
    }
    std::string SettingsText(const std::string& enable,
                             const std::string& dataSource = "WAITING") const {
        return GroupsText({{"Soon", GroupKeys("ASCII", output_, {"A.Stage"},
                                              {{"Enable", enable},
                                               {"TypeInterval", "6"},
                                               {"Interval", "2"},
                                               {"Stop", "NOW"},
                                               {"TimeBoundary", "1"},
                                               {"AppendFile", "YES"}})}}) +
               SectionText("Primary Database Settings", {{"ODBC Data Source", dataSource},
                                                         {"ODBC Username", ""},
                                                         {"ODBC Password", EncodePassword("")}});
    }
    pid_t StartRun(const std::vector<std::string>& more = {}) {
        std::vector<std::string> command = {ZURAREZI_CLI, "run", "--settings", settings_};
        command.insert(command.end(), more.begin(), more.end());
        return StartProcess(command, {.output = log_, .endWithParent = true});
    }
    std::string Log() const { return ReadFileText(log_); }
    bool Exported(size_t times) const {
        return Occurrences(Log(), "    Data exported to ") >= times;
    }

    TestDataSource source_{Backend::Sqlite};
    TempFolder folder_;
    std::string databaseFile_;
    const std::string settings_ = folder_.File("ZURarezi.NFG");
    const std::string output_ = folder_.File("soon.txt");
    const std::string log_ = folder_.File("run.log");
};

// Ready with its status, then alive twice per watchdog period, also while an
// export waits on a database that another program holds: the wait ends at
// the query timeout, half the watchdog period here, and fails the tick
// cleanly; once the database is free again each reading is exported once.
TEST_F(ServiceTest, StaysAliveWhileADatabaseIsLockedAndExportsEachReadingOnceAfter) {
    WriteFileText(settings_, SettingsText("YES"));
    TNotifySocket notify(folder_.File("notify"), "2000000");
    const pid_t pid = StartRun();

    const std::vector<std::string> start = notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start.back(), "READY=1\nSTATUS=Connecting to \"WAITING\"");
    ASSERT_TRUE(WaitUntil([this] { return Exported(1); }, std::chrono::seconds(20))) << Log();
    EXPECT_EQ(ReadFileText(output_), StageLines({"11:00:00", "12:00:00", "13:00:00", "14:00:00"}));
    EXPECT_TRUE(Contains(Log(), "    Primary Database Settings: \"Query Timeout\" is held to 1 "
                                "seconds, half the watchdog period\n"))
        << Log();

    // Another program writes two readings, and holds the database meanwhile.
    SqliteLock lock(databaseFile_, "INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, "
                                   "ED_VALUE) VALUES ('A', 'Stage', '2004-01-05 15:00:00', 1.7), "
                                   "('A', 'Stage', '2004-01-05 16:00:00', 1.8);");
    const size_t failedBefore = Occurrences(Log(), "database is locked");
    const std::vector<std::string> locked = notify.Receive(std::chrono::milliseconds(5000));
    EXPECT_GE(CountOf(locked, "WATCHDOG=1"), 4u);
    EXPECT_GE(CountOf(locked, "STATUS=Exporting Soon"), 1u);
    EXPECT_GT(Occurrences(Log(), "    Error 1307: Primary database query failed for "
                                 "\"A.STAGE\": "),
              0u)
        << Log();
    EXPECT_GT(Occurrences(Log(), "database is locked"), failedBefore) << Log();
    EXPECT_FALSE(Exported(2)) << Log();
    EXPECT_EQ(ReadFileText(output_), StageLines({"11:00:00", "12:00:00", "13:00:00", "14:00:00"}));
    EXPECT_TRUE(Contains(ReadFileText(settings_), "Start=01/05/2004 14:00:00\r\n"));

    lock.Release();
    ASSERT_TRUE(WaitUntil([this] { return Exported(2); }, std::chrono::seconds(20))) << Log();
    // Ticks without new readings write nothing more.
    notify.Receive(std::chrono::milliseconds(4500));
    EXPECT_EQ(ReadFileText(output_),
              StageLines({"11:00:00", "12:00:00", "13:00:00", "14:00:00", "15:00:00", "16:00:00"}));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const std::vector<std::string> end =
        notify.ReceiveUntil("STOPPING=1", std::chrono::seconds(20));
    EXPECT_EQ(CountOf(end, "STOPPING=1"), 1u);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << Log();
}

// A database that another program holds at the start does not hold up the
// ready message: the first connection is made after it, and the group is
// exported once the database is free.
TEST_F(ServiceTest, ADatabaseLockedAtTheStartDoesNotHoldUpReady) {
    WriteFileText(settings_, SettingsText("YES"));
    SqliteLock lock(databaseFile_);
    TNotifySocket notify(folder_.File("notify"), "4000000");
    const pid_t pid = StartRun();

    const std::vector<std::string> start = notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start.back(), "READY=1\nSTATUS=Connecting to \"WAITING\"");
    const auto ready = Clock::now();
    const std::vector<std::string> connecting =
        notify.ReceiveUntil("STATUS=Next: Soon at ", std::chrono::seconds(20));
    ASSERT_FALSE(connecting.empty());
    EXPECT_TRUE(connecting.back().starts_with("STATUS=Next: Soon at ")) << connecting.back();
    // The connect came after the ready message and waited for the lock: the
    // SQLite driver waits in slices of the query timeout, a cancel between
    // them, and the connect goes on after the first.
    EXPECT_GE(Clock::now() - ready, std::chrono::milliseconds(150));
    EXPECT_EQ(CountOf(connecting, "READY=1"), 0u);

    lock.Release();
    ASSERT_TRUE(WaitUntil([this] { return Exported(1); }, std::chrono::seconds(20))) << Log();
    EXPECT_EQ(ReadFileText(output_), StageLines({"11:00:00", "12:00:00", "13:00:00", "14:00:00"}));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << Log();
}

// A database that cannot be reached at the start (its file is not there yet)
// is connected by the scheduled exports once it can be.
TEST_F(ServiceTest, ADatabaseThatFailsAtTheStartIsConnectedByTheScheduledExports) {
    const std::string later = folder_.File("later.db");
    source_.Config().AddDsn({"LATER", {{"Driver", SqliteDriverName}, {"Database", later}}});
    WriteFileText(settings_, SettingsText("YES", "LATER"));
    TNotifySocket notify(folder_.File("notify"), "0");
    const pid_t pid = StartRun();
    const std::vector<std::string> start = notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start.back(), "READY=1\nSTATUS=Connecting to \"LATER\"");
    // The start's connect and at least one tick's have failed.
    ASSERT_TRUE(
        WaitUntil([this] { return Occurrences(Log(), "\"LATER\" database NOT connected") >= 2; },
                  std::chrono::seconds(20)))
        << Log();
    EXPECT_FALSE(Exported(1));

    std::filesystem::copy_file(databaseFile_, later);
    ASSERT_TRUE(WaitUntil([this] { return Exported(1); }, std::chrono::seconds(20))) << Log();
    EXPECT_EQ(ReadFileText(output_), StageLines({"11:00:00", "12:00:00", "13:00:00", "14:00:00"}));
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << Log();
}

// SIGHUP reads the settings file again: a group enabled meanwhile is then
// exported, and its record reaches the metrics file, readable by all.
TEST_F(ServiceTest, SighupReadsTheSettingsFileAgainAndMetricsFollowTheExports) {
    WriteFileText(settings_, SettingsText("NO"));
    const std::string metrics = folder_.File("zurarezi.prom");
    TNotifySocket notify(folder_.File("notify"), "0");
    const pid_t pid = StartRun({"--metrics", metrics});
    const std::vector<std::string> start =
        notify.ReceiveUntil("STATUS=No poll group is scheduled", std::chrono::seconds(20));
    ASSERT_GE(start.size(), 2u);
    EXPECT_EQ(start.back(), "STATUS=No poll group is scheduled");
    EXPECT_EQ(CountOf(start, "READY=1\nSTATUS=Connecting to \"WAITING\""), 1u);
    EXPECT_TRUE(Contains(ReadFileText(metrics),
                         "zurarezi_last_success_timestamp_seconds{group=\"Soon\"} 0\n"))
        << ReadFileText(metrics);

    WriteFileText(settings_, SettingsText("YES"));
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    const std::vector<std::string> reload =
        notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    EXPECT_EQ(CountOf(reload, "RELOADING=1"), 1u);
    ASSERT_FALSE(reload.empty());
    EXPECT_TRUE(reload.back().starts_with("READY=1\nSTATUS=Next: Soon at ")) << reload.back();
    ASSERT_TRUE(WaitUntil(
        [&] { return Sample(ReadFileText(metrics), "zurarezi_rows_read_total", "Soon") > 0; },
        std::chrono::seconds(20)))
        << ReadFileText(metrics) << Log();
    const std::string written = ReadFileText(metrics);
    EXPECT_GT(Sample(written, "zurarezi_last_success_timestamp_seconds", "Soon"), 1700000000);
    EXPECT_EQ(Sample(written, "zurarezi_export_failures_total", "Soon"), 0);
    EXPECT_TRUE(Contains(Log(), "    Settings file \"" + settings_ + "\" read again\n")) << Log();
    struct stat info {};
    ASSERT_EQ(::stat(metrics.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << Log();
}

// A reload of a file mistyped so that its group list does not read changes
// nothing: the group goes on exporting (its start times still written into
// the file, the mistake kept), the metrics keep its series and say that the
// reload failed, and the status says why until a reload reads again.
TEST_F(ServiceTest, SighupWithAFileThatDoesNotReadKeepsTheGroupsExporting) {
    WriteFileText(settings_, SettingsText("YES"));
    const std::string metrics = folder_.File("zurarezi.prom");
    TNotifySocket notify(folder_.File("notify"), "0");
    const pid_t pid = StartRun({"--metrics", metrics});
    ASSERT_FALSE(notify.ReceiveUntil("READY=1", std::chrono::seconds(20)).empty());
    ASSERT_TRUE(WaitUntil([this] { return Contains(Log(), "    Data exported to "); },
                          std::chrono::seconds(20)))
        << Log();
    EXPECT_EQ(Unlabelled(ReadFileText(metrics), "zurarezi_settings_reload_success"), 1);

    // Mistyped as an operator would, in the file as the export left it.
    EditSettings(settings_, [](std::string text) { return text.replace(0, 8, "[Export"); });
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    const std::vector<std::string> reload =
        notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(reload.empty());
    EXPECT_TRUE(reload.back().starts_with("READY=1\nSTATUS=Next: Soon at ")) << reload.back();
    EXPECT_TRUE(Contains(reload.back(), "the settings file did not read")) << reload.back();
    EXPECT_TRUE(Contains(Log(), "    Reading the settings file \"" + settings_ +
                                    "\" again failed: \"" + settings_ +
                                    "\" has no [Export] section: \"[Export\" stands before"))
        << Log();
    EXPECT_FALSE(Contains(Log(), "unknown error")) << Log();
    const std::string kept = ReadFileText(metrics);
    EXPECT_EQ(Unlabelled(kept, "zurarezi_settings_reload_success"), 0) << kept;
    EXPECT_GT(Unlabelled(kept, "zurarezi_settings_reload_timestamp_seconds"), 1700000000);
    EXPECT_EQ(Sample(kept, "zurarezi_rows_read_total", "Soon"), 4) << kept;
    EXPECT_GT(Sample(kept, "zurarezi_next_export_timestamp_seconds", "Soon"), 1700000000) << kept;

    // A reading that arrives meanwhile is exported, once.
    source_.Database().Execute("INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) "
                               "VALUES ('A', 'Stage', '2004-01-05 15:00:00', 1.7)");
    ASSERT_TRUE(WaitUntil(
        [&] { return Sample(ReadFileText(metrics), "zurarezi_rows_read_total", "Soon") == 5; },
        std::chrono::seconds(20)))
        << Log();
    const std::string settingsAfter = ReadFileText(settings_);
    EXPECT_TRUE(settingsAfter.starts_with("[Export\r\n")) << settingsAfter;
    EXPECT_TRUE(Contains(settingsAfter, "Start=01/05/2004 15:00:00")) << settingsAfter;

    EditSettings(settings_, [](std::string text) { return text.replace(0, 7, "[Export]"); });
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    const std::vector<std::string> mended =
        notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(mended.empty());
    EXPECT_FALSE(Contains(mended.back(), "did not read")) << mended.back();
    EXPECT_TRUE(WaitUntil(
        [&] { return Unlabelled(ReadFileText(metrics), "zurarezi_settings_reload_success") == 1; },
        std::chrono::seconds(20)));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << Log();
    EXPECT_EQ(Occurrences(ReadFileText(output_), "01/05/2004,15:00:00"), 1u)
        << ReadFileText(output_);
}

} // namespace
