#include "app/window/MainWindow.h"

#include "app/core/Databases.h"
#include "app/core/HomeFolder.h"
#include "app/core/MainThread.h"
#include "app/core/MessageSeverity.h"
#include "app/window/AboutBox.h"
#include "app/window/ExportForm.h"
#include "app/window/ExportLoginForm.h"
#include "app/window/GroupTable.h"
#include "app/window/HelpViewer.h"
#include "app/window/Icons.h"
#include "app/window/ModalFacade.h"
#include "app/window/PollForm.h"
#include "app/window/SettingsWatch.h"
#include "app/window/TestQryForm.h"
#include "app/window/TrayIcon.h"
#include "app/window/WindowSettings.h"
#include "support/Format.h"
#include "support/UserMessages.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QShowEvent>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr const char* NavyStyle = "color: navy; font-weight: bold;";
constexpr const char* NotConnectedStyle = "color: gray; font-weight: bold;";
constexpr const char* ErrorColour = "#b00000";
constexpr const char* WarningColour = "#8a5a00";

// A hint holds a short text for the tooltip and, after "|", a long one for
// the status bar; without "|" both are the same.
template <class T> void SetHint(T* target, const char* hint) {
    const QStringList parts = QString(hint).split('|');
    target->setToolTip(parts.front());
    target->setStatusTip(parts.back());
}

// "m:ss", or "h:mm:ss" from an hour on.
QString ElapsedText(int64_t seconds) {
    const bool hours = seconds >= 3600;
    const QString minutes = QString("%1:%2")
                                .arg(seconds / 60 % 60, hours ? 2 : 1, 10, QChar('0'))
                                .arg(seconds % 60, 2, 10, QChar('0'));
    return hours ? QString("%1:").arg(seconds / 3600) + minutes : minutes;
}

// "Exporting Levels: site-sensor 2 of 4, 51200 rows read, 40% of the window,
// 1:05 elapsed"; the share once the run knows its window.
QString ProgressText(const TRunProgress::TSnapshot& now, bool cancelling) {
    QString text = cancelling ? "Cancelling" : "Exporting";
    if (!now.Group.empty()) {
        text += " " + QString::fromStdString(now.Group);
        if (now.SiteSensors > 0)
            text += QString(": site-sensor %1 of %2").arg(now.SiteSensor).arg(now.SiteSensors);
        text += QString(", %1 rows read").arg(now.Rows);
        if (now.WindowShare)
            text += QString(", %1% of the window").arg(static_cast<int>(*now.WindowShare * 100));
    }
    return text + ", " + ElapsedText(now.Elapsed.count()) + " elapsed";
}

} // namespace

