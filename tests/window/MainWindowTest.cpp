/*
 * Tests the main window as an operator meets it: menus, toolbar and hint texts, the status list,
 * schedule labels and tray state, opening settings files, the exit question and logging. Over
 * SQLite data sources, it also covers connecting, Export Data, the poll group table, and exports
 * that run on their own thread. Each fixture keeps its settings file in a temporary folder and
 * holds a TScriptedAnswers, whose script answers file dialogs and questions and whose requests
 * list records them. Dialogs are driven through OnWindow callbacks. MainWindowBusyTest reaches
 * into a running export through the engine report's message pump, and TSilentServer accepts a
 * database connection and never answers.
 */
#include "tests/core/CoreTestSupport.h"
#include "tests/window/WindowTestSupport.h"

#include "app/core/HomeFolder.h"
#include "app/core/MainThread.h"
#include "app/window/GroupTable.h"
#include "app/window/HelpViewer.h"
#include "app/window/MainWindow.h"
#include "app/window/TrayIcon.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// findChild returns null when no action carries the name; nothing here checks for it.
QAction* Command(TfrmMain& window, const char* name) {
    return window.findChild<QAction*>(name);
}

QLabel* Label(TfrmMain& window, const char* name) {
    return window.findChild<QLabel*>(name);
}

// The captions of a menu; "-" for a separator.
std::vector<std::string> Captions(const QMenu* menu) {
    std::vector<std::string> captions;
    for (const QAction* action : menu->actions())
        captions.push_back(action->isSeparator() ? "-" : action->text().toStdString());
    return captions;
}

// The status list's lines as shown, newest first.
QStringList StatusLines(TfrmMain& window) {
    QStringList lines;
    // memoStatus is the status list; its rows are read top to bottom.
    auto* list = window.findChild<QListWidget*>("memoStatus");
    for (int row = 0; row < list->count(); ++row)
        lines << list->item(row)->text();
    return lines;
}

// Whatever settings a test writes, in a folder of its own.
class MainWindowTest : public ::testing::Test {
  protected:
    // folder_ is declared before settings_, and members are initialised in declaration order, so
    // the settings path is built inside a folder that already exists. A test that writes nothing
    // leaves no file at that path, which the missing-settings test relies on.
    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    // Kept for the whole test, so requests the window made can be read after it.
    TScriptedAnswers answers_;
};

// Menu titles and items in order, with "&" marking the access key and "-" a separator as Captions
// writes them.
TEST_F(MainWindowTest, MenusHoldTheCommandsInOrder) {
    TfrmMain window(settings_);
    struct TMenu {
        std::string title;
        std::vector<std::string> captions;
    };
    const std::vector<TMenu> expected = {
        {"&File", {"&Open", "Open &Recent", "&Save Settings", "-", "E&xit"}},
        {"&Database",
         {"Primary &Connect", "Primary &Disconnect", "-", "Use Second Database",
          "Secondary Connect", "Secondary Disconnect"}},
        {"&Export", {"Export &Data...", "&Pause Export...", "&Stop Export", "-", "&Cancel Export"}},
        {"&Options",
         {"Edit &Setup Parameters", "&Database Queries...", "-", "Clear Status &Messages",
          "&Log Status Messages"}},
        {"&Help", {"ZU Rarezi &Help", "ZU Rarezi &Contents", "-", "About..."}},
    };
    // The menu bar's actions are the top-level menus; each one's menu() holds its items.
    const QList<QAction*> menus = window.menuBar()->actions();
    ASSERT_EQ(menus.size(), static_cast<qsizetype>(expected.size()));
    for (size_t i = 0; i < expected.size(); ++i) {
        const QAction* menu = menus[static_cast<qsizetype>(i)];
        EXPECT_EQ(menu->text().toStdString(), expected[i].title);
        EXPECT_EQ(Captions(menu->menu()), expected[i].captions) << expected[i].title;
    }
}

// Toolbar entries are listed by object name, not caption, with separators as "-".
TEST_F(MainWindowTest, ToolbarHoldsItsCommandsInOrder) {
    TfrmMain window(settings_);
    std::vector<std::string> names;
    for (const QAction* action : window.findChild<QToolBar*>("ToolBar1")->actions())
        names.push_back(action->isSeparator() ? "-" : action->objectName().toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"FileOpen1", "FileSaveSettings1", "-", "ExportNow1",
                                               "ExportPause1", "ExportStop1", "OptionsEditSetup1",
                                               "-", "OptionsClearStatus1", "OptionsLogStatus1", "-",
                                               "HelpShowIndex"}));
}

// What the Export Data and exit dialogs say, as they show.
TEST_F(MainWindowTest, DialogTextsAsTheyShow) {
    TfrmMain window(settings_);
    window.show();
    struct TText {
        std::string what;
        std::string text;
    };
    std::vector<TText> seen;
    // Collects the caption, each non-empty label, then each push button's text with its tool tip,
    // in findChildren order, so the expected list also fixes that order.
    const auto read = [&seen](QWidget* dialog) {
        seen.push_back({"caption", dialog->windowTitle().toStdString()});
        for (const QLabel* label : dialog->findChildren<QLabel*>())
            if (!label->text().isEmpty())
                seen.push_back({"label", label->text().toStdString()});
        for (const QPushButton* button : dialog->findChildren<QPushButton*>())
            seen.push_back({button->text().toStdString(), button->toolTip().toStdString()});
    };
    OnWindow("TfrmPoll", [&](QWidget* dialog) {
        read(dialog);
        seen.push_back(
            {"list", dialog->findChild<QListWidget*>("lbxPollGroups")->toolTip().toStdString()});
        Click(dialog, "btnCancel");
    });
    // Export Data opens TfrmPoll, whose callback reads it and cancels.
    Command(window, "ExportNow1")->trigger();
    OnWindow("TfrmExitConfirm", [&](QWidget* dialog) {
        read(dialog);
        Click(dialog, "btnCancel");
    });
    // Closing the shown window asks the exit question; its Cancel keeps the window open.
    window.close();

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"caption", "Export Data"},
        {"label", "Select Groups for Export:"},
        {"OK", "This will export data for the Poll group/s selected."},
        {"Cancel", "This will close the form without exporting data."},
        {"Help", "Help"},
        {"Select &All", "Selects every poll group."},
        {"list", "You can select more than 1 poll group for export."},
        {"caption", "Exit..."},
        {"label", "Are you sure you want to close this application?"},
        {"&OK", ""},
        {"&Cancel", ""},
    };
    std::vector<std::pair<std::string, std::string>> actual;
    for (const TText& text : seen)
        actual.emplace_back(text.what, text.text);
    EXPECT_EQ(actual, expected);
}

// FileExit1 carries two shortcuts, Ctrl+A and Ctrl+Q; the status list test checks that Ctrl+A
// typed in the list selects lines instead.
TEST_F(MainWindowTest, HintsShortcutsAndCheckMarks) {
    TfrmMain window(settings_);
    struct THint {
        const char* action;
        const char* tooltip;
        const char* statusTip;
    };
    const std::vector<THint> hints = {
        {"FileSaveSettings1", "Save settings", "Save export settings to disk."},
        {"FileExit1", "Closes the application.", "Closes the application."},
        {"ExportNow1", "Export chosen poll groups now",
         "Asks which poll groups to export, then exports them at once."},
        {"OptionsEditSetup1", "Edit export setup parameters", "Edit export parameters."},
        {"OptionsQueries1", "View database queries", "View database queries."},
        {"OptionsClearStatus1", "Clear messages", "Clear status messages."},
        {"OptionsLogStatus1", "Log all status and error messages",
         "Log status and error messages to disk."},
    };
    for (const THint& hint : hints) {
        EXPECT_EQ(Command(window, hint.action)->toolTip().toStdString(), hint.tooltip);
        EXPECT_EQ(Command(window, hint.action)->statusTip().toStdString(), hint.statusTip);
    }
    EXPECT_EQ(Command(window, "FileExit1")->shortcuts(),
              (QList<QKeySequence>{QKeySequence("Ctrl+A"), QKeySequence("Ctrl+Q")}));
    EXPECT_EQ(Command(window, "FileOpen1")->shortcut(), QKeySequence("Ctrl+O"));
    EXPECT_EQ(Command(window, "FileSaveSettings1")->shortcut(), QKeySequence("Ctrl+S"));
    EXPECT_EQ(Command(window, "HelpShowIndex")->shortcut(), QKeySequence("F1"));
    EXPECT_FALSE(window.windowIcon().isNull());
    for (const char* name :
         {"FileOpen1", "FileSaveSettings1", "ExportNow1", "ExportPause1", "ExportStop1",
          "OptionsEditSetup1", "OptionsClearStatus1", "OptionsLogStatus1", "HelpShowIndex"})
        EXPECT_FALSE(Command(window, name)->icon().isNull()) << name;
    for (const char* checkable :
         {"UseSDBConnect1", "ExportPause1", "ExportStop1", "OptionsLogStatus1"})
        EXPECT_TRUE(Command(window, checkable)->isCheckable()) << checkable;
    // With no second database in use, its connect and disconnect commands start disabled.
    EXPECT_FALSE(Command(window, "SDBConnect1")->isEnabled());
    EXPECT_FALSE(Command(window, "SDBDisconnect1")->isEnabled());
    EXPECT_EQ(Label(window, "lblPollGroup")->toolTip().toStdString(),
              "The poll group that is polled next.");
    EXPECT_EQ(Label(window, "lblPollTime")->toolTip().toStdString(), "Next Polling time");
}

