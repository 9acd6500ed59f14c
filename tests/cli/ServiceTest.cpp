#include "tests/core/CoreTestSupport.h"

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

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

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

// A settings file of one group due every two seconds, on a SQLite data source
// that waits up to a minute for a database another program has locked.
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
    std::string SettingsText(const std::string& enable, TKeys more = {}) const {
        TKeys keys = {
            {"Enable", enable}, {"TypeInterval", "6"}, {"Interval", "2"}, {"AppendFile", "YES"}};
        keys.insert(keys.end(), more.begin(), more.end());
        return GroupsText({{"Soon", GroupKeys("ASCII", output_, {"A.Stage"}, keys)}}) +
               SectionText("Primary Database Settings", {{"ODBC Data Source", "WAITING"},
                                                         {"ODBC Username", ""},
                                                         {"ODBC Password", EncodePassword("")}});
    }
    pid_t StartRun(const std::vector<std::string>& more = {}) {
        std::vector<std::string> command = {ZURAREZI_CLI, "run", "--settings", settings_};
        command.insert(command.end(), more.begin(), more.end());
        return StartProcess(command, {.output = log_, .endWithParent = true});
    }
    std::string Log() const { return ReadFileText(log_); }

    TestDataSource source_{Backend::Sqlite};
    TempFolder folder_;
    std::string databaseFile_;
    const std::string settings_ = folder_.File("ZURarezi.NFG");
    const std::string output_ = folder_.File("soon.txt");
    const std::string log_ = folder_.File("run.log");
};

// Ready with its status, then alive twice per watchdog period; an export held
// up inside the database stops the watchdog until the database answers again.
TEST_F(ServiceTest, TellsTheServiceManagerItIsReadyAndAliveUntilTheSchedulerStalls) {
    WriteFileText(settings_, SettingsText("YES"));
    TNotifySocket notify(folder_.File("notify"), "400000");
    const pid_t pid = StartRun();

    const std::vector<std::string> start = notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(start.empty());
    EXPECT_TRUE(start.back().starts_with("READY=1\nSTATUS=Next: Soon at ")) << start.back();
    ASSERT_TRUE(WaitUntil([this] { return Contains(Log(), "    Data exported to "); },
                          std::chrono::seconds(20)))
        << Log();
    const std::vector<std::string> running = notify.Receive(std::chrono::milliseconds(2500));
    EXPECT_GE(CountOf(running, "WATCHDOG=1"), 8u);
    EXPECT_GE(CountOf(running, "STATUS=Exporting Soon"), 1u);

    // Another program takes the database for itself until told to let go.
    const std::string locked = folder_.File("locked");
    const std::string release = folder_.File("release");
    const pid_t holder =
        StartProcess({"python3", "-c",
                      "import os, sqlite3, sys, time\n"
                      "c = sqlite3.connect(sys.argv[1], isolation_level=None)\n"
                      "c.execute('BEGIN EXCLUSIVE')\n"
                      "open(sys.argv[2], 'w').close()\n"
                      "while not os.path.exists(sys.argv[3]):\n"
                      "    time.sleep(0.05)\n"
                      "c.execute('ROLLBACK')\n",
                      databaseFile_, locked, release},
                     {.output = folder_.File("holder.log"), .endWithParent = true});
    ASSERT_TRUE(
        WaitUntil([&] { return std::filesystem::exists(locked); }, std::chrono::seconds(20)));
    const size_t exportsBefore = Occurrences(Log(), "Data exported");
    // The next tick waits for the database: the watchdog falls silent.
    bool silent = false;
    const auto until = Clock::now() + std::chrono::seconds(15);
    while (!silent && Clock::now() < until)
        silent = CountOf(notify.Receive(std::chrono::milliseconds(1500)), "WATCHDOG=1") == 0;
    EXPECT_TRUE(silent);
    EXPECT_EQ(Occurrences(Log(), "Data exported"), exportsBefore);

    WriteFileText(release, "");
    EXPECT_EQ(WaitProcess(holder, 20), 0);
    const std::vector<std::string> resumed = notify.Receive(std::chrono::milliseconds(1500));
    EXPECT_GE(CountOf(resumed, "WATCHDOG=1"), 2u);
    // The export that waited goes on once the database answers.
    EXPECT_TRUE(WaitUntil([&] { return Occurrences(Log(), "Data exported") > exportsBefore; },
                          std::chrono::seconds(20)))
        << Log();

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const std::vector<std::string> end =
        notify.ReceiveUntil("STOPPING=1", std::chrono::seconds(20));
    EXPECT_EQ(CountOf(end, "STOPPING=1"), 1u);
    EXPECT_EQ(WaitProcess(pid, 60), 0) << Log();
}

// SIGHUP reads the settings file again: a group enabled meanwhile is then
// exported, and its record reaches the metrics file, readable by all.
TEST_F(ServiceTest, SighupReadsTheSettingsFileAgainAndMetricsFollowTheExports) {
    WriteFileText(settings_, SettingsText("NO"));
    const std::string metrics = folder_.File("zurarezi.prom");
    TNotifySocket notify(folder_.File("notify"), "0");
    const pid_t pid = StartRun({"--metrics", metrics});
    const std::vector<std::string> start = notify.ReceiveUntil("READY=1", std::chrono::seconds(20));
    ASSERT_FALSE(start.empty());
    EXPECT_EQ(start.back(), "READY=1\nSTATUS=No poll group is scheduled");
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
    const std::string good = SettingsText(
        "YES", {{"Start", "01/05/2004 10:00:00"}, {"Stop", "Now"}, {"TimeBoundary", "1"}});
    WriteFileText(settings_, good);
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
