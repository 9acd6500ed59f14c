#include "app/window/ExportForm.h"

#include "app/core/AppCore.h"
#include "app/core/HomeFolder.h"
#include "app/window/AsciiForm.h"
#include "app/window/FormWidgets.h"
#include "app/window/ModalFacade.h"
#include "app/window/ShefForm.h"
#include "app/window/SiteSensorFrame.h"
#include "editor/OfferedSites.h"
#include "support/TimeText.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr const char* TimeMask = "99:99:99";
constexpr int MaxDays = 365;
// A date-time with an offset, "12/31/2004 13:45:00 +1:00:00", shows whole.
constexpr int StartStopShown = 28;
constexpr const char* FilterFileTypes =
    "Text files (*.txt)|*.TXT|SHEF files (*.shf)|*.shf|EXCEL files (*.xls)|*.xls|Filter files "
    "(*.flt)|*.flt|All Files (*.*)|*.*";
constexpr int FilterFileType = 3;

const char* const IntervalChoices[] = {"1 Hour", "6 Hours", "12 Hours",   "Daily",
                                       "Weekly", "Monthly", "As Entered:"};
const char* const DataTableChoices[] = {"NV_DATA1 - Sensor Data",
                                        "NV_PPDATA1 - Post-Processed Data"};
const char* const FormatChoices[] = {"ASCII", "SHEF", "EXCEL", "MIKE11"};
const char* const TimeKeywords[] = {
    "Last Year", "Last Month",    "Last Week",    "Last 5 Days",  "Last 3 Days",  "Last 2 Days",
    "Yesterday", "Last 12 Hours", "Last 6 Hours", "Last 3 Hours", "Last 2 Hours", "Last Hour",
    "Now",       "Next Hour",     "Today",        "This Hour",    "Tomorrow",     "This Week",
    "Next Week", "This Month",    "Next Month",   "This Year",    "Next Year"};
const char* const TimeBoundaries[] = {"Start >= and < End", "Start > and <= End",
                                      "Start >= and <= End"};

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Text(const QString& text) {
    return text.toStdString();
}

template <size_t N> QComboBox* Choices(QComboBox* box, const char* const (&items)[N]) {
    for (const char* item : items)
        box->addItem(item);
    return box;
}

QLineEdit* TimeBox(const char* name, const char* hint) {
    auto* box = Named(new QLineEdit, name, hint);
    box->setInputMask(TimeMask);
    box->setText(NoTimeText);
    box->setMaximumWidth(box->fontMetrics().horizontalAdvance(NoTimeText) * 2);
    return box;
}

QComboBox* StartStopBox(const char* name, const char* hint) {
    auto* box = Choices(Named(new QComboBox, name, hint), TimeKeywords);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    // A box must not rewrite "NOW" as "Now" when it is only tabbed through.
    box->completer()->setCaseSensitivity(Qt::CaseSensitive);
    box->lineEdit()->setMaxLength(static_cast<int>(MaxTimeTextLength));
    box->setMinimumContentsLength(StartStopShown);
    return box;
}

QPushButton* Button(const char* caption, const char* name, const char* hint) {
    return Named(new QPushButton(caption), name, hint);
}

// Sets a box's text only when it differs, so that typing keeps its place.
void Show(QLineEdit* box, const std::string& text) {
    if (box->text() != Text(text))
        box->setText(Text(text));
}

void Show(QComboBox* box, const std::string& text) {
    if (box->currentText() != Text(text))
        box->setCurrentText(Text(text));
}

// A start or stop text longer than the box takes (written by hand) shows
// whole: leaving the box then refuses it, where a cut one would be saved.
void ShowTimeText(QComboBox* box, const std::string& text) {
    const int length = static_cast<int>(Text(text).size());
    box->lineEdit()->setMaxLength(std::max(static_cast<int>(MaxTimeTextLength), length));
    Show(box, text);
}

} // namespace

