/*
 * Drives the Export Parameters window through its named widgets against a fixture database with
 * two sites, and checks what reaches the main window's group set, the group store and the settings
 * file. Each test writes a settings file, builds the main window with a clock the test can move,
 * and opens the form either directly through Open or from a main-window command whose dialog is
 * handled by an OnWindow callback. Modal questions go to a scripted answer list, so a test chooses
 * each answer beforehand and afterwards compares the texts that were asked. The small helpers
 * above the tests look up widgets by object name and turn tree, list, combo and menu contents into
 * strings for plain comparison.
 */
#include "tests/core/CoreTestSupport.h"
#include "tests/dbfixture/Process.h"
#include "tests/window/EditorChild.h"
#include "tests/window/WindowTestSupport.h"

#include "app/core/AppCore.h"
#include "app/core/MainThread.h"
#include "app/core/SettingsLock.h"
#include "app/window/ExportForm.h"
#include "app/window/MainWindow.h"
#include "app/window/SiteSensorFrame.h"
#include "settings/GroupStore.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A missing widget is only a non-fatal expectation that names the object, so the test goes on and
// the caller receives nullptr.
template <class TWidget> TWidget* Get(QWidget* window, const char* name) {
    auto* widget = window->findChild<TWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

void Press(QWidget* window, const char* button) {
    // Uses click() rather than a mouse event, so the button's clicked signal fires whether or not
    // the window is active or the button is visible on screen.
    Get<QPushButton>(window, button)->click();
}

void SetText(QWidget* window, const char* box, const std::string& text) {
    // setText replaces the whole text at once and emits no key events. Handlers tied to typing or
    // to leaving the box, which typeAndLeave and the keyClicks tests exercise, are therefore not
    // reached from here.
    Get<QLineEdit>(window, box)->setText(QString::fromStdString(text));
}

void SetChoice(QWidget* window, const char* box, const std::string& text) {
    // An editable combo takes the text even when no item has it, which is how dates and filters
    // not in the list are entered. A fixed combo can only select an item: findText returns -1 for
    // an unknown text, and setCurrentIndex(-1) then leaves no item selected.
    auto* combo = Get<QComboBox>(window, box);
    if (combo->isEditable())
        combo->setCurrentText(QString::fromStdString(text));
    else
        combo->setCurrentIndex(combo->findText(QString::fromStdString(text)));
}

// OK on a setup dialog, which must then close.
void Ok(QWidget* dialog) {
    // The caller must pass a QDialog, because the recovery below casts to one without checking.
    Click(dialog, "btnOK");
    // Visibility after the click tells whether OK was accepted. The dialogs' own checks are
    // expected to keep a dialog open when they refuse it.
    if (dialog->isVisible()) {
        ADD_FAILURE() << dialog->objectName().toStdString() << " refused OK";
        // The dialog is rejected so that its modal loop ends and the test does not wait for ever
        // on a dialog left open.
        static_cast<QDialog*>(dialog)->reject();
    }
}

std::string Current(QWidget* window, const char* box) {
    // Returns the shown text, which for an editable combo may be text typed in rather than a list
    // item.
    return Get<QComboBox>(window, box)->currentText().toStdString();
}

// The texts of the tree, a line per node, indented by level; the nodes a
// filter hides are left out.
std::string TreeText(QWidget* form) {
    // Example of the output: site A at level 0 with sensors Rain and Stage at level 1 gives "A\n
    // Rain\n  Stage\n", two spaces for each level.
    std::string text;
    // Held in a std::function so that the lambda can call itself; a plain auto lambda cannot name
    // itself inside its own body.
    const std::function<void(QTreeWidgetItem*, int)> add = [&](QTreeWidgetItem* item, int level) {
        // A hidden node drops its whole subtree, so a filtered-out site also hides its sensors
        // even if they are not hidden themselves.
        if (item->isHidden())
            return;
        text +=
            std::string(static_cast<size_t>(level) * 2, ' ') + item->text(0).toStdString() + "\n";
        for (int i = 0; i < item->childCount(); ++i)
            add(item->child(i), level + 1);
    };
    // Walks the top-level items in their display order, so the string also checks the order of
    // sites and sensors.
    auto* tree = Get<QTreeWidget>(form, "tvwLeftTree");
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        add(tree->topLevelItem(i), 0);
    return text;
}

QTreeWidgetItem* TreeItem(QWidget* form, const std::string& root) {
    auto* tree = Get<QTreeWidget>(form, "tvwLeftTree");
    // Without Qt::MatchRecursive, findItems searches only the top-level items in column 0, so root
    // must be the name of a first-level node such as a site, not a sensor.
    const QList<QTreeWidgetItem*> found =
        tree->findItems(QString::fromStdString(root), Qt::MatchExactly);
    // Exactly one match is expected. If there is none, QList::value(0) returns a null pointer
    // instead of reading past the end.
    EXPECT_EQ(found.size(), 1) << root;
    return found.value(0);
}

std::vector<std::string> Entries(QWidget* form) {
    std::vector<std::string> entries;
    auto* list = Get<QListWidget>(form, "lbxSiteSensor");
    // Entries come back in the list's row order, which the move-up and move-down checks depend on.
    for (int i = 0; i < list->count(); ++i)
        entries.push_back(list->item(i)->text().toStdString());
    return entries;
}

std::vector<std::string> Captions(QMenu* menu) {
    std::vector<std::string> captions;
    // A disabled action gets " (off)", so a single list comparison checks both the captions and
    // which items are enabled.
    for (const QAction* action : menu->actions())
        captions.push_back(action->text().toStdString() + (action->isEnabled() ? "" : " (off)"));
    return captions;
}

QAction* MenuItem(QWidget* form, const char* menu, const char* caption) {
    // Compares the whole action text, so the caption must be written exactly as the action holds
    // it.
    for (QAction* action : Get<QMenu>(form, menu)->actions()) {
        if (action->text() == caption)
            return action;
    }
    // Reports the caption that was not found and returns nullptr; a caller that triggers the
    // result right away stops the test there.
    ADD_FAILURE() << caption;
    return nullptr;
}

// A group of the fixture's day exported every hour.
TKeys Hourly(const std::string& format, const std::string& output,
             const std::vector<std::string>& sites, TKeys extra = {}) {
    // 3600 seconds is one hour. TypeInterval "0" is the same type that the "1 Hour" choice stores
    // in OnlyAnEnteredIntervalIsStored.
    extra.emplace_back("TypeInterval", "0");
    extra.emplace_back("Interval", "3600");
    // The extra keys given by the caller come before these two in the list passed to GroupKeys.
    return GroupKeys(format, output, sites, extra);
}

// The fixture's database with its two sites, and a settings file naming it.
class ExportFormTest : public SqliteDsnTest {
  protected:
    void SetUp() override {
        // The base fixture runs first so that Source() exists; CoreRows then fills in the sites,
        // sensors and readings that every tree and export check below expects.
        SqliteDsnTest::SetUp();
        Source().Database().Execute(CoreRows);
    }
    void WriteGroups(const std::vector<std::pair<std::string, TKeys>>& groups) {
        // With no groups only the database section is written, which gives the window a file with
        // nothing to edit.
        WriteFileText(settings_,
                      DatabaseText(Source()) + (groups.empty() ? "" : GroupsText(groups)));
    }
    TfrmMain& Window() {
        // Each call builds a new main window and drops any earlier one. The clock lambda reads
        // now_ on each call, so a test that assigns now_ later moves the scheduler's time without
        // rebuilding anything.
        window_ = std::make_unique<TfrmMain>(settings_, [this] { return now_; });
        return *window_;
    }
    // The window opened beside the main window, once it has connected and
    // offers its views.
    std::unique_ptr<TExportForm> Open(TfrmMain& window) {
        // The form gets the main window as parent and shares its core, so saves are seen in
        // window.Core() without further steps.
        auto form = std::make_unique<TExportForm>(&window, window.Core(), [] {});
        form->show();
        // A non-fatal check: if the views never arrive the form is still returned, and the test's
        // own checks then report what is missing.
        EXPECT_TRUE(WaitFor([&] { return Get<QComboBox>(form.get(), "cbxView")->count() > 0; }));
        return form;
    }
    std::vector<std::string> Asked() const {
        // Only the texts are returned. Tests that also care about the kind of question read
        // answers_.requests directly.
        std::vector<std::string> texts;
        for (const TModalRequest& request : answers_.requests)
            texts.push_back(request.text);
        return texts;
    }

    // Declared before settings_ because settings_ is initialised from folder_.File, and members
    // are initialised in declaration order.
    TempFolder folder_;
    // The settings file lives in the temporary folder, so each test starts from its own file.
    std::string settings_ = folder_.File("ZURarezi.NFG");
    TScriptedAnswers answers_;
    // A fixed time of 09:30. Tests that move it to 10:00:01 have crossed the next hour boundary,
    // which makes an hourly group due.
    TimeValue now_ = At(2026, 12, 13, 9, 30, 0);
    // Declared last, so it is destroyed first and the main window is gone before the scripted
    // answers and the temporary folder are torn down.
    std::unique_ptr<TfrmMain> window_;
};

// A new group made in the window, with its sites chosen from the tree and
// its options set in ASCII Setup, is in the main window's group set while the
// window is open, in the settings file once it closes, and exports on its
// schedule and with Export Data.
TEST_F(ExportFormTest, NewGroupFromTheTreeExportsOnItsScheduleAndOnDemand) {
    // No groups, so the New button creates the first group and the details start disabled.
    WriteGroups({});
    TfrmMain& window = Window();
    const std::string output = folder_.File("out") + "/new";
    // Only the folder is created; the output file itself must come from the export.
    std::filesystem::create_directories(folder_.File("out"));
    // Set at the end of the callback, so the assertion after the trigger proves the callback ran
    // to its end.
    bool walked = false;
    OnWindow("TExportForm", [&](QWidget* form) {
        // Ten is the number of views listed in ViewChangeRebuildsTheTreeWithoutQueryingAgain, so
        // this waits until the form has finished connecting.
        ASSERT_TRUE(WaitFor([form] { return Get<QComboBox>(form, "cbxView")->count() == 10; }));
        EXPECT_FALSE(Get<QWidget>(form, "gbxDetails")->isEnabled());
        Press(form, "btnNew");
        EXPECT_EQ(Current(form, "cbxGroup"), "1");
        EXPECT_TRUE(Get<QWidget>(form, "gbxDetails")->isEnabled());
        EXPECT_EQ(TreeText(form), "A\n  Rain\n  Stage\nB\n  Flow\n");

        Get<QCheckBox>(form, "chkEnable")->setChecked(true);
        SetText(form, "edtOutputFile", output);
        SetChoice(form, "cbxDateFrom", "01/05/2004 10:00:00");
        SetChoice(form, "cbxDateTo", "01/05/2004 14:00:00");
        // radTimeBound2 is "Start >= and <= End", so readings at both 10:00 and 14:00 are in the
        // window.
        Get<QRadioButton>(form, "radTimeBound2")->click();
        // Selecting the site rather than a sensor makes Add take every sensor under it, which here
        // gives two entries.
        Get<QTreeWidget>(form, "tvwLeftTree")->setCurrentItem(TreeItem(form, "A"));
        EXPECT_TRUE(TreeItem(form, "A")->isExpanded());
        Press(form, "btnAdd");
        EXPECT_EQ(Entries(form), (std::vector<std::string>{"A.Rain", "A.Stage"}));

        // Registered before Configure is pressed because the ASCII Setup dialog runs modally
        // inside that click; the callback is how the test reaches it.
        OnWindow("TAsciiForm", [](QWidget* dialog) {
            Get<QCheckBox>(dialog, "chkHeader")->setChecked(false);
            // Turning the header off and choosing this date format and comma give the exact file
            // text expected further down.
            SetChoice(dialog, "cbxDateFormat", "YYYY/MM/DD");
            SetChoice(dialog, "cbxSeparator", "COMMA");
            Ok(dialog);
        });
        Press(form, "btnConfigure");
        Press(form, "btnSave");
        // Save added the ".txt" extension to the typed path and wrote it back into the box.
        EXPECT_EQ(Get<QLineEdit>(form, "edtOutputFile")->text().toStdString(), output + ".txt");
        // Handed back at once: the schedule knows the group while the window is open.
        EXPECT_EQ(window.Core().Table().Names, std::vector<std::string>{"1"});
        // The scheduler's text names the group, so it already counts the new enabled group before
        // the window closes.
        EXPECT_EQ(window.Core().Scheduler().PollGroupText(), "1");
        Press(form, "btnClose");
        walked = true;
    });
    window.findChild<QAction*>("OptionsEditSetup1")->trigger();
    ASSERT_TRUE(walked);
    // The extension Save added is said.
    EXPECT_EQ(Asked(), std::vector<std::string>{"Output File saved as \"" + output + ".txt\"."});
    EXPECT_EQ(answers_.requests.at(0).kind, TModalRequest::TKind::Information);
    const std::string file = ReadFileText(settings_);
    EXPECT_NE(file.find("[Pollgroup:1]"), std::string::npos) << file;
    EXPECT_NE(file.find("DateFormat=YYYY/MM/DD"), std::string::npos) << file;

    // The sensors one after the other, both ends of the window included.
    const std::string expected = "2004/01/05,10:00:00,0.0\r\n2004/01/05,11:00:00,2.5\r\n"
                                 "2004/01/05,12:00:00,1.0\r\n2004/01/05,13:00:00,0.5\r\n"
                                 "2004/01/05,10:00:00,1.20\r\n2004/01/05,11:00:00,1.30\r\n"
                                 "2004/01/05,12:00:00,1.40\r\n2004/01/05,13:00:00,1.50\r\n"
                                 "2004/01/05,14:00:00,1.60\r\n";
    // One second past 10:00 makes the hourly group due.
    now_ = At(2026, 12, 13, 10, 0, 1);
    window.Core().Scheduler().TimerEvent();
    // The scheduled export wrote the rain rows and then the stage rows. The stage's 14:00 row
    // shows that the inclusive end was used.
    EXPECT_EQ(ReadFileText(output + ".txt"), expected);

    std::filesystem::remove(output + ".txt");
    // Start is set back to the first hour and written to the group store, so the on-demand export
    // reads the same window as the scheduled one. Without this, a start moved by the scheduled
    // export would give a different file.
    window.Core().Table().Records[0].Start = "01/05/2004 10:00:00";
    window.Core().Engine().GroupStore().PutGroup(window.Core().Table().Records[0], 0);
    OnWindow("TfrmPoll", [](QWidget* dialog) {
        // The poll dialog is answered with the first group selected and OK.
        dialog->findChild<QListWidget*>("lbxPollGroups")->item(0)->setSelected(true);
        Click(dialog, "btnOK");
    });
    // Export Data writes the file again after it was removed, and the content must match the
    // scheduled run.
    window.ExportData();
    EXPECT_EQ(ReadFileText(output + ".txt"), expected);
}

// A Save that a test refuses shows its message, puts the focus on the
// control it names, and leaves the group set, the store and the file as
// they were.
TEST_F(ExportFormTest, RefusedSaveKeepsTheFocusOnTheControlAndChangesNothing) {
    // One saved ASCII group, so each refused change starts from the same record.
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    // A copy taken before any case runs; every case is compared with it.
    const TIniRecord recordBefore = window.Core().Table().Records[0];
    struct TCase {
        std::string name;
        std::function<void(QWidget*)> change;
        std::string message;
        const char* focus;
    };
    const std::vector<TCase> cases = {
        {"no output file", [](QWidget* f) { SetText(f, "edtOutputFile", ""); },
         "Please assign Output File name.", "edtOutputFile"},
        {"no entries", [](QWidget* f) { Press(f, "btnRemoveAll"); },
         "Please select Sites and Sensors.", "lbxSiteSensor"},
        {"empty entered interval",
         [](QWidget* f) {
             // "As Entered:" enables the interval box, and 00:00:00 there is a zero interval.
             SetChoice(f, "cbxInterval", "As Entered:");
             SetText(f, "edtInterval", "00:00:00");
         },
         "Export Interval must be greater than zero.", "edtInterval"},
        {"missing records without data interval",
         [](QWidget* f) {
             // The interval is made nonzero while the box is checked, then zeroed, and the box is
             // checked once more. Save then sees Add Missing Records checked together with a zero
             // Data Interval.
             SetText(f, "edtDataInterval", "00:15:00");
             Get<QCheckBox>(f, "chkMissingRecords")->setChecked(true);
             SetText(f, "edtDataInterval", "00:00:00");
             Get<QCheckBox>(f, "chkMissingRecords")->setChecked(true);
         },
         "Add Missing records checked, but Data Interval is 00:00:00. \r\nPlease specify a Data "
         "Interval.",
         "edtDataInterval"},
        {"stop before start",
         [](QWidget* f) {
             // "Now" is later than "Yesterday", so the start comes after the stop. The focus goes
             // to the start box.
             SetChoice(f, "cbxDateFrom", "Now");
             SetChoice(f, "cbxDateTo", "Yesterday");
         },
         "Start time must be earlier than Stop time.", "cbxDateFrom"},
        {"a start that is no time",
         [](QWidget* f) { SetChoice(f, "cbxDateFrom", "13/45/2004 10:00:00"); },
         "Invalid date!  Please enter date in \r\nthe format mm/dd/yyyy HH:MM:SS.", "cbxDateFrom"},
        {"a line feed in the run box",
         [](QWidget* f) { SetText(f, "edtRun", "notify\n[Pollgroup:2]\nRun=touch MARK"); },
         "\"Run\" cannot hold a line feed (0x0A).", "edtRun"},
        {"a control character in the filter file box",
         [](QWidget* f) { SetText(f, "edtFilterFile", "north\x01.flt"); },
         "\"FilterFile\" cannot hold a control character (0x01).", "edtFilterFile"},
    };
    // Each case gets a new form, so a change left over from an earlier case cannot decide the next
    // one.
    for (const TCase& c : cases) {
        std::unique_ptr<TExportForm> form = Open(window);
        // Read after opening, so the check below covers only what this Save did to the file.
        const std::string fileBefore = ReadFileText(settings_);
        // An empty script before the change means Asked() below holds only the refusal this case
        // caused.
        answers_.Script({});
        c.change(form.get());
        Press(form.get(), "btnSave");
        EXPECT_EQ(Asked(), std::vector<std::string>{c.message}) << c.name;
        // The refusal puts the focus on the control the message names.
        EXPECT_EQ(form->focusWidget(), Get<QWidget>(form.get(), c.focus)) << c.name;
        EXPECT_FALSE(form->Editor().IsSaved()) << c.name;
        EXPECT_EQ(window.Core().Table().Records[0], recordBefore) << c.name;
        EXPECT_EQ(window.Core().Engine().GroupStore().GetGroup(0), recordBefore) << c.name;
        // The group set, the store and the file all keep their earlier content.
        EXPECT_EQ(ReadFileText(settings_), fileBefore) << c.name;
        // Given up: the window closes without writing the refused fields.
        answers_.Script({{true, {}}});
        form->reject();
    }
}

// The settle time box shows the group's settle time, says what it is for, and
// a changed one is saved into the group set, the store and the settings file.
TEST_F(ExportFormTest, SettleTimeIsShownAndSaved) {
    // Group 1 has a settle time of ten minutes, group 2 has none, so switching groups shows
    // whether the box follows the shown group.
    WriteGroups(
        {{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"}, {{"SettleTime", "00:10:00"}})},
         {"2", Hourly("ASCII", folder_.File("two.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    auto* box = Get<QLineEdit>(f, "edtSettleTime");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text().toStdString(), "00:10:00");
    EXPECT_TRUE(box->toolTip().contains("late readings are exported once"))
        << box->toolTip().toStdString();
    SetChoice(f, "cbxGroup", "2");
    // A group without SettleTime shows zero.
    EXPECT_EQ(box->text().toStdString(), "00:00:00");
    // Back to group 1 before editing, so the edit and the save below belong to group 1.
    SetChoice(f, "cbxGroup", "1");

    SetText(f, "edtSettleTime", "00:20:00");
    // Editing the box alone marks the group unsaved.
    EXPECT_FALSE(form->Editor().IsSaved());
    Press(f, "btnSave");
    EXPECT_TRUE(form->Editor().IsSaved());
    // 00:20:00 is 20 × 60 = 1200 seconds, which is the value the record holds.
    EXPECT_EQ(window.Core().Table().Records[0].SettleTime, 1200);
    EXPECT_EQ(window.Core().Engine().GroupStore().GetGroup(0).SettleTime, 1200);
    // Closing after the save writes nothing more; the file checks below read what Save wrote.
    form->reject();
    const std::string saved = ReadFileText(settings_);
    // The CRLF pairs around the key require an exact line in the file, not a longer value that
    // starts with the same text.
    EXPECT_NE(saved.find("\r\nSettleTime=00:20:00\r\n"), std::string::npos) << saved;
    EXPECT_EQ(saved.find("SettleTime=00:10:00"), std::string::npos) << saved;
}

// Configure... opens the format's dialog on the group store's options of the
// shown group and puts what OK hands back into the window's copy, which Save
// takes into the store.
TEST_F(ExportFormTest, ConfigureShowsTheStoredOptionsAndStoresTheDialogs) {
    // The groups are written in the order S, A, E, so their indices 0, 1 and 2 are what each
    // case's group field selects.
    WriteGroups({{"S", Hourly("SHEF", folder_.File("s.shf"), {"A.Stage"})},
                 {"A", Hourly("ASCII", folder_.File("a.txt"), {"A.Stage"})},
                 {"E", Hourly("EXCEL", folder_.File("e.xls"), {"A.Stage"})}});
    TfrmMain& window = Window();
    TGroupStore& store = window.Core().Engine().GroupStore();
    // Casts back to TExportForm to reach the editor's copy of the options that Configure writes
    // into.
    const auto shown = [](QWidget* form) -> TGroupEditor& {
        return static_cast<TExportForm*>(form)->Editor();
    };
    struct TCase {
        std::string name;
        int group;
        std::function<void()> stored;
        const char* dialog;
        std::function<void(QWidget*)> act;
        std::function<void(QWidget* form)> expect;
    };
    // Each case gives a group index, a change made to the store beforehand, the dialog class
    // expected, what to do in it, and what the form's copy must then hold.
    const std::vector<TCase> cases = {
        {"lower-case .e shows as .E and disables Align Data", 0,
         [&] {
             TShefRec o = store.GetShefOptions(0);
             // A lower-case format is stored so that the dialog can be seen to show it in upper
             // case.
             o.SHEFFormat = ".e";
             store.PutShefOptions(o, 0);
         },
         "TShefForm",
         [](QWidget* d) {
             // The stored ".e" shows as ".E".
             EXPECT_EQ(Current(d, "cbxFormat"), ".E");
             Ok(d);
         },
         [&](QWidget* form) {
             EXPECT_EQ(shown(form).ShefOptions().SHEFFormat, ".E");
             // With ".E" as the SHEF format, Align Data is disabled on the form.
             EXPECT_FALSE(Get<QCheckBox>(form, "chkAlignData")->isEnabled());
         }},
        {"right digits 12 selects nothing until a digit is chosen", 0,
         [&] {
             TShefRec o = store.GetShefOptions(0);
             // 12 is not one of the dialog's choices, so the box starts with nothing selected.
             o.RightDigits = 12;
             store.PutShefOptions(o, 0);
         },
         "TShefForm",
         [](QWidget* d) {
             EXPECT_EQ(Current(d, "cbxShefRight"), "");
             SetChoice(d, "cbxShefRight", "3");
             Ok(d);
         },
         [&](QWidget* form) { EXPECT_EQ(shown(form).ShefOptions().RightDigits, 3); }},
        {"EXCEL caption, no separators, the tab kept", 2, [] {}, "TAsciiForm",
         [](QWidget* d) {
             EXPECT_EQ(d->windowTitle().toStdString(), "EXCEL Setup");
             // EXCEL uses the ASCII dialog with its own title and the separator group hidden.
             EXPECT_TRUE(Get<QWidget>(d, "gbxSeparator")->isHidden());
             Ok(d);
         },
         [&](QWidget* form) { EXPECT_EQ(shown(form).AsciiOptions("EXCEL").Separator, "\t"); }},
        {"BLANKSPACE with its blanks", 1, [] {}, "TAsciiForm",
         [](QWidget* d) {
             EXPECT_EQ(d->windowTitle().toStdString(), "ASCII Setup");
             // BLANKSPACE enables the count box, and the stored separator becomes "BLANK" together
             // with the chosen count of 4.
             SetChoice(d, "cbxSeparator", "BLANKSPACE");
             EXPECT_TRUE(Get<QComboBox>(d, "cbxBlank")->isEnabled());
             SetChoice(d, "cbxBlank", "4");
             Ok(d);
         },
         [&](QWidget* form) {
             EXPECT_EQ(shown(form).AsciiOptions("ASCII").Separator, "BLANK");
             EXPECT_EQ(shown(form).AsciiOptions("ASCII").BlankNum, 4);
         }},
        {"Use Custom Header disables the header list", 1, [] {}, "TAsciiForm",
         [](QWidget* d) {
             Get<QCheckBox>(d, "chkHeader")->setChecked(true);
             Get<QCheckBox>(d, "chkCustomHdr")->setChecked(true);
             // Use Custom Header disables the list of header parameters.
             EXPECT_FALSE(Get<QWidget>(d, "chklstHdrparams")->isEnabled());
             Ok(d);
         },
         [&](QWidget* form) { EXPECT_TRUE(shown(form).AsciiOptions("ASCII").CustomHeader); }},
        {"Output Header off keeps the header fields", 1,
         [&] {
             TASCIIRec o = store.GetAsciiOptions(1, "ASCII");
             o.OutputHeader = true;
             o.OutputSiteID = true;
             o.HeaderText = true;
             store.PutAsciiOptions(o, 1, "ASCII");
         },
         "TAsciiForm",
         [](QWidget* d) {
             Get<QCheckBox>(d, "chkHeader")->setChecked(false);
             Ok(d);
         },
         [&](QWidget* form) {
             const TASCIIRec o = shown(form).AsciiOptions("ASCII");
             EXPECT_FALSE(o.OutputHeader);
             EXPECT_TRUE(o.OutputSiteID);
             EXPECT_TRUE(o.HeaderText);
         }},
        {"Cancel changes nothing", 1,
         [&] {
             TASCIIRec o = store.GetAsciiOptions(1, "ASCII");
             // A string, not a literal: GCC 12 warns falsely (-Wrestrict) on the literal.
             o.Separator = std::string(";");
             store.PutAsciiOptions(o, 1, "ASCII");
         },
         "TAsciiForm",
         [](QWidget* d) {
             SetChoice(d, "cbxSeparator", "TAB");
             // Cancel throws away the TAB choice, so the form's copy keeps the semicolon from the
             // store.
             Click(d, "btnCancel");
         },
         [&](QWidget* form) { EXPECT_EQ(shown(form).AsciiOptions("ASCII").Separator, ";"); }},
    };
    for (const TCase& c : cases) {
        // Applies the case's store change first, so the snapshots just below include it.
        c.stored();
        // Snapshots taken before the form opens. Configure only changes the form's copy, and
        // without Save the store must still match them.
        const TASCIIRec ascii = store.GetAsciiOptions(c.group, "ASCII");
        const TShefRec shef = store.GetShefOptions(c.group);
        std::unique_ptr<TExportForm> form = Open(window);
        // Switches to the case's group by index, which follows the order of the groups in the
        // file.
        Get<QComboBox>(form.get(), "cbxGroup")->setCurrentIndex(c.group);
        bool opened = false;
        // Sets opened so that a dialog of a different class, or none at all, shows up as a
        // failure.
        OnWindow(c.dialog, [&](QWidget* dialog) {
            opened = true;
            c.act(dialog);
        });
        Press(form.get(), "btnConfigure");
        EXPECT_TRUE(opened) << c.name;
        c.expect(form.get());
        // The store is unchanged after Configure.
        EXPECT_EQ(store.GetAsciiOptions(c.group, "ASCII"), ascii) << c.name;
        EXPECT_EQ(store.GetShefOptions(c.group), shef) << c.name;
        // Closing the form ends the case without a Save.
        form->reject();
    }
}

// The view choice arranges the catalogue already read: with the sites
// table gone, a query would find nothing, yet the tree shows the basins.
TEST_F(ExportFormTest, ViewChangeRebuildsTheTreeWithoutQueryingAgain) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    // The full tree while the catalogue tables still hold their rows.
    EXPECT_EQ(TreeText(form.get()), "A\n  Rain\n  Stage\nB\n  Flow\n");
    std::vector<std::string> views;
    auto* view = Get<QComboBox>(form.get(), "cbxView");
    for (int i = 0; i < view->count(); ++i) {
        views.push_back(view->itemText(i).toStdString());
        // Every view has an icon.
        EXPECT_FALSE(view->itemIcon(i).isNull()) << i;
    }
    EXPECT_EQ(views, (std::vector<std::string>{
                         "View By Stations", "View By Sensors", "View By Basin", "View By District",
                         "View By City", "View By County", "View By State", "View By Country",
                         "View By Primary Channel", "View By Random Channel"}));

    // The site tables are emptied after the first read. Any tree that still shows the basins must
    // have been built from the catalogue already in memory.
    Source().Database().Execute("DELETE FROM NV_SITESENSORS; DELETE FROM NV_SITES;");
    // Index 2 is "View By Basin", which puts each basin above its sites and sensors.
    view->setCurrentIndex(2);
    EXPECT_EQ(TreeText(form.get()), "Nero\n  B\n    Flow\nUpper Vale\n  A\n    Rain\n    Stage\n");
    // Index 1 is "View By Sensors", which lists each sensor name with the sites that have it.
    view->setCurrentIndex(1);
    EXPECT_EQ(TreeText(form.get()), "Flow\n  B\nRain\n  A\nStage\n  A\n");
    // No error or question was raised, although a new query would have found empty tables.
    EXPECT_TRUE(Asked().empty());
}

// A filter file limits what the tree offers, whether typed or chosen with its
// "Browse..."; a name of no file is refused and the tree stays as it was.
TEST_F(ExportFormTest, FilterFileLimitsTheTreeAndAMissingOneIsRefused) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    const std::string filter = folder_.File("nero.flt");
    // A filter that keeps only the sites of basin Nero. In the fixture that is site B alone.
    WriteFileText(filter, "NV_SITES.BASIN = 'Nero'\n");
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    auto* box = Get<QLineEdit>(f, "edtFilterFile");
    // Clears the box, types each character and presses Return, so the box's own key and commit
    // handling runs rather than a direct setText.
    const auto typeAndLeave = [box](const std::string& text) {
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, QString::fromStdString(text));
        QTest::keyClick(box, Qt::Key_Return);
    };

    typeAndLeave(filter);
    // Only site B and its sensor remain.
    EXPECT_EQ(TreeText(f), "B\n  Flow\n");
    EXPECT_TRUE(Asked().empty());

    typeAndLeave(folder_.File("none.flt"));
    // A missing file is refused with a message and nothing else changes.
    EXPECT_EQ(Asked(), std::vector<std::string>{
                           "Invalid Filter file or file does not exist.  Please try again."});
    // The focus goes to the Browse button next to the box.
    EXPECT_EQ(f->focusWidget(), Get<QWidget>(f, "btnFilterFile"));
    EXPECT_EQ(TreeText(f), "B\n  Flow\n");

    // An empty box removes the filter and brings back the full tree.
    typeAndLeave("");
    EXPECT_EQ(TreeText(f), "A\n  Rain\n  Stage\nB\n  Flow\n");
    // The open-file dialog is scripted to return the filter file, so Browse fills the box with it.
    answers_.Script({{true, filter}});
    Press(f, "btnFilterFile");
    ASSERT_EQ(answers_.requests.size(), 1u);
    const TModalRequest& asked = answers_.requests[0];
    EXPECT_EQ(asked.kind, TModalRequest::TKind::OpenFile);
    EXPECT_EQ(asked.title, "Open File");
    EXPECT_EQ(asked.filter, "Text files (*.txt)|*.TXT|SHEF files (*.shf)|*.shf|EXCEL files "
                            "(*.xls)|*.xls|Filter files (*.flt)|*.flt|All Files (*.*)|*.*");
    // The filter list counts from 0: Text 0, SHEF 1, EXCEL 2, Filter 3. So 3 preselects "Filter
    // files" in the dialog.
    EXPECT_EQ(asked.selectedFilter, 3);
    EXPECT_EQ(box->text().toStdString(), filter);
    EXPECT_EQ(TreeText(f), "B\n  Flow\n");
    // A filter file chosen with Browse counts as an unsaved change to the group.
    EXPECT_FALSE(form->Editor().IsSaved());

    answers_.Script({{true, folder_.File("out")}});
    // The folder dialog returns a folder, and the output box then ends with a path separator for a
    // file name to be typed after it.
    Press(f, "btnOutputFile");
    EXPECT_EQ(answers_.requests[0].kind, TModalRequest::TKind::Folder);
    // It opens where the output file lies.
    EXPECT_EQ(answers_.requests[0].folder,
              std::filesystem::path(folder_.File("one.txt")).parent_path().string());
    EXPECT_EQ(Get<QLineEdit>(f, "edtOutputFile")->text().toStdString(), folder_.File("out") + "/");
}

// The selection list's buttons, double-clicks and pop-up menus, and the
// group list's pop-up menu.
TEST_F(ExportFormTest, SelectionCommandsAndPopUpMenus) {
    // The group already lists B.Flow, so the adds below can be checked against an entry that
    // exists.
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"B.Flow"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    // The group menu has all four items enabled.
    EXPECT_EQ(Captions(Get<QMenu>(f, "mnuGroups")),
              (std::vector<std::string>{"New", "Save", "Delete", "Clear All"}));
    // Save is disabled in the selection menu.
    EXPECT_EQ(Captions(Get<QMenu>(f, "mnuSiteSensor")),
              (std::vector<std::string>{"Add", "Save (off)", "Delete", "Clear All"}));
    EXPECT_TRUE(form->Editor().IsSaved());

    auto* tree = Get<QTreeWidget>(f, "tvwLeftTree");
    // Child 1 of site A is Stage, which is the sensor the double-click and the Add item then act
    // on.
    tree->setCurrentItem(TreeItem(f, "A")->child(1));
    emit tree->itemDoubleClicked(tree->currentItem(), 0);
    MenuItem(f, "mnuSiteSensor", "Add")->trigger();
    // Both the double-click and Add acted on Stage, yet it is listed only once.
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"B.Flow", "A.Stage"}));
    Press(f, "btnAddAll");
    // Add All puts in only A.Rain, so entries already listed are not added again.
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"B.Flow", "A.Stage", "A.Rain"}));
    EXPECT_FALSE(form->Editor().IsSaved());

    auto* list = Get<QListWidget>(f, "lbxSiteSensor");
    list->setCurrentRow(2);
    Press(f, "btnMoveUp");
    Press(f, "btnMoveUp");
    // From [B.Flow, A.Stage, A.Rain] with row 2 selected, the first move up gives [B.Flow, A.Rain,
    // A.Stage] and the second gives [A.Rain, B.Flow, A.Stage].
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"A.Rain", "B.Flow", "A.Stage"}));
    Press(f, "btnMoveDown");
    // Move down takes A.Rain from row 0 to row 1, and the selection goes with it.
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"B.Flow", "A.Rain", "A.Stage"}));
    EXPECT_EQ(list->currentRow(), 1);

    // No for the question the double-click asks, then Yes for the menu's Delete.
    answers_.Script({{false, {}}, {true, {}}});
    // The double-click asks about deleting the entry, and the No answer keeps it.
    emit list->itemDoubleClicked(list->item(1));
    MenuItem(f, "mnuSiteSensor", "Delete")->trigger();
    // The Yes answer on Delete removed A.Rain, which was the current row.
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"B.Flow", "A.Stage"}));
    EXPECT_EQ(Asked(),
              (std::vector<std::string>{"Are you sure you want to delete this Site and Sensor?",
                                        "Are you sure you want to delete this Site and Sensor?"}));
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    // Remove on two selected rows asks nothing and empties the list.
    Press(f, "btnRemove");
    EXPECT_TRUE(Entries(f).empty());

    answers_.Script({});
    Press(f, "btnSave");
    // An empty selection cannot be saved.
    EXPECT_EQ(Asked(), std::vector<std::string>{"Please select Sites and Sensors."});
    MenuItem(f, "mnuSiteSensor", "Clear All")->trigger();
    // No to deleting the group, so the group set keeps it.
    answers_.Script({{false, {}}});
    MenuItem(f, "mnuGroups", "Delete")->trigger();
    EXPECT_EQ(Asked(),
              std::vector<std::string>{"Are you sure you want to delete the Poll Group \"1\"?"});
    EXPECT_EQ(window.Core().Table().Names, std::vector<std::string>{"1"});
    // The cleared selection is still an unsaved change.
    EXPECT_FALSE(form->Editor().IsSaved());
}