TfrmMain::TfrmMain(const std::string& settingsFile, TClock clock) : core_(std::move(clock)) {
    setObjectName("TfrmMain");
    setWindowTitle(TAppCore::Title);
    // The program's icon, for its dialogs too.
    QApplication::setWindowIcon(SetIcon("weather-showers", QStyle::SP_ComputerIcon));
    CreateActions();
    CreateMenusAndToolbar();
    CreateCentralWidget();
    statusBar()->setObjectName("StatusBar");
    CreateStateLabels();
    groupTable_ = new TGroupTable(core_);
    dock_ = new QDockWidget("Poll Groups");
    dock_->setObjectName("dockPollGroups");
    dock_->setWidget(groupTable_);
    dock_->setFeatures(QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
    addDockWidget(Qt::BottomDockWidgetArea, dock_);
    connect(dock_, &QDockWidget::dockLocationChanged, this, [this] { TakeDockShare(); });
    tray_ = new TTrayIcon(
        core_, [this] { ShowToOtherInstance(); },
        {.exportNow = ExportNow1_, .pause = ExportPause1_, .exit = FileExit1_}, this);
    RestoreWindow();

    login_ = new TExportLoginForm(this, DataSourceNames());
    SetErrorMessageHandler([this](const std::string& text) {
        // The window is usually minimised when a scheduled export fails, and
        // the box holds the schedule until it is answered. An export on its
        // own thread waits for the box on the window's.
        OnMainThread([this, &text] {
            QApplication::alert(this);
            TModalFacade::ShowError(this, text);
        });
    });
    core_.SetObserver(this);
    // The window answers while an export waits for a slow database.
    core_.Scheduler().SetPassRunner(RunOffMainThread);
    loop_ = std::make_unique<TCoreEventLoop>(core_);
    QApplication::instance()->installEventFilter(this);
    RestoreStatusOptions();
    settingsWatch_ = new TSettingsWatch(this, [this] { TakeInSettingsFile(); });
    core_.Start(settingsFile);
    RememberSettingsFile();
    StatusListChanged();
    ScheduleChanged();
    DatabasesChanged();
    CaptionChanged();
}

TfrmMain::~TfrmMain() {
    loop_.reset();
    core_.SetObserver(nullptr);
    SetErrorMessageHandler(nullptr);
}

QAction* TfrmMain::Action(const char* name, const char* caption, const char* hint) {
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (hint != nullptr)
        SetHint(action, hint);
    return action;
}

void TfrmMain::CreateActions() {
    FileOpen1_ = Action("FileOpen1", "&Open");
    FileOpen1_->setIcon(SetIcon("document-open", QStyle::SP_DialogOpenButton));
    FileOpen1_->setShortcut(QKeySequence::Open);
    FileSaveSettings1_ = Action("FileSaveSettings1", "&Save Settings",
                                "Save settings|Save export settings to disk.");
    FileSaveSettings1_->setIcon(SetIcon("document-save", QStyle::SP_DialogSaveButton));
    FileSaveSettings1_->setShortcut(QKeySequence::Save);
    FileExit1_ = Action("FileExit1", "E&xit", "Closes the application.");
    // Ctrl+A is the program's own; in lists and tables it selects all instead.
    FileExit1_->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_A), QKeySequence(Qt::CTRL | Qt::Key_Q)});
    FileExit1_->setIcon(SetIcon("application-exit", QStyle::SP_DialogCloseButton));
    PDBConnect1_ = Action("PDBConnect1", "Primary &Connect");
    PDBConnect1_->setIcon(SetIcon("network-connect", QStyle::SP_DriveNetIcon));
    PDBDisconnect1_ = Action("PDBDisconnect1", "Primary &Disconnect");
    PDBDisconnect1_->setIcon(SetIcon("network-disconnect", QStyle::SP_DriveNetIcon));
    UseSDBConnect1_ = Action("UseSDBConnect1", "Use Second Database");
    UseSDBConnect1_->setCheckable(true);
    SDBConnect1_ = Action("SDBConnect1", "Secondary Connect");
    SDBDisconnect1_ = Action("SDBDisconnect1", "Secondary Disconnect");
    ExportNow1_ = Action("ExportNow1", "Export &Data...",
                         "Export chosen poll groups now|Asks which poll groups to export, then "
                         "exports them at once.");
    ExportNow1_->setIcon(SetIcon("document-export", QStyle::SP_MediaPlay));
    ExportPause1_ = Action("ExportPause1", "&Pause Export...");
    ExportPause1_->setCheckable(true);
    ExportPause1_->setIcon(SetIcon("media-playback-pause", QStyle::SP_MediaPause));
    ExportStop1_ = Action("ExportStop1", "&Stop Export");
    ExportStop1_->setCheckable(true);
    ExportStop1_->setIcon(SetIcon("media-playback-stop", QStyle::SP_MediaStop));
    ExportCancel1_ = Action("ExportCancel1", "&Cancel Export",
                            "Cancel the running export|Ends the running export: the poll group "
                            "under way keeps its files and its start time.");
    ExportCancel1_->setIcon(SetIcon("process-stop", QStyle::SP_BrowserStop));
    ExportCancel1_->setEnabled(false);
    OptionsEditSetup1_ = Action("OptionsEditSetup1", "Edit &Setup Parameters",
                                "Edit export setup parameters|Edit export parameters.");
    OptionsEditSetup1_->setIcon(SetIcon("configure", QStyle::SP_FileDialogDetailedView));
    OptionsQueries1_ = Action("OptionsQueries1", "&Database Queries...",
                              "View database queries|View database queries.");
    OptionsClearStatus1_ = Action("OptionsClearStatus1", "Clear Status &Messages",
                                  "Clear messages|Clear status messages.");
    OptionsClearStatus1_->setIcon(SetIcon("edit-clear-history", QStyle::SP_DialogResetButton));
    OptionsLogStatus1_ = Action("OptionsLogStatus1", "&Log Status Messages",
                                "Log all status and error messages|"
                                "Log status and error messages to disk.");
    OptionsLogStatus1_->setCheckable(true);
    OptionsLogStatus1_->setIcon(SetIcon("text-x-log", QStyle::SP_FileIcon));
    HelpShowIndex_ = Action("HelpShowIndex", "ZU Rarezi &Help");
    HelpShowIndex_->setIcon(SetIcon("help-contents", QStyle::SP_DialogHelpButton));
    // F1 itself shows the topic of the focused control; the menu names the key.
    HelpShowIndex_->setShortcut(QKeySequence(Qt::Key_F1));
    HelpShowIndex_->setShortcutContext(Qt::WidgetShortcut);
    HelpShowContents_ = Action("HelpShowContents", "ZU Rarezi &Contents");
    HelpAbout1_ = Action("HelpAbout1", "About...");
    HelpAbout1_->setIcon(SetIcon("help-about", QStyle::SP_MessageBoxInformation));

    TScheduler& scheduler = core_.Scheduler();
    TDatabases& databases = core_.Databases();
    auto login = [this](TLoginData& entered) { return login_->Execute(entered); };
    connect(FileOpen1_, &QAction::triggered, this, &TfrmMain::FileOpen);
    recentFiles_ = new QMenu("Open &Recent", this);
    recentFiles_->setObjectName("FileRecent1");
    connect(FileSaveSettings1_, &QAction::triggered, this, &TfrmMain::FileSaveSettings);
    connect(FileExit1_, &QAction::triggered, this, &TfrmMain::close);
    // Each Database command holds the schedule back while it uses the
    // connections, which a scheduled export would use from its own thread.
    const auto holding = [&scheduler](std::function<void()> command) {
        return [&scheduler, command = std::move(command)] {
            const TScheduler::THold hold(scheduler);
            command();
        };
    };
    connect(PDBConnect1_, &QAction::triggered, this,
            holding([&databases, login] { databases.PrimaryConnect(login); }));
    connect(PDBDisconnect1_, &QAction::triggered, this,
            holding([&databases] { databases.PrimaryDisconnect(); }));
    connect(UseSDBConnect1_, &QAction::triggered, this,
            holding([&databases] { databases.ToggleUseSecondDatabase(); }));
    connect(SDBConnect1_, &QAction::triggered, this,
            holding([&databases, login] { databases.SecondaryConnect(login); }));
    connect(SDBDisconnect1_, &QAction::triggered, this,
            holding([&databases] { databases.SecondaryDisconnect(); }));
    connect(ExportNow1_, &QAction::triggered, this, &TfrmMain::ExportData);
    connect(ExportCancel1_, &QAction::triggered, this, [this, &scheduler] {
        scheduler.Cancel();
        ShowProgress();
    });
    // Said in the status list too: a schedule that stays silent is otherwise
    // told apart from a broken one only by a pressed button.
    connect(ExportPause1_, &QAction::triggered, this, [this, &scheduler] {
        scheduler.TogglePause();
        core_.Status().PostStatus(scheduler.Paused() ? "Scheduled exports paused"
                                                     : "Scheduled exports resumed");
    });
    connect(ExportStop1_, &QAction::triggered, this, [this, &scheduler] {
        scheduler.ToggleStop();
        core_.Status().PostStatus(scheduler.Stopped() ? "Scheduled exports stopped"
                                                      : "Scheduled exports started again");
    });
    connect(OptionsEditSetup1_, &QAction::triggered, this, &TfrmMain::EditSetupParameters);
    connect(OptionsQueries1_, &QAction::triggered, this, &TfrmMain::DatabaseQueries);
    connect(OptionsClearStatus1_, &QAction::triggered, this, [this] { core_.Status().Clear(); });
    connect(OptionsLogStatus1_, &QAction::triggered, this, &TfrmMain::LogStatusMessages);
    connect(HelpShowIndex_, &QAction::triggered, this, [this] { Help().ShowIndex(); });
    connect(HelpShowContents_, &QAction::triggered, this, [this] { Help().ShowContents(); });
    connect(HelpAbout1_, &QAction::triggered, this, &TfrmMain::About);
}