TExportForm::TExportForm(QWidget* parent, TAppCore& core, std::function<void()> showHelpContents)
    : QDialog(parent), core_(core), showHelpContents_(std::move(showHelpContents)), prompts_(this),
      editor_(core.Table(), core.Engine().GroupStore(), core.Setup(), core.SettingsFile(), prompts_,
              *this) {
    setObjectName("TExportForm");
    setWindowTitle("Export Parameters");
    setProperty("HelpContext", HelpContext);
    setContextMenuPolicy(Qt::CustomContextMenu);
    editor_.SetSecondDatabaseInUse(core.Databases().UseSecondDatabase());
    core_.SetEditorOpen(true);

    auto* close =
        Button("Close", "btnClose", "Closes the window; each group was written when it was saved.");
    auto* help = Button("Help", "btnHelp", "Help");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(close);
    buttons->addWidget(help);
    statusBar_ = new QStatusBar;
    statusBar_->setObjectName("StatusBar");
    statusBar_->setSizeGripEnabled(false);

    // The groups and their details scroll on a screen too small for them.
    auto* content = new QWidget;
    auto* fields = new QVBoxLayout(content);
    fields->addLayout(MakeGroupRow());
    fields->addWidget(MakeDetails(), 1);
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);
    layout->addWidget(statusBar_);
    buttons->setContentsMargins(fields->contentsMargins());
    MakeGroupMenu();
    FitToScreen(content, scroll);

    // Enter in a box must not press a button of the window.
    for (QPushButton* button : findChildren<QPushButton*>())
        button->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &TExportForm::reject);
    connect(help, &QPushButton::clicked, this, [this] { showHelpContents_(); });
    Connect();
    ShowFields();
}

TExportForm::~TExportForm() {
    core_.SetEditorOpen(false);
}

QLayout* TExportForm::MakeGroupRow() {
    cbxGroup_ = Named(new QComboBox, "cbxGroup", "The poll group shown below.");
    cbxGroup_->setMinimumContentsLength(12);
    cbxGroup_->setContextMenuPolicy(Qt::CustomContextMenu);
    auto* row = new QHBoxLayout;
    row->addWidget(LabelFor("Groups:", cbxGroup_));
    row->addWidget(cbxGroup_, 1);
    const struct {
        const char* caption;
        const char* name;
        const char* hint;
        bool (TGroupEditor::*command)();
    } commands[] = {
        {"&New", "btnNew", "Makes a new poll group.", &TGroupEditor::New},
        {"&Delete", "btnDelete", "Deletes the poll group shown.", &TGroupEditor::Delete},
        {"Delete &All", "btnDeleteAll", "Deletes every poll group.", &TGroupEditor::DeleteAll},
        {"&Save", "btnSave", "Saves the poll group shown.", &TGroupEditor::Save},
        {"&Copy", "btnCopy", "Makes a new poll group with the settings of the one shown.",
         &TGroupEditor::Copy},
    };
    for (const auto& command : commands) {
        QPushButton* button = Button(command.caption, command.name, command.hint);
        row->addWidget(button);
        connect(button, &QPushButton::clicked, this, [this, run = command.command] {
            (editor_.*run)();
            Done();
        });
    }
    return row;
}

QGroupBox* TExportForm::MakeDetails() {
    chkEnable_ =
        Named(new QCheckBox("Enable"), "chkEnable", "Exports the poll group on its schedule.");
    chkSkipUpdate_ = Named(new QCheckBox("Skip Update"), "chkSkipUpdate",
                           "Keeps the start time where it is after an export.");
    chkAppend_ = Named(new QCheckBox("Always Append Data"), "chkAppend",
                       "Adds each export to the end of the output file.");
    auto* switches = new QHBoxLayout;
    for (QCheckBox* box : {chkEnable_, chkSkipUpdate_, chkAppend_})
        switches->addWidget(box);
    switches->addStretch();

    auto* columns = new QHBoxLayout;
    columns->addLayout(MakeTimingFields(), 1);
    columns->addSpacing(16);
    columns->addLayout(MakeDataFields(), 1);

    frame_ = new TSiteSensorFrame(editor_, prompts_);
    gbxDetails_ = Named(new QGroupBox("Poll Group Details"), "gbxDetails");
    gbxDetails_->installEventFilter(this);
    auto* layout = new QVBoxLayout(gbxDetails_);
    layout->addLayout(switches);
    layout->addLayout(columns);
    layout->addLayout(MakeOutputFields());
    layout->addWidget(frame_, 1);
    return gbxDetails_;
}