// The settings file does not exist. Both schedule labels read Disabled, the scheduler timer still
// runs at 300000 ms, the title has no file name, logging is off and the detail level starts at
// Medium.
TEST_F(MainWindowTest, MissingSettingsFileGivesDisabledLabelsAndTheIdleTimer) {
    TfrmMain window(settings_);
    EXPECT_EQ(Label(window, "lblPollGroup")->text().toStdString(), "Disabled");
    EXPECT_EQ(Label(window, "lblPollTime")->text().toStdString(), "Disabled");
    EXPECT_TRUE(window.Core().Scheduler().Timer().Enabled());
    EXPECT_EQ(window.Core().Scheduler().Timer().Interval(), 300000);
    EXPECT_EQ(window.windowTitle().toStdString(), "ZU Rarezi");
    EXPECT_FALSE(Command(window, "OptionsLogStatus1")->isChecked());
    EXPECT_EQ(window.Core().Status().DetailLevel(), TDetailLevel::Medium);
}

// Even at Low detail, PostStatus lines reach the list. Each line ends in four spaces, the text and
// a full stop, and whatever comes before that is left unchecked, so "second", posted last, is row
// 0.
TEST_F(MainWindowTest, StatusListShowsNewestFirst) {
    TfrmMain window(settings_);
    window.findChild<QRadioButton*>("radDetailLow")->click();
    EXPECT_EQ(window.Core().Status().DetailLevel(), TDetailLevel::Low);
    window.Core().Status().PostStatus("first");
    window.Core().Status().PostStatus("second");
    // Posted lines reach the list only when events are processed.
    QApplication::processEvents();
    const QStringList lines = StatusLines(window);
    ASSERT_GE(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith("    second.")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith("    first.")) << lines[1].toStdString();
    // Clear Status Messages empties the list.
    Command(window, "OptionsClearStatus1")->trigger();
    QApplication::processEvents();
    EXPECT_TRUE(StatusLines(window).isEmpty());
}

// At High detail, 5000 lines are posted without an event pass. The list's model is not reset
// during the posts and is reset exactly once at the next processEvents. It keeps the newest 100,
// so rows run from "row 5000" down to "row 4901" (5000 - 100 + 1).
TEST_F(MainWindowTest, ManyLinesBetweenEventsRedrawTheListOnce) {
    TfrmMain window(settings_);
    window.show();
    window.findChild<QRadioButton*>("radDetailHigh")->click();
    QApplication::processEvents();
    auto* memo = window.findChild<QListWidget*>("memoStatus");
    int redraws = 0;
    // modelReset counts whole redraws of the list's model.
    QObject::connect(memo->model(), &QAbstractItemModel::modelReset, [&redraws] { ++redraws; });
    for (int row = 1; row <= 5000; ++row)
        window.Core().Status().PostStatus("row " + std::to_string(row));
    EXPECT_EQ(redraws, 0);
    QApplication::processEvents();
    EXPECT_EQ(redraws, 1);
    const QStringList lines = StatusLines(window);
    EXPECT_EQ(lines.size(), 100);
    EXPECT_TRUE(lines.front().endsWith("    row 5000.")) << lines.front().toStdString();
    EXPECT_TRUE(lines.back().endsWith("    row 4901.")) << lines.back().toStdString();

    // Someone reading older lines is not thrown back to the top.
    QScrollBar* bar = memo->verticalScrollBar();
    // The scroll range must exceed 30 for the position to mean anything; a line added at the top
    // must then leave it at 30.
    ASSERT_GT(bar->maximum(), 30);
    bar->setValue(30);
    window.Core().Status().PostStatus("row 5001");
    QApplication::processEvents();
    EXPECT_EQ(bar->value(), 30);
    EXPECT_TRUE(StatusLines(window).front().endsWith("    row 5001."));
}

// Error lines stand out and can be shown alone; Ctrl+A in the list selects
// its lines instead of ending the program, and Ctrl+C copies them.
TEST_F(MainWindowTest, StatusListMarksErrorsAndKeepsItsOwnKeys) {
    TfrmMain window(settings_);
    // Should Ctrl+A reach Exit, its question gives up at once instead of holding the test.
    window.SetExitTimeout(100);
    window.show();
    QApplication::setActiveWindow(&window);
    TStatusLog& status = window.Core().Status();
    // Cleared first, so the five lines below become rows 0 to 4, newest first.
    status.Clear();
    status.PostStatus("Connected to database \"NV\"");
    status.PostStatus("Error 1307: Primary database query failed for \"A.STAGE\": gone");
    status.PostStatus("\"NV\" database NOT connected");
    status.PostStatus("PollGroup 1:  Retrieving data..");
    status.PostStatus("Error data: 01/05/2004 10:00:00 - A.Stage - 1.20.");
    QApplication::processEvents();
    auto* list = window.findChild<QListWidget*>("memoStatus");
    std::vector<bool> marked;
    // Rows 0, 2 and 3 carry an icon: the "Error data" line, the NOT connected line and the Error
    // 1307 line. The Retrieving and connected lines carry none.
    for (int row = 0; row < list->count(); ++row)
        marked.push_back(!list->item(row)->icon().isNull());
    EXPECT_EQ(marked, (std::vector<bool>{true, false, true, true, false}));
    // Errors, warnings and the rest each in a colour of their own.
    const auto colour = [list](int row) { return list->item(row)->foreground().color(); };
    // Row 2 (NOT connected) is compared with row 1 (plain), and row 0 (error) with both.
    EXPECT_NE(colour(2), colour(1));
    EXPECT_NE(colour(0), colour(1));
    EXPECT_NE(colour(0), colour(2));
    // The horizontal bar appears only as needed: its range is 0 for these short lines and above 0
    // after a 400-character line.
    EXPECT_EQ(list->horizontalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(list->horizontalScrollBar()->maximum(), 0);
    status.PostStatus(std::string(400, 'x'));
    QApplication::processEvents();
    EXPECT_GT(list->horizontalScrollBar()->maximum(), 0);
    // Refilled so the rows are again the same five lines for the key tests.
    status.Clear();
    status.PostStatus("Connected to database \"NV\"");
    status.PostStatus("Error 1307: Primary database query failed for \"A.STAGE\": gone");
    status.PostStatus("\"NV\" database NOT connected");
    status.PostStatus("PollGroup 1:  Retrieving data..");
    status.PostStatus("Error data: 01/05/2004 10:00:00 - A.Stage - 1.20.");
    QApplication::processEvents();

    list->setFocus();
    // Ctrl+A, also an Exit shortcut, is taken by the focused list: all five lines are selected and
    // ShutDown stays false.
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    EXPECT_FALSE(window.ShutDown());
    EXPECT_EQ(list->selectedItems().size(), 5);

    // Errors Only hides rows 1 and 4, the two lines without an icon.
    window.findChild<QCheckBox*>("chkErrorsOnly")->setChecked(true);
    std::vector<bool> hidden;
    for (int row = 0; row < list->count(); ++row)
        hidden.push_back(list->item(row)->isHidden());
    EXPECT_EQ(hidden, (std::vector<bool>{false, true, false, false, true}));
    list->setFocus();
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text().count('\n'), 2);
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Error data"));
    EXPECT_TRUE(QApplication::clipboard()->text().contains("Error 1307"));
}