void TfrmMain::CreateMenusAndToolbar() {
    QMenuBar* menus = menuBar();
    QMenu* file = menus->addMenu("&File");
    file->addAction(FileOpen1_);
    file->addMenu(recentFiles_);
    file->addAction(FileSaveSettings1_);
    file->addSeparator();
    file->addAction(FileExit1_);
    QMenu* database = menus->addMenu("&Database");
    database->addActions({PDBConnect1_, PDBDisconnect1_});
    database->addSeparator();
    database->addActions({UseSDBConnect1_, SDBConnect1_, SDBDisconnect1_});
    QMenu* exportMenu = menus->addMenu("&Export");
    exportMenu->addActions({ExportNow1_, ExportPause1_, ExportStop1_});
    exportMenu->addSeparator();
    exportMenu->addAction(ExportCancel1_);
    QMenu* options = menus->addMenu("&Options");
    options->addActions({OptionsEditSetup1_, OptionsQueries1_});
    options->addSeparator();
    options->addActions({OptionsClearStatus1_, OptionsLogStatus1_});
    QMenu* help = menus->addMenu("&Help");
    help->addActions({HelpShowIndex_, HelpShowContents_});
    help->addSeparator();
    help->addAction(HelpAbout1_);

    QToolBar* tools = addToolBar("Toolbar");
    tools->setObjectName("ToolBar1");
    tools->setMovable(false);
    tools->setIconSize(QSize(20, 20));
    tools->addActions({FileOpen1_, FileSaveSettings1_});
    tools->addSeparator();
    tools->addActions({ExportNow1_, ExportPause1_, ExportStop1_, OptionsEditSetup1_});
    tools->addSeparator();
    tools->addActions({OptionsClearStatus1_, OptionsLogStatus1_});
    tools->addSeparator();
    tools->addAction(HelpShowIndex_);
}

