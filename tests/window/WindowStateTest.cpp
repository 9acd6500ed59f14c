/*
 * Tests of the main window's state across restarts, exits and key presses, of the pure
 * frame-placement function, and of a real program run. Each WindowStateTest builds a TfrmMain on a
 * settings file in a temporary folder, with scripted answers for its dialogs; DesktopStateTest
 * also fills a SQLite source with CoreRows so exports have data. The restart tests build the first
 * window inside a block, so it is destroyed on exit before a second window reads the same
 * settings. The last test starts the program as its own process with its configuration and runtime
 * folders redirected, waits for an export file, then kills it.
 */
#include "tests/core/CoreTestSupport.h"
#include "tests/dbfixture/Process.h"
#include "tests/window/WindowTestSupport.h"

#include "app/window/MainWindow.h"
#include "app/window/TrayIcon.h"
#include "app/window/WindowSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QDockWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

// Looks the action up by object name; this is null when no child has that name, and callers
// dereference it directly.
QAction* Command(TfrmMain& window, const char* name) {
    return window.findChild<QAction*>(name);
}

// Ends the program as an operator does: Exit, answered OK.
void Exit(TfrmMain& window) {
    // The handler is registered before close() so it is already waiting when the confirmation
    // opens during close, and it answers OK; both close() and ShutDown() are then expected to
    // report true.
    OnWindow("TfrmExitConfirm", [](QWidget* dialog) { Click(dialog, "btnOK"); });
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(window.ShutDown());
}

