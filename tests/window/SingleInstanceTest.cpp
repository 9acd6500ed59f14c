#include "dbfixture/Process.h"
#include "dbfixture/TempFolder.h"
#include "window/WindowTestSupport.h"

#include "app/window/MainWindow.h"
#include "app/window/SingleInstance.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

std::string UniqueName(const char* what) {
    return std::string("zurarezi-test-") + what + "-" + std::to_string(getpid());
}

TEST(SingleInstanceTest, SecondStartIsRefusedAndTellsTheFirst) {
    TempFolder folder;
    const std::string name = UniqueName("tell");
    int told = 0;
    TSingleInstance first(name, folder.Path());
    ASSERT_TRUE(first.Acquire([&told] { ++told; }));
    TSingleInstance second(name, folder.Path());
    EXPECT_FALSE(second.Acquire([] { ADD_FAILURE() << "the second start is never told"; }));
    EXPECT_TRUE(WaitFor([&told] { return told == 1; }));
}

TEST(SingleInstanceTest, StartAfterTheFirstEndedRuns) {
    TempFolder folder;
    const std::string name = UniqueName("again");
    {
        TSingleInstance first(name, folder.Path());
        ASSERT_TRUE(first.Acquire([] {}));
    }
    TSingleInstance next(name, folder.Path());
    EXPECT_TRUE(next.Acquire([] {}));
}

TEST(SingleInstanceTest, SecondStartMinimisesAndRaisesTheWindow) {
    TempFolder folder;
    const std::string name = UniqueName("window");
    const TScriptedAnswers answers;
    TfrmMain window(folder.File("ZURarezi.NFG"));
    window.show();
    ASSERT_FALSE(window.isMinimized());
    TSingleInstance first(name, folder.Path());
    ASSERT_TRUE(first.Acquire([&window] { window.ShowToOtherInstance(); }));
    TSingleInstance second(name, folder.Path());
    EXPECT_FALSE(second.Acquire([] {}));
    EXPECT_TRUE(WaitFor([&window] { return window.isMinimized(); }));
}

// Points TMPDIR elsewhere for as long as it lives.
class TTempDirectory {
  public:
    explicit TTempDirectory(const std::string& folder) {
        if (const char* old = std::getenv("TMPDIR"))
            old_ = old;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    TTempDirectory(const TTempDirectory&) = delete;
    TTempDirectory& operator=(const TTempDirectory&) = delete;
    ~TTempDirectory() {
        if (old_)
            setenv("TMPDIR", old_->c_str(), 1);
        else
            unsetenv("TMPDIR");
    }

  private:
    std::optional<std::string> old_;
};

// The real program started while this test holds the window: the lock and
// the socket live in the temporary folder, which the program takes from TMPDIR.
TEST(SingleInstanceTest, SecondProgramStartRaisesTheRunningOneAndEnds) {
    TempFolder folder;
    const TTempDirectory temp(folder.Path());
    const TScriptedAnswers answers;
    TfrmMain window(folder.File("ZURarezi.NFG"));
    window.show();
    TSingleInstance first;
    ASSERT_TRUE(first.Acquire([&window] { window.ShowToOtherInstance(); }));
    ProcessOptions options;
    options.output = folder.File("second.log");
    options.endWithParent = true;
    const pid_t second = StartProcess({ZURAREZI_DESKTOP}, options);
    int exitCode = -1;
    const bool ended = WaitFor([&] { return ProcessEnded(second, exitCode); }, 60000);
    if (!ended) {
        kill(second, SIGKILL);
        WaitProcess(second, 10);
    }
    EXPECT_TRUE(ended) << "the second start kept running";
    EXPECT_EQ(exitCode, 0) << ReadFileText(options.output);
    EXPECT_TRUE(WaitFor([&window] { return window.isMinimized(); }));
}

} // namespace