QLabel* TfrmMain::NavyLabel(const char* name, const char* text) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setStyleSheet(NavyStyle);
    return label;
}

void TfrmMain::ShowConnected(QLabel* label, bool connected) {
    label->setStyleSheet(connected ? NavyStyle : NotConnectedStyle);
}

void TfrmMain::CreateCentralWidget() {
    auto* central = new QWidget;
    memoStatus_ = new QListWidget;
    memoStatus_->setObjectName("memoStatus");
    memoStatus_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Long lines scroll sideways rather than being cut short.
    memoStatus_->setTextElideMode(Qt::ElideNone);
    // Marked lines as high as the others.
    const int line = memoStatus_->fontMetrics().height();
    memoStatus_->setIconSize(QSize(line, line));
    memoStatus_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    memoStatus_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chkErrorsOnly_ = new QCheckBox("Errors only");
    chkErrorsOnly_->setObjectName("chkErrorsOnly");
    SetHint(chkErrorsOnly_, "Shows only the lines that report a failure or a warning.");
    connect(chkErrorsOnly_, &QCheckBox::toggled, this, [this](bool on) {
        remembered_.SetErrorsOnly(on);
        ShowStatusList();
    });

    auto* heading = new QHBoxLayout;
    heading->addWidget(new QLabel("Status"));
    heading->addSpacing(12);
    heading->addWidget(chkErrorsOnly_);
    heading->addStretch();
    heading->addWidget(new QLabel("Data Sources: "));
    lblDataSource1_ = NavyLabel("lblDataSource1");
    lblSlash_ = NavyLabel("lblSlash");
    lblDataSource2_ = NavyLabel("lblDataSource2");
    heading->addWidget(lblDataSource1_);
    heading->addWidget(lblSlash_);
    heading->addWidget(lblDataSource2_);

    lblPollGroup_ = NavyLabel("lblPollGroup", TScheduler::DisabledText);
    SetHint(lblPollGroup_, "The poll group that is polled next.");
    lblPollTime_ = NavyLabel("lblPollTime", TScheduler::DisabledText);
    SetHint(lblPollTime_, "Next Polling time");
    auto* next = new QGridLayout;
    next->addWidget(new QLabel("Next Group:"), 0, 0);
    next->addWidget(lblPollGroup_, 1, 0);
    next->addWidget(new QLabel("Next Export Time: "), 0, 1);
    next->addWidget(lblPollTime_, 1, 1);
    next->setColumnMinimumWidth(0, 200);
    next->setHorizontalSpacing(24);

    auto* detail = new QGroupBox("Detail Level");
    detail->setObjectName("radDetail");
    SetHint(detail, "Detail level of status messages.");
    radDetail_ = new QButtonGroup(detail);
    auto* choices = new QHBoxLayout(detail);
    const char* levels[] = {"Low", "Medium", "High"};
    for (int i = 0; i < 3; ++i) {
        auto* choice = new QRadioButton(levels[i]);
        choice->setObjectName(QString("radDetail") + levels[i]);
        radDetail_->addButton(choice, i);
        choices->addWidget(choice);
    }
    radDetail_->button(static_cast<int>(TDetailLevel::Medium))->setChecked(true);
    connect(radDetail_, &QButtonGroup::idClicked, this, [this](int id) {
        core_.Status().SetDetailLevel(static_cast<TDetailLevel>(id));
        remembered_.SetDetailLevel(id);
    });

    auto* bottom = new QHBoxLayout;
    bottom->addLayout(next);
    // Captions and values stay together beside the taller detail box.
    bottom->setAlignment(next, Qt::AlignVCenter);
    bottom->addStretch();
    bottom->addWidget(detail);

    auto* layout = new QVBoxLayout(central);
    layout->addLayout(heading);
    layout->addWidget(memoStatus_, 1);
    layout->addLayout(bottom);
    setCentralWidget(central);
    for (QWidget* control : central->findChildren<QWidget*>())
        control->setProperty("HelpContext", THelpViewer::MainWindowContext);
}