// One enabled group named Daily. Pause and stop each show in the check mark, the labels, the
// status list and the tray. Resuming from the tray's own action clears the Pause check mark and
// restores the time text saved before pausing. Stop sets the group label to Disabled, and
// un-stopping brings the group back.
TEST_F(MainWindowTest, PauseAndStopToggleTheirCheckMarksAndTheLabels) {
    WriteFileText(
        settings_,
        GroupsText(
            {{"Daily",
              GroupKeys("ASCII", folder_.File("daily.txt"), {"A.Stage"},
                        {{"Enable", "YES"}, {"TypeInterval", "5"}, {"BaseTime", "06:00:00"}})}}));
    TfrmMain window(settings_);
    QLabel* group = Label(window, "lblPollGroup");
    EXPECT_EQ(group->text().toStdString(), "Daily");

    QLabel* time = Label(window, "lblPollTime");
    const std::string next = time->text().toStdString();
    // The tray's State, ToolTip and Menu are checked after each change below.
    TTrayIcon& tray = window.Tray();
    EXPECT_EQ(tray.State(), TTrayState::Running);
    // Said where an operator looks: the next time, the status list, the tray.
    Command(window, "ExportPause1")->trigger();
    EXPECT_TRUE(Command(window, "ExportPause1")->isChecked());
    EXPECT_TRUE(window.Core().Scheduler().Paused());
    EXPECT_EQ(time->text().toStdString(), "Paused");
    EXPECT_EQ(group->text().toStdString(), "Daily");
    EXPECT_TRUE(window.Core().Status().Lines().front().ends_with("    Scheduled exports paused."));
    EXPECT_EQ(tray.State(), TTrayState::Paused);
    EXPECT_TRUE(Contains(tray.ToolTip(), "\nScheduled exports are paused\n")) << tray.ToolTip();
    EXPECT_EQ(tray.Menu().findChild<QAction*>("trayPause")->text().toStdString(),
              "&Resume Exports");
    tray.Menu().findChild<QAction*>("trayPause")->trigger();
    EXPECT_FALSE(Command(window, "ExportPause1")->isChecked());
    EXPECT_FALSE(window.Core().Scheduler().Paused());
    EXPECT_EQ(time->text().toStdString(), next);
    EXPECT_TRUE(window.Core().Status().Lines().front().ends_with("    Scheduled exports resumed."));
    EXPECT_EQ(tray.State(), TTrayState::Running);

    Command(window, "ExportStop1")->trigger();
    EXPECT_TRUE(Command(window, "ExportStop1")->isChecked());
    EXPECT_EQ(group->text().toStdString(), "Disabled");
    EXPECT_EQ(time->text().toStdString(), "Stopped");
    EXPECT_EQ(tray.State(), TTrayState::Stopped);
    EXPECT_TRUE(Contains(tray.ToolTip(), "\nScheduled exports are stopped\n")) << tray.ToolTip();
    Command(window, "ExportStop1")->trigger();
    EXPECT_FALSE(Command(window, "ExportStop1")->isChecked());
    EXPECT_EQ(group->text().toStdString(), "Daily");
    EXPECT_NE(Label(window, "lblPollTime")->text().toStdString(), "Disabled");
}

// Two opens are answered from the script. A file elsewhere puts its path in the title after " - ",
// and the settings file in the home folder gives the bare title. Only the first request's details
// are checked: its kind, title, filter and default suffix.
TEST_F(MainWindowTest, OpenSetsTheCaptionByWhereTheFileLies) {
    TfrmMain window(settings_);
    const std::string other = folder_.File("other.nfg");
    const std::string inHome = HomeFolder() + "ZURarezi.NFG";
    std::error_code error;
    // Whether the home file existed is noted first, so the end can check the opens did not create
    // it.
    const bool homeFileExisted = std::filesystem::exists(inHome, error);
    {
        answers_.Script({{true, other}, {true, inHome}});
        window.FileOpen();
        EXPECT_EQ(window.windowTitle().toStdString(), "ZU Rarezi - " + other);
        EXPECT_EQ(window.Core().SettingsFile(), other);
        window.FileOpen();
        EXPECT_EQ(window.windowTitle().toStdString(), "ZU Rarezi");
        ASSERT_EQ(answers_.requests.size(), 2U);
        const TModalRequest& request = answers_.requests[0];
        EXPECT_EQ(request.kind, TModalRequest::TKind::OpenFile);
        EXPECT_EQ(request.title, "Open ZU Rarezi Settings");
        EXPECT_EQ(request.filter, "ZU Rarezi Ini files (*.nfg)|*.NFG");
        EXPECT_EQ(request.defaultSuffix, "nfg");
    }
    // No groups: nothing was written into the home folder.
    EXPECT_EQ(std::filesystem::exists(inHome, error), homeFileExisted);
}

// The schedule's labels follow the file opened, also when it holds no
// groups.
TEST_F(MainWindowTest, OpenOfAFileWithoutGroupsClearsTheScheduleLabels) {
    WriteFileText(
        settings_,
        GroupsText(
            {{"Levels",
              GroupKeys("ASCII", folder_.File("l.txt"), {"A.Stage"},
                        {{"Enable", "YES"}, {"TypeInterval", "0"}, {"Interval", "3600"}})}}));
    TfrmMain window(settings_);
    ASSERT_EQ(Label(window, "lblPollGroup")->text().toStdString(), "Levels");
    const std::string empty = folder_.File("empty.nfg");
    // Zero groups and an empty PollGroups key.
    WriteFileText(empty, SectionText("Export", {{"TotalPollGroups", "0"}, {"PollGroups", ""}}));
    answers_.Script({{true, empty}});
    window.FileOpen();
    EXPECT_EQ(window.windowTitle().toStdString(), "ZU Rarezi - " + empty);
    EXPECT_EQ(Label(window, "lblPollGroup")->text().toStdString(), "Disabled");
    EXPECT_EQ(Label(window, "lblPollTime")->text().toStdString(), "Disabled");
    // Table().Names is empty: the group table was replaced, not kept from the earlier file.
    EXPECT_TRUE(window.Core().Table().Names.empty());
}

// A script answer of false is a cancelled file dialog, so the title and settings file stay as they
// were.
TEST_F(MainWindowTest, CancelledOpenChangesNothing) {
    TfrmMain window(settings_);
    answers_.Script({TModalAnswer{false, {}}});
    window.FileOpen();
    EXPECT_EQ(window.windowTitle().toStdString(), "ZU Rarezi");
    EXPECT_EQ(window.Core().SettingsFile(), settings_);
}

TEST_F(MainWindowTest, ExitCancelKeepsRunningAndASecondCloseIsRefused) {
    TfrmMain window(settings_);
    window.show();
    bool secondAccepted = true;
    int dialogsShown = 0;
    OnWindow("TfrmExitConfirm", [&](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "Exit...");
        // Qt itself drops a close() nested in a close; the window also refuses
        // a close request that reaches it directly.
        window.close();
        // A new QCloseEvent starts accepted and is sent straight to the window, not through
        // close(), so a false reading means the window ignored it.
        QCloseEvent second;
        QApplication::sendEvent(&window, &second);
        secondAccepted = second.isAccepted();
        // Counts the visible exit questions; 1 shows the second close did not open another.
        for (QWidget* widget : QApplication::topLevelWidgets())
            dialogsShown += widget->isVisible() && widget->objectName() == "TfrmExitConfirm";
        Click(dialog, "btnCancel");
    });
    // close returns false because Cancel was taken; ShutDown stays false and the window stays
    // shown.
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(secondAccepted);
    EXPECT_EQ(dialogsShown, 1);
    EXPECT_FALSE(window.ShutDown());
    EXPECT_TRUE(window.isVisible());
}

