/*
 * Drives the application's dialogs under Qt Test: file-dialog filter conversion, the export login
 * form, the database query form and its saving, the about box and the help viewer. Login tests
 * hand OnWindow a function that works the open dialog by its object names, then call Execute and
 * check its result and the TLoginData it filled in. TScriptedAnswers lines up answers for the file
 * and message requests a dialog makes and records each request, so tests can check both what was
 * asked and what followed. The query form fixture's stamp function pins every status line to one
 * fixed time.
 */
#include "tests/dbfixture/Process.h"
#include "tests/testkit/TempFolder.h"
#include "tests/window/WindowTestSupport.h"

#include "app/window/AboutBox.h"
#include "app/window/ExportLoginForm.h"
#include "app/window/HelpViewer.h"
#include "app/window/TestQryForm.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// The login tests select NVTEST from these; "Gone" is not among them.
const std::vector<std::string> Aliases = {"Alpha", "NVTEST", "Beta"};

// Each '|' pair becomes "label (patterns)", entries join with ';;', and '*.*' becomes '*'. An
// upper-case pattern gains its lower-case twin, and patterns split at ';' are joined by spaces. A
// label's own parenthesised pattern list is replaced, while other parentheses such as "(old)"
// stay.
TEST(FileFilterTest, FiltersAsTheFileDialogShowsThem) {
    const struct {
        std::string filter;
        std::string shown;
    } cases[] = {
        {"ZU Rarezi Ini files (*.nfg)|*.NFG", "ZU Rarezi Ini files (*.NFG *.nfg)"},
        {"Log Files|*.log|All Files|*.*", "Log Files (*.log);;All Files (*)"},
        {"txt files (*.txt)|*.txt|All files (*.*)|*.*", "txt files (*.txt);;All files (*)"},
        {"Reports (old)|*.RPT;*.txt", "Reports (old) (*.RPT *.rpt *.txt)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TModalFacade::QtFilter(c.filter), c.shown) << c.filter;
}

TEST(LoginFormTest, SelectsTheGivenAliasIgnoringCase) {
    TExportLoginForm form(nullptr, Aliases);
    EXPECT_EQ(form.windowTitle().toStdString(), "ZURarezi Database Login");
    // The stored alias is given in lower case; the form selects the list's spelling, and OK writes
    // that spelling back.
    TLoginData login{"nvtest", "reader", "secret"};
    OnWindow("TExportLoginForm", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QComboBox*>("cbxAlias")->currentText().toStdString(), "NVTEST");
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edtUserName")->text().toStdString(), "reader");
        auto* password = dialog->findChild<QLineEdit*>("edtPassword");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        // Changing the text before OK checks that Execute reads the fields back into login.
        password->setText("changed");
        Click(dialog, "btnOK");
    });
    ASSERT_TRUE(form.Execute(login));
    EXPECT_EQ(login.Alias, "NVTEST");
    EXPECT_EQ(login.UserName, "reader");
    EXPECT_EQ(login.Password, "changed");
}

// Made once and shown again: Enter means OK each time, whichever button had
// the focus when it closed, and typing starts in the password.
TEST(LoginFormTest, EnterMeansOkEachTimeItOpens) {
    TExportLoginForm form(nullptr, Aliases);
    TLoginData login{"NVTEST", "reader", ""};
    // Return on the focused Cancel button closes the first showing with a false result.
    OnWindow("TExportLoginForm", [](QWidget* dialog) {
        auto* cancel = dialog->findChild<QPushButton*>("btnCancel");
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key_Return);
    });
    EXPECT_FALSE(form.Execute(login));
    QWidget* focused = nullptr;
    OnWindow("TExportLoginForm", [&focused](QWidget* dialog) {
        focused = dialog->focusWidget();
        QTest::keyClicks(focused, "secret");
        QTest::keyClick(focused, Qt::Key_Return);
        // If Return did not close the dialog, Cancel ends it, so the test fails on its assertions
        // instead of waiting on an open modal.
        if (dialog->isVisible())
            Click(dialog, "btnCancel");
    });
    ASSERT_TRUE(form.Execute(login));
    EXPECT_EQ(focused, form.findChild<QLineEdit*>("edtPassword"));
    EXPECT_EQ(login.Password, "secret");
}

// A stored alias that names no configured data source is shown as it is.
TEST(LoginFormTest, ShowsAStoredAliasThatIsNoDataSource) {
    TExportLoginForm form(nullptr, Aliases);
    TLoginData login{"Gone", "reader", ""};
    OnWindow("TExportLoginForm", [](QWidget* dialog) {
        EXPECT_EQ(dialog->findChild<QComboBox*>("cbxAlias")->currentText().toStdString(), "Gone");
        Click(dialog, "btnOK");
    });
    ASSERT_TRUE(form.Execute(login));
    EXPECT_EQ(login.Alias, "Gone");
}