THelpViewer& TfrmMain::Help() {
    // A window of its own, so that dialogs that block the main window do not
    // block their help.
    if (!help_)
        help_ = std::make_unique<THelpViewer>(nullptr);
    return *help_;
}

void TfrmMain::FileOpen() {
    const std::optional<std::string> file =
        TModalFacade::OpenFile(this, "Open ZU Rarezi Settings", QDir::currentPath().toStdString(),
                               "ZU Rarezi Ini files (*.nfg)|*.NFG", "nfg");
    if (file)
        OpenRecentFile(*file);
}

void TfrmMain::OpenRecentFile(const std::string& file) {
    if (core_.OpenSettingsFile(file))
        RememberSettingsFile();
}

void TfrmMain::RememberSettingsFile() {
    settingsWatch_->Watch(core_.SettingsFile());
    if (QFileInfo::exists(QString::fromStdString(core_.SettingsFile())))
        remembered_.AddRecentFile(core_.SettingsFile());
    recentFiles_->clear();
    int number = 0;
    for (const std::string& file : remembered_.RecentFiles()) {
        const QString caption = QString("&%1 %2").arg(++number).arg(QString::fromStdString(file));
        connect(recentFiles_->addAction(caption), &QAction::triggered, this,
                [this, file] { OpenRecentFile(file); });
    }
    recentFiles_->setEnabled(number > 0);
}

void TfrmMain::RestoreStatusOptions() {
    const int detail = remembered_.DetailLevel(static_cast<int>(TDetailLevel::Medium));
    if (QAbstractButton* choice = radDetail_->button(detail)) {
        choice->setChecked(true);
        core_.Status().SetDetailLevel(static_cast<TDetailLevel>(detail));
    }
    chkErrorsOnly_->setChecked(remembered_.ErrorsOnly());
    // Logging that was on goes on into the same file, after its last line.
    if (remembered_.LoggingOn() && !remembered_.LogFile().empty())
        core_.Status().StartLogging(remembered_.LogFile(), true);
}

void TfrmMain::RestoreWindow() {
    const QByteArray geometry = remembered_.Geometry();
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    restoreState(remembered_.DockState());
    const QScreen* screen = QApplication::screenAt(this->geometry().center());
    if (screen == nullptr)
        screen = QApplication::primaryScreen();
    if (screen == nullptr)
        return;
    const QRect available = screen->availableGeometry();
    if (geometry.isEmpty()) {
        // Room around it for the frame and the desktop's panels.
        resize(QSize(900, 700).boundedTo(available.size() * 0.9));
        move(available.center() - rect().center());
    }
    // The title bar is not part of the geometry yet; it must stay on screen.
    const int titleBar = style()->pixelMetric(QStyle::PM_TitleBarHeight);
    const QRect placed = PlaceInside(this->geometry(), available.adjusted(0, titleBar, 0, 0));
    resize(placed.size());
    move(placed.topLeft());
}

void TfrmMain::FileSaveSettings() {
    core_.SaveSettings();
}

void TfrmMain::ExportData() {
    const std::vector<std::string> names = core_.Table().Names;
    std::vector<std::string> chosen;
    {
        TfrmPoll dialog(this, names, chosen, [this] { Help().ShowContents(); });
        dialog.exec();
    }
    core_.Scheduler().ExportNow(chosen);
}

void TfrmMain::EditSetupParameters() {
    QApplication::processEvents();
    if (core_.Scheduler().Exporting())
        return;
    {
        TExportForm form(this, core_, [this] { Help().ShowContents(); });
        editForm_ = &form;
        form.exec();
        editForm_ = nullptr;
    }
    core_.GroupsEdited();
}

void TfrmMain::TakeInSettingsFile() {
    if (shutDown_ || exitConfirmed_)
        return;
    // The groups must not change under an export, the Export Parameters
    // window or another box: the change is taken in once they have ended.
    if (core_.EditorOpen() || core_.Scheduler().Exporting() ||
        QApplication::activeModalWidget() != nullptr) {
        settingsWatch_->Later();
        return;
    }
    if (core_.SettingsChangedElsewhere())
        core_.ReloadSettings();
}

void TfrmMain::DatabaseQueries() {
    TTestQryform dialog(this, HomeFolder(), core_.Engine().Queries().QueryLog(),
                        [this] { return core_.Status().Stamp(); });
    dialog.exec();
}