// No callback answers the exit question, so it gives up after 50 ms and counts as a refusal.
TEST_F(MainWindowTest, ExitTimeOutKeepsRunning) {
    TfrmMain window(settings_);
    window.show();
    window.SetExitTimeout(50);
    EXPECT_FALSE(window.close());
    EXPECT_FALSE(window.ShutDown());
    EXPECT_TRUE(window.isVisible());
}

// OK on the question lets close and ShutDown succeed, and with no groups loaded no settings file
// is written.
TEST_F(MainWindowTest, ExitOkShutsDownWithoutWritingAnEmptyGroupSet) {
    TfrmMain window(settings_);
    window.show();
    OnWindow("TfrmExitConfirm", [](QWidget* dialog) { Click(dialog, "btnOK"); });
    EXPECT_TRUE(window.close());
    EXPECT_TRUE(window.ShutDown());
    EXPECT_FALSE(std::filesystem::exists(settings_));
}

// Save in the Database Queries dialog asks for a file in the home folder.
TEST_F(MainWindowTest, DatabaseQueriesStartsSavingInTheHomeFolder) {
    TfrmMain window(settings_);
    OnWindow("TTestQryform", [](QWidget* dialog) {
        Click(dialog, "btnSave");
        Click(dialog, "btnClose");
    });
    // Before it, the start-up connection without a data source showed its error.
    answers_.Script({});
    Command(window, "OptionsQueries1")->trigger();
    ASSERT_EQ(answers_.requests.size(), 1U);
    EXPECT_EQ(answers_.requests[0].kind, TModalRequest::TKind::SaveFile);
    EXPECT_EQ(answers_.requests[0].folder, HomeFolder());
}

// The help window takes keys while Export Data waits for its answer.
TEST_F(MainWindowTest, HelpFromExportDataCanBeUsedWhileTheDialogShows) {
    TfrmMain window(settings_);
    window.show();
    bool helpShown = false;
    bool helpClosedByKey = false;
    OnWindow("TfrmPoll", [&](QWidget* dialog) {
        // Help from inside the modal Export Data dialog shows the help window, and an Escape sent
        // to the help window's own handle closes it while the dialog is still open.
        Click(dialog, "btnHelp");
        THelpViewer& help = window.Help();
        helpShown = help.isVisible();
        QTest::keyClick(help.windowHandle(), Qt::Key_Escape);
        helpClosedByKey = !help.isVisible();
        Click(dialog, "btnCancel");
    });
    Command(window, "ExportNow1")->trigger();
    EXPECT_TRUE(helpShown);
    EXPECT_TRUE(helpClosedByKey);
}

// F1 shows the topic of where the keyboard is: the main window's controls
// share one, the Export Data dialog has its own.
TEST_F(MainWindowTest, F1ShowsTheTopicOfTheFocusedWindow) {
    TfrmMain window(settings_);
    window.show();
    QApplication::setActiveWindow(&window);
    auto* memo = window.findChild<QListWidget*>("memoStatus");
    // Focus must really be in the status list, checked by ASSERT, for F1 to go by the main
    // window's topic.
    memo->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), memo);
    QTest::keyClick(memo, Qt::Key_F1);
    EXPECT_EQ(window.Help().CurrentPage(), "qrc:/help/main.html");
    window.Help().close();

    std::string shownFromDialog;
    OnWindow("TfrmPoll", [&](QWidget* dialog) {
        QApplication::setActiveWindow(dialog);
        auto* list = dialog->findChild<QListWidget*>("lbxPollGroups");
        list->setFocus();
        // The dialog's F1 is tried only when focus reached its list; otherwise shownFromDialog
        // stays empty and the final EXPECT fails.
        if (QApplication::focusWidget() == list) {
            QTest::keyClick(list, Qt::Key_F1);
            shownFromDialog = window.Help().CurrentPage();
        }
        Click(dialog, "btnCancel");
    });
    Command(window, "ExportNow1")->trigger();
    EXPECT_EQ(shownFromDialog, "qrc:/help/export-data.html");
}

// The log file already exists and the overwrite question is answered No. The check mark stays off,
// the file keeps "kept\r\n", and a posted line is not appended. The question's text is the path
// followed directly by "exists.  Overwrite?", with no space between.
TEST_F(MainWindowTest, LoggingToAnExistingFileAnsweredNoLeavesTheCheckMarkOff) {
    TfrmMain window(settings_);
    const std::string log = folder_.File("status.log");
    WriteFileText(log, "kept\r\n");
    answers_.Script({{true, log}, {false, {}}});
    Command(window, "OptionsLogStatus1")->trigger();
    EXPECT_FALSE(Command(window, "OptionsLogStatus1")->isChecked());
    ASSERT_EQ(answers_.requests.size(), 2U);
    EXPECT_EQ(answers_.requests[0].title, "Log Status Messages");
    EXPECT_EQ(answers_.requests[0].filter, "Log Files|*.log|All Files|*.*");
    EXPECT_EQ(answers_.requests[0].defaultSuffix, "log");
    EXPECT_EQ(answers_.requests[1].kind, TModalRequest::TKind::Question);
    EXPECT_EQ(answers_.requests[1].text, log + "exists.  Overwrite?");
    window.Core().Status().PostStatus("not logged");
    EXPECT_EQ(ReadFileText(log), "kept\r\n");
}

// A new file needs no question: the one answer picks it and the check mark goes on.
TEST_F(MainWindowTest, LoggingToANewFileSetsTheCheckMark) {
    TfrmMain window(settings_);
    const std::string log = folder_.File("new.log");
    answers_.Script({{true, log}});
    Command(window, "OptionsLogStatus1")->trigger();
    EXPECT_TRUE(Command(window, "OptionsLogStatus1")->isChecked());
    window.Core().Status().PostStatus("logged");
    // Logged lines are four spaces, the text and a CR LF, without the full stop the list shows.
    EXPECT_NE(ReadFileText(log).find("    logged\r\n"), std::string::npos);
}

// A window over real databases: the primary with the fixture's rows, and a
// second SQLite data source for the secondary.
class MainWindowDatabaseTest : public SqliteDsnTest {
  protected:
    void SetUp() override {
        SqliteDsnTest::SetUp();
        // CoreRows fills the primary database; A.Stage's four readings after the start are what
        // the "4 rows" results below count.
        Source().Database().Execute(CoreRows);
    }
    // Creates a second SQLite database in the test folder and registers it as a data source named
    // after the primary's with "B" appended, returning that name.
    std::string AddSecondary() {
        secondary_.emplace(folder_.File("secondary.db"));
        std::string name = Source().DsnName() + "B";
        Source().Config().AddDsn(secondary_->Dsn(name));
        return name;
    }
    // Names of the groups whose "Retrieving data" line was posted, oldest first, because Lines()
    // is newest first and is walked backwards. The name lies between "    PollGroup " (14
    // characters) and the next colon, so "    PollGroup 1:  Retrieving data.." gives "1".
    std::vector<std::string> Retrieved(TfrmMain& window) const {
        std::vector<std::string> groups;
        const auto& lines = window.Core().Status().Lines();
        for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
            const size_t at = line->find("    PollGroup ");
            if (at != std::string::npos && line->find("Retrieving data") != std::string::npos)
                groups.push_back(line->substr(at + 14, line->find(':', at) - at - 14));
        }
        return groups;
    }

    // folder_ precedes secondary_, so the secondary database is destroyed before its folder.
    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    // Empty until AddSecondary is called.
    std::optional<SqliteDatabase> secondary_;
    TScriptedAnswers answers_;
};