TEST(LoginFormTest, RefusesOkWithoutAnAlias) {
    TExportLoginForm form(nullptr, Aliases);
    TLoginData login{"", "reader", "secret"};
    // The one scripted answer is taken by the message that appears when OK is clicked without an
    // alias.
    TScriptedAnswers answers({TModalAnswer{true, {}}});
    bool stayedOpen = false;
    OnWindow("TExportLoginForm", [&](QWidget* dialog) {
        auto* alias = dialog->findChild<QComboBox*>("cbxAlias");
        EXPECT_EQ(alias->currentIndex(), -1);
        EXPECT_EQ(dialog->findChild<QLineEdit*>("edtUserName")->text().toStdString(), "reader");
        Click(dialog, "btnOK");
        // OK with no alias selected leaves the dialog open; Cancel then closes it, so Execute
        // returns false.
        stayedOpen = dialog->isVisible();
        Click(dialog, "btnCancel");
    });
    EXPECT_FALSE(form.Execute(login));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(answers.requests.size(), 1U);
    EXPECT_EQ(answers.requests[0].text, "Please select ODBC connection string");
    EXPECT_EQ(login.Alias, "");
}

class QueryFormTest : public ::testing::Test {
  protected:
    // A fixed stamp makes every status line predictable.
    static std::string Stamp() { return "01/05/2004 10:00:00"; }
    // folder_ is declared before form_ because form_'s initializer reads folder_.Path(), and
    // members are built in declaration order.
    TempFolder folder_;
    TTestQryform form_{nullptr, folder_.Path(), {"SELECT 1", "SELECT 2"}, Stamp};
};

TEST_F(QueryFormTest, StartsWithAnEmptyLineAndTheQueries) {
    EXPECT_EQ(form_.windowTitle().toStdString(), "Database Queries");
    EXPECT_EQ(form_.Lines(), (std::vector<std::string>{"", "SELECT 1", "SELECT 2"}));
    EXPECT_TRUE(form_.findChild<QPlainTextEdit*>("memoQueries")->isReadOnly());
}

TEST_F(QueryFormTest, SavesItsLinesWithTheSavingLines) {
    const std::string first = folder_.File("first.txt");
    const std::string second = folder_.File("second.txt");
    // Each save takes one scripted file name.
    TScriptedAnswers answers({{true, first}, {true, second}});
    Click(&form_, "btnSave");
    // Save puts a new status line on top before writing, so the file holds that line followed by
    // the lines joined with CRLF; the completion line is added on top afterwards.
    EXPECT_EQ(ReadFileText(first),
              "01/05/2004 10:00:00    Saving...  Please wait.\r\n\r\nSELECT 1\r\nSELECT 2\r\n");
    EXPECT_EQ(form_.Lines().front(), "01/05/2004 10:00:00    Saving complete.");
    EXPECT_EQ(answers.requests[0].filter, "txt files (*.txt)|*.txt|All files (*.*)|*.*");
    EXPECT_EQ(answers.requests[0].defaultSuffix, "txt");
    EXPECT_EQ(answers.requests[0].folder, folder_.Path());

    // The second file holds both earlier status lines under the new one, since status lines are
    // added at the top.
    Click(&form_, "btnSave");
    EXPECT_EQ(ReadFileText(second), "01/05/2004 10:00:00    Saving...  Please wait.\r\n"
                                    "01/05/2004 10:00:00    Saving complete.\r\n"
                                    "01/05/2004 10:00:00    Saving...  Please wait.\r\n"
                                    "\r\nSELECT 1\r\nSELECT 2\r\n");
}

TEST_F(QueryFormTest, CancelledSaveKeepsOnlyTheFirstLine) {
    // Declining the file dialog leaves the "Saving..." line on top with no completion line after
    // it.
    TScriptedAnswers answers({TModalAnswer{false, {}}});
    form_.Save();
    EXPECT_EQ(form_.Lines(),
              (std::vector<std::string>{"01/05/2004 10:00:00    Saving...  Please wait.", "",
                                        "SELECT 1", "SELECT 2"}));
}

TEST_F(QueryFormTest, CreatesOneMissingFolderButNotTwo) {
    const std::string oneLevel = folder_.File("new/queries.txt");
    const std::string twoLevels = folder_.File("a/b/queries.txt");
    // The single missing folder level is created for the first name; for the second, with two
    // levels missing, nothing is written.
    TScriptedAnswers answers({{true, oneLevel}, {true, twoLevels}});
    form_.Save();
    EXPECT_TRUE(std::filesystem::exists(oneLevel));
    form_.Save();
    EXPECT_FALSE(std::filesystem::exists(twoLevels));
    // Two file dialogs plus one error report make three requests, and the error names the full
    // path that could not be made.
    ASSERT_EQ(answers.requests.size(), 3U);
    EXPECT_EQ(answers.requests[2].kind, TModalRequest::TKind::Error);
    EXPECT_EQ(answers.requests[2].text, "Unable to create " + twoLevels);
}

