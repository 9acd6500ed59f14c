#include "tests/core/CoreTestSupport.h"
#include "tests/faults/FaultTestSupport.h"

#include "app/cli/Metrics.h"
#include "app/core/AppCore.h"
#include "tests/faults/LockHolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// A page of rows that the reading thread cannot read ahead of the writing
// one: it holds at most 4608 rows in its chunks.
constexpr int PageRows = 5000;
constexpr int TotalRows = 12000;

// Site A's Stage, a reading a minute from 5 January 2004 00:00 on.
std::string ManyRows() {
    std::string sql = "INSERT INTO NV_SITESENSORS (STE_STATION_ID, SENSORNAME, RIGHT_DIGIT) "
                      "VALUES ('A', 'Stage', '2');\nINSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, "
                      "TIME_TAG, ED_VALUE) VALUES\n";
    for (int i = 0; i < TotalRows; ++i) {
        char row[80];
        std::snprintf(row, sizeof row, "%s('A', 'Stage', '2004-01-%02d %02d:%02d:00', %d)",
                      i == 0 ? "" : ",\n", 5 + i / 1440, i / 60 % 24, i % 60, i % 100);
        sql += row;
    }
    return sql + ";\n";
}

struct TCancelCase {
    const char* name;
    Backend backend;
    // Held from the start, the first page's query waits on the export's own
    // thread; held once records are written, the reading thread waits for
    // the second page. PostgreSQL reads every page in one transaction, whose
    // share lock the holder waits for.
    bool heldFromStart;
    // The rows shown as read while the query waits.
    int64_t rowsWhileHeld;
};

// The operator cancels an export whose rows another program holds back: the
// export ends within a second, having shown the rows it read while it
// waited; its file is back byte for byte, its start stays, and neither the
// group's record nor the metrics count a failure. Once the database is free
// again, the next export writes every reading.
TEST(CancelFaults, ACancelInsideAHeldFetchEndsTheExportAtOnceAndIsNoFailure) {
    const TCancelCase cases[] = {
        {"SQLite, second page", Backend::Sqlite, false, PageRows},
        {"SQLite, first page", Backend::Sqlite, true, 0},
        {"PostgreSQL, first page", Backend::Postgres, true, 0},
    };
    for (const TCancelCase& c : cases) {
        SCOPED_TRACE(c.name);
        const Backend backend = c.backend;
        TestDataSource source(backend);
        source.Database().Execute(ManyRows());
        TempFolder folder;
        const std::string output = folder.File("out.txt");
        const std::string settings = folder.File("ZURarezi.NFG");
        const std::string earlier = "01/04/2004,23:00:00,1.10\r\n";
        WriteFileText(output, earlier);
        const std::string text = GroupsText({{"G", GroupKeys("ASCII", output, {"A.Stage"},
                                                             {{"Start", "01/05/2004 00:00:00"},
                                                              {"Stop", "01/14/2004 00:00:00"},
                                                              {"AppendFile", "YES"}})}}) +
                                 PrimaryDatabaseText(source, source.DsnName(), "15");
        WriteFileText(settings, text);

        TAppCore core{[] { return At(2004, 1, 20, 0, 0, 0); }};
        TRecordingObserver observer;
        core.SetObserver(&observer);
        core.Start(settings);
        core.Engine().Options().QueryPageRows = PageRows;
        TRunProgress& progress = core.Scheduler().Progress();
        // SQLite grants a lock asked for while a page is read once that
        // page's statement ends, and meanwhile lets no new reader in: the run
        // goes on once the database holds new readers back. The holder lives
        // on the thread that made it, as its process ends with that thread.
        std::atomic<bool> held = false;
        std::atomic<bool> release = false;
        std::thread holding;
        const auto hold = [&] {
            holding = std::thread([&] {
                const std::unique_ptr<TLockHolder> holder = HoldData(source);
                held = true;
                WaitUntil([&] { return release.load(); }, std::chrono::seconds(60));
            });
        };
        const auto readersHeldBack = [&] {
            if (held || backend != Backend::Sqlite)
                return held.load();
            try {
                source.Database().QueryText("SELECT count(*) FROM NV_SITES");
                return false;
            } catch (const std::exception&) {
                return true;
            }
        };
        if (c.heldFromStart) {
            hold();
            EXPECT_TRUE(WaitUntil(readersHeldBack, std::chrono::seconds(20)));
        }
        core.Engine().Report().SetMessagePump([&] {
            if (holding.joinable() || progress.Snapshot().Rows == 0)
                return;
            hold();
            EXPECT_TRUE(WaitUntil(readersHeldBack, std::chrono::seconds(10)));
        });
        int64_t rowsWhileHeld = -1;
        Clock::duration cancelTook{};
        core.Scheduler().SetPassRunner([&](const std::function<void()>& work) {
            std::thread worker(work);
            WaitUntil(
                [&] {
                    const TRunProgress::TSnapshot now = progress.Snapshot();
                    return held && now.SiteSensor == 1 && now.Rows >= c.rowsWhileHeld;
                },
                std::chrono::seconds(20));
            // The query is now waiting for the database.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            rowsWhileHeld = progress.Snapshot().Rows;
            const auto cancelled = Clock::now();
            core.Scheduler().Cancel();
            worker.join();
            cancelTook = Clock::now() - cancelled;
        });
        core.Scheduler().ExportNow({"G"});

        release = true;
        if (holding.joinable())
            holding.join();
        ASSERT_TRUE(held);
        EXPECT_EQ(rowsWhileHeld, c.rowsWhileHeld);
        EXPECT_LT(cancelTook, std::chrono::seconds(1))
            << std::chrono::duration_cast<std::chrono::milliseconds>(cancelTook).count() << " ms";
        EXPECT_TRUE(ReadFileText(output) == earlier) << ReadFileText(output).size() << " bytes";
        EXPECT_EQ(core.Table().Records[0].Start, "01/05/2004 00:00:00");
        const TGroupActivity activity = core.Activity("G");
        EXPECT_EQ(activity.Failures, 0);
        EXPECT_EQ(activity.LastError, "");
        EXPECT_EQ(activity.ResultText(), "cancelled") << LastLines(observer.posted);
        const std::string metrics =
            MetricsText(core.Table(), core.Scheduler(),
                        [&core](const std::string& name) { return core.Activity(name); });
        EXPECT_TRUE(Contains(metrics, "zurarezi_export_failures_total{group=\"G\"} 0\n"))
            << metrics;
        EXPECT_TRUE(Contains(metrics, "zurarezi_last_error_number{group=\"G\"} 0\n")) << metrics;
        bool toldCancelled = false;
        for (const std::string& line : observer.posted) {
            EXPECT_FALSE(Contains(line, "Error 13")) << line;
            toldCancelled = toldCancelled || line == TScheduler::CancelledText;
        }
        EXPECT_TRUE(toldCancelled) << LastLines(observer.posted);

        core.Engine().Report().SetMessagePump(nullptr);
        core.Scheduler().SetPassRunner(nullptr);
        core.Scheduler().ExportNow({"G"});
        const std::string written = ReadFileText(output);
        EXPECT_EQ(Lines(written).size(), static_cast<size_t>(TotalRows) + 1)
            << LastLines(observer.posted);
        EXPECT_TRUE(written.starts_with(earlier + "01/05/2004,00:00:00,0.00\r\n"));
        EXPECT_EQ(core.Activity("G").ResultText(), std::to_string(TotalRows) + " rows");
        core.SetObserver(nullptr);
        core.Shutdown(TAppCore::TShutdownSave::StartTimesOnly);
    }
}

} // namespace