QLayout* TExportForm::MakeTimingFields() {
    edtBase_ = TimeBox("edtBase", "Time of day from which the export interval is counted.");
    cbxInterval_ = Choices(Named(new QComboBox, "cbxInterval", "How often the group is exported."),
                           IntervalChoices);
    edtIntervalDay_ = Named(new QSpinBox, "edtIntervalDay", "Days of the entered interval.");
    edtIntervalDay_->setRange(0, MaxDays);
    edtIntervalDay_->setWrapping(true);
    edtInterval_ = TimeBox("edtInterval", "Hours, minutes and seconds of the entered interval.");
    cbxDataTable_ =
        Choices(Named(new QComboBox, "cbxDataTable", "The table whose readings are exported."),
                DataTableChoices);
    cbxFormat_ =
        Choices(Named(new QComboBox, "cbxFormat", "The format of the output file."), FormatChoices);
    auto* configure = Button("Configure...", "btnConfigure", "Options of the chosen format.");
    connect(configure, &QPushButton::clicked, this, &TExportForm::Configure);
    lblExcelMsg_ = Named(new QLabel, "lblExcelMsg");
    // Wrapped, so that the note does not widen the column of fields.
    lblExcelMsg_->setWordWrap(true);

    auto* interval = new QHBoxLayout;
    interval->addWidget(edtIntervalDay_);
    interval->addWidget(new QLabel("day(s)"));
    interval->addWidget(edtInterval_);
    interval->addStretch();
    auto* format = new QHBoxLayout;
    format->addWidget(cbxFormat_, 1);
    format->addWidget(configure);

    auto* fields = new QFormLayout;
    fields->addRow(LabelFor("Base Time: ", edtBase_), edtBase_);
    fields->addRow(LabelFor("Interval:", cbxInterval_), cbxInterval_);
    fields->addRow(QString(), interval);
    fields->addRow(LabelFor("Data Table:", cbxDataTable_), cbxDataTable_);
    fields->addRow(LabelFor("Format:", cbxFormat_), format);
    fields->addRow(QString(), lblExcelMsg_);
    return fields;
}

QLayout* TExportForm::MakeDataFields() {
    edtDataOffset_ = TimeBox("edtDataOffset", "Offset of the readings' times from the interval.");
    edtDataInterval_ = TimeBox("edtDataInterval", "Time between two readings of a sensor.");
    edtSettleTime_ =
        TimeBox("edtSettleTime", "Holds the stop of the export's window back by this time, so that "
                                 "late readings are exported once instead of being passed by the "
                                 "start.");
    chkMissingRecords_ = Named(new QCheckBox("Add Missing Records"), "chkMissingRecords",
                               "Writes a record for every data interval, also without reading.");
    edtMissingData_ =
        Named(new QLineEdit, "edtMissingData", "Written in place of a missing reading.");
    chkUse24Hour_ = Named(new QCheckBox("Use 24 Hour:"), "chkUse24Hour",
                          "Writes midnight as 24:00 of the day before.");
    chkAlignData_ = Named(new QCheckBox("Align Data in Time:"), "chkAlignData",
                          "Writes the sensors' readings of one time on one record.");
    cbxDataFlag_ = Named(new QComboBox, "cbxDataFlag", "All readings, or only the good ones.");
    cbxDataFlag_->addItems({AllDataText, GoodDataText});

    auto* fields = new QFormLayout;
    fields->addRow(LabelFor("Data Offset:", edtDataOffset_), edtDataOffset_);
    fields->addRow(LabelFor("Data Interval:", edtDataInterval_), edtDataInterval_);
    fields->addRow(LabelFor("Settle Time:", edtSettleTime_), edtSettleTime_);
    fields->addRow(chkMissingRecords_);
    fields->addRow(LabelFor("Missing Data:", edtMissingData_), edtMissingData_);
    auto* switches = new QHBoxLayout;
    switches->addWidget(chkUse24Hour_);
    switches->addWidget(chkAlignData_);
    switches->addStretch();
    fields->addRow(switches);
    fields->addRow(LabelFor("Data:", cbxDataFlag_), cbxDataFlag_);
    return fields;
}