TEST_F(QueryFormTest, UnwritableFileGivesTheErrorLine) {
    // Giving the folder itself as the file name makes writing fail.
    TScriptedAnswers answers({{true, folder_.Path()}});
    form_.Save();
    EXPECT_EQ(form_.Lines().front(), "01/05/2004 10:00:00    ERROR! Unable to save to Query file.");
}

TEST(AboutBoxTest, ShowsNamePartNumberAndVersion) {
    TAboutBox box(nullptr);
    EXPECT_EQ(box.windowTitle().toStdString(), "About ZU Rarezi");
    EXPECT_EQ(box.findChild<QLabel*>("lblProductName")->text().toStdString(), "ZU Rarezi");
    EXPECT_EQ(box.findChild<QLabel*>("lblPartNumber")->text().toStdString(), "XXXX-XXXX");
    // The project's version "major.minor.patch[.build]".
    const QStringList version = QString(ZURAREZI_PROJECT_VERSION).split('.');
    ASSERT_GE(version.size(), 3);
    const QString expected = "Version " + version.mid(0, 3).join('.') + " (Build " +
                             (version.size() > 3 ? version[3] : "0") + ")";
    EXPECT_EQ(box.findChild<QLabel*>("lblVersion")->text(), expected);
}

TEST(HelpViewerTest, EveryTopicHasItsPage) {
    THelpViewer viewer(nullptr);
    for (const THelpViewer::TTopic& topic : THelpViewer::Topics()) {
        // A topic page may carry an #anchor; only the part before it names the resource file.
        const QString page = QString(":/help/") + QString(topic.page).section('#', 0, 0);
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        EXPECT_TRUE(file.readAll().contains("<h1>")) << page.toStdString();
    }
}

// Every index entry opens its page at an anchor that the page has, also when
// it is clicked a second time after a link led elsewhere.
TEST(HelpViewerTest, IndexEntriesOpenTheirPlaces) {
    THelpViewer viewer(nullptr);
    viewer.ShowIndex();
    auto* index = viewer.findChild<QListWidget*>("lbxIndex");
    ASSERT_GT(index->count(), 0);
    for (int row = 0; row < index->count(); ++row) {
        QListWidgetItem* item = index->item(row);
        const QString url = item->data(Qt::UserRole).toString();
        ASSERT_TRUE(url.startsWith("qrc:/help/")) << url.toStdString();
        // mid(4) drops "qrc" and its colon, and section drops the anchor, leaving ":/help/..." as
        // a Qt resource path.
        QFile file(":" + url.mid(4).section('#', 0, 0));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << url.toStdString();
        const QString anchor = url.section('#', 1);
        if (!anchor.isEmpty()) {
            EXPECT_TRUE(file.readAll().contains(("name=\"" + anchor + "\"").toUtf8()))
                << url.toStdString();
        }
        // Making the item current must open its page.
        index->setCurrentItem(item);
        EXPECT_EQ(viewer.CurrentPage(), url.toStdString());
        // After the jump elsewhere the item is still current, so only the click below, not a
        // change of selection, can bring its page back.
        viewer.ShowContext(THelpViewer::MainWindowContext);
        index->scrollToItem(item);
        QTest::mouseClick(index->viewport(), Qt::LeftButton, {},
                          index->visualItemRect(item).center());
        EXPECT_EQ(viewer.CurrentPage(), url.toStdString());
    }
}

TEST(HelpViewerTest, ShowsTopicsByContextNumber) {
    THelpViewer viewer(nullptr);
    struct TCase {
        int context;
        bool found;
        std::string page;
    };
    // Context numbers may lead to anchors, as 15 and 16 do within one page.
    const std::vector<TCase> cases = {
        {10, true, "qrc:/help/export-data.html"},
        {15, true, "qrc:/help/formats.html#ascii"},
        {16, true, "qrc:/help/formats.html#shef"},
        {THelpViewer::MainWindowContext, true, "qrc:/help/main.html"},
    };
    for (const TCase& c : cases) {
        EXPECT_EQ(viewer.ShowContext(c.context), c.found);
        EXPECT_EQ(viewer.CurrentPage(), c.page);
    }
    // An unknown context number returns false, and the viewer is still visible afterwards.
    EXPECT_FALSE(viewer.ShowContext(999));
    EXPECT_TRUE(viewer.isVisible());
}

} // namespace