// Lists every item of a combo in order, whatever is currently selected.
std::vector<std::string> Items(QWidget* form, const char* box) {
    std::vector<std::string> items;
    auto* combo = Get<QComboBox>(form, box);
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdString());
    return items;
}

// The caption of a control: its own text, or the label that names it.
std::string Caption(QWidget* form, const char* name) {
    // Buttons and check boxes answer with their own text, group boxes with their title, and any
    // other control with the label whose buddy it is. A control without any of these gives an
    // empty string.
    QWidget* control = Get<QWidget>(form, name);
    if (auto* button = qobject_cast<QAbstractButton*>(control))
        return button->text().toStdString();
    if (auto* frame = qobject_cast<QGroupBox*>(control))
        return frame->title().toStdString();
    for (QLabel* label : form->findChildren<QLabel*>()) {
        // The first label found with this control as its buddy supplies the caption.
        if (label->buddy() == control)
            return label->text().toStdString();
    }
    return {};
}

TEST_F(ExportFormTest, ControlsWithTheirCaptionsMasksAndChoices) {
    // No groups, so the checks below also cover the disabled details and the defaults of a new
    // group.
    WriteGroups({});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    EXPECT_EQ(f->windowTitle().toStdString(), "Export Parameters");
    const std::vector<std::pair<const char*, std::string>> captions = {
        {"cbxGroup", "Groups:"},
        {"btnNew", "&New"},
        {"btnDelete", "&Delete"},
        {"btnDeleteAll", "Delete &All"},
        {"btnSave", "&Save"},
        {"btnCopy", "&Copy"},
        {"gbxDetails", "Poll Group Details"},
        {"chkEnable", "Enable"},
        {"chkSkipUpdate", "Skip Update"},
        {"chkAppend", "Always Append Data"},
        {"edtBase", "Base Time: "},
        {"cbxInterval", "Interval:"},
        {"btnConfigure", "Configure..."},
        {"edtDataOffset", "Data Offset:"},
        {"edtDataInterval", "Data Interval:"},
        {"edtSettleTime", "Settle Time:"},
        {"chkMissingRecords", "Add Missing Records"},
        {"edtMissingData", "Missing Data:"},
        {"chkUse24Hour", "Use 24 Hour:"},
        {"chkAlignData", "Align Data in Time:"},
        {"edtOutputFile", "Output File:"},
        {"btnOutputFile", "Browse..."},
        {"edtRun", "Run:"},
        {"cbxDateFrom", "Start Time:"},
        {"cbxDateTo", "Stop Time:"},
        {"rgrpTimeBound", "Time Boundaries"},
        {"radTimeBound0", "Start >= and < End"},
        {"radTimeBound1", "Start > and <= End"},
        {"radTimeBound2", "Start >= and <= End"},
        {"gbxSiteSensor", "Site-Sensor Selections"},
        {"edtFilterFile", "Filter File:"},
        {"btnFilterFile", "Browse..."},
        {"btnClose", "Close"},
        {"btnHelp", "Help"},
    };
    // Captions that name buttons keep their '&' marks, since the text is compared exactly as the
    // control holds it.
    for (const auto& [name, caption] : captions)
        EXPECT_EQ(Caption(f, name), caption) << name;
    for (const char* box :
         {"edtBase", "edtInterval", "edtDataOffset", "edtDataInterval", "edtSettleTime"})
        EXPECT_EQ(Get<QLineEdit>(f, box)->inputMask().toStdString(), "99:99:99") << box;
    EXPECT_EQ(Items(f, "cbxInterval"),
              (std::vector<std::string>{"1 Hour", "6 Hours", "12 Hours", "Daily", "Weekly",
                                        "Monthly", "As Entered:"}));
    EXPECT_EQ(
        Items(f, "cbxDataTable"),
        (std::vector<std::string>{"NV_DATA1 - Sensor Data", "NV_PPDATA1 - Post-Processed Data"}));
    EXPECT_EQ(Items(f, "cbxFormat"),
              (std::vector<std::string>{"ASCII", "SHEF", "EXCEL", "MIKE11"}));
    EXPECT_EQ(Items(f, "cbxDataFlag"), (std::vector<std::string>{"All Data", "Good Data"}));
    const std::vector<std::string> keywords = {
        "Last Year", "Last Month",    "Last Week",    "Last 5 Days",  "Last 3 Days",  "Last 2 Days",
        "Yesterday", "Last 12 Hours", "Last 6 Hours", "Last 3 Hours", "Last 2 Hours", "Last Hour",
        "Now",       "Next Hour",     "Today",        "This Hour",    "Tomorrow",     "This Week",
        "Next Week", "This Month",    "Next Month",   "This Year",    "Next Year"};
    for (const char* box : {"cbxDateFrom", "cbxDateTo"}) {
        EXPECT_EQ(Items(f, box), keywords) << box;
        EXPECT_TRUE(Get<QComboBox>(f, box)->isEditable()) << box;
        // 48 characters is the most that can be typed into either time box;
        // LongStartAndStopTextsShowWholeAndSurviveASave relies on this limit.
        EXPECT_EQ(Get<QComboBox>(f, box)->lineEdit()->maxLength(), 48) << box;
    }
    auto* days = Get<QSpinBox>(f, "edtIntervalDay");
    // The day count wraps around from 365 back to 0.
    EXPECT_TRUE(days->wrapping());
    EXPECT_EQ(days->minimum(), 0);
    EXPECT_EQ(days->maximum(), 365);

    // Without groups the details wait for New; the new group's defaults.
    EXPECT_FALSE(Get<QWidget>(f, "gbxDetails")->isEnabled());
    Press(f, "btnNew");
    EXPECT_EQ(Current(f, "cbxDataTable"), "NV_DATA1 - Sensor Data");
    EXPECT_EQ(Current(f, "cbxDateFrom"), "Yesterday");
    EXPECT_EQ(Current(f, "cbxDateTo"), "Now");
    EXPECT_TRUE(Get<QCheckBox>(f, "chkAppend")->isChecked());
    // The interval box is disabled unless "As Entered:" is chosen.
    EXPECT_FALSE(Get<QWidget>(f, "edtInterval")->isEnabled());
    SetChoice(f, "cbxInterval", "As Entered:");
    EXPECT_TRUE(Get<QWidget>(f, "edtInterval")->isEnabled());
    EXPECT_TRUE(Get<QWidget>(f, "edtIntervalDay")->isEnabled());
    SetChoice(f, "cbxFormat", "EXCEL");
    // Choosing EXCEL shows the row limit note, and choosing ASCII clears it again.
    EXPECT_EQ(Get<QLabel>(f, "lblExcelMsg")->text().toStdString(),
              "Excel opens at most 1,048,576 rows (65,536 before 2007).");
    SetChoice(f, "cbxFormat", "ASCII");
    EXPECT_EQ(Get<QLabel>(f, "lblExcelMsg")->text().toStdString(), "");
    // A nonzero data interval is set before choosing SHEF, the format that then turns missing
    // records on.
    SetText(f, "edtDataInterval", "00:15:00");
    SetChoice(f, "cbxFormat", "SHEF");
    EXPECT_TRUE(Get<QCheckBox>(f, "chkMissingRecords")->isChecked());
    // SHEF keeps Add Missing Records checked and disabled, with "M" as the missing-data mark.
    EXPECT_FALSE(Get<QWidget>(f, "chkMissingRecords")->isEnabled());
    EXPECT_EQ(Get<QLineEdit>(f, "edtMissingData")->text().toStdString(), "M");
    // SHEF with post-processed data is refused. The table choice goes back to sensor data and a
    // warning is shown.
    SetChoice(f, "cbxDataTable", "NV_PPDATA1 - Post-Processed Data");
    EXPECT_EQ(Current(f, "cbxDataTable"), "NV_DATA1 - Sensor Data");
    EXPECT_EQ(Asked(), std::vector<std::string>{
                           "Error 1311: SHEF exports cannot be performed Post-Processed data"});
    EXPECT_EQ(answers_.requests[0].kind, TModalRequest::TKind::Warning);
}

