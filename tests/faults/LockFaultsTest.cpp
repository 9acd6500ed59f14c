/*
 * Runs one group export per backend against a test database that another program holds locked,
 * through an in-process TAppCore with a fixed clock and a recording observer. The settings file
 * names an ASCII group that appends A.Stage and A.Rain to a file that already holds one earlier
 * line, and a primary database with a query timeout of 2. The locked export must post the driver's
 * reason once and leave the file, the settings and the start untouched. After the holder releases
 * the lock, a second export appends four readings and moves the saved start.
 */
#include "tests/core/CoreTestSupport.h"
#include "tests/faults/FaultTestSupport.h"

#include "app/core/AppCore.h"
#include "tests/faults/LockHolders.h"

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
    // SQLite reports the lock itself, while PostgreSQL reports only the statement timeout that
    // cancelled the wait.
    const TLockCase cases[] = {
        {Backend::Sqlite, "database is locked"},
        {Backend::Postgres, "canceling statement due to statement timeout"},
    };
    for (const TLockCase& c : cases) {
        SCOPED_TRACE(c.backend == Backend::Sqlite ? "SQLite" : "PostgreSQL");
        TestDataSource source(c.backend);
        source.Database().Execute(CoreRows);
        std::string dataSource = source.DsnName();
        // For SQLite a second data source, NVLOCKED, names the same file with a driver wait of
        // 60000. Within the 20-second bound below, only the query timeout can then end the
        // attempt.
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
        // With AppendFile=YES this line must survive the failed export and still come first after
        // the retry.
        const std::string earlier = "01/04/2004,23:00:00,1.10,0.0\r\n";
        WriteFileText(output, earlier);
        const std::string text = GroupsText({{"G", GroupKeys("ASCII", output, {"A.Stage", "A.Rain"},
                                                             {{"AppendFile", "YES"}})}}) +
                                 PrimaryDatabaseText(source, dataSource, "2");
        WriteFileText(settings, text);

        TAppCore core{[] { return At(2004, 1, 8, 0, 0, 0); }};
        TRecordingObserver observer;
        core.SetObserver(&observer);
        core.Start(settings);
        // The lock is taken after Start, so the export is what meets it.
        const std::unique_ptr<TLockHolder> holder = HoldData(source);

        const auto began = Clock::now();
        core.Scheduler().ExportNow({"G"});
        EXPECT_LT(Clock::now() - began, std::chrono::seconds(20));
        int failures = 0;
        // Exactly one posted line may begin with "Error 130" and carry this backend's reason.
        for (const std::string& line : observer.posted) {
            if (line.starts_with("Error 130") && Contains(line, c.reason))
                ++failures;
        }
        EXPECT_EQ(failures, 1) << LastLines(observer.posted);
        EXPECT_EQ(ReadFileText(output), earlier);
        EXPECT_EQ(ReadFileText(settings), text);
        EXPECT_EQ(core.Table().Records[0].Start, "01/05/2004 10:00:00");

        // Once the lock is released, the export appends the readings from 10:00 to 13:00 after the
        // earlier line. The saved start becomes 13:00, the time of the last reading written.
        holder->Release();
        core.Scheduler().ExportNow({"G"});
        EXPECT_EQ(ReadFileText(output),
                  earlier + "01/05/2004,10:00:00,1.20,0.0\r\n01/05/2004,11:00:00,1.30,2.5\r\n"
                            "01/05/2004,12:00:00,1.40,1.0\r\n01/05/2004,13:00:00,1.50,0.5\r\n")
            << LastLines(observer.posted);
        EXPECT_EQ(StartIn(ReadFileText(settings)), "01/05/2004 13:00:00");
        // The observer is declared after the core, so it is destroyed first at the end of the
        // iteration; it is detached before Shutdown.
        core.SetObserver(nullptr);
        core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    }
}

} // namespace