QLayout* TExportForm::MakeOutputFields() {
    edtOutputFile_ = Named(new QLineEdit, "edtOutputFile", "The file the export writes.");
    auto* browse = Button("Browse...", "btnOutputFile", "Choose the folder of the output file.");
    connect(browse, &QPushButton::clicked, this, &TExportForm::BrowseOutputFolder);
    edtRun_ = Named(new QLineEdit, "edtRun", "Programs run after each export.");
    cbxDateFrom_ = StartStopBox("cbxDateFrom", "Start of the next export's time window.");
    cbxDateTo_ = StartStopBox("cbxDateTo", "End of the export's time window.");

    auto* grid = new QGridLayout;
    grid->addWidget(LabelFor("Output File:", edtOutputFile_), 0, 0);
    grid->addWidget(edtOutputFile_, 0, 1, 1, 3);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(LabelFor("Run:", edtRun_), 1, 0);
    grid->addWidget(edtRun_, 1, 1, 1, 4);
    grid->addWidget(LabelFor("Start Time:", cbxDateFrom_), 2, 0);
    grid->addWidget(cbxDateFrom_, 2, 1);
    grid->addWidget(LabelFor("Stop Time:", cbxDateTo_), 2, 2);
    grid->addWidget(cbxDateTo_, 2, 3, 1, 2);
    grid->addWidget(MakeTimeBoundaries(), 3, 0, 1, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return grid;
}

QGroupBox* TExportForm::MakeTimeBoundaries() {
    auto* box = Named(new QGroupBox("Time Boundaries"), "rgrpTimeBound",
                      "Which ends of the time window belong to it.");
    rgrpTimeBound_ = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    int id = 0;
    for (const char* caption : TimeBoundaries) {
        auto* radio = new QRadioButton(caption);
        radio->setObjectName(QString("radTimeBound%1").arg(id));
        rgrpTimeBound_->addButton(radio, id++);
        layout->addWidget(radio);
    }
    layout->addStretch();
    return box;
}

QMenu* TExportForm::MakeGroupMenu() {
    auto* menu = new QMenu(this);
    menu->setObjectName("mnuGroups");
    connect(menu->addAction("New"), &QAction::triggered, this, [this] {
        editor_.New();
        Done();
    });
    connect(menu->addAction("Save"), &QAction::triggered, this, [this] {
        editor_.Save();
        Done();
    });
    // These two mark the group changed whatever their command did.
    connect(menu->addAction("Delete"), &QAction::triggered, this, [this] {
        editor_.Delete();
        editor_.MarkChanged();
        Done();
    });
    connect(menu->addAction("Clear All"), &QAction::triggered, this, [this] {
        editor_.DeleteAll();
        editor_.MarkChanged();
        Done();
    });
    const auto popUp = [menu](QWidget* over) {
        connect(over, &QWidget::customContextMenuRequested, menu,
                [menu, over](const QPoint& at) { menu->popup(over->mapToGlobal(at)); });
    };
    popUp(this);
    popUp(cbxGroup_);
    return menu;
}

void TExportForm::Connect() {
    // Every change that ShowFields does not make is the user's.
    const auto edited = [this] { FieldsEdited(); };
    for (QCheckBox* box :
         {chkEnable_, chkSkipUpdate_, chkAppend_, chkMissingRecords_, chkUse24Hour_, chkAlignData_})
        connect(box, &QCheckBox::toggled, this, edited);
    for (QLineEdit* box : {edtBase_, edtInterval_, edtDataOffset_, edtDataInterval_, edtSettleTime_,
                           edtMissingData_, edtOutputFile_, edtRun_, frame_->FilterFileBox()})
        connect(box, &QLineEdit::textChanged, this, edited);
    for (QComboBox* box : {cbxInterval_, cbxDataTable_, cbxFormat_, cbxDataFlag_})
        connect(box, &QComboBox::currentIndexChanged, this, edited);
    for (QComboBox* box : {cbxDateFrom_, cbxDateTo_})
        connect(box, &QComboBox::currentTextChanged, this, edited);
    connect(edtIntervalDay_, &QSpinBox::valueChanged, this, edited);
    connect(rgrpTimeBound_, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            FieldsEdited();
    });

    connect(cbxGroup_, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (showing_)
            return;
        editor_.ChooseGroup(index);
        Done();
    });
    connect(edtInterval_, &QLineEdit::editingFinished, this,
            [this] { Leave([this] { editor_.LeaveIntervalTime(); }); });
    connect(edtIntervalDay_, &QSpinBox::editingFinished, this,
            [this] { Leave([this] { editor_.LeaveDayCount(); }); });
    connect(cbxDateFrom_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { Leave([this] { editor_.LeaveStartTime(); }); });
    connect(cbxDateTo_->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { Leave([this] { editor_.LeaveStopTime(); }); });
    connect(frame_->FilterFileBox(), &QLineEdit::editingFinished, this,
            &TExportForm::FilterFileLeft);
    connect(frame_->FilterFileBrowse(), &QPushButton::clicked, this,
            &TExportForm::BrowseFilterFile);
}