// Without its database the window says so once the connection has failed,
// offers nothing to choose from, and still edits the groups.
TEST_F(ExportFormTest, WithoutTheDatabaseTheWindowOpensEmptyButUsable) {
    // Names a data source that does not exist, so the connection fails while the group still loads
    // from the same file.
    WriteFileText(settings_,
                  SectionText("Primary Database Settings", {{"ODBC Data Source", "NOSUCHSOURCE"}}) +
                      GroupsText({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}}));
    TfrmMain& window = Window();
    // An empty script, so the connection errors are recorded as they are asked.
    answers_.Script({});
    auto form = std::make_unique<TExportForm>(&window, window.Core(), [] {});
    form->show();
    // Waits for the connection error and the notice that the database is not connected. The first
    // text carries error 1312 and the last one is the notice.
    ASSERT_TRUE(WaitFor([this] { return answers_.requests.size() >= 2; }));
    EXPECT_NE(Asked().front().find("Error 1312"), std::string::npos) << Asked().front();
    EXPECT_EQ(Asked().back(), "Database is not connected.");
    QWidget* f = form.get();
    // No views and no tree without a connection.
    EXPECT_EQ(Get<QComboBox>(f, "cbxView")->count(), 0);
    EXPECT_EQ(Get<QTreeWidget>(f, "tvwLeftTree")->topLevelItemCount(), 0);
    // The group's stored entry is still listed without the catalogue.
    EXPECT_EQ(Entries(f), std::vector<std::string>{"A.Stage"});

    // Enter in a box presses no button of the window.
    QTest::keyClick(Get<QLineEdit>(f, "edtRun"), Qt::Key_Return);
    // Enter in a text box did not press a default button: the group is still there and the window
    // is still open.
    EXPECT_EQ(form->Editor().Names(), std::vector<std::string>{"1"});
    EXPECT_TRUE(f->isVisible());

    SetText(f, "edtOutputFile", folder_.File("other.txt"));
    Press(f, "btnSave");
    // A save without a database still reaches the group set.
    EXPECT_EQ(window.Core().Table().Records[0].OutputFile, folder_.File("other.txt"));
}