void TfrmMain::LogStatusMessages() {
    TStatusLog& status = core_.Status();
    status.ToggleLogging(
        [this] {
            return TModalFacade::SaveFile(this, "Log Status Messages", HomeFolder(),
                                          "Log Files|*.log|All Files|*.*", "log");
        },
        [this](const std::string& question) { return TModalFacade::Ask(this, question); });
    remembered_.SetLogging(status.LoggingOn(), status.LogFileName());
}

void TfrmMain::About() {
    TAboutBox box(this);
    box.exec();
}

void TfrmMain::ShowToOtherInstance() {
    // Whoever started the second copy wants to see this one, which may have
    // started minimised after connecting.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
    tray_->FailureSeen();
}

bool TfrmMain::ConfirmExit() {
    if (exitDialog_ != nullptr)
        return false;
    try {
        TfrmExitConfirm dialog(exitTimeout_);
        exitDialog_ = &dialog;
        const TfrmExitConfirm::TResult result = dialog.Run();
        exitDialog_ = nullptr;
        return result == TfrmExitConfirm::Ok;
    } catch (const std::exception& error) {
        // A question that cannot be put must not keep the program from closing.
        exitDialog_ = nullptr;
        core_.Status().PostStatus(FormatText("Close confirmation failed: %p", {error.what()}));
        return true;
    }
}

void TfrmMain::Shutdown() {
    shutDown_ = true;
    remembered_.SetWindow(saveGeometry(), saveState());
    // No timer event may run on the cleared groups while the window closes.
    loop_.reset();
    core_.Shutdown(TAppCore::TShutdownSave::AllGroups);
    if (help_ != nullptr)
        help_->close();
}

void TfrmMain::closeEvent(QCloseEvent* event) {
    if (!shutDown_ && !exitConfirmed_ && !ConfirmExit()) {
        event->ignore();
        return;
    }
    // The shutdown would close the databases and clear the groups under the
    // running export.
    if (!shutDown_ && core_.Scheduler().Exporting()) {
        if (!exitConfirmed_)
            core_.Status().PostStatus("Closing when the running export has finished");
        exitConfirmed_ = true;
        event->ignore();
        return;
    }
    if (!shutDown_)
        Shutdown();
    event->accept();
}

bool TfrmMain::ListKey(QObject* watched, QEvent* event) {
    // Ctrl+A is also Exit: inside a list or table it selects all, and in the
    // status list Ctrl+C copies the chosen lines.
    auto* key = static_cast<QKeyEvent*>(event);
    const bool selectAll = key->matches(QKeySequence::SelectAll);
    const bool copy = watched == memoStatus_ && key->matches(QKeySequence::Copy);
    if (!selectAll && !copy)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    if (watched != memoStatus_)
        return false;
    if (selectAll) {
        memoStatus_->selectAll();
    } else {
        QStringList lines;
        for (int row = 0; row < memoStatus_->count(); ++row) {
            const QListWidgetItem* item = memoStatus_->item(row);
            if (item->isSelected() && !item->isHidden())
                lines << item->text();
        }
        QApplication::clipboard()->setText(lines.join('\n'));
    }
    return true;
}

void TfrmMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Once laid out.
    QTimer::singleShot(0, this, [this] { TakeDockShare(); });
}

bool TfrmMain::eventFilter(QObject* watched, QEvent* event) {
    // The separator between the table and the list, moved by the operator.
    if (watched == this && event->type() == QEvent::MouseButtonRelease)
        TakeDockShare();
    if (qobject_cast<QAbstractItemView*>(watched) != nullptr &&
        (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) &&
        ListKey(watched, event))
        return true;
    // F1 in this window or in one of its dialogs: the topic of the nearest
    // control, or of its window, that names one.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent*>(event)->key() != Qt::Key_F1)
        return QMainWindow::eventFilter(watched, event);
    for (const QWidget* widget = QApplication::focusWidget(); widget != nullptr;
         widget = widget->parentWidget()) {
        const QVariant context = widget->property("HelpContext");
        if (context.isValid()) {
            Help().ShowContext(context.toInt());
            return true;
        }
    }
    if (QApplication::activeWindow() != this)
        return QMainWindow::eventFilter(watched, event);
    Help().ShowContext(THelpViewer::MainWindowContext);
    return true;
}