// A settings file naming a second database in use connects it at start. Use Second Database then
// toggles both the connection and the "/" and second source labels.
TEST_F(MainWindowDatabaseTest, UseSecondDatabaseShowsAndHidesTheSecondLabels) {
    const std::string second = AddSecondary();
    WriteFileText(settings_, DatabaseText(Source(), true, second));
    TfrmMain window(settings_);
    EXPECT_TRUE(window.Core().Databases().Secondary().IsConnected());
    EXPECT_TRUE(Command(window, "UseSDBConnect1")->isChecked());
    EXPECT_FALSE(Label(window, "lblSlash")->isHidden());
    EXPECT_EQ(Label(window, "lblSlash")->text().toStdString(), "/");
    EXPECT_EQ(Label(window, "lblDataSource2")->text().toStdString(), second);
    EXPECT_EQ(Label(window, "lblDataSource1")->text().toStdString(), Source().DsnName());

    Command(window, "UseSDBConnect1")->trigger();
    EXPECT_FALSE(Command(window, "UseSDBConnect1")->isChecked());
    EXPECT_TRUE(Label(window, "lblSlash")->isHidden());
    EXPECT_TRUE(Label(window, "lblDataSource2")->isHidden());
    EXPECT_FALSE(window.Core().Databases().Secondary().IsConnected());
    // Not in use, the second database has nothing to connect.
    EXPECT_FALSE(Command(window, "SDBConnect1")->isEnabled());
    // The newest line reports the disconnect by the second source's name.
    EXPECT_NE(window.Core().Status().Lines().front().find("Disconnected from \"" + second + "\""),
              std::string::npos);

    Command(window, "UseSDBConnect1")->trigger();
    EXPECT_TRUE(Command(window, "UseSDBConnect1")->isChecked());
    EXPECT_FALSE(Label(window, "lblSlash")->isHidden());
    EXPECT_FALSE(Label(window, "lblDataSource2")->isHidden());
}

// state gathers the connection and the three things that show it. Disconnect clears the label and
// swaps which command is enabled, and OK in the login box reconnects to the same source.
TEST_F(MainWindowDatabaseTest, PrimaryDisconnectAndConnectThroughTheWindow) {
    WriteFileText(settings_, DatabaseText(Source()));
    TfrmMain window(settings_);
    const std::string dsn = Source().DsnName();
    struct TState {
        bool connected;
        std::string label;
        bool connectEnabled;
        bool disconnectEnabled;
        bool operator==(const TState&) const = default;
    };
    const auto state = [&window] {
        return TState{window.Core().Databases().Primary().IsConnected(),
                      Label(window, "lblDataSource1")->text().toStdString(),
                      Command(window, "PDBConnect1")->isEnabled(),
                      Command(window, "PDBDisconnect1")->isEnabled()};
    };
    EXPECT_EQ(state(), (TState{true, dsn, false, true}));

    Command(window, "PDBDisconnect1")->trigger();
    EXPECT_EQ(state(), (TState{false, "", true, false}));

    OnWindow("TExportLoginForm", [](QWidget* dialog) { Click(dialog, "btnOK"); });
    Command(window, "PDBConnect1")->trigger();
    EXPECT_EQ(state(), (TState{true, dsn, false, true}));
}

// The Database commands and the data source label follow the real state of
// the connection, after failed connects too.
TEST_F(MainWindowDatabaseTest, ConnectionStateShownAsItIs) {
    struct TState {
        bool connectEnabled;
        bool disconnectEnabled;
        bool navy;
        bool operator==(const TState&) const = default;
    };
    const auto state = [](TfrmMain& window) {
        return TState{Command(window, "PDBConnect1")->isEnabled(),
                      Command(window, "PDBDisconnect1")->isEnabled(),
                      Label(window, "lblDataSource1")->styleSheet().contains("navy")};
    };
    {
        // An unknown data source makes the start-up connect fail: Connect is enabled, Disconnect
        // disabled, and the label is not navy.
        WriteFileText(settings_, SectionText("Primary Database Settings",
                                             {{"ODBC Data Source", "NOSUCHSOURCE"}}));
        TfrmMain window(settings_);
        EXPECT_EQ(state(window), (TState{true, false, false}));
    }
    WriteFileText(settings_, DatabaseText(Source()));
    TfrmMain window(settings_);
    EXPECT_EQ(state(window), (TState{false, true, true}));
    // The connection ends under the window, and connecting again fails.
    TDatabases& databases = window.Core().Databases();
    // The connection is dropped and a reconnect fails outside the window, with failures reported
    // to the status list only; the commands and label still follow.
    databases.Primary().Disconnect();
    databases.Primary().Alias = "NOSUCHSOURCE";
    EXPECT_FALSE(databases.ConnectPrimary(TDatabases::TFailureReport::StatusList));
    EXPECT_EQ(state(window), (TState{true, false, false}));

    // Connect through the window fails the same way and leaves the same state.
    OnWindow("TExportLoginForm", [](QWidget* dialog) { Click(dialog, "btnOK"); });
    Command(window, "PDBConnect1")->trigger();
    EXPECT_EQ(state(window), (TState{true, false, false}));
}

// The status bar says at a glance what the program is doing.
TEST_F(MainWindowDatabaseTest, StatusBarShowsConnectionsScheduleAndLogging) {
    // Starts connected to the primary, with no second database, a running schedule and no log.
    WriteFileText(settings_, DatabaseText(Source()));
    TfrmMain window(settings_);
    window.show();
    // A hidden label reads "(hidden)", so only the labels with something to say show their text.
    const auto text = [&window](const char* name) {
        const QLabel* label = Label(window, name);
        return label->isVisible() ? label->text().toStdString() : std::string("(hidden)");
    };
    const std::string dsn = Source().DsnName();
    // Connected, the primary label shows a mark, the source name and "connected"; disconnected,
    // the mark changes and it says "not connected".
    EXPECT_EQ(text("statePrimary"), "\u25CF Primary " + dsn + ": connected");
    EXPECT_EQ(text("stateSecondary"), "(hidden)");
    EXPECT_EQ(text("stateSchedule"), "(hidden)");
    EXPECT_EQ(text("stateLog"), "(hidden)");

    Command(window, "PDBDisconnect1")->trigger();
    EXPECT_EQ(text("statePrimary"), "\u25CB Primary " + dsn + ": not connected");
    Command(window, "ExportPause1")->trigger();
    EXPECT_EQ(text("stateSchedule"), "Paused");
    Command(window, "ExportStop1")->trigger();
    EXPECT_EQ(text("stateSchedule"), "Stopped");
    // Un-stopping and then un-pausing returns to a running schedule, which hides the schedule
    // label.
    Command(window, "ExportStop1")->trigger();
    Command(window, "ExportPause1")->trigger();
    EXPECT_EQ(text("stateSchedule"), "(hidden)");

    const std::string log = folder_.File("status.log");
    // StartLogging is called directly; the label follows after an event pass.
    window.Core().Status().StartLogging(log, false);
    QApplication::processEvents();
    EXPECT_EQ(text("stateLog"), "Logging to " + log);
}

// Rows 1 then 0 are selected, and groups 1 and 2 are exported in group order; group 3, unselected,
// writes no file.
TEST_F(MainWindowDatabaseTest, ExportDataExportsTheChosenGroupsInGroupOrder) {
    WriteFileText(
        settings_,
        DatabaseText(Source()) +
            GroupsText({{"1", GroupKeys("ASCII", folder_.File("one.txt"), {"A.Stage"})},
                        {"2", GroupKeys("ASCII", folder_.File("two.txt"), {"B.Flow"})},
                        {"3", GroupKeys("ASCII", folder_.File("three.txt"), {"A.Rain"})}}));
    TfrmMain window(settings_);
    OnWindow("TfrmPoll", [](QWidget* dialog) {
        auto* list = dialog->findChild<QListWidget*>("lbxPollGroups");
        EXPECT_EQ(list->count(), 3);
        EXPECT_TRUE(list->selectedItems().isEmpty());
        list->item(1)->setSelected(true);
        list->item(0)->setSelected(true);
        Click(dialog, "btnOK");
    });
    Command(window, "ExportNow1")->trigger();
    EXPECT_EQ(Retrieved(window), (std::vector<std::string>{"1", "2"}));
    EXPECT_TRUE(std::filesystem::exists(folder_.File("one.txt")));
    EXPECT_TRUE(std::filesystem::exists(folder_.File("two.txt")));
    EXPECT_FALSE(std::filesystem::exists(folder_.File("three.txt")));
}

