#include "tests/dbfixture/Process.h"
#include "tests/testkit/TempFolder.h"
#include "tests/window/WindowTestSupport.h"

#include "app/window/MainWindow.h"
#include "app/window/SingleInstance.h"

#include <QLockFile>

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

// The window started minimised, as after a start-up connection: a second
// start brings it back.
TEST(SingleInstanceTest, SecondStartRestoresAndRaisesTheWindow) {
    TempFolder folder;
    const std::string name = UniqueName("window");
    const TScriptedAnswers answers;
    TfrmMain window(folder.File("ZURarezi.NFG"));
    window.showMinimized();
    ASSERT_TRUE(WaitFor([&window] { return window.isMinimized(); }));
    TSingleInstance first(name, folder.Path());
    ASSERT_TRUE(first.Acquire([&window] { window.ShowToOtherInstance(); }));
    TSingleInstance second(name, folder.Path());
    EXPECT_FALSE(second.Acquire([] {}));
    EXPECT_TRUE(WaitFor([&window] { return window.isVisible() && !window.isMinimized(); }));
}

// Sets an environment variable for as long as it lives.
class TEnvironmentValue {
  public:
    TEnvironmentValue(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        setenv(name, value.c_str(), 1);
    }
    TEnvironmentValue(const TEnvironmentValue&) = delete;
    TEnvironmentValue& operator=(const TEnvironmentValue&) = delete;
    ~TEnvironmentValue() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// Starts the real program and waits for it to end by itself, handling this
// process's events meanwhile; -1 when it kept running.
int RunSecondStart(const std::string& output) {
    ProcessOptions options;
    options.output = output;
    options.endWithParent = true;
    const pid_t second = StartProcess({ZURAREZI_DESKTOP}, options);
    int exitCode = -1;
    if (!WaitFor([&] { return ProcessEnded(second, exitCode); }, 60000)) {
        kill(second, SIGKILL);
        WaitProcess(second, 10);
        return -1;
    }
    return exitCode;
}

// The real program started while this test holds the window: the lock and
// the socket live in the user's runtime folder, which the program takes
// from XDG_RUNTIME_DIR.
TEST(SingleInstanceTest, SecondProgramStartRaisesTheRunningOneAndEnds) {
    TempFolder folder;
    const TEnvironmentValue runtime("XDG_RUNTIME_DIR", folder.Path());
    const TScriptedAnswers answers;
    TfrmMain window(folder.File("ZURarezi.NFG"));
    window.showMinimized();
    ASSERT_TRUE(WaitFor([&window] { return window.isMinimized(); }));
    TSingleInstance first;
    ASSERT_TRUE(first.Acquire([&window] { window.ShowToOtherInstance(); }));
    EXPECT_EQ(first.LockFile(), folder.File("HLFcrabaYifDdmgw.lock"));
    const std::string output = folder.File("second.log");
    EXPECT_EQ(RunSecondStart(output), 0) << ReadFileText(output);
    EXPECT_TRUE(WaitFor([&window] { return window.isVisible() && !window.isMinimized(); }));
}

// A lock held by a running process that does not listen: the second start
// says so instead of ending without a word.
TEST(SingleInstanceTest, SecondProgramStartNamesALockNobodyAnswersFor) {
    TempFolder folder;
    const TEnvironmentValue runtime("XDG_RUNTIME_DIR", folder.Path());
    QLockFile held(QString::fromStdString(folder.File("HLFcrabaYifDdmgw.lock")));
    ASSERT_TRUE(held.tryLock());
    const std::string output = folder.File("second.log");
    EXPECT_EQ(RunSecondStart(output), 1);
    EXPECT_NE(ReadFileText(output).find("does not answer; if no copy runs, remove " +
                                        folder.File("HLFcrabaYifDdmgw.lock")),
              std::string::npos)
        << ReadFileText(output);
}

} // namespace