void TfrmMain::StatusListChanged() {
    const TStatusLog& status = core_.Status();
    OptionsLogStatus1_->setChecked(status.LoggingOn());
    stateLog_->setText(status.LoggingOn()
                           ? "Logging to " + QString::fromStdString(status.LogFileName())
                           : QString());
    stateLog_->setVisible(status.LoggingOn());
    // A run at High detail posts a line per data row; the list is redrawn
    // once when events next run, not once per line.
    if (statusShowPending_)
        return;
    statusShowPending_ = true;
    QTimer::singleShot(0, this, &TfrmMain::ShowStatusList);
}

void TfrmMain::ShowStatusList() {
    statusShowPending_ = false;
    // Whoever reads older lines keeps them in view while new ones arrive.
    QScrollBar* vertical = memoStatus_->verticalScrollBar();
    QScrollBar* horizontal = memoStatus_->horizontalScrollBar();
    const int top = vertical->value();
    const int left = horizontal->value();
    const bool errorsOnly = chkErrorsOnly_->isChecked();
    const QIcon errorIcon = SetIcon("dialog-error", QStyle::SP_MessageBoxCritical);
    const QIcon warningIcon = SetIcon("dialog-warning", QStyle::SP_MessageBoxWarning);
    memoStatus_->setUpdatesEnabled(false);
    memoStatus_->clear();
    for (const std::string& line : core_.Status().Lines()) {
        auto* item = new QListWidgetItem(QString::fromStdString(line), memoStatus_);
        switch (MessageSeverity(line)) {
        case TMessageSeverity::Error:
            item->setIcon(errorIcon);
            item->setForeground(QColor(ErrorColour));
            break;
        case TMessageSeverity::Warning:
            item->setIcon(warningIcon);
            item->setForeground(QColor(WarningColour));
            break;
        case TMessageSeverity::Info:
            item->setHidden(errorsOnly);
            break;
        }
    }
    memoStatus_->setUpdatesEnabled(true);
    vertical->setValue(top);
    horizontal->setValue(left);
}

void TfrmMain::ScheduleChanged() {
    const TScheduler& scheduler = core_.Scheduler();
    lblPollGroup_->setText(QString::fromStdString(scheduler.PollGroupText()));
    // Exports that would fall due are skipped: no time is shown as if to come.
    lblPollTime_->setText(scheduler.Stopped()  ? "Stopped"
                          : scheduler.Paused() ? "Paused"
                                               : QString::fromStdString(scheduler.PollTimeText()));
    ExportPause1_->setChecked(scheduler.Paused());
    ExportStop1_->setChecked(scheduler.Stopped());
    groupTable_->Refresh();
    tray_->Update();
    const char* state = scheduler.Stopped() ? "Stopped" : scheduler.Paused() ? "Paused" : "";
    stateSchedule_->setText(state);
    stateSchedule_->setVisible(*state != '\0');
}

void TfrmMain::CreateStateLabels() {
    const auto state = [this](const char* name, const char* hint) {
        auto* label = new QLabel;
        label->setObjectName(name);
        SetHint(label, hint);
        // In a narrow window the labels give way to an export's progress.
        label->setMinimumWidth(1);
        statusBar()->addPermanentWidget(label);
        return label;
    };
    statePrimary_ = state("statePrimary", "The primary database's connection.");
    stateSecondary_ = state("stateSecondary", "The second database's connection.");
    stateSchedule_ = state("stateSchedule", "Scheduled exports are paused or stopped.");
    stateSchedule_->setStyleSheet("color: #b00000; font-weight: bold;");
    stateLog_ = state("stateLog", "The file the status messages are logged to.");

    progress_ = new QWidget;
    progress_->setObjectName("stateProgress");
    auto* layout = new QHBoxLayout(progress_);
    layout->setContentsMargins(0, 0, 0, 0);
    progressText_ = new QLabel;
    progressText_->setObjectName("lblExportProgress");
    auto* cancel = new QToolButton;
    cancel->setObjectName("btnCancelExport");
    cancel->setDefaultAction(ExportCancel1_);
    cancel->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    layout->addWidget(progressText_);
    layout->addWidget(cancel);
    // Permanent, left of the state labels: a status tip shown in the status
    // bar (Cancel's own, under the pointer) hides the ordinary widgets there,
    // and the labels beside would squeeze the text.
    statusBar()->insertPermanentWidget(0, progress_);
    progress_->hide();
    progressTimer_ = new QTimer(this);
    progressTimer_->setInterval(200);
    connect(progressTimer_, &QTimer::timeout, this, &TfrmMain::ShowProgress);
}

void TfrmMain::ShowProgress() {
    TScheduler& scheduler = core_.Scheduler();
    const bool cancelling = scheduler.Progress().CancelRequested();
    progressText_->setText(ProgressText(scheduler.Progress().Snapshot(), cancelling));
    ExportCancel1_->setEnabled(scheduler.Exporting() && !cancelling);
}