// The detail level chosen in the window decides whether an export posts a
// line per data row (High only): A.Stage has four readings after the start.
TEST_F(MainWindowDatabaseTest, DetailLevelDecidesThePerRowLines) {
    const std::vector<std::pair<std::string, int>> levels = {
        {"Low", 0}, {"Medium", 0}, {"High", 4}};
    std::vector<std::pair<std::string, TKeys>> groups;
    for (const auto& level : levels)
        groups.push_back(
            {level.first, GroupKeys("ASCII", folder_.File(level.first + ".txt"), {"A.Stage"})});
    WriteFileText(settings_, DatabaseText(Source()) + GroupsText(groups));
    TfrmMain window(settings_);
    // For each level, clicks its radio button, clears the list and exports the group of that name.
    // Only High posts one line per row: 4 for A.Stage.
    for (const auto& [level, rowLines] : levels) {
        window.findChild<QRadioButton*>(QString::fromStdString("radDetail" + level))->click();
        window.Core().Status().Clear();
        window.Core().Scheduler().ExportNow({level});
        int perRow = 0;
        for (const std::string& line : window.Core().Status().Lines())
            perRow += line.find("Primary database data for \"A.Stage\"") != std::string::npos;
        EXPECT_EQ(perRow, rowLines) << level;
        EXPECT_TRUE(std::filesystem::exists(folder_.File(level + ".txt"))) << level;
    }
}

TEST_F(MainWindowDatabaseTest, ExportDataSelectAllExportsEveryGroup) {
    WriteFileText(settings_,
                  DatabaseText(Source()) +
                      GroupsText({{"1", GroupKeys("ASCII", folder_.File("one.txt"), {"A.Stage"})},
                                  {"2", GroupKeys("ASCII", folder_.File("two.txt"), {"B.Flow"})}}));
    TfrmMain window(settings_);
    OnWindow("TfrmPoll", [](QWidget* dialog) {
        Click(dialog, "btnSelectAll");
        Click(dialog, "btnOK");
    });
    Command(window, "ExportNow1")->trigger();
    EXPECT_EQ(Retrieved(window), (std::vector<std::string>{"1", "2"}));
}

// The table of groups follows each export: when, what it gave, and the
// last error, which its row shows on demand; a row exports its group now.
TEST_F(MainWindowDatabaseTest, PollGroupTableFollowsTheExports) {
    // A plain file named blocked makes "blocked/two.txt" unwritable, so group 2 fails. Group 3 is
    // SHEF with a fixed start and stop window that yields no data.
    const std::string blocked = folder_.File("blocked");
    WriteFileText(blocked, "a file where a folder should be");
    WriteFileText(settings_,
                  DatabaseText(Source()) +
                      GroupsText({{"1", GroupKeys("ASCII", folder_.File("one.txt"), {"A.Stage"})},
                                  {"2", GroupKeys("ASCII", blocked + "/two.txt", {"B.Flow"})},
                                  {"3", GroupKeys("SHEF", folder_.File("three.shf"), {"A.Rain"},
                                                  {{"Start", "01/05/2005 10:00:00"},
                                                   {"Stop", "01/05/2005 14:00:00"}})}}));
    TfrmMain window(settings_);
    auto* table = window.findChild<QTableWidget*>("tblPollGroups");
    // Reads every column of a row, with "" for an empty cell.
    const auto row = [table](int r) {
        std::vector<std::string> cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells.push_back(table->item(r, c) ? table->item(r, c)->text().toStdString() : "");
        return cells;
    };
    ASSERT_EQ(table->rowCount(), 3);
    // Before any export, row 0 holds the name, format, "No", three empty cells and the output
    // path.
    EXPECT_EQ(row(0),
              (std::vector<std::string>{"1", "ASCII", "No", "", "", "", folder_.File("one.txt")}));

    window.Core().Scheduler().ExportNow({"1", "2", "3"});
    // After one export of all three: "4 rows" for group 1, a result starting "Error 13" for group
    // 2, and "no data" for group 3.
    EXPECT_EQ(row(0)[TGroupTable::Result], "4 rows");
    EXPECT_FALSE(row(0)[TGroupTable::LastExport].empty());
    EXPECT_EQ(row(1)[TGroupTable::Result].substr(0, 8), "Error 13");
    EXPECT_EQ(row(2)[TGroupTable::Result], "no data");
    // The tray's tool tip says the same in short.
    const std::string tip = window.Tray().ToolTip();
    // The tray tip names the last group exported, group 3, with its result.
    EXPECT_NE(tip.find("\nNext: Disabled\nLast: 3, no data at "), std::string::npos) << tip;

    // With group 2's row current, Show Last Error opens a message whose text starts with Error
    // 1303.
    table->setCurrentCell(1, 0);
    answers_.Script({{true, {}}});
    table->findChild<QAction*>("actShowLastError")->trigger();
    ASSERT_EQ(answers_.requests.size(), 1u);
    EXPECT_EQ(answers_.requests[0].text.substr(0, 10), "Error 1303") << answers_.requests[0].text;

    // Group 1's row has no error, so Show Last Error is disabled there; Export Group Now exports
    // only that row's group.
    table->setCurrentCell(0, 0);
    EXPECT_FALSE(table->findChild<QAction*>("actShowLastError")->isEnabled());
    window.Core().Status().Clear();
    table->findChild<QAction*>("actExportGroupNow")->trigger();
    EXPECT_EQ(Retrieved(window), std::vector<std::string>{"1"});
}

// Cancel in Export Data exports nothing, even with a group selected before it.
TEST_F(MainWindowDatabaseTest, ExportDataCancelledExportsNothing) {
    WriteFileText(
        settings_,
        DatabaseText(Source()) +
            GroupsText({{"1", GroupKeys("ASCII", folder_.File("one.txt"), {"A.Stage"})}}));
    TfrmMain window(settings_);
    OnWindow("TfrmPoll", [](QWidget* dialog) {
        dialog->findChild<QListWidget*>("lbxPollGroups")->item(0)->setSelected(true);
        Click(dialog, "btnCancel");
    });
    Command(window, "ExportNow1")->trigger();
    EXPECT_TRUE(Retrieved(window).empty());
    EXPECT_FALSE(std::filesystem::exists(folder_.File("one.txt")));
}

// Two groups over the same sensors: "Reference" is exported undisturbed,
// "Busy" while commands arrive from inside its run, as clicks do when the run
// lets events through.
class MainWindowBusyTest : public MainWindowDatabaseTest {
  protected:
    // Reference and Busy read the same three sensors, so an undisturbed Busy export writes the
    // same file as Reference's.
    void SetUp() override {
        MainWindowDatabaseTest::SetUp();
        const std::vector<std::string> sensors = {"A.Stage", "A.Rain", "B.Flow"};
        WriteFileText(settings_,
                      DatabaseText(Source()) +
                          GroupsText({{"Reference", GroupKeys("ASCII", Reference, sensors)},
                                      {"Busy", GroupKeys("ASCII", Busy, sensors)},
                                      {"Other", GroupKeys("ASCII", Other, {"B.Flow"})}}));
    }
    // Runs act once on the window's thread, at the third step of the export
    // on its own thread, which waits meanwhile.
    void DuringTheExport(TfrmMain& window, std::function<void()> act) {
        // pumps_ counts every pump call from this point and is not reset, so act runs at most once
        // per test; OnMainThread hands act to the window's thread.
        window.Core().Engine().Report().SetMessagePump([this, act = std::move(act)] {
            if (++pumps_ == 3)
                OnMainThread(act);
        });
    }
    // Records follow the order the groups were written: 0 Reference, 1 Busy, 2 Other.
    const TIniRecord& Group(TfrmMain& window, size_t index) {
        return window.Core().Table().Records[index];
    }

    const std::string Reference = folder_.File("reference.txt");
    const std::string Busy = folder_.File("busy.txt");
    const std::string Other = folder_.File("other.txt");
    int pumps_ = 0;
};