void TExportForm::FitToScreen(QWidget* content, QScrollArea* scroll) {
    const QSize around = sizeHint() - scroll->sizeHint();
    const QSize wanted = content->sizeHint() + around;
    const QSize room = screen()->availableGeometry().size() * 0.9;
    resize(wanted.boundedTo(room));
}

void TExportForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (opened_)
        return;
    opened_ = true;
    // After the window is on screen, so that a login or a message shows over it.
    QTimer::singleShot(0, this, &TExportForm::Opened);
}

void TExportForm::Opened() {
    // A scheduled export would use the connection from its own thread.
    const TScheduler::THold hold(core_.Scheduler());
    TDatabases& databases = core_.Databases();
    const bool connected = databases.Primary().IsConnected() || databases.ConnectPrimary();
    if (connected)
        UseConnection();
    editor_.Shown(connected);
    ShowFields();
}

bool TExportForm::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        statusBar_->showMessage(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool TExportForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == gbxDetails_ && event->type() == QEvent::MouseButtonPress)
        editor_.MarkChanged();
    return QDialog::eventFilter(watched, event);
}

void TExportForm::ShowFields() {
    showing_ = true;
    const TGroupFields& f = editor_.Fields();
    const TFieldStates& states = editor_.States();

    QStringList names;
    for (const std::string& name : editor_.Names())
        names << Text(name);
    QStringList listed;
    for (int i = 0; i < cbxGroup_->count(); ++i)
        listed << cbxGroup_->itemText(i);
    if (listed != names) {
        cbxGroup_->clear();
        cbxGroup_->addItems(names);
    }
    cbxGroup_->setCurrentIndex(editor_.ShownGroup());

    gbxDetails_->setEnabled(states.DetailsEnabled);
    chkEnable_->setChecked(f.Enable);
    chkSkipUpdate_->setChecked(f.SkipUpdate);
    chkAppend_->setChecked(f.AlwaysAppend);
    Show(edtBase_, f.BaseTime);
    cbxInterval_->setCurrentIndex(f.IntervalChoice);
    // A longer interval stored elsewhere is shown as it is, not cut to a year.
    const int days = Text(f.IntervalDays).toInt();
    edtIntervalDay_->setMaximum(std::max(MaxDays, days));
    edtIntervalDay_->setValue(days);
    Show(edtInterval_, f.IntervalTime);
    edtIntervalDay_->setEnabled(states.IntervalEnabled);
    edtInterval_->setEnabled(states.IntervalEnabled);
    cbxDataTable_->setCurrentIndex(f.DataTableChoice);
    cbxFormat_->setCurrentIndex(cbxFormat_->findText(Text(f.Format)));
    lblExcelMsg_->setText(Text(states.ExcelLabel));
    Show(edtDataOffset_, f.DataOffset);
    Show(edtDataInterval_, f.DataInterval);
    Show(edtSettleTime_, f.SettleTime);
    chkMissingRecords_->setChecked(f.AddMissingRecords);
    chkMissingRecords_->setEnabled(states.AddMissingRecordsEnabled);
    Show(edtMissingData_, f.MissingData);
    edtMissingData_->setEnabled(states.MissingDataEnabled);
    chkUse24Hour_->setChecked(f.Use24Hour);
    chkAlignData_->setChecked(f.AlignData);
    chkAlignData_->setEnabled(states.AlignDataEnabled);
    cbxDataFlag_->setCurrentIndex(cbxDataFlag_->findText(Text(f.DataFlag)));
    Show(edtOutputFile_, f.OutputFile);
    Show(edtRun_, f.Run);
    ShowTimeText(cbxDateFrom_, f.Start);
    ShowTimeText(cbxDateTo_, f.Stop);
    if (QAbstractButton* boundary = rgrpTimeBound_->button(f.TimeBoundary))
        boundary->setChecked(true);
    Show(frame_->FilterFileBox(), f.FilterFile);
    frame_->ShowEntries();
    showing_ = false;
}