// Deleting a group rewrites the settings file only once the program that
// holds the file's lock has let it go, as start times are written.
TEST_F(ExportFormTest, DeletionWaitsForTheSettingsFilesLock) {
    // Two groups, so after the deletion the file must still hold the other one.
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})},
                 {"2", Hourly("ASCII", folder_.File("two.txt"), {"B.Flow"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    // Stands for another program holding the settings file's lock; the form's deletion must wait
    // until it is released.
    TSettingsLock otherProgram;
    ASSERT_TRUE(otherProgram.Open(settings_).Ok());
    ASSERT_TRUE(otherProgram.TryLock());
    std::string fileWhileLocked;
    // Runs from the event loop after 300 ms while the deletion is waiting. It reads the file while
    // the lock is still held and then releases it.
    QTimer::singleShot(300, [&] {
        fileWhileLocked = ReadFileText(settings_);
        otherProgram.Release();
    });
    answers_.Script({{true, {}}});
    // This click returns only after the lock is released and the file has been rewritten.
    Press(form.get(), "btnDelete");
    // While locked, the file still held group 1.
    EXPECT_NE(fileWhileLocked.find("[Pollgroup:1]"), std::string::npos);
    const std::string after = ReadFileText(settings_);
    EXPECT_EQ(after.find("[Pollgroup:1]"), std::string::npos) << after;
    // After the release, the section of group 1 is gone and the file lists only group 2.
    EXPECT_NE(after.find("PollGroups=2"), std::string::npos) << after;
    EXPECT_EQ(window.Core().Table().Names, std::vector<std::string>{"2"});
}

// A saved group is on disk at once: a program killed with the window still
// open, after a copy was saved and another group deleted, leaves a file that
// lists the copy and holds its section.
TEST_F(ExportFormTest, SavedCopyIsOnDiskWhenTheProgramIsKilledWithTheWindowOpen) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})},
                 {"2", Hourly("ASCII", folder_.File("two.txt"), {"B.Flow"})}});
    // The child's output goes to a log file, which is read to see when it is ready.
    ProcessOptions options;
    options.output = folder_.File("child.log");
    options.endWithParent = true;
    // Runs the test program itself again. With EditorChildOption it runs RunEditorChild on this
    // settings file instead of the tests.
    const pid_t child = StartProcess({"/proc/self/exe", EditorChildOption, settings_}, options);
    // Waits up to 60000 for the ready line. The check on ready comes after the kill, so the child
    // is stopped in either case.
    const bool ready = WaitFor(
        [&] { return ReadFileText(options.output).find(EditorChildReady) != std::string::npos; },
        60000);
    // SIGKILL cannot be caught, so nothing gets to write on exit. Whatever is on disk was written
    // when Save and Delete ran.
    kill(child, SIGKILL);
    WaitProcess(child, 10);
    const std::string log = ReadFileText(options.output);
    ASSERT_TRUE(ready) << log;
    // The child printed the single question it answered, the deletion of group "2".
    EXPECT_NE(log.find(std::string(EditorChildReady) +
                       " [Are you sure you want to delete the Poll Group \"2\"?]\n"),
              std::string::npos)
        << log;

    const std::string file = ReadFileText(settings_);
    // The copy of group 1 was saved as group 3, since "1" and "2" already existed when it was
    // made.
    EXPECT_NE(file.find("[Pollgroup:3]"), std::string::npos) << file;
    EXPECT_EQ(file.find("[Pollgroup:2]"), std::string::npos) << file;
    TAppCore restarted;
    ASSERT_TRUE(restarted.LoadSettings(settings_));
    // Loading the file again gives groups 1 and 3. The copy's record has one site, like group 1
    // with A.Stage.
    EXPECT_EQ(restarted.Table().Names, (std::vector<std::string>{"1", "3"}));
    ASSERT_EQ(restarted.Table().Records.size(), 2u);
    EXPECT_EQ(restarted.Table().Records[1].TotalSites, 1);
}