// Reference is exported first, undisturbed. During Busy's run every waiting command is disabled.
// Triggering them, exporting Other and opening another settings file all do nothing: Other writes
// no file, the open returns false, the settings file stays and no dialog is requested. Busy's file
// and start time still match Reference's, and afterwards the commands' enabled states are as
// before.
TEST_F(MainWindowBusyTest, CommandsThatChangeWhatAnExportReadsWaitForIt) {
    TfrmMain window(settings_);
    window.Core().Scheduler().ExportNow({"Reference"});
    const std::vector<std::string> waiting = {"FileOpen1",   "FileSaveSettings1", "ExportNow1",
                                              "PDBConnect1", "PDBDisconnect1",    "UseSDBConnect1",
                                              "SDBConnect1", "SDBDisconnect1"};
    auto enabled = [&window, &waiting] {
        std::vector<std::string> names;
        for (const std::string& name : waiting)
            if (Command(window, name.c_str())->isEnabled())
                names.push_back(name);
        return names;
    };
    const std::vector<std::string> enabledBefore = enabled();
    EXPECT_FALSE(enabledBefore.empty());
    std::vector<std::string> enabledDuring;
    bool opened = true;
    const std::string otherSettings = folder_.File("other.NFG");
    // An empty settings file, so an open that went through would show as a changed SettingsFile.
    WriteFileText(otherSettings, "");
    DuringTheExport(window, [&] {
        enabledDuring = enabled();
        for (const std::string& name : waiting)
            Command(window, name.c_str())->trigger();
        window.Core().Scheduler().ExportNow({"Other"});
        opened = window.Core().OpenSettingsFile(otherSettings);
    });
    window.Core().Scheduler().ExportNow({"Busy"});

    EXPECT_EQ(enabledDuring, std::vector<std::string>{});
    EXPECT_FALSE(opened);
    EXPECT_EQ(window.Core().SettingsFile(), settings_);
    EXPECT_FALSE(std::filesystem::exists(Other));
    EXPECT_EQ(ReadFileText(Busy), ReadFileText(Reference));
    EXPECT_EQ(Group(window, 1).Start, Group(window, 0).Start);
    EXPECT_EQ(Retrieved(window), (std::vector<std::string>{"Reference", "Busy"}));
    EXPECT_TRUE(answers_.requests.empty());
    EXPECT_EQ(enabled(), enabledBefore);
}

// The exit question is answered OK mid-run, yet close returns false and ShutDown stays false while
// Busy runs. Once the run finishes the window shuts down and hides, and Busy's file still matches
// Reference's.
TEST_F(MainWindowBusyTest, ExitDuringAnExportClosesWhenItHasFinished) {
    TfrmMain window(settings_);
    window.show();
    window.Core().Scheduler().ExportNow({"Reference"});
    bool closedAtOnce = true;
    DuringTheExport(window, [&] {
        OnWindow("TfrmExitConfirm", [](QWidget* dialog) { Click(dialog, "btnOK"); });
        closedAtOnce = window.close();
        EXPECT_FALSE(window.ShutDown());
    });
    window.Core().Scheduler().ExportNow({"Busy"});
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(ReadFileText(Busy), ReadFileText(Reference));
    // WaitFor polls until ShutDown reports true.
    EXPECT_TRUE(WaitFor([&window] { return window.ShutDown(); }));
    EXPECT_FALSE(window.isVisible());
}

// Cancel in the status bar, clicked while the export runs on its own thread:
// the group under way ends as a whole and is posted as cancelled, no error,
// the groups after it wait, and the next run exports the same data as if
// nothing had happened.
TEST_F(MainWindowBusyTest, CancelEndsTheRunningExportWithoutAFailure) {
    TfrmMain window(settings_);
    window.show();
    window.Core().Scheduler().ExportNow({"Reference"});
    // Busy's start time before the cancelled run, which must be unchanged after it.
    const std::string startBefore = Group(window, 1).Start;
    TRunProgress& progress = window.Core().Scheduler().Progress();
    // The run holds still at its third step until the cancel has come, so
    // that the click lands inside it however fast the machine is.
    window.Core().Engine().Report().SetMessagePump([this, &progress] {
        if (++pumps_ != 3)
            return;
        // Waits at most 20 s, polling every 5 ms, so a cancel that never arrives cannot hold the
        // run for ever.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!progress.CancelRequested() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    std::string shown;
    QTimer clicker;
    clicker.setInterval(10);
    // Every 10 ms until the progress label shows the Busy run at a site-sensor; then the timer
    // stops itself, keeps the text shown and clicks Cancel Export once.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* text = window.findChild<QLabel*>("lblExportProgress");
        if (!text->isVisible() || !text->text().startsWith("Exporting Busy: site-sensor"))
            return;
        clicker.stop();
        shown = text->text().toStdString();
        QTest::mouseClick(window.findChild<QToolButton*>("btnCancelExport"), Qt::LeftButton);
    });
    clicker.start();
    window.Core().Status().Clear();
    window.Core().Scheduler().ExportNow({"Busy", "Other"});

    EXPECT_EQ(shown.substr(0, 28), "Exporting Busy: site-sensor ") << shown;
    EXPECT_FALSE(std::filesystem::exists(Busy));
    EXPECT_FALSE(std::filesystem::exists(Other));
    EXPECT_EQ(Group(window, 1).Start, startBefore);
    const TGroupActivity activity = window.Core().Activity("Busy");
    EXPECT_EQ(activity.ErrorNumber, 0);
    EXPECT_EQ(activity.Failures, 0);
    EXPECT_EQ(activity.ResultText(), "cancelled");
    // Newest first, in the order the run posted them.
    const auto& lines = window.Core().Status().Lines();
    // Gives the index of the first line containing the text, counting from the newest, or end when
    // none does.
    const auto at = [&lines](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&text](const std::string& line) {
                                return line.find(text) != std::string::npos;
                            }) -
               lines.begin();
    };
    const auto end = static_cast<std::ptrdiff_t>(lines.size());
    const auto cancelled = at(TScheduler::CancelledText);
    const auto groupCancelled =
        at("PollGroup Busy: Export cancelled; its files are as they were and its start time stays");
    const auto retrieving = at("PollGroup Busy:  Retrieving data");
    // Indexes count from the newest, so the run posted Retrieving, then the group's cancelled
    // line, then CancelledText. No Error 13 line appears, and Other was never reached.
    EXPECT_LT(cancelled, groupCancelled);
    EXPECT_LT(groupCancelled, retrieving);
    EXPECT_EQ(at("Error 13"), end);
    EXPECT_LT(retrieving, end);
    EXPECT_EQ(at("PollGroup Other"), end);
    // After the run the progress widget is hidden and Cancel Export is disabled.
    EXPECT_FALSE(window.findChild<QWidget*>("stateProgress")->isVisible());
    EXPECT_FALSE(Command(window, "ExportCancel1")->isEnabled());

    // Without the pump, Busy exports as if the cancel had not happened.
    window.Core().Engine().Report().SetMessagePump(nullptr);
    window.Core().Scheduler().ExportNow({"Busy"});
    EXPECT_EQ(ReadFileText(Busy), ReadFileText(Reference));
    EXPECT_EQ(Group(window, 1).Start, Group(window, 0).Start);
}

