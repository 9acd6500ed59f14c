/*
 * Tests the SHEF and ASCII/EXCEL setup dialogs at two levels. The first is the plain rule
 * functions that turn a stored record into control values and copy control values back on OK. The
 * second is the Qt forms opened by EditShefOptions and EditAsciiOptions. A callback registered
 * with OnWindow before an Edit call acts on the dialog that call opens: it reads widgets by object
 * name and ends the dialog with OK or Cancel. The sample records give each test a known start.
 * Results are judged by comparing the whole record with a copy taken before, plus the fields a
 * case expects to change.
 */
#include "tests/window/WindowTestSupport.h"

#include "app/window/AsciiForm.h"
#include "app/window/AsciiSetup.h"
#include "app/window/ShefForm.h"
#include "app/window/ShefSetup.h"
#include "engine/DateTimeFields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One tab character, the stored form of the separator named TAB; the pairs below expect
// SeparatorName to turn it into "TAB" and SeparatorOfName to give it back.
std::string Tab() {
    return std::string(1, '\t');
}

// EXPECT_NE records a failure naming the missing widget but lets the test go on, and the lookup's
// result is returned either way; findChild searches all descendants, not just direct children.
template <class TWidget> TWidget* Find(QWidget* dialog, const char* name) {
    auto* widget = dialog->findChild<TWidget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A non-editable combo at index -1 gives an empty string here, which is how the tests see a stored
// value that matches no list entry.
std::string Current(QWidget* dialog, const char* box) {
    return Find<QComboBox>(dialog, box)->currentText().toStdString();
}

bool Enabled(QWidget* dialog, const char* name) {
    return Find<QWidget>(dialog, name)->isEnabled();
}

// Tool tip of any named widget, compared word for word with the texts the forms set.
std::string Hint(QWidget* dialog, const char* name) {
    return Find<QWidget>(dialog, name)->toolTip().toStdString();
}

// The caption of the label that names this control.
std::string LabelOf(QWidget* dialog, const char* name) {
    QWidget* control = Find<QWidget>(dialog, name);
    // Matched by buddy pointer, so only a label linked with setBuddy counts; the first match in
    // findChildren order wins, and a control with no such label gives an empty string.
    for (QLabel* label : dialog->findChildren<QLabel*>()) {
        if (label->buddy() == control)
            return label->text().toStdString();
    }
    return {};
}

// TimeZone holds a single 'Z' and RightDigits 2, the values the refused-OK rule test expects to
// survive; CustomHeader is not set here, and the form test expects its box to open unchecked.
TShefRec SampleShef() {
    TShefRec options;
    options.SHEFFormat = ".E";
    options.RightDigits = 2;
    options.Metric = true;
    options.TimeZone.assign(1, 'Z');
    options.CustomText1 = "first";
    options.CustomText2 = "second";
    return options;
}

// Header on and written ALWAYS, both ID flags on, comma separator and BlankNum 0. With a comma the
// Blanks box still shows 1, and the list test expects exactly rows 0 (Site ID) and 35 (Shef ID)
// checked.
TASCIIRec SampleAscii() {
    TASCIIRec options;
    options.OutputHeader = true;
    options.HeaderText = true;
    options.HeaderPos = "ALWAYS";
    options.HeaderFirst = true;
    options.OutputSiteID = true;
    options.OutputShefID = true;
    options.DateFormat = "YYYY/MM/DD";
    options.TimeFormat = "HH:MM";
    options.Separator = ",";
    options.BlankNum = 0;
    options.CustomText1 = "one";
    options.CustomText2 = "two";
    return options;
}

// Only a stored value that upper-cases to exactly ".E" shows as ".E". Every other value, including
// "", "X" and "E" without its dot, falls back to ".A".
TEST(ShefSetupRulesTest, MessageFormatShownWhateverTheCase) {
    const struct {
        std::string stored;
        std::string shown;
    } cases[] = {{".e", ".E"}, {".E", ".E"}, {".a", ".A"}, {"X", ".A"}, {"", ".A"}, {"E", ".A"}};
    for (const auto& c : cases)
        EXPECT_EQ(ShownShefFormat(c.stored), c.shown) << c.stored;
}

// The digit list runs 0 to 9, so 0 and 9 show as text. 10, 12 and -1 give an empty string, which
// in the form leaves cbxShefRight at index -1.
TEST(ShefSetupRulesTest, RightDigitsOutsideTheListSelectNothing) {
    const struct {
        int32_t stored;
        std::string shown;
    } cases[] = {{0, "0"}, {9, "9"}, {12, ""}, {10, ""}, {-1, ""}};
    for (const auto& c : cases) {
        TShefRec options;
        options.RightDigits = c.stored;
        EXPECT_EQ(ShefControlsOf(options).RightDigits, c.shown) << c.stored;
    }
}

// A refused OK is not all-or-nothing. CopyShefControls stores the format, then stops at the empty
// digits with their message. So SHEFFormat already reads .A while RightDigits stays 2 and TimeZone
// stays Z.
TEST(ShefSetupRulesTest, OkCopiesTheFormatBeforeItChecksTheDigits) {
    TShefRec options = SampleShef();
    TShefControls controls = ShefControlsOf(options);
    controls.Format = ".A";
    controls.RightDigits = "";
    controls.TimeZone = "est";
    EXPECT_EQ(CopyShefControls(controls, options),
              "Please select numeric characters for \r\nRight digits.");
    EXPECT_EQ(options.SHEFFormat, ".A");
    EXPECT_EQ(options.RightDigits, 2);
    EXPECT_EQ(options.TimeZone, "Z");

    // With the digit '7' the same call returns an empty message, parses RightDigits to 7 and only
    // now copies the typed time zone.
    controls.RightDigits.assign(1, '7');
    EXPECT_EQ(CopyShefControls(controls, options), "");
    EXPECT_EQ(options.RightDigits, 7);
    // The time zone is kept as typed, lower case included.
    EXPECT_EQ(options.TimeZone, "est");
}

// Each pair is checked in both directions. A character without a name (";", "/", "\\") is its own
// name, and the blank separator is stored as the word BLANK rather than a space.
TEST(AsciiSetupRulesTest, SeparatorNamesBothWays) {
    const struct {
        std::string stored;
        std::string name;
    } cases[] = {{Tab(), "TAB"}, {",", "COMMA"}, {"BLANK", "BLANKSPACE"},
                 {";", ";"},     {"/", "/"},     {"\\", "\\"}};
    for (const auto& c : cases) {
        EXPECT_EQ(SeparatorName(c.stored), c.name) << c.name;
        EXPECT_EQ(SeparatorOfName(c.name), c.stored) << c.name;
    }
    // A name typed in lower case means what it names, as for the Blanks box.
    EXPECT_EQ(SeparatorOfName("tab"), Tab());
    EXPECT_EQ(SeparatorOfName("Comma"), ",");
    EXPECT_EQ(SeparatorOfName("blankspace"), "BLANK");
}

// The blank count shows only for a BLANK separator: 5 shows 5, while the sample's 0 beside a comma
// and 4 beside a tab both show 1. HeaderPos counts as always in any letter case, so "always" is
// true and "MIDDLE" false. An empty record falls back to COMMA, MM/DD/YY and HH:MM:SS. A stored
// time HH.MM passes through unchanged. EXCEL shows TAB whatever separator is stored.
TEST(AsciiSetupRulesTest, OpeningShowsTheRecord) {
    const struct {
        std::string name;
        std::string format;
        TASCIIRec options;
        std::string separator, blanks, date, time;
        bool always;
    } cases[] = {
        {"comma", "ASCII", SampleAscii(), "COMMA", "1", "YYYY/MM/DD", "HH:MM", true},
        {"blank", "ASCII",
         [] {
             TASCIIRec o;
             o.Separator = "BLANK";
             o.BlankNum = 5;
             o.HeaderPos = "always";
             return o;
         }(),
         "BLANKSPACE", "5", "MM/DD/YY", "HH:MM:SS", true},
        {"empty", "MIKE11", TASCIIRec{}, "COMMA", "1", "MM/DD/YY", "HH:MM:SS", false},
        {"tab and odd position", "ASCII",
         [] {
             TASCIIRec o;
             o.Separator = Tab();
             o.BlankNum = 4;
             o.HeaderPos = "MIDDLE";
             o.TimeFormat = "HH.MM";
             return o;
         }(),
         "TAB", "1", "MM/DD/YY", "HH.MM", false},
        {"excel", "EXCEL", SampleAscii(), "TAB", "1", "YYYY/MM/DD", "HH:MM", true},
    };
    for (const auto& c : cases) {
        const TAsciiControls controls = AsciiControlsOf(c.options, c.format);
        EXPECT_EQ(controls.Separator, c.separator) << c.name;
        EXPECT_EQ(controls.Blanks, c.blanks) << c.name;
        EXPECT_EQ(controls.DateFormat, c.date) << c.name;
        EXPECT_EQ(controls.TimeFormat, c.time) << c.name;
        EXPECT_EQ(controls.HeaderAlways, c.always) << c.name;
    }
    // The caption names EXCEL only for that format; any other, MIKE11 included, reads ASCII Setup.
    EXPECT_EQ(AsciiSetupCaption("EXCEL"), "EXCEL Setup");
    EXPECT_EQ(AsciiSetupCaption("ASCII"), "ASCII Setup");
    EXPECT_EQ(AsciiSetupCaption("MIKE11"), "ASCII Setup");
}

// Each case starts from the sample's controls, makes one change, and compares the whole record
// with the sample plus what the case says was written. Traced, a refused case keeps what was
// stored before its check. The header position is stored before the date check. The date, header
// parameters and custom header are stored before the time check. The extra field is stored before
// the separator check. "-2" blanks store BlankNum -2 before the range check refuses it.
TEST(AsciiSetupRulesTest, OkCopiesInOrderAndStopsAtTheFirstFault) {
    const TASCIIRec before = SampleAscii();
    struct TCase {
        std::string name;
        std::string format;
        std::function<void(TAsciiControls&)> change;
        std::string message;
        std::function<void(TASCIIRec&)> expected; // from the record before
    };
    const std::vector<TCase> cases = {
        {"no date format", "ASCII",
         [](TAsciiControls& c) {
             // HeaderAlways off maps to HeaderPos TOP, which is stored although the date check
             // then fails.
             c.DateFormat = "";
             c.HeaderAlways = false;
         },
         "Please select Date Format.", [](TASCIIRec& o) { o.HeaderPos = "TOP"; }},
        {"no time format after date and header", "ASCII",
         [](TAsciiControls& c) {
             c.TimeFormat = "";
             c.DateFormat = "DDD";
             // Parameters[1] is stored into OutputSiteEnabled, as the expected record shows.
             c.Parameters[1] = true;
             c.CustomHeader = true;
         },
         "Please select Time Format.",
         [](TASCIIRec& o) {
             o.DateFormat = "DDD";
             o.OutputSiteEnabled = true;
             o.CustomHeader = true;
         }},
        {"no separator", "ASCII",
         [](TAsciiControls& c) {
             // An empty separator is refused for ASCII, yet the EXCEL case below stores a tab from
             // the same empty entry with no message. A typed ';' is stored as it stands, and
             // MIKE11's TAB becomes a tab character.
             c.Separator = "";
             c.Extra = true;
             c.ExtraField = "X1";
         },
         "Please select Separator type.",
         [](TASCIIRec& o) {
             o.Extra = true;
             o.ExtraField = "X1";
         }},
        {"semicolon typed", "ASCII", [](TAsciiControls& c) { c.Separator.assign(1, ';'); }, "",
         [](TASCIIRec& o) { o.Separator.assign(1, ';'); }},
        {"tab", "MIKE11", [](TAsciiControls& c) { c.Separator = "TAB"; }, "",
         [](TASCIIRec& o) { o.Separator = Tab(); }},
        {"excel stores the tab", "EXCEL", [](TAsciiControls& c) { c.Separator = ""; }, "",
         [](TASCIIRec& o) { o.Separator = Tab(); }},
        {"blank space with 4", "ASCII",
         [](TAsciiControls& c) {
             // BLANKSPACE is stored as BLANK and the digit parsed into BlankNum.
             c.Separator = "BLANKSPACE";
             c.Blanks.assign(1, '4');
         },
         "",
         [](TASCIIRec& o) {
             o.Separator = "BLANK";
             o.BlankNum = 4;
         }},
        {"blank space with 0", "ASCII",
         [](TAsciiControls& c) {
             // Zero is refused; BlankNum is already 0 in the sample, so whether the zero was
             // written cannot be seen here.
             c.Separator = "BLANKSPACE";
             c.Blanks.assign(1, '0');
         },
         "Please select number of Blankspaces. It must be greater than zero.",
         [](TASCIIRec& o) { o.Separator = "BLANK"; }},
        {"blank space with none", "ASCII",
         [](TAsciiControls& c) {
             // An empty count gets the same message as zero and leaves BlankNum at 0.
             c.Separator = "BLANKSPACE";
             c.Blanks = "";
         },
         "Please select number of Blankspaces. It must be greater than zero.",
         [](TASCIIRec& o) { o.Separator = "BLANK"; }},
        {"blank space with -2", "ASCII",
         [](TAsciiControls& c) {
             c.Separator = "BLANKSPACE";
             c.Blanks = "-2";
         },
         "Please select number of Blankspaces. It must be greater than zero.",
         [](TASCIIRec& o) {
             o.Separator = "BLANK";
             o.BlankNum = -2;
         }},
        {"blank space with letters", "ASCII",
         [](TAsciiControls& c) {
             // Letters fail the integer parse with a message of their own, so no range check runs
             // and BlankNum stays as it was.
             c.Separator = "BLANKSPACE";
             c.Blanks = "x2";
         },
         "'x2' is not a valid integer value", [](TASCIIRec& o) { o.Separator = "BLANK"; }},
        {"output header off keeps the header fields", "ASCII",
         [](TAsciiControls& c) {
             // With Output Header off only that flag is written. Every other header change in this
             // case, the custom text included, leaves the record as it was.
             c.OutputHeader = false;
             c.HeaderAlways = false;
             c.HeaderText = false;
             c.CustomHeader = true;
             c.Parameters.fill(false);
             c.CustomText1 = "changed";
         },
         "", [](TASCIIRec& o) { o.OutputHeader = false; }},
    };
    for (const TCase& c : cases) {
        // Controls are rebuilt from the unchanged sample for each case, so one case's edits never
        // reach the next.
        TAsciiControls controls = AsciiControlsOf(before, c.format);
        c.change(controls);
        TASCIIRec options = before;
        EXPECT_EQ(CopyAsciiControls(controls, c.format, options), c.message) << c.name;
        TASCIIRec expected = before;
        c.expected(expected);
        EXPECT_TRUE(options == expected) << c.name;
    }
}

// Stored as ".e" to show that the form displays ".E" and stores it back upper case on OK.
TEST(ShefFormTest, ShowsItsControlsAndStoresOnOk) {
    TShefRec options = SampleShef();
    options.SHEFFormat = ".e";
    int helpShown = 0;
    OnWindow("TShefForm", [](QWidget* dialog) {
        EXPECT_EQ(dialog->windowTitle().toStdString(), "SHEF Setup");
        EXPECT_EQ(dialog->property("HelpContext").toInt(), 16);
        EXPECT_EQ(Current(dialog, "cbxFormat"), ".E");
        EXPECT_EQ(Current(dialog, "cbxShefRight"), "2");
        // Ten entries, the digits 0 to 9, so index 4 chosen below is the digit 4.
        EXPECT_EQ(Find<QComboBox>(dialog, "cbxShefRight")->count(), 10);
        EXPECT_FALSE(Find<QComboBox>(dialog, "cbxFormat")->isEditable());
        EXPECT_EQ(LabelOf(dialog, "cbxFormat"), "Message Format:");
        EXPECT_EQ(LabelOf(dialog, "cbxShefRight"), "Right Digits:");
        EXPECT_EQ(LabelOf(dialog, "edtTimeZone"), "Time Zone:");
        EXPECT_EQ(LabelOf(dialog, "edtCustomHdr1"), "1:");
        EXPECT_EQ(LabelOf(dialog, "edtCustomHdr2"), "2:");
        EXPECT_EQ(Hint(dialog, "cbxFormat"), "Shef Format");
        EXPECT_EQ(Hint(dialog, "cbxShefRight"), "Indicates the decimal precision of the data.");
        EXPECT_EQ(Hint(dialog, "chkMetric"), "Unit of measurement for the data.");
        EXPECT_EQ(Hint(dialog, "btnOK"), "Saves SHEF information.");
        EXPECT_EQ(Hint(dialog, "btnCancel"), "Exits without saving the information");
        auto* metric = Find<QCheckBox>(dialog, "chkMetric");
        EXPECT_EQ(metric->text().toStdString(), "Metric Units");
        // RightToLeft puts the check box after its caption.
        EXPECT_EQ(metric->layoutDirection(), Qt::RightToLeft);
        EXPECT_TRUE(metric->isChecked());
        auto* custom = Find<QCheckBox>(dialog, "chkCustomHdr");
        EXPECT_EQ(custom->text().toStdString(), "Add Custom Header ");
        EXPECT_FALSE(custom->isChecked());
        EXPECT_FALSE(Enabled(dialog, "edtCustomHdr1"));
        // Checking Add Custom Header enables both custom lines. OK then stores CustomHeader true,
        // while CustomText1 keeps "first" because the line was not edited.
        custom->click();
        EXPECT_TRUE(Enabled(dialog, "edtCustomHdr1"));
        EXPECT_TRUE(Enabled(dialog, "edtCustomHdr2"));
        std::vector<std::string> groups;
        for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
            groups.push_back(group->title().toStdString());
        EXPECT_EQ(groups, (std::vector<std::string>{"SHEF Translation", "Header Options"}));
        // Help runs the callback handed to EditShefOptions, counted once below.
        Click(dialog, "btnHelp");
        Find<QLineEdit>(dialog, "edtTimeZone")->setText("est");
        Find<QComboBox>(dialog, "cbxShefRight")->setCurrentIndex(4);
        Click(dialog, "btnOK");
    });
    // EditShefOptions returns true after an accepted OK.
    ASSERT_TRUE(EditShefOptions(nullptr, options, [&helpShown] { ++helpShown; }));
    EXPECT_EQ(helpShown, 1);
    EXPECT_EQ(options.SHEFFormat, ".E");
    EXPECT_EQ(options.RightDigits, 4);
    EXPECT_EQ(options.TimeZone, "est");
    EXPECT_TRUE(options.CustomHeader);
    EXPECT_EQ(options.CustomText1, "first");
}

// Twelve matches no digit, so cbxShefRight opens at index -1. OK is refused with an error box and
// the dialog stays shown until Cancel. EditShefOptions then returns false, and the record equals
// the copy taken before, including the format chosen before the refused OK.
TEST(ShefFormTest, RightDigitsTwelveKeepsTheDialogOpenWithAMessage) {
    TShefRec options = SampleShef();
    options.RightDigits = 12;
    const TShefRec before = options;
    // The refused OK raises one Error request, read from answers after the dialog has closed.
    TScriptedAnswers answers;
    bool stayedOpen = false;
    OnWindow("TShefForm", [&](QWidget* dialog) {
        EXPECT_EQ(Find<QComboBox>(dialog, "cbxShefRight")->currentIndex(), -1);
        Find<QComboBox>(dialog, "cbxFormat")->setCurrentIndex(0);
        Click(dialog, "btnOK");
        // Read right after the click: a refused OK leaves the dialog shown.
        stayedOpen = dialog->isVisible();
        Click(dialog, "btnCancel");
    });
    EXPECT_FALSE(EditShefOptions(nullptr, options, [] {}));
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(answers.requests.size(), 1U);
    EXPECT_EQ(answers.requests[0].kind, TModalRequest::TKind::Error);
    EXPECT_EQ(answers.requests[0].text, "Please select numeric characters for \r\nRight digits.");
    EXPECT_TRUE(options == before);
}

// The custom header box and its first line are changed before Cancel; none of it reaches the
// record.
TEST(ShefFormTest, CancelChangesNothingAfterAddCustomHeaderWasClicked) {
    TShefRec options = SampleShef();
    const TShefRec before = options;
    OnWindow("TShefForm", [](QWidget* dialog) {
        Find<QCheckBox>(dialog, "chkCustomHdr")->click();
        Find<QLineEdit>(dialog, "edtCustomHdr1")->setText("changed");
        Click(dialog, "btnCancel");
    });
    EXPECT_FALSE(EditShefOptions(nullptr, options, [] {}));
    EXPECT_TRUE(options == before);
}

// EXCEL hides the separator group and, on OK, stores a tab over the sample's comma; ASCII and
// MIKE11 show the group and keep the comma. All three use help context 15, where the SHEF form
// uses 16.
TEST(AsciiFormTest, CaptionAndSeparatorGroupByFormat) {
    const struct {
        std::string format;
        std::string caption;
        bool separators;
        std::string separator;
    } cases[] = {{"ASCII", "ASCII Setup", true, ","},
                 {"MIKE11", "ASCII Setup", true, ","},
                 {"EXCEL", "EXCEL Setup", false, Tab()}};
    for (const auto& c : cases) {
        TASCIIRec options = SampleAscii();
        OnWindow("TAsciiForm", [&c](QWidget* dialog) {
            EXPECT_EQ(dialog->windowTitle().toStdString(), c.caption) << c.format;
            EXPECT_EQ(dialog->property("HelpContext").toInt(), 15) << c.format;
            // isVisible means something here because the dialog is shown while the callback runs.
            EXPECT_EQ(Find<QGroupBox>(dialog, "gbxSeparator")->isVisible(), c.separators)
                << c.format;
            Click(dialog, "btnOK");
        });
        ASSERT_TRUE(EditAsciiOptions(nullptr, c.format, options, [] {})) << c.format;
        EXPECT_EQ(options.Separator, c.separator) << c.format;
    }
}

// Checks every caption and starting state against the sample record, then turns on the extra field
// and takes OK.
TEST(AsciiFormTest, ShowsItsControlsCaptionsAndLists) {
    TASCIIRec options = SampleAscii();
    int helpShown = 0;
    OnWindow("TAsciiForm", [](QWidget* dialog) {
        const struct {
            const char* name;
            const char* caption;
            bool checked;
        } boxes[] = {
            {"chkHeader", "Output Header", true},
            {"chkPollHdr", "Write Header for every Export session", false},
            {"chkHdrTitle", "Write Title Record of Header parameters", true},
            {"chkHdrData", "Write Header Values before data values", true},
            {"chkCustomHdr", "Use Custom Header ", false},
            {"chkDateTimeOne", "Date and Time as One Field", false},
            {"chkExtra", "Extra Field:", false},
        };
        // Captions are compared exactly, the trailing space of Use Custom Header included.
        for (const auto& box : boxes) {
            auto* check = Find<QCheckBox>(dialog, box.name);
            EXPECT_EQ(check->text().toStdString(), box.caption) << box.name;
            EXPECT_EQ(check->isChecked(), box.checked) << box.name;
        }
        EXPECT_EQ(Find<QRadioButton>(dialog, "radHdrTop")->text().toStdString(),
                  "Write Header values at beginning of file");
        auto* always = Find<QRadioButton>(dialog, "radHdrAlways");
        EXPECT_EQ(always->text().toStdString(), "Write Header values on each record");
        EXPECT_TRUE(always->isChecked());
        EXPECT_EQ(Find<QGroupBox>(dialog, "gbxHdrPos")->title().toStdString(), "Header Position");
        EXPECT_EQ(Find<QGroupBox>(dialog, "gbxHdrParams")->title().toStdString(),
                  "Header Parameters");
        EXPECT_EQ(Find<QGroupBox>(dialog, "gbxSeparator")->title().toStdString(),
                  " Field Separators");
        EXPECT_EQ(LabelOf(dialog, "cbxDateFormat"), "Date:");
        EXPECT_EQ(LabelOf(dialog, "cbxTimeFormat"), "Time:");
        EXPECT_EQ(LabelOf(dialog, "cbxBlank"), "Blanks:");
        EXPECT_EQ(LabelOf(dialog, "edtCustomHdr1"), "1:");
        EXPECT_EQ(LabelOf(dialog, "edtCustomHdr2"), "2:");
        EXPECT_EQ(Hint(dialog, "chklstHdrparams"), "List of parameters required on the header.");
        EXPECT_EQ(Hint(dialog, "cbxBlank"),
                  "If Blankspace is selected then number of blanks has to be specified.");
        EXPECT_EQ(Hint(dialog, "btnOK"), "Saves ASCII information.");
        EXPECT_EQ(Hint(dialog, "btnCancel"), "Exits without saving the information.");

        // 36 header parameters; with the sample only rows 0 and 35 come checked.
        auto* list = Find<QListWidget>(dialog, "chklstHdrparams");
        ASSERT_EQ(list->count(), 36);
        EXPECT_EQ(list->item(0)->text().toStdString(), "Site ID");
        EXPECT_EQ(list->item(15)->text().toStdString(), "Alternate Char ID1");
        EXPECT_EQ(list->item(35)->text().toStdString(), "Shef ID");
        std::vector<int> checked;
        for (int row = 0; row < list->count(); ++row) {
            if (list->item(row)->checkState() == Qt::Checked)
                checked.push_back(row);
        }
        EXPECT_EQ(checked, (std::vector<int>{0, 35}));
        // Date and time lists are fixed choices. The separator and blank lists are editable, so a
        // character or count outside their entries can be typed.
        const struct {
            const char* name;
            int count;
            const char* first;
            const char* last;
            bool editable;
        } lists[] = {{"cbxDateFormat", 31, "MM/DD/YY", "YY-MM-DD", false},
                     {"cbxTimeFormat", 7, "HH:MM:SS", "HHMM", false},
                     {"cbxSeparator", 5, "COMMA", "\\", true},
                     {"cbxBlank", 15, "1", "15", true}};
        for (const auto& l : lists) {
            auto* box = Find<QComboBox>(dialog, l.name);
            ASSERT_EQ(box->count(), l.count) << l.name;
            EXPECT_EQ(box->itemText(0).toStdString(), l.first) << l.name;
            EXPECT_EQ(box->itemText(l.count - 1).toStdString(), l.last) << l.name;
            EXPECT_EQ(box->isEditable(), l.editable) << l.name;
        }
        // Every layout an export writes can be chosen, and so kept by OK.
        for (const std::string_view layout : DateLayouts) {
            // findText gives -1 for a layout missing from the list, which fails EXPECT_GE.
            EXPECT_GE(Find<QComboBox>(dialog, "cbxDateFormat")
                          ->findText(QString::fromUtf8(layout.data(),
                                                       static_cast<qsizetype>(layout.size()))),
                      0)
                << layout;
        }
        EXPECT_EQ(Current(dialog, "cbxDateFormat"), "YYYY/MM/DD");
        EXPECT_EQ(Current(dialog, "cbxTimeFormat"), "HH:MM");
        EXPECT_EQ(Current(dialog, "cbxSeparator"), "COMMA");
        // Blanks is disabled beside a COMMA separator, and the extra line stays disabled until
        // chkExtra is checked.
        EXPECT_FALSE(Enabled(dialog, "cbxBlank"));
        EXPECT_FALSE(Enabled(dialog, "edtExtra"));
        Find<QCheckBox>(dialog, "chkExtra")->click();
        EXPECT_TRUE(Enabled(dialog, "edtExtra"));
        Find<QLineEdit>(dialog, "edtExtra")->setText("EXTRA");
        Click(dialog, "btnHelp");
        Click(dialog, "btnOK");
    });
    // HeaderPos stays ALWAYS because the position radio buttons were left alone.
    ASSERT_TRUE(EditAsciiOptions(nullptr, "ASCII", options, [&helpShown] { ++helpShown; }));
    EXPECT_EQ(helpShown, 1);
    EXPECT_TRUE(options.Extra);
    EXPECT_EQ(options.ExtraField, "EXTRA");
    EXPECT_EQ(options.HeaderPos, "ALWAYS");
}

// Leaving BLANKSPACE resets Blanks to 1 and disables it. Coming back shows 3, not the 5 it opened
// with, and OK stores that 3.
TEST(AsciiFormTest, BlankSpaceKeepsItsCountUntilTheSeparatorChanges) {
    TASCIIRec options = SampleAscii();
    options.Separator = "BLANK";
    options.BlankNum = 5;
    OnWindow("TAsciiForm", [](QWidget* dialog) {
        auto* separator = Find<QComboBox>(dialog, "cbxSeparator");
        EXPECT_EQ(separator->currentText().toStdString(), "BLANKSPACE");
        EXPECT_EQ(Current(dialog, "cbxBlank"), "5");
        EXPECT_TRUE(Enabled(dialog, "cbxBlank"));
        separator->setCurrentText("COMMA");
        EXPECT_EQ(Current(dialog, "cbxBlank"), "1");
        EXPECT_FALSE(Enabled(dialog, "cbxBlank"));
        separator->setCurrentText("BLANKSPACE");
        EXPECT_EQ(Current(dialog, "cbxBlank"), "3");
        EXPECT_TRUE(Enabled(dialog, "cbxBlank"));
        Click(dialog, "btnOK");
    });
    ASSERT_TRUE(EditAsciiOptions(nullptr, "ASCII", options, [] {}));
    EXPECT_EQ(options.Separator, "BLANK");
    EXPECT_EQ(options.BlankNum, 3);
}

// Each case leaves one fault, then clicks Use Custom Header as a change that must be dropped, and
// takes OK then Cancel. Exactly one message, matching the case, must be raised. The dialog must
// still show after OK, and the record must equal the one taken before.
TEST(AsciiFormTest, RefusedOkShowsItsMessageAndCancelKeepsTheRecord) {
    const struct {
        std::string name;
        std::function<void(TASCIIRec&)> record;
        std::function<void(QWidget*)> act;
        std::string message;
    } cases[] = {
        {"time format not in the list", [](TASCIIRec& o) { o.TimeFormat = "HH.MM"; },
         [](QWidget* dialog) {
             // A stored HH.MM has no list entry, so the time box opens at index -1 and OK reports
             // the missing time format.
             EXPECT_EQ(Find<QComboBox>(dialog, "cbxTimeFormat")->currentIndex(), -1);
         },
         "Please select Time Format."},
        {"no blanks", [](TASCIIRec&) {},
         [](QWidget* dialog) {
             Find<QComboBox>(dialog, "cbxSeparator")->setCurrentText("BLANKSPACE");
             Find<QComboBox>(dialog, "cbxBlank")->setCurrentText("0");
         },
         "Please select number of Blankspaces. It must be greater than zero."},
        {"no separator", [](TASCIIRec&) {},
         [](QWidget* dialog) { Find<QComboBox>(dialog, "cbxSeparator")->setCurrentText(""); },
         "Please select Separator type."},
    };
    for (const auto& c : cases) {
        TASCIIRec options = SampleAscii();
        c.record(options);
        const TASCIIRec before = options;
        TScriptedAnswers answers;
        bool stayedOpen = false;
        OnWindow("TAsciiForm", [&](QWidget* dialog) {
            c.act(dialog);
            Find<QCheckBox>(dialog, "chkCustomHdr")->click();
            Click(dialog, "btnOK");
            stayedOpen = dialog->isVisible();
            Click(dialog, "btnCancel");
        });
        EXPECT_FALSE(EditAsciiOptions(nullptr, "ASCII", options, [] {})) << c.name;
        EXPECT_TRUE(stayedOpen) << c.name;
        ASSERT_EQ(answers.requests.size(), 1U) << c.name;
        EXPECT_EQ(answers.requests[0].text, c.message) << c.name;
        EXPECT_TRUE(options == before) << c.name;
    }
}

// Each step may click a box, then checks which controls are enabled. "position" covers the Top
// radio button and Use Custom Header, and "lines" covers both custom edits. From the sample
// (header on, custom off), custom on swaps the title box and parameter list for the custom lines.
// Header off disables everything. Header on again returns to the custom state, since Use Custom
// Header is still checked. Custom off restores the opening state.
TEST(AsciiFormTest, HeaderBoxesEnableTheirControls) {
    TASCIIRec options = SampleAscii();
    OnWindow("TAsciiForm", [](QWidget* dialog) {
        const struct {
            const char* click;
            bool position, title, lines, parameters;
        } steps[] = {
            {nullptr, true, true, false, true},        {"chkCustomHdr", true, false, true, false},
            {"chkHeader", false, false, false, false}, {"chkHeader", true, false, true, false},
            {"chkCustomHdr", true, true, false, true},
        };
        for (const auto& step : steps) {
            const std::string name = step.click == nullptr ? "opening" : step.click;
            if (step.click != nullptr)
                Find<QCheckBox>(dialog, step.click)->click();
            EXPECT_EQ(Enabled(dialog, "radHdrTop"), step.position) << name;
            EXPECT_EQ(Enabled(dialog, "chkCustomHdr"), step.position) << name;
            EXPECT_EQ(Enabled(dialog, "chkHdrTitle"), step.title) << name;
            EXPECT_EQ(Enabled(dialog, "edtCustomHdr1"), step.lines) << name;
            EXPECT_EQ(Enabled(dialog, "edtCustomHdr2"), step.lines) << name;
            EXPECT_EQ(Enabled(dialog, "chklstHdrparams"), step.parameters) << name;
        }
        // Output Header off again, then OK.
        Find<QCheckBox>(dialog, "chkHeader")->click();
        Find<QRadioButton>(dialog, "radHdrTop")->setChecked(true);
        Click(dialog, "btnOK");
    });
    const TASCIIRec before = options;
    ASSERT_TRUE(EditAsciiOptions(nullptr, "ASCII", options, [] {}));
    TASCIIRec expected = before;
    expected.OutputHeader = false;
    EXPECT_TRUE(options == expected);
}

} // namespace