TGroupFields TExportForm::ReadFields() const {
    TGroupFields f = editor_.Fields();
    f.Enable = chkEnable_->isChecked();
    f.SkipUpdate = chkSkipUpdate_->isChecked();
    f.AlwaysAppend = chkAppend_->isChecked();
    f.BaseTime = Text(edtBase_->text());
    f.IntervalChoice = cbxInterval_->currentIndex();
    f.IntervalDays = std::to_string(edtIntervalDay_->value());
    f.IntervalTime = Text(edtInterval_->text());
    f.DataTableChoice = cbxDataTable_->currentIndex();
    f.Format = Text(cbxFormat_->currentText());
    f.DataOffset = Text(edtDataOffset_->text());
    f.DataInterval = Text(edtDataInterval_->text());
    f.SettleTime = Text(edtSettleTime_->text());
    f.AddMissingRecords = chkMissingRecords_->isChecked();
    f.MissingData = Text(edtMissingData_->text());
    f.Use24Hour = chkUse24Hour_->isChecked();
    f.AlignData = chkAlignData_->isChecked();
    f.DataFlag = Text(cbxDataFlag_->currentText());
    f.OutputFile = Text(edtOutputFile_->text());
    f.Run = Text(edtRun_->text());
    f.Start = Text(cbxDateFrom_->currentText());
    f.Stop = Text(cbxDateTo_->currentText());
    f.TimeBoundary = std::max(0, rgrpTimeBound_->checkedId());
    f.FilterFile = Text(frame_->FilterFileBox()->text());
    return f;
}

void TExportForm::FieldsEdited() {
    if (showing_)
        return;
    editor_.Edit(ReadFields());
    ShowFields();
}

void TExportForm::Done() {
    ShowFields();
    FocusOn(editor_.TakeFocus());
}

void TExportForm::FocusOn(TEditorControl control) {
    QWidget* widget = nullptr;
    switch (control) {
    case TEditorControl::None:
        return;
    case TEditorControl::GroupList:
        widget = cbxGroup_;
        break;
    case TEditorControl::IntervalTime:
        widget = edtInterval_;
        break;
    case TEditorControl::DayCount:
        widget = edtIntervalDay_;
        break;
    case TEditorControl::DataInterval:
        widget = edtDataInterval_;
        break;
    case TEditorControl::AddMissingRecords:
        widget = chkMissingRecords_;
        break;
    case TEditorControl::StartTime:
        widget = cbxDateFrom_;
        break;
    case TEditorControl::StopTime:
        widget = cbxDateTo_;
        break;
    case TEditorControl::OutputFile:
        widget = edtOutputFile_;
        break;
    case TEditorControl::SelectionList:
        widget = frame_->SelectionList();
        break;
    case TEditorControl::MissingData:
        widget = edtMissingData_;
        break;
    case TEditorControl::Run:
        widget = edtRun_;
        break;
    case TEditorControl::FilterFile:
        widget = frame_->FilterFileBox();
        break;
    }
    widget->setFocus();
}

void TExportForm::Leave(const std::function<void()>& check) {
    // The message box takes the focus, which would leave the box once more.
    if (leaving_ || showing_)
        return;
    // Not checked when the focus goes to a button outside the group's fields:
    // a box that took the focus back from Close would keep the window from
    // closing. Save checks the boxes again.
    const auto* next = qobject_cast<const QAbstractButton*>(QApplication::focusWidget());
    if (next != nullptr && next->window() == this && !gbxDetails_->isAncestorOf(next))
        return;
    leaving_ = true;
    check();
    FocusOn(editor_.TakeFocus());
    leaving_ = false;
}