// The pointer rests on Cancel while an export runs, with the log file's label
// shown beside: Cancel's status tip fills the status bar, and Cancel and the
// whole progress text stay where they are.
TEST_F(MainWindowBusyTest, CancelStaysUnderThePointerAndTheProgressIsNotCut) {
    TfrmMain window(settings_);
    // A 700-pixel-wide window with a long log label crowds the status bar.
    window.resize(700, 500);
    window.show();
    auto* log = window.findChild<QLabel*>("stateLog");
    log->setText(QString::fromStdString("Log: " + folder_.File("a-long-name-of-a-log-file.log")));
    log->show();
    bool visibleAfterHover = false;
    std::string tip;
    std::string shown;
    int shownWidth = 0;
    int neededWidth = 0;
    DuringTheExport(window, [&] {
        auto* cancel = window.findChild<QToolButton*>("btnCancelExport");
        QTest::mouseMove(cancel);
        // Hovering fills the status bar with Cancel's status tip; WaitFor gives it up to 2000 ms.
        WaitFor([&] { return !window.statusBar()->currentMessage().isEmpty(); }, 2000);
        tip = window.statusBar()->currentMessage().toStdString();
        // The button must still be shown and under the pointer once the tip appears.
        visibleAfterHover = cancel->isVisible() && cancel->underMouse();
        auto* text = window.findChild<QLabel*>("lblExportProgress");
        // The progress is shown a few times a second.
        WaitFor([text] { return text->text().contains("% of the window"); }, 2000);
        shown = text->text().toStdString();
        // The label's width must reach its size hint, so the progress text is not cut.
        shownWidth = text->width();
        neededWidth = text->sizeHint().width();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    window.Core().Scheduler().ExportNow({"Busy"});

    EXPECT_EQ(tip, "Ends the running export: the poll group under way keeps its files and its "
                   "start time.");
    EXPECT_TRUE(visibleAfterHover);
    EXPECT_TRUE(shown.starts_with("Exporting Busy: site-sensor ")) << shown;
    EXPECT_TRUE(Contains(shown, " rows read, 0% of the window, 0:")) << shown;
    EXPECT_TRUE(shown.ends_with(" elapsed")) << shown;
    EXPECT_GE(shownWidth, neededWidth) << shown;
    EXPECT_EQ(window.Core().Activity("Busy").ResultText(), "cancelled");
    EXPECT_FALSE(std::filesystem::exists(Busy));
}

// A tick that comes while Primary Connect waits in its login box runs once
// the box has closed, not beside it on the connection the box is about.
TEST_F(MainWindowDatabaseTest, TickDuringALoginBoxRunsWhenTheBoxHasClosed) {
    const std::string one = folder_.File("one.txt");
    WriteFileText(settings_,
                  DatabaseText(Source()) + GroupsText({{"1", GroupKeys("ASCII", one, {"A.Stage"},
                                                                       {{"Enable", "YES"},
                                                                        {"TypeInterval", "0"},
                                                                        {"Interval", "3600"}})}}));
    TfrmMain window(settings_);
    // Disconnected first, so Primary Connect opens its login box.
    Command(window, "PDBDisconnect1")->trigger();
    bool exportedMeanwhile = true;
    OnWindow("TExportLoginForm", [&](QWidget* dialog) {
        // A tick while the box is open must not export.
        window.Core().Scheduler().TimerEvent();
        exportedMeanwhile = std::filesystem::exists(one);
        Click(dialog, "btnCancel");
    });
    Command(window, "PDBConnect1")->trigger();
    EXPECT_FALSE(exportedMeanwhile);
    // Held ticks run when the program next waits for events, as its own loop does.
    QEventLoop idle;
    // The loop quits as soon as the file exists, polled every 10 ms, or after 5 s at most.
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (std::filesystem::exists(one))
            idle.quit();
    });
    check.start(10);
    QTimer::singleShot(5000, &idle, &QEventLoop::quit);
    idle.exec();
    EXPECT_TRUE(std::filesystem::exists(one));
    EXPECT_EQ(window.Core().Activity("1").ResultText(), "4 rows");
}

// A database host whose server has hung: it takes connections and never
// answers, until told to hang up or for 30 s.
class TSilentServer {
  public:
    // address is zeroed, so port 0 lets bind choose a free loopback port, which getsockname reads
    // back. A failed step is reported as a test failure, and the constructor carries on.
    TSilentServer() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            ADD_FAILURE() << "no listening socket";
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    TSilentServer(const TSilentServer&) = delete;
    TSilentServer& operator=(const TSilentServer&) = delete;
    // HangUp wakes Serve, join waits for it to return, and only then is the listener closed.
    ~TSilentServer() {
        HangUp();
        thread_.join();
        close(listener_);
    }
    int Port() const { return port_; }
    bool Accepted() const { return accepted_; }
    // Sets hangUp_ under the mutex, so Serve's wait predicate and HungUp both see it, and wakes a
    // Serve holding a client.
    void HangUp() {
        const std::lock_guard lock(mutex_);
        hangUp_ = true;
        wake_.notify_all();
    }

  private:
    // Polls for a connection in 50 ms steps until 30 s pass or HangUp is called. The first client
    // is accepted and held open without a reply until HangUp or the deadline, then closed. Serve
    // then returns, so only one connection is taken.
    void Serve() {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        pollfd waiting{listener_, POLLIN, 0};
        while (std::chrono::steady_clock::now() < until && !HungUp()) {
            if (poll(&waiting, 1, 50) != 1)
                continue;
            const int client = accept(listener_, nullptr, nullptr);
            accepted_ = true;
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, until, [this] { return hangUp_; });
            close(client);
            return;
        }
    }
    bool HungUp() {
        const std::lock_guard lock(mutex_);
        return hangUp_;
    }

    int listener_ = -1;
    int port_ = 0;
    // Atomic because the test thread reads it while Serve's thread sets it.
    std::atomic<bool> accepted_ = false;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool hangUp_ = false;
    std::thread thread_;
};

// While the connect of an export waits on a server that does not answer,
// the window answers: its Export menu opens and its Cancel Export is taken.
TEST_F(MainWindowDatabaseTest, WindowAnswersWhileTheConnectHangs) {
    WriteFileText(
        settings_,
        DatabaseText(Source()) +
            GroupsText({{"1", GroupKeys("ASCII", folder_.File("one.txt"), {"A.Stage"})}}));
    TSilentServer server;
    // HUNG points a Postgres driver at the silent server's port.
    Source().Config().AddDsn({"HUNG",
                              {{"Driver", PostgresDriverName},
                               {"Servername", "127.0.0.1"},
                               {"Port", std::to_string(server.Port())},
                               {"Database", "nerovale"}}});
    TfrmMain window(settings_);
    window.show();
    TDatabases& databases = window.Core().Databases();
    // The primary is switched to HUNG after start-up, so the export's own connect is the one that
    // hangs.
    databases.Primary().Disconnect();
    databases.Primary().Alias = "HUNG";

    QElapsedTimer clock;
    clock.start();
    qint64 clickedAt = -1;
    bool cancelTaken = false;
    std::string shown;
    QTimer clicker;
    clicker.setInterval(10);
    // Once the server has accepted and the progress label shows group 1, the timer opens the
    // Export menu (third in the menu bar) with the mouse. It then clicks Cancel Export in it,
    // notes whether the cancel was taken, and lets the server hang up.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        auto* text = window.findChild<QLabel*>("lblExportProgress");
        if (!server.Accepted() || !text->text().startsWith("Exporting 1"))
            return;
        clicker.stop();
        clickedAt = clock.elapsed();
        shown = text->text().toStdString();
        QMenuBar* bar = window.menuBar();
        QAction* exportMenu = bar->actions()[2];
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(exportMenu).center());
        QMenu* menu = exportMenu->menu();
        if (!WaitFor([menu] { return menu->isVisible(); }))
            return;
        QTest::mouseClick(menu, Qt::LeftButton, {},
                          menu->actionGeometry(Command(window, "ExportCancel1")).center());
        cancelTaken = window.Core().Scheduler().Progress().CancelRequested();
        server.HangUp();
    });
    clicker.start();
    window.Core().Scheduler().ExportNow({"1"});
    const qint64 ended = clock.elapsed();

    ASSERT_GE(clickedAt, 0) << "the server never saw the connect";
    EXPECT_TRUE(cancelTaken);
    EXPECT_TRUE(shown.starts_with("Exporting 1, 0 rows read, 0:")) << shown;
    // The export ended when the server hung up, not when a timeout ran out.
    EXPECT_LT(ended, 20000);
    // The cancelled export writes no file, leaves the primary unconnected and raises an error box,
    // and Cancel Export is disabled again.
    EXPECT_FALSE(std::filesystem::exists(folder_.File("one.txt")));
    EXPECT_FALSE(databases.PrimaryConnected());
    ASSERT_FALSE(answers_.requests.empty());
    EXPECT_EQ(answers_.requests[0].kind, TModalRequest::TKind::Error);
    EXPECT_FALSE(Command(window, "ExportCancel1")->isEnabled());
}

} // namespace