// A save whose settings file cannot be written says so at once with the
// reason and leaves the group unsaved; closing then asks before the changes
// are given up, and No keeps the window open.
TEST_F(ExportFormTest, SaveThatCannotWriteTheSettingsFileSaysSo) {
    // One group, so the first record is the one whose Run field the test follows.
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    // The file's place taken by a folder that is not empty: no save can replace it.
    std::filesystem::remove(settings_);
    std::filesystem::create_directories(settings_ + "/held");
    // The error text expected for a settings path that is a directory.
    const std::string reason = "it could not be read: Is a directory";
    answers_.Script({});
    SetText(form.get(), "edtRun", "notify");
    Press(form.get(), "btnSave");
    EXPECT_EQ(Asked(), std::vector<std::string>{"The settings file \"" + settings_ +
                                                "\" could not be written: " + reason + "."});
    EXPECT_EQ(answers_.requests.at(0).kind, TModalRequest::TKind::Error);
    // The failed save left the group unsaved, and the group set kept its empty Run.
    EXPECT_FALSE(form->Editor().IsSaved());
    EXPECT_EQ(window.Core().Table().Records[0].Run, "");
    answers_.Script({});
    // With no Yes scripted, the question on closing does not let the window close, and the edit
    // stays in its box.
    form->reject();
    EXPECT_EQ(Asked(),
              std::vector<std::string>{"The changes to the poll group \"1\" are not in the "
                                       "settings file: it could not be written (" +
                                       reason + ").\r\nClose the window and give them up?"});
    // Closing with the unwritten change asks first, and the question names the group and the same
    // reason.
    EXPECT_EQ(answers_.requests.at(0).kind, TModalRequest::TKind::Confirmation);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(Get<QLineEdit>(form.get(), "edtRun")->text().toStdString(), "notify");

    // Once the file can be written again, the same Save writes the change.
    std::filesystem::remove_all(settings_);
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    answers_.Script({});
    // The same Save now succeeds, asks nothing and writes the Run line.
    Press(form.get(), "btnSave");
    EXPECT_TRUE(Asked().empty());
    EXPECT_EQ(window.Core().Table().Records[0].Run, "notify");
    EXPECT_NE(ReadFileText(settings_).find("\r\nRun=notify\r\n"), std::string::npos);
}