void TfrmMain::ShowConnectionState(QLabel* label, const char* which, const std::string& alias,
                                   bool connected) {
    // A filled mark, green, for a connection; a hollow grey one for none.
    QString text = QString(connected ? "\u25CF " : "\u25CB ") + which;
    if (!alias.empty())
        text += " " + QString::fromStdString(alias);
    text += connected ? ": connected" : ": not connected";
    label->setText(text);
    label->setStyleSheet(connected ? "color: #006400;" : "color: gray;");
}

void TfrmMain::DatabasesChanged() {
    TDatabases& databases = core_.Databases();
    lblDataSource1_->setText(QString::fromStdString(databases.DataSource1Text()));
    // Navy only while connected; a data source named but not connected is grey.
    ShowConnected(lblDataSource1_, databases.PrimaryConnected());
    ShowConnected(lblDataSource2_, databases.SecondaryConnected());
    ShowConnectionState(statePrimary_, "Primary", databases.Primary().Alias,
                        databases.PrimaryConnected());
    ShowConnectionState(stateSecondary_, "Second", databases.Secondary().Alias,
                        databases.SecondaryConnected());
    stateSecondary_->setVisible(databases.UseSecondDatabase());
    lblSlash_->setText(QString::fromStdString(databases.SlashText()));
    lblDataSource2_->setText(QString::fromStdString(databases.DataSource2Text()));
    lblSlash_->setVisible(databases.SecondLabelsVisible());
    lblDataSource2_->setVisible(databases.SecondLabelsVisible());
    // A running export reads through these connections.
    const bool idle = !core_.Scheduler().Exporting();
    PDBConnect1_->setEnabled(idle && databases.PrimaryConnectEnabled());
    PDBDisconnect1_->setEnabled(idle && databases.PrimaryDisconnectEnabled());
    SDBConnect1_->setEnabled(idle && databases.SecondaryConnectEnabled());
    SDBDisconnect1_->setEnabled(idle && databases.SecondaryDisconnectEnabled());
    UseSDBConnect1_->setEnabled(idle);
    UseSDBConnect1_->setChecked(databases.UseSecondDatabase());
}

void TfrmMain::ExportingChanged() {
    // Another settings file or a nested Export Data run would change the
    // groups the running export works through.
    const bool idle = !core_.Scheduler().Exporting();
    FileOpen1_->setEnabled(idle);
    // Saving reads the groups and start times that the export is moving on.
    FileSaveSettings1_->setEnabled(idle);
    ExportNow1_->setEnabled(idle);
    OptionsEditSetup1_->setEnabled(idle);
    groupTable_->Refresh();
    // The Export Parameters window stays open, but changes no group while
    // an export reads them.
    if (editForm_ != nullptr)
        editForm_->setEnabled(idle);
    DatabasesChanged();
    progress_->setVisible(!idle);
    if (idle) {
        progressTimer_->stop();
        ExportCancel1_->setEnabled(false);
    } else {
        ShowProgress();
        progressTimer_->start();
    }
    if (idle && exitConfirmed_)
        QTimer::singleShot(0, this, &TfrmMain::close);
}

void TfrmMain::ActivityChanged() {
    groupTable_->Refresh();
    tray_->Update();
    if (isActiveWindow())
        tray_->FailureSeen();
}

void TfrmMain::changeEvent(QEvent* event) {
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        tray_->FailureSeen();
}

void TfrmMain::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // The poll group table keeps its share of the window; left alone, the
    // status list would take all that the window grows by.
    if (dockShare_ <= 0 || dock_->isFloating())
        return;
    if (DockAcross() == Qt::Vertical)
        resizeDocks({dock_}, {qRound(dockShare_ * height())}, Qt::Vertical);
    else
        resizeDocks({dock_}, {qRound(dockShare_ * width())}, Qt::Horizontal);
}

Qt::Orientation TfrmMain::DockAcross() const {
    const Qt::DockWidgetArea area = dockWidgetArea(dock_);
    return area == Qt::LeftDockWidgetArea || area == Qt::RightDockWidgetArea ? Qt::Horizontal
                                                                             : Qt::Vertical;
}

void TfrmMain::TakeDockShare() {
    dockShare_ = DockAcross() == Qt::Vertical ? double(dock_->height()) / height()
                                              : double(dock_->width()) / width();
}

void TfrmMain::MinimiseRequested() {
    setWindowState(windowState() | Qt::WindowMinimized);
}

void TfrmMain::CaptionChanged() {
    setWindowTitle(QString::fromStdString(core_.Caption()));
}
