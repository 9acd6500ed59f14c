#include "tests/core/CoreTestSupport.h"
#include "tests/faults/FaultTestSupport.h"

#include "app/core/AppCore.h"
#include "tests/dbfixture/SqliteLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

bool WaitUntil(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = Clock::now() + limit;
    while (!done() && Clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return done();
}

// Another program holding the database, or its data table, until released.
class TLockHolder {
  public:
    virtual ~TLockHolder() = default;
    virtual void Release() = 0;
};

// A SQLite database held by another process in an exclusive transaction.
class TSqliteHolder : public TLockHolder {
  public:
    explicit TSqliteHolder(const std::string& database) : lock_(database) {}
    void Release() override { lock_.Release(); }

  private:
    SqliteLock lock_;
};

// NV_DATA1 held by another PostgreSQL session in ACCESS EXCLUSIVE mode.
class TPostgresHolder : public TLockHolder {
  public:
    explicit TPostgresHolder(TestDatabase& database) : database_(database) {
        holder_ = std::thread([this] {
            try {
                database_.QueryText("SET application_name = 'zrholder'; BEGIN; "
                                    "LOCK TABLE NV_DATA1 IN ACCESS EXCLUSIVE MODE; "
                                    "SELECT pg_sleep(600);");
            } catch (const std::exception&) {
                // The cancel that releases the lock ends the session's
                // statement with an error: that is its way out.
            }
        });
        EXPECT_TRUE(WaitUntil(
            [&] {
                return database_.QueryText("SELECT count(*) FROM pg_locks l JOIN pg_class c ON "
                                           "c.oid = l.relation WHERE c.relname = 'nv_data1' AND "
                                           "l.mode = 'AccessExclusiveLock' AND l.granted") == "1\n";
            },
            std::chrono::seconds(20)));
    }
    ~TPostgresHolder() override { Release(); }
    void Release() override {
        if (!holder_.joinable())
            return;
        database_.QueryText("SELECT pg_cancel_backend(pid) FROM pg_stat_activity "
                            "WHERE application_name = 'zrholder'");
        holder_.join();
    }

  private:
    TestDatabase& database_;
    std::thread holder_;
};

struct TLockCase {
    Backend backend;
    // The driver's reason in the failure.
    const char* reason;
};

// With a query timeout of 2 seconds in the settings file, a database that
// another program holds fails the group after that time instead of waiting
// for it (the SQLite data source would wait a minute, PostgreSQL for ever):
// its file and start stay, and once the lock goes the next export writes
// every reading once.
TEST(LockFaults, ALockedDatabaseFailsTheGroupAtTheQueryTimeoutAndTheNextExportWritesEachOnce) {
    const TLockCase cases[] = {
        {Backend::Sqlite, "database is locked"},
        {Backend::Postgres, "canceling statement due to statement timeout"},
    };
    for (const TLockCase& c : cases) {
        SCOPED_TRACE(c.backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        TestDataSource source(c.backend);
        source.Database().Execute(CoreRows);
        std::string dataSource = source.DsnName();
        if (c.backend == Backend::Sqlite) {
            dataSource = "NVLOCKED";
            source.Config().AddDsn(
                {dataSource,
                 {{"Driver", SqliteDriverName},
                  {"Database", static_cast<SqliteDatabase&>(source.Database()).File()},
                  {"Timeout", "60000"}}});
        }
        TempFolder folder;
        const std::string output = folder.File("out.txt");
        const std::string settings = folder.File("ZURarezi.NFG");
        const std::string earlier = "01/04/2004,23:00:00,1.10,0.0\r\n";
        WriteFileText(output, earlier);
        const std::string text =
            GroupsText({{"G", GroupKeys("ASCII", output, {"A.Stage", "A.Rain"},
                                        {{"AppendFile", "YES"}})}}) +
            SectionText("Primary Database Settings",
                        {{"ODBC Data Source", dataSource},
                         {"ODBC Username", source.Database().UserName()},
                         {"ODBC Password", EncodePassword(source.Database().Password())},
                         {"Query Timeout", "2"}});
        WriteFileText(settings, text);

        TAppCore core{[] { return At(2004, 1, 8, 0, 0, 0); }};
        TRecordingObserver observer;
        core.SetObserver(&observer);
        core.Start(settings);
        std::unique_ptr<TLockHolder> holder;
        if (c.backend == Backend::Sqlite)
            holder = std::make_unique<TSqliteHolder>(
                static_cast<SqliteDatabase&>(source.Database()).File());
        else
            holder = std::make_unique<TPostgresHolder>(source.Database());

        const auto began = Clock::now();
        core.Scheduler().ExportNow({"G"});
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(20));
        int failures = 0;
        for (const std::string& line : observer.posted) {
            if (line.starts_with("Error 130") && Contains(line, c.reason))
                ++failures;
        }
        EXPECT_EQ(failures, 1) << LastLines(observer.posted);
        EXPECT_EQ(ReadFileText(output), earlier);
        EXPECT_EQ(ReadFileText(settings), text);
        EXPECT_EQ(core.Table().Records[0].Start, "01/05/2004 10:00:00");

        holder->Release();
        core.Scheduler().ExportNow({"G"});
        EXPECT_EQ(ReadFileText(output),
                  earlier + "01/05/2004,10:00:00,1.20,0.0\r\n01/05/2004,11:00:00,1.30,2.5\r\n"
                            "01/05/2004,12:00:00,1.40,1.0\r\n01/05/2004,13:00:00,1.50,0.5\r\n")
            << LastLines(observer.posted);
        EXPECT_EQ(StartIn(ReadFileText(settings)), "01/05/2004 13:00:00");
        core.SetObserver(nullptr);
        core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    }
}

} // namespace