// The command line changes a group while the desktop program runs: the
// program takes the change in, the Export Parameters window closed without a
// change keeps it, and a group changed in both places is put to the user.
TEST_F(ExportFormTest, ACommandLineChangeSurvivesTheWindow) {
    // Two groups. The command line changes Levels, and the window edits both.
    WriteGroups({{"Levels", Hourly("ASCII", folder_.File("levels.txt"), {"A.Stage"},
                                   {{"DataInterval", "01:00:00"}, {"MissingData", "-9999"}})},
                 {"Rain", Hourly("ASCII", folder_.File("rain.txt"), {"A.Rain"})}});
    TfrmMain& window = Window();
    // Runs the separate command-line program on the same settings file with "group set" and the
    // given key settings; any nonzero exit fails the test.
    const auto cli = [this](std::vector<std::string> args) {
        args.insert(args.begin(), {ZURAREZI_CLI, "group", "set", "--settings", settings_});
        const ProcessResult result = RunProcess(args, {}, 60);
        EXPECT_EQ(result.exitCode, 0) << result.output;
    };
    // Changes two keys of Levels while the program is running.
    cli({"Levels", "MissingData=-1", "Enable=NO"});
    // The running program takes in the file change without any action in the window.
    EXPECT_TRUE(WaitFor([&] { return window.Core().Table().Records[0].MissingData == "-1"; }));
    EXPECT_FALSE(window.Core().Table().Records[0].Enable);

    std::unique_ptr<TExportForm> form = Open(window);
    answers_.Script({});
    // Closing the window without a change asks nothing and does not write over what the command
    // line wrote.
    form->reject();
    EXPECT_TRUE(Asked().empty());
    form.reset();
    std::string file = ReadFileText(settings_);
    EXPECT_NE(file.find("\r\nMissingData=-1\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nEnable=NO\r\n"), std::string::npos) << file;

    // While the window is open the program keeps its groups; a save of the
    // same group asks, and Reload shows the command line's.
    form = Open(window);
    // A change made while the window is open. The wait gives it time to be seen, and the program's
    // record still has an empty Run.
    cli({"Levels", "Run=from-cli"});
    QTest::qWait(600);
    EXPECT_EQ(window.Core().Table().Records[0].Run, "");
    SetText(form.get(), "edtRun", "from-window");
    // The first answer is Yes; its other two fields are passed as the script gives them. The test
    // expects a reload, so the box and the group set show the command line's Run.
    answers_.Script({{true, {}, false}});
    Press(form.get(), "btnSave");
    ASSERT_EQ(answers_.requests.size(), 1u);
    // A save of a group changed in both places asks whether to reload or overwrite.
    EXPECT_EQ(answers_.requests[0].kind, TModalRequest::TKind::ReloadOverwrite);
    EXPECT_EQ(Get<QLineEdit>(form.get(), "edtRun")->text().toStdString(), "from-cli");
    EXPECT_EQ(window.Core().Table().Records[0].Run, "from-cli");
    file = ReadFileText(settings_);
    // The file keeps the command line's value after the reload.
    EXPECT_NE(file.find("\r\nRun=from-cli\r\n"), std::string::npos) << file;

    // The other group saves into the file as it is now.
    SetChoice(form.get(), "cbxGroup", "Rain");
    cli({"Levels", "Run=later"});
    SetText(form.get(), "edtRun", "rain-window");
    answers_.Script({});
    Press(form.get(), "btnSave");
    // Saving a group the command line did not change asks nothing.
    EXPECT_TRUE(Asked().empty());
    form->reject();
    form.reset();
    file = ReadFileText(settings_);
    // The file holds both: the command line's latest Levels value and the window's Rain value.
    EXPECT_NE(file.find("\r\nRun=later\r\n"), std::string::npos) << file;
    EXPECT_NE(file.find("\r\nRun=rain-window\r\n"), std::string::npos) << file;
    // Once the window is closed, the program takes in the Levels change that was made while it was
    // open.
    EXPECT_TRUE(WaitFor([&] { return window.Core().Table().Records[0].Run == "later"; }));
}

// A hint's text shows in the window's status bar while the pointer is over
// its control.
TEST_F(ExportFormTest, HintsShowInTheStatusBar) {
    WriteGroups({});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    // Controls of several kinds: a text box, a button, the tree and an editable combo.
    for (const char* name : {"edtOutputFile", "btnNew", "tvwLeftTree", "cbxDateFrom"}) {
        QWidget* control = Get<QWidget>(form.get(), name);
        // An Enter event sent directly stands for the pointer arriving over the control, without
        // moving the real mouse.
        QEvent enter(QEvent::Enter);
        QApplication::sendEvent(control, &enter);
        EXPECT_FALSE(control->statusTip().isEmpty()) << name;
        // The status bar shows the control's own status tip while the pointer is over it.
        EXPECT_EQ(Get<QStatusBar>(form.get(), "StatusBar")->currentMessage(), control->statusTip())
            << name;
    }
}

// A scheduled export that falls due while the window is open reads the
// groups as the window last handed them back, and the window accepts no
// command until it has finished.
TEST_F(ExportFormTest, ScheduledExportWhileOpenUsesTheGroupsLastHandedBack) {
    const std::string first = folder_.File("first.txt");
    const std::string second = folder_.File("second.txt");
    // One enabled group, so the scheduled export writes to whichever output file the group set
    // holds at that time.
    WriteGroups({{"1", Hourly("ASCII", first, {"A.Stage"}, {{"Enable", "YES"}})}});
    TfrmMain& window = Window();
    int pumps = 0;
    int pumpsEnabled = 0;
    bool enabledAfter = false;
    OnWindow("TExportForm", [&](QWidget* form) {
        ASSERT_TRUE(WaitFor([form] { return Get<QComboBox>(form, "cbxView")->count() > 0; }));
        // The second file is saved, and a third file name is typed afterwards without a save. The
        // export must use the second file.
        SetText(form, "edtOutputFile", second);
        Press(form, "btnSave");
        SetText(form, "edtOutputFile", folder_.File("unsaved.txt"));
        // The export runs on a thread of its own; the window is looked at on its own.
        window.Core().Engine().Report().SetMessagePump([&] {
            ++pumps;
            // Counts how many of the pumped messages found the form enabled; the test expects
            // none.
            OnMainThread([&] { pumpsEnabled += form->isEnabled(); });
        });
        now_ = At(2026, 12, 13, 10, 0, 1);
        // The export falls due one second past the hour and runs during this call.
        window.Core().Scheduler().TimerEvent();
        enabledAfter = form->isEnabled();
        // Yes to the question on closing, since the unsaved file name is still in the box.
        answers_.Script({{true, {}}});
        Press(form, "btnClose");
    });
    // Opens the form modally; the callback above runs inside this call.
    window.EditSetupParameters();
    // The export pumped messages and the form was disabled every time; it was enabled again
    // afterwards.
    EXPECT_GT(pumps, 0);
    EXPECT_EQ(pumpsEnabled, 0);
    EXPECT_TRUE(enabledAfter);
    // The export wrote only the saved second file, neither the first nor the unsaved one.
    EXPECT_FALSE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
    EXPECT_FALSE(std::filesystem::exists(folder_.File("unsaved.txt")));
}

// A scheduled export while the window is open leaves the primary database
// connected for the window; a connection lost otherwise is made again from
// the message's Reconnect, with the stored login.
TEST_F(ExportFormTest, PrimaryStaysConnectedWhileOpenAndALostOneReconnects) {
    const std::string first = folder_.File("first.txt");
    // Group 1 is enabled and due at the next hour, and group 2 gives the form another group to
    // switch to.
    WriteGroups({{"1", Hourly("ASCII", first, {"A.Stage"}, {{"Enable", "YES"}})},
                 {"2", Hourly("ASCII", folder_.File("two.txt"), {"B.Flow"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    // The primary database the form reads its tree from.
    TNVDatabase& primary = window.Core().Databases().Primary();
    now_ = At(2026, 12, 13, 10, 0, 1);
    window.Core().Scheduler().TimerEvent();
    ASSERT_TRUE(std::filesystem::exists(first));
    // The scheduled export left the primary database connected.
    EXPECT_TRUE(primary.IsConnected());
    answers_.Script({});
    SetChoice(f, "cbxGroup", "2");
    // New asks nothing, and the tree is still intact, so the form is still using its connection.
    Press(f, "btnNew");
    EXPECT_TRUE(Asked().empty()) << Asked().front();
    EXPECT_EQ(TreeText(f), "A\n  Rain\n  Stage\nB\n  Flow\n");

    struct TCase {
        std::string name;
        bool reconnect;
        bool connected;
    };
    // Close on the Reconnect message keeps the connection lost, and Reconnect makes it again.
    const std::vector<TCase> cases = {{"Close keeps it lost", false, false},
                                      {"Reconnect connects it", true, true}};
    for (const TCase& c : cases) {
        // Lost as the main window's Disconnect or a server's restart loses it.
        if (primary.IsConnected())
            window.Core().Databases().PrimaryDisconnect();
        // The tree is cleared so that a rebuilt tree after reconnecting can be told apart from the
        // old one.
        Get<QTreeWidget>(f, "tvwLeftTree")->clear();
        // Yes to giving up the unsaved new group, then the case's answer to the Reconnect message.
        answers_.Script({{true, {}}, {c.reconnect, {}}});
        // Switching back to group 1 leaves the new group, which triggers both questions in turn.
        SetChoice(f, "cbxGroup", "1");
        const std::vector<std::string> asked = {
            "Current poll group parameters are not saved. Changes will be lost. Continue?",
            "Database is not connected."};
        EXPECT_EQ(Asked(), asked) << c.name;
        EXPECT_EQ(answers_.requests.back().kind, TModalRequest::TKind::Reconnect) << c.name;
        EXPECT_EQ(primary.IsConnected(), c.connected) << c.name;
        // With the connection back the tree is rebuilt; without it the tree stays empty.
        EXPECT_EQ(TreeText(f), c.connected ? "A\n  Rain\n  Stage\nB\n  Flow\n" : "") << c.name;
        // Makes another unsaved group, so the next case's switch asks the same first question.
        Press(f, "btnNew");
    }
    answers_.Script({{true, {}}});
    form->reject();
    // After closing, the primary database is not connected, even though the last case reconnected
    // it.
    EXPECT_FALSE(primary.IsConnected());
}

// With "As Entered:" and an empty interval in its box, Close and Escape
// still reach the window: the interval's check waits for Save.
TEST_F(ExportFormTest, EmptyEnteredIntervalDoesNotHoldTheWindowOpen) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    // The two ways to close: a real mouse click on Close and Escape sent to the focused control.
    const std::vector<std::pair<std::string, std::function<void(QWidget*)>>> cases = {
        {"Close",
         [](QWidget* f) { QTest::mouseClick(Get<QPushButton>(f, "btnClose"), Qt::LeftButton); }},
        {"Escape", [](QWidget* f) { QTest::keyClick(f->focusWidget(), Qt::Key_Escape); }},
    };
    for (const auto& [name, close] : cases) {
        std::unique_ptr<TExportForm> form = Open(window);
        QWidget* f = form.get();
        // The window has to be active for real key and mouse events to reach it.
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f)) << name;
        SetChoice(f, "cbxInterval", "As Entered:");
        auto* box = Get<QLineEdit>(f, "edtInterval");
        box->setFocus();
        box->selectAll();
        // Six zeros fill the "99:99:99" mask, so the box reads 00:00:00, a zero interval.
        QTest::keyClicks(box, "000000");
        // The focus is still in the box, so leaving it would run the interval check.
        ASSERT_EQ(f->focusWidget(), box) << name;
        // Yes to whether all is saved.
        answers_.Script({{true, {}}});
        close(f);
        // Closes within 2000, and the only question asked is the one about saving.
        EXPECT_TRUE(WaitFor([f] { return !f->isVisible(); }, 2000)) << name;
        EXPECT_EQ(Asked(), std::vector<std::string>{"Are all current poll group parameters saved?"})
            << name;
    }
    // Within the fields the check still holds the focus.
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    f->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(f));
    SetChoice(f, "cbxInterval", "As Entered:");
    auto* box = Get<QLineEdit>(f, "edtInterval");
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, "000000");
    answers_.Script({});
    // Moving the focus to another field runs the interval check, which refuses and takes the focus
    // back to the interval box.
    Get<QLineEdit>(f, "edtDataOffset")->setFocus();
    EXPECT_EQ(Asked(), std::vector<std::string>{"Export Interval must be greater than zero."});
    EXPECT_EQ(f->focusWidget(), box);
    answers_.Script({{true, {}}});
    form->reject();
}