// Separators become "-" so a whole menu compares as one list of strings, as in the tray menu check
// below.
std::vector<std::string> MenuCaptions(const QMenu* menu) {
    std::vector<std::string> captions;
    for (const QAction* action : menu->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return captions;
}

// Members initialise in declaration order, so folder_ exists before settings_ takes a path inside
// it.
class WindowStateTest : public ::testing::Test {
  protected:
    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    TScriptedAnswers answers_;
};

// The log, the detail level, Errors only, the window's size and place and the
// settings file are what the operator left at the last exit.
TEST_F(WindowStateTest, ARestartKeepsWhatTheOperatorChose) {
    // One poll group, G, gives the window a real settings file to open and list under recent
    // files.
    WriteFileText(settings_,
                  GroupsText({{"G", GroupKeys("ASCII", folder_.File("g.txt"), {"A.x"})}}));
    const std::string log = folder_.File("status.log");
    QRect placed;
    {
        // Scoped so this window is destroyed by the end of the block, before the second window is
        // built from the same settings.
        TfrmMain window(settings_);
        window.show();
        // Queued before the trigger so the question that switching logging on asks is answered
        // with true and the log path.
        answers_.Script({{true, log}});
        Command(window, "OptionsLogStatus1")->trigger();
        ASSERT_TRUE(Command(window, "OptionsLogStatus1")->isChecked());
        // Posted before the exit; the order check below needs this line ahead of the one posted
        // after the restart.
        window.Core().Status().PostStatus("before the restart");
        window.findChild<QRadioButton*>("radDetailHigh")->click();
        window.findChild<QCheckBox*>("chkErrorsOnly")->setChecked(true);
        window.setGeometry(40, 50, 700, 520);
        placed = window.geometry();
        Exit(window);
    }
    TfrmMain window(settings_);
    EXPECT_TRUE(Command(window, "OptionsLogStatus1")->isChecked());
    EXPECT_EQ(window.Core().Status().LogFileName(), log);
    window.Core().Status().PostStatus("after the restart");
    const std::string logged = ReadFileText(log);
    // Each posted line is expected indented by four spaces and ended by CR LF.
    EXPECT_TRUE(Contains(logged, "    before the restart\r\n")) << logged;
    EXPECT_TRUE(Contains(logged, "    after the restart\r\n")) << logged;
    EXPECT_LT(logged.find("before the restart"), logged.find("after the restart"));
    EXPECT_EQ(window.Core().Status().DetailLevel(), TDetailLevel::High);
    EXPECT_TRUE(window.findChild<QRadioButton*>("radDetailHigh")->isChecked());
    EXPECT_TRUE(window.findChild<QCheckBox*>("chkErrorsOnly")->isChecked());
    EXPECT_EQ(window.geometry(), placed);
    EXPECT_EQ(MenuCaptions(window.findChild<QMenu*>("FileRecent1")),
              std::vector<std::string>{"&1 " + settings_});

    // Logging switched off stays off.
    Command(window, "OptionsLogStatus1")->trigger();
    // A fresh TWindowSettings reads what was stored, so switching logging off is checked as saved,
    // not just as shown on the window.
    EXPECT_FALSE(TWindowSettings().LoggingOn());
}

// Worked case: {500,400,300,200} on 640x512 ends at x 800 and y 600, past the edges, so it moves
// to x 640-300=340 and y 512-200=312. A 900x700 frame is larger both ways and becomes the whole
// screen.
TEST(WindowPlacement, AFrameIsMovedAndShrunkIntoTheScreen) {
    const QRect screen(0, 0, 640, 512);
    struct TCase {
        QRect frame;
        QRect placed;
    };
    const std::vector<TCase> cases = {
        {{10, 20, 300, 200}, {10, 20, 300, 200}},
        // A window of 900x700 centred on a screen made smaller by a scale of 2.
        {{-130, -94, 900, 700}, {0, 0, 640, 512}},
        {{500, 400, 300, 200}, {340, 312, 300, 200}},
        {{-50, 100, 300, 200}, {0, 100, 300, 200}},
        {{2000, 2000, 100, 100}, {540, 412, 100, 100}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(PlaceInside(c.frame, screen), c.placed) << c.frame.x() << "," << c.frame.y();
    // The screen need not start at the origin: a frame at 0,0 moves to the screen's corner at
    // 100,30.
    EXPECT_EQ(PlaceInside({0, 0, 100, 100}, {100, 30, 400, 300}), QRect(100, 30, 100, 100));
}

// A place kept from a larger screen is not used as it is. The first start,
// on a screen smaller than the window's usual size, opens on the screen too
// (the test screen is 800x600).
TEST_F(WindowStateTest, AWindowKeptOffTheScreenOpensOnIt) {
    // The window must lie inside the available area and also sit below its top edge, not flush
    // with it.
    const QRect area = QApplication::primaryScreen()->availableGeometry();
    const auto inside = [&area](const TfrmMain& window) {
        return area.contains(window.geometry()) && window.y() > area.top();
    };
    {
        TfrmMain window(settings_);
        EXPECT_TRUE(inside(window)) << window.x() << "," << window.y();
        // A frame far larger than the screen and far off it is saved at exit, as a place kept from
        // a larger screen would be.
        window.setGeometry(-3000, -2000, 5000, 4000);
        Exit(window);
    }
    TfrmMain window(settings_);
    EXPECT_TRUE(inside(window)) << window.x() << "," << window.y() << " " << window.width() << "x"
                                << window.height();
}

// Enter on the exit question keeps the program running; OK must be chosen.
TEST_F(WindowStateTest, EnterOnTheExitQuestionKeepsTheProgramRunning) {
    TfrmMain window(settings_);
    window.show();
    bool cancelIsDefault = false;
    // Read inside the callback, while the dialog still exists.
    OnWindow("TfrmExitConfirm", [&cancelIsDefault](QWidget* dialog) {
        cancelIsDefault = dialog->findChild<QPushButton*>("btnCancel")->isDefault() &&
                          !dialog->findChild<QPushButton*>("btnOK")->isDefault();
        // Return presses the default button; with Cancel as default, close() is refused.
        QTest::keyClick(dialog, Qt::Key_Return);
    });
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(cancelIsDefault);
    EXPECT_FALSE(window.ShutDown());
}

// Ctrl+A, Exit's own key, selects all in a table instead of asking to exit.
TEST_F(WindowStateTest, CtrlAInThePollGroupTableDoesNotAskToExit) {
    WriteFileText(settings_,
                  GroupsText({{"1", GroupKeys("ASCII", folder_.File("1.txt"), {"A.x"})},
                              {"2", GroupKeys("ASCII", folder_.File("2.txt"), {"A.x"})}}));
    TfrmMain window(settings_);
    // The 300 ms wait below is longer than this 200, so the check runs past it.
    window.SetExitTimeout(200);
    window.show();
    QApplication::setActiveWindow(&window);
    bool asked = false;
    QTimer look;
    look.setInterval(5);
    // Polls every 5 ms and keeps asked true once any visible TfrmExitConfirm is seen, so a
    // question that opens and closes between the key press and the end of the wait is still
    // caught.
    QObject::connect(&look, &QTimer::timeout, [&asked] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            asked = asked || (widget->isVisible() && widget->objectName() == "TfrmExitConfirm");
    });
    look.start();
    auto* table = window.findChild<QTableWidget*>("tblPollGroups");
    table->setFocus();
    // Ctrl+A goes to the focused table, not to the window's Exit command.
    QTest::keyClick(table, Qt::Key_A, Qt::ControlModifier);
    QTest::qWait(300);
    EXPECT_FALSE(asked);
    EXPECT_FALSE(window.ShutDown());
}

// The poll group table takes its share of a window made taller.
TEST_F(WindowStateTest, ThePollGroupTableGrowsWithTheWindow) {
    TfrmMain window(settings_);
    window.resize(900, 600);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* dock = window.findChild<QDockWidget*>("dockPollGroups");
    // Taken at 600 pixels high; doubling the window must make the dock at least half as tall again
    // (300 would need 450), and shrinking back must return it within 3 pixels.
    const int before = dock->height();
    window.resize(900, 1200);
    QTest::qWait(50);
    EXPECT_GE(dock->height(), before * 3 / 2) << before << " -> " << dock->height();
    window.resize(900, 600);
    QTest::qWait(50);
    EXPECT_NEAR(dock->height(), before, 3);
}

// Files opened come first in File's list of recent files, which opens them.
TEST_F(WindowStateTest, RecentFilesListTheSettingsFilesOpened) {
    const std::string other = folder_.File("other.nfg");
    WriteFileText(settings_,
                  GroupsText({{"G", GroupKeys("ASCII", folder_.File("g.txt"), {"A.x"})}}));
    WriteFileText(other, GroupsText({{"H", GroupKeys("ASCII", folder_.File("h.txt"), {"A.x"})}}));
    TfrmMain window(settings_);
    auto* recent = window.findChild<QMenu*>("FileRecent1");
    EXPECT_EQ(MenuCaptions(recent), std::vector<std::string>{"&1 " + settings_});
    // Opening another file puts it first as &1 and moves the previous one to &2.
    window.OpenRecentFile(other);
    EXPECT_EQ(window.Core().SettingsFile(), other);
    EXPECT_EQ(MenuCaptions(recent), (std::vector<std::string>{"&1 " + other, "&2 " + settings_}));
    // Index 1 is the &2 entry, the first settings file; triggering it reopens that file with its
    // group G and moves it back to the top.
    recent->actions()[1]->trigger();
    EXPECT_EQ(window.Core().SettingsFile(), settings_);
    EXPECT_EQ(window.Core().Table().Names, std::vector<std::string>{"G"});
    EXPECT_EQ(MenuCaptions(recent), (std::vector<std::string>{"&1 " + settings_, "&2 " + other}));
}

class DesktopStateTest : public SqliteDsnTest {
  protected:
    void SetUp() override {
        SqliteDsnTest::SetUp();
        // Runs after the base SetUp so the source database exists; the rows are what Good's export
        // reports as 4 rows.
        Source().Database().Execute(CoreRows);
    }
    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    TScriptedAnswers answers_;
};

// A failed export marks the tray icon until the window has been seen, even
// when a later export succeeds; the menu offers the everyday commands.
TEST_F(DesktopStateTest, AFailureMarksTheIconUntilTheWindowIsSeen) {
    const std::string blocked = folder_.File("blocked");
    // A plain file at blocked makes blocked/bad.txt impossible to create, so Bad's export fails
    // while Good's succeeds.
    WriteFileText(blocked, "a file where a folder should be");
    WriteFileText(
        settings_,
        DatabaseText(Source()) +
            GroupsText({{"Bad", GroupKeys("ASCII", blocked + "/bad.txt", {"A.Stage"})},
                        {"Good", GroupKeys("ASCII", folder_.File("good.txt"), {"A.Stage"})}}));
    TfrmMain window(settings_);
    TTrayIcon& tray = window.Tray();
    EXPECT_EQ(MenuCaptions(&tray.Menu()),
              (std::vector<std::string>{"&Show ZU Rarezi", "-", "Export &Data...", "&Pause Exports",
                                        "-", "E&xit"}));
    window.Core().Scheduler().ExportNow({"Bad"});
    // The later success leaves Failed in place; only ShowToOtherInstance returns the icon to
    // Running and drops the "Failed since" line from the tooltip.
    EXPECT_EQ(tray.State(), TTrayState::Failed);
    window.Core().Scheduler().ExportNow({"Good"});
    EXPECT_EQ(tray.State(), TTrayState::Failed);
    EXPECT_TRUE(Contains(tray.ToolTip(), "\nLast: Good, 4 rows at ")) << tray.ToolTip();
    EXPECT_TRUE(Contains(tray.ToolTip(), "\nFailed since the window was last seen: Bad"))
        << tray.ToolTip();
    window.ShowToOtherInstance();
    EXPECT_EQ(tray.State(), TTrayState::Running);
    EXPECT_FALSE(Contains(tray.ToolTip(), "Failed since")) << tray.ToolTip();
}

// The program started again goes on where it was: exporting the settings
// file it had open, logging into the same file.
TEST_F(DesktopStateTest, TheProgramStartsWithTheSettingsFileAndLogOfItsLastRun) {
    const std::string other = folder_.File("elsewhere.nfg");
    const std::string output = folder_.File("out.txt");
    // Group Soon is enabled with interval values, so the started program exports it by itself;
    // out.txt appearing shows that export ran.
    WriteFileText(other, DatabaseText(Source()) +
                             GroupsText({{"Soon", GroupKeys("ASCII", output, {"A.Stage"},
                                                            {{"Enable", "YES"},
                                                             {"TypeInterval", "6"},
                                                             {"Interval", "2"}})}}));
    const std::string config = folder_.File("config");
    const std::string log = folder_.File("status.log");
    // The program finds this conf file through XDG_CONFIG_HOME; it names the other settings file
    // as recent and turns logging on into log.
    std::filesystem::create_directories(config + "/Tamrik Corporation");
    WriteFileText(config + "/Tamrik Corporation/ZURarezi.conf",
                  "[Files]\nRecent=" + other + "\n[Log]\nOn=true\nFile=" + log + "\n");
    // Pre-filled so the test can check the program appends to the log and does not rewrite it.
    WriteFileText(log, "kept\r\n");
    const pid_t pid =
        StartProcess({"env", "XDG_CONFIG_HOME=" + config, "XDG_RUNTIME_DIR=" + folder_.Path(),
                      "QT_QPA_PLATFORM=offscreen", ZURAREZI_DESKTOP},
                     {.output = folder_.File("program.txt"), .endWithParent = true});
    // Waits at most 2000 steps of 10 ms, about 20 seconds, for the export file.
    for (int i = 0; i < 2000 && !std::filesystem::exists(output); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ::kill(pid, SIGKILL);
    WaitProcess(pid, 60);
    EXPECT_TRUE(std::filesystem::exists(output)) << ReadFileText(folder_.File("program.txt"));
    const std::string logged = ReadFileText(log);
    EXPECT_TRUE(logged.starts_with("kept\r\n")) << logged;
    EXPECT_TRUE(Contains(logged, "    PollGroup Soon:  Retrieving data..\r\n")) << logged;
}

} // namespace