void TExportForm::FilterFileLeft() {
    QLineEdit* box = frame_->FilterFileBox();
    // Tabbing through an unchanged box does not query the database again.
    if (!box->isModified())
        return;
    box->setModified(false);
    Leave([this] { editor_.LeaveFilterFile(); });
}

void TExportForm::ReloadSites(const std::string& filterFile, const std::string& dataTable) {
    const TScheduler::THold hold(core_.Scheduler());
    if (!core_.Databases().Primary().IsConnected() &&
        !(prompts_.AskReconnect(NotConnectedText) && Reconnect()))
        return;
    const TLoadResult result =
        LoadOfferedSites(core_.Engine().Queries(), core_.Databases().Primary().Connection(),
                         filterFile, dataTable, editor_.Names().empty(), frame_->Catalogue());
    switch (result.Outcome) {
    case TLoadOutcome::Loaded:
        frame_->BuildTree();
        break;
    case TLoadOutcome::BadFilterFile:
        prompts_.ShowError(result.Message);
        frame_->FilterFileBrowse()->setFocus();
        break;
    case TLoadOutcome::QueryFailed:
        prompts_.ShowError(result.Message);
        break;
    }
}

bool TExportForm::Reconnect() {
    const TScheduler::THold hold(core_.Scheduler());
    if (!core_.Databases().ConnectPrimary())
        return false;
    UseConnection();
    editor_.SetConnected(true);
    return true;
}

void TExportForm::UseConnection() {
    dialogFolder_ = HomeFolder();
    if (frame_->Views() == 0)
        frame_->FillViews();
}

void TExportForm::HandOver(const TPollGroupTable& groups) {
    TPollGroupTable& table = core_.Table();
    table.ExportRecord = groups.ExportRecord;
    table.Names = groups.Names;
    table.Sections = groups.Sections;
    table.Records = groups.Records;
    table.SiteLists = groups.SiteLists;
    core_.GroupsEdited();
}

std::string TExportForm::OutputHomeFolder() const {
    return core_.Engine().Options().HomeFolder;
}

bool TExportForm::WriteSettings(const std::function<bool()>& write) {
    return core_.WithSettingsLock(write);
}

void TExportForm::Configure() {
    const TOptionDialogs dialogs{
        [this](const std::string& format, TASCIIRec& options) {
            return EditAsciiOptions(this, format, options, showHelpContents_);
        },
        [this](TShefRec& options) { return EditShefOptions(this, options, showHelpContents_); }};
    editor_.Configure(dialogs);
    ShowFields();
}

void TExportForm::BrowseOutputFolder() {
    const QString box = edtOutputFile_->text();
    const std::string start = box.isEmpty() ? dialogFolder_ : Text(QFileInfo(box).path());
    if (const std::optional<std::string> folder = TModalFacade::ChooseFolder(this, start)) {
        std::string text = *folder;
        if (text.empty() || text.back() != '/')
            text += '/';
        edtOutputFile_->setText(Text(text));
    }
    edtOutputFile_->setFocus();
}

void TExportForm::BrowseFilterFile() {
    QLineEdit* box = frame_->FilterFileBox();
    if (const std::optional<std::string> file = TModalFacade::OpenFile(
            this, "Open File", dialogFolder_, FilterFileTypes, {}, FilterFileType)) {
        box->setText(Text(*file));
    }
    box->setModified(false);
    editor_.LeaveFilterFile();
}

void TExportForm::reject() {
    // Nor while closing: the question Close may ask takes the focus from a box.
    const QScopedValueRollback<bool> closing(leaving_, true);
    if (!editor_.Close())
        return;
    core_.SetEditorOpen(false);
    TDatabases& databases = core_.Databases();
    if (databases.Primary().IsConnected()) {
        const TScheduler::THold hold(core_.Scheduler());
        databases.PrimaryDisconnect();
    }
    QDialog::reject();
}