// Configure... with OK on the ASCII Setup as it opens; the date format it showed.
std::string DateFormatTakenAsShown(QWidget* form) {
    // Filled by the callback while the dialog is open, then returned once Configure has finished.
    std::string shown;
    OnWindow("TAsciiForm", [&](QWidget* dialog) {
        shown = Current(dialog, "cbxDateFormat");
        Ok(dialog);
    });
    // The ASCII Setup dialog runs modally inside this click, and OK is pressed at once.
    Press(form, "btnConfigure");
    return shown;
}

// The EXCEL and MIKE11 presets are date formats their Setup offers, so that
// OK takes them as they are.
TEST_F(ExportFormTest, FormatPresetsAreChoicesOfTheirSetup) {
    // An ASCII group whose stored date format is MM/DD/YYYY, so a format switch that is given up
    // must leave it as it was.
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    const std::string before = ReadFileText(settings_);
    for (const char* format : {"EXCEL", "MIKE11"}) {
        std::unique_ptr<TExportForm> form = Open(window);
        // The Excel note wraps rather than widen the fields beyond the window.
        const QWidget* content = form->findChild<QScrollArea*>()->widget();
        const int width = content->minimumSizeHint().width();
        SetChoice(form.get(), "cbxFormat", format);
        // The layouts take the new text once the posted layout requests are handled.
        QApplication::processEvents();
        EXPECT_LE(content->minimumSizeHint().width(), width) << format;
        answers_.Script({});
        // OK on the dialog with no change gives the preset back as the date format and asks
        // nothing.
        EXPECT_EQ(DateFormatTakenAsShown(form.get()), "YYYY-MM-DD") << format;
        EXPECT_TRUE(Asked().empty()) << format << ": " << Asked().front();
        // The preset is in the form's copy of the options for this format.
        EXPECT_EQ(form->Editor().AsciiOptions(format).DateFormat, "YYYY-MM-DD") << format;
        // Back to ASCII and the changes given up: the group keeps its own options.
        SetChoice(form.get(), "cbxFormat", "ASCII");
        answers_.Script({{true, {}}});
        form->reject();
        // The store still holds the ASCII options of group 0 unchanged.
        EXPECT_EQ(window.Core().Engine().GroupStore().GetAsciiOptions(0, "ASCII").DateFormat,
                  "MM/DD/YYYY")
            << format;
        // Nothing was written to the file either.
        EXPECT_EQ(ReadFileText(settings_), before) << format;
    }
}

// A MIKE11 group read from the file opens its Setup on its forced date
// format; OK on the options unchanged asks nothing and changes nothing.
TEST_F(ExportFormTest, UnchangedMike11OptionsPassOk) {
    WriteGroups({{"1", Hourly("MIKE11", folder_.File("m11.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    TGroupStore& store = window.Core().Engine().GroupStore();
    // Taken before the form opens. OK on unchanged options must leave the store equal to it.
    const TASCIIRec before = store.GetAsciiOptions(0, "MIKE11");
    std::unique_ptr<TExportForm> form = Open(window);
    answers_.Script({});
    // A MIKE11 group read from the file opens its setup on YYYY-MM-DD.
    EXPECT_EQ(DateFormatTakenAsShown(form.get()), "YYYY-MM-DD");
    EXPECT_TRUE(Asked().empty()) << Asked().front();
    // The store is unchanged after OK.
    EXPECT_EQ(store.GetAsciiOptions(0, "MIKE11"), before);
    answers_.Script({{true, {}}});
    form->reject();
}

// A relative output path is saved under the home folder, and the box shows
// the path stored.
TEST_F(ExportFormTest, RelativeOutputPathShowsAsStored) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    const std::string home = window.Core().Engine().Options().HomeFolder;
    // The home folder must start and end with '/', so home plus a relative name is a full path
    // without an extra separator.
    ASSERT_TRUE(home.starts_with('/') && home.ends_with('/')) << home;
    SetText(f, "edtOutputFile", "relative-out");
    Press(f, "btnSave");
    // "relative-out" becomes home + "relative-out.txt": the home folder in front and ".txt" added,
    // both in the box and in the record.
    EXPECT_EQ(Get<QLineEdit>(f, "edtOutputFile")->text().toStdString(), home + "relative-out.txt");
    EXPECT_EQ(window.Core().Table().Records[0].OutputFile, home + "relative-out.txt");
}

// What cannot be undone asks with No as the default, and the deletion of a
// group names it.
TEST_F(ExportFormTest, DeletionsAskWithNoAsTheDefault) {
    WriteGroups({{"North", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    // A current row, so the selection menu's Delete has an entry to ask about.
    Get<QListWidget>(f, "lbxSiteSensor")->setCurrentRow(0);
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[f] { Press(f, "btnDelete"); },
         "Are you sure you want to delete the Poll Group \"North\"?"},
        {[f] { Press(f, "btnDeleteAll"); }, "Are you sure you want to delete all the Poll Groups?"},
        {[f] { MenuItem(f, "mnuSiteSensor", "Delete")->trigger(); },
         "Are you sure you want to delete this Site and Sensor?"},
    };
    for (const auto& [ask, text] : cases) {
        // Nothing is scripted, so no Yes is given and the deletion does not happen.
        answers_.Script({});
        ask();
        ASSERT_EQ(Asked(), std::vector<std::string>{text});
        // Each deletion asks a confirmation, and the group deletion names the group.
        EXPECT_EQ(answers_.requests[0].kind, TModalRequest::TKind::Confirmation) << text;
    }
    // With No as the answer, the group and its entry are both still there.
    EXPECT_EQ(window.Core().Table().Names, std::vector<std::string>{"North"});
    EXPECT_EQ(Entries(f), std::vector<std::string>{"A.Stage"});
}

// A copy writes a file of its own, named after it, not its source's.
TEST_F(ExportFormTest, CopyWritesAFileOfItsOwn) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    Press(form.get(), "btnCopy");
    // The copy is named 2, and its output file takes the source's name with "_2" added before the
    // extension.
    EXPECT_EQ(Get<QLineEdit>(form.get(), "edtOutputFile")->text().toStdString(),
              folder_.File("one_2.txt"));
    Press(form.get(), "btnSave");
    const TPollGroupTable& table = window.Core().Table();
    // The copy was saved as group 2, and the source keeps its own output file.
    ASSERT_EQ(table.Names, (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(table.Records[0].OutputFile, folder_.File("one.txt"));
    EXPECT_EQ(table.Records[1].OutputFile, folder_.File("one_2.txt"));
}

// The interval box is disabled unless "As Entered:" is chosen, and then
// feeds nothing into the stored interval.
TEST_F(ExportFormTest, OnlyAnEnteredIntervalIsStored) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    // "As Entered:" first, so the day and time boxes are enabled for the values set below.
    SetChoice(f, "cbxInterval", "As Entered:");
    Get<QSpinBox>(f, "edtIntervalDay")->setValue(1);
    // 1 day and 02:00:00 give 86400 + 7200 = 93600 seconds, the value the entered case expects.
    SetText(f, "edtInterval", "02:00:00");
    const struct {
        const char* choice;
        uint8_t type;
        int32_t interval;
    } cases[] = {{"1 Hour", 0, 0}, {"6 Hours", 1, 0}, {"12 Hours", 2, 0},       {"Daily", 3, 0},
                 {"Weekly", 4, 0}, {"Monthly", 5, 0}, {"As Entered:", 6, 93600}};
    for (const auto& c : cases) {
        // Each choice is saved on its own and asks nothing.
        answers_.Script({});
        SetChoice(f, "cbxInterval", c.choice);
        Press(f, "btnSave");
        EXPECT_TRUE(Asked().empty()) << c.choice << ": " << Asked().front();
        EXPECT_EQ(window.Core().Table().Records[0].TypeInterval, c.type) << c.choice;
        // The boxes keep their values while the choices change, so a nonzero interval for a fixed
        // choice would mean they had been read.
        EXPECT_EQ(window.Core().Table().Records[0].Interval, c.interval) << c.choice;
    }
}

// The filter box above the tree finds sites and sensors by a part of their
// names in any letter case, in every view, and keeps the way to them.
TEST_F(ExportFormTest, TreeFilterFindsSitesAndSensorsInAnyLetterCase) {
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    const struct {
        const char* filter;
        int view;
        const char* tree;
    } cases[] = {
        {"", 0, "A\n  Rain\n  Stage\nB\n  Flow\n"},
        {"STAGE", 0, "A\n  Stage\n"},
        {"b", 0, "B\n  Flow\n"},
        {"a", 0, "A\n  Rain\n  Stage\n"},
        {"  ow ", 0, "B\n  Flow\n"},
        {"nothing", 0, ""},
        {"rain", 1, "Rain\n  A\n"},
        {"vale", 2, "Upper Vale\n  A\n    Rain\n    Stage\n"},
        {"", 2, "Nero\n  B\n    Flow\nUpper Vale\n  A\n    Rain\n    Stage\n"},
    };
    for (const auto& c : cases) {
        // The view is set before the filter, so each case filters the tree of its own view.
        Get<QComboBox>(f, "cbxView")->setCurrentIndex(c.view);
        SetText(f, "edtTreeFilter", c.filter);
        EXPECT_EQ(TreeText(f), c.tree) << c.filter << " in view " << c.view;
    }
    EXPECT_TRUE(Asked().empty());
}

// Enter and Space on a tree node add it, Delete in the selection list removes
// the selected entries, and nodes dragged from the tree onto the list are added.
TEST_F(ExportFormTest, KeysAndDragAddAndRemoveEntries) {
    // B.Flow is already listed, so the adds, removals and the drop can be checked against it.
    WriteGroups({{"1", Hourly("ASCII", folder_.File("one.txt"), {"B.Flow"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    QWidget* f = form.get();
    auto* tree = Get<QTreeWidget>(f, "tvwLeftTree");
    auto* list = Get<QListWidget>(f, "lbxSiteSensor");
    const struct {
        const char* site;
        int sensor;
        Qt::Key key;
        std::vector<std::string> entries;
    } adds[] = {{"A", 1, Qt::Key_Return, {"B.Flow", "A.Stage"}},
                {"A", 0, Qt::Key_Space, {"B.Flow", "A.Stage", "A.Rain"}}};
    for (const auto& a : adds) {
        tree->setCurrentItem(TreeItem(f, a.site)->child(a.sensor));
        QTest::keyClick(tree, a.key);
        EXPECT_EQ(Entries(f), a.entries) << a.key;
    }
    EXPECT_FALSE(form->Editor().IsSaved());

    list->setCurrentRow(0);
    // Delete removes the current entry, B.Flow. The second Delete removes A.Stage, which then sits
    // in row 0.
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"A.Stage", "A.Rain"}));
    QTest::keyClick(list, Qt::Key_Delete);
    EXPECT_EQ(Entries(f), std::vector<std::string>{"A.Rain"});

    // What the tree's drag carries, dropped on the list: a site adds its sensors.
    tree->setCurrentItem(TreeItem(f, "B"));
    // The data the tree's own drag would carry for the selected site B.
    const std::unique_ptr<QMimeData> dragged(
        tree->model()->mimeData(tree->selectionModel()->selectedIndexes()));
    // Plain text from outside the tree must be refused even though it names an entry.
    QMimeData foreign;
    foreign.setText("B.Flow");
    const QPoint at = list->viewport()->rect().center();
    const QMimeData* drops[] = {&foreign, dragged.get()};
    for (const QMimeData* data : drops) {
        QDragEnterEvent enter(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &enter);
        // Only the tree's data is accepted on entering the list.
        EXPECT_EQ(enter.isAccepted(), data == dragged.get());
        QDropEvent drop(at, Qt::CopyAction, data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &drop);
    }
    // The drop of site B added its sensor Flow, and the foreign text added nothing.
    EXPECT_EQ(Entries(f), (std::vector<std::string>{"A.Rain", "B.Flow"}));
    EXPECT_TRUE(Asked().empty());
}

// A save after a scheduled export hands back the start time that export
// moved, in the program and in the file: an old one would export the same
// readings again.
TEST_F(ExportFormTest, SaveAfterAScheduledExportKeepsTheStartItMoved) {
    // Group 1 is enabled and due at the next hour. Group 2 gives a second group to save first.
    WriteGroups(
        {{"1", Hourly("ASCII", folder_.File("first.txt"), {"A.Stage"}, {{"Enable", "YES"}})},
         {"2", Hourly("ASCII", folder_.File("two.txt"), {"B.Flow"})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    const std::string before = window.Core().Table().Records[0].Start;
    now_ = At(2026, 12, 13, 10, 0, 1);
    window.Core().Scheduler().TimerEvent();
    const std::string moved = window.Core().Table().Records[0].Start;
    // The scheduled export moved group 1's start time, which is what Save must not undo.
    ASSERT_NE(moved, before);
    // Another group saved, then the exported one itself with its start box as shown.
    for (const char* saved : {"2", "1"}) {
        SetChoice(form.get(), "cbxGroup", saved);
        SetText(form.get(), "edtRun", "notify");
        Press(form.get(), "btnSave");
        EXPECT_EQ(window.Core().Table().Records[0].Start, moved) << saved;
        EXPECT_EQ(window.Core().Engine().GroupStore().GetGroup(0).Start, moved) << saved;
        const std::string file = ReadFileText(settings_);
        // The search starts at group 1's section, so a matching Start line from another group
        // cannot satisfy the check.
        const std::string group = file.substr(file.find("[Pollgroup:1]"));
        EXPECT_NE(group.find("\r\nStart=" + moved + "\r\n"), std::string::npos) << group;
    }
    // The start box shows the moved start.
    EXPECT_EQ(Current(form.get(), "cbxDateFrom"), moved);
    // A start typed into the box is taken as typed.
    SetChoice(form.get(), "cbxDateFrom", "01/05/2004 11:00:00");
    Press(form.get(), "btnSave");
    EXPECT_EQ(window.Core().Table().Records[0].Start, "01/05/2004 11:00:00");
}

// Tabbing through the start and stop boxes leaves their texts as stored,
// whatever their letter case.
TEST_F(ExportFormTest, TabbingThroughTheTimeBoxesKeepsTheirTexts) {
    // Built without Hourly, and the stored texts use letter cases that differ from the list items
    // "Yesterday" and "Now".
    WriteGroups({{"1", GroupKeys("ASCII", folder_.File("one.txt"), {"A.Stage"},
                                 {{"Start", "yesterday"}, {"Stop", "NOW"}})}});
    TfrmMain& window = Window();
    const std::unique_ptr<TExportForm> form = Open(window);
    for (const char* name : {"cbxDateFrom", "cbxDateTo"}) {
        auto* box = Get<QComboBox>(form.get(), name);
        box->setFocus();
        // Tab leaves the box, which runs any handling done on leaving. The texts must not be
        // replaced by the list's capitalised keywords.
        QTest::keyClick(box, Qt::Key_Tab);
    }
    EXPECT_EQ(Get<QComboBox>(form.get(), "cbxDateFrom")->currentText().toStdString(), "yesterday");
    EXPECT_EQ(Get<QComboBox>(form.get(), "cbxDateTo")->currentText().toStdString(), "NOW");
}

// Start and stop texts longer than 19 characters, as group set stores them,
// show whole and are saved as they were; a longer one than the boxes take,
// written by hand, shows whole too and is refused on leaving the box.
TEST_F(ExportFormTest, LongStartAndStopTextsShowWholeAndSurviveASave) {
    // Longer than the 19 characters of a plain mm/dd/yyyy HH:MM:SS time.
    const std::string start = "LAST 12 HOURS - 00:30:00";
    const std::string stop = "12/31/2027 13:45:00 +1:00:00";
    // 9 + 40 + 9 = 58 characters, more than the 48 the boxes accept when typing.
    const std::string tooLong = "Yesterday" + std::string(40, ' ') + "+06:00:00";
    WriteGroups(
        {{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"},
                      {{"Start", start}, {"Stop", stop}})},
         {"2", Hourly("ASCII", folder_.File("two.txt"), {"A.Stage"}, {{"Start", tooLong}})}});
    TfrmMain& window = Window();
    std::unique_ptr<TExportForm> form = Open(window);
    auto* from = Get<QComboBox>(form.get(), "cbxDateFrom");
    auto* to = Get<QComboBox>(form.get(), "cbxDateTo");
    EXPECT_EQ(Current(form.get(), "cbxDateFrom"), start);
    EXPECT_EQ(Current(form.get(), "cbxDateTo"), stop);
    // Wide enough to show them.
    EXPECT_GE(from->lineEdit()->width(),
              from->lineEdit()->fontMetrics().horizontalAdvance(QString::fromStdString(start)));
    EXPECT_GE(to->lineEdit()->width(),
              to->lineEdit()->fontMetrics().horizontalAdvance(QString::fromStdString(stop)));
    SetText(form.get(), "edtRun", "notify");
    // A save of another field must write both long texts back unchanged.
    Press(form.get(), "btnSave");
    EXPECT_TRUE(Asked().empty()) << Asked().front();
    EXPECT_EQ(window.Core().Table().Records[0].Start, start);
    EXPECT_EQ(window.Core().Table().Records[0].Stop, stop);
    const std::string file = ReadFileText(settings_);
    const std::string group = file.substr(file.find("[Pollgroup:1]"));
    EXPECT_TRUE(Contains(group, "\r\nStart=" + start + "\r\n")) << group;
    EXPECT_TRUE(Contains(group, "\r\nStop=" + stop + "\r\n")) << group;

    SetChoice(form.get(), "cbxGroup", "2");
    // The 58-character start shows whole even though it is longer than the box's limit.
    EXPECT_EQ(Current(form.get(), "cbxDateFrom"), tooLong);
    from->setFocus();
    // Leaving the box runs the date check, which refuses the long text and keeps it in the box.
    QTest::keyClick(from, Qt::Key_Tab);
    ASSERT_FALSE(Asked().empty());
    EXPECT_EQ(Asked().back(),
              "Invalid date!  Please enter date in \r\nthe format mm/dd/yyyy HH:MM:SS.");
    EXPECT_EQ(Current(form.get(), "cbxDateFrom"), tooLong);
}

// The operator stopped the schedule: editing the groups does not start it.
TEST_F(ExportFormTest, StoppedScheduleStaysStoppedAfterEditing) {
    WriteGroups(
        {{"1", Hourly("ASCII", folder_.File("one.txt"), {"A.Stage"}, {{"Enable", "YES"}})}});
    TfrmMain& window = Window();
    // The operator's Stop disables the scheduler's timer before the window is opened.
    window.findChild<QAction*>("ExportStop1")->trigger();
    ASSERT_FALSE(window.Core().Scheduler().Timer().Enabled());
    OnWindow("TExportForm", [](QWidget* form) {
        // A Save and a Close in the window must not start the timer again.
        WaitFor([form] { return Get<QComboBox>(form, "cbxView")->count() > 0; });
        Press(form, "btnSave");
        Press(form, "btnClose");
    });
    window.EditSetupParameters();
    // The schedule is still stopped, and its text reads "Disabled".
    EXPECT_FALSE(window.Core().Scheduler().Timer().Enabled());
    EXPECT_EQ(window.Core().Scheduler().PollGroupText(), "Disabled");
}

} // namespace
