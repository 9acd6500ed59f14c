#pragma once

#include "app/core/AppCore.h"
#include "app/core/CoreEventLoop.h"
#include "app/core/CoreObserver.h"
#include "app/window/ExitConfirm.h"
#include "app/window/WindowSettings.h"

#include <QMainWindow>

#include <memory>
#include <string>

class QAction;
class QButtonGroup;
class QLabel;
class QCheckBox;
class QDockWidget;
class QListWidget;
class QMenu;
class QTimer;
class TExportForm;
class TExportLoginForm;
class TGroupTable;
class TSettingsWatch;
class TTrayIcon;
class THelpViewer;

// The window an operator leaves running: the status list, the next export,
// the data sources, and every command of the program.
class TfrmMain : public QMainWindow, private TCoreObserver {
    Q_OBJECT

  public:
    explicit TfrmMain(const std::string& settingsFile, TClock clock = CurrentTime);
    ~TfrmMain() override;

    TAppCore& Core() { return core_; }
    TExportLoginForm& LoginForm() { return *login_; }
    TTrayIcon& Tray() { return *tray_; }
    THelpViewer& Help();
    // How long the close confirmation waits for an answer.
    void SetExitTimeout(int milliseconds) { exitTimeout_ = milliseconds; }
    // The shutdown has run; the program ends with the window.
    bool ShutDown() const { return shutDown_; }

    // The commands of the menus and the toolbar.
    void FileOpen();
    // Open, for a file chosen or taken from the list of files opened last.
    void OpenRecentFile(const std::string& file);
    void FileSaveSettings();
    void ExportData();
    void EditSetupParameters();
    void DatabaseQueries();
    void LogStatusMessages();
    void About();
    // Another start of the program asked for this one.
    void ShowToOtherInstance();

  protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateActions();
    void CreateMenusAndToolbar();
    void CreateCentralWidget();
    QAction* Action(const char* name, const char* caption, const char* hint = nullptr);
    QLabel* NavyLabel(const char* name, const char* text = "");
    static void ShowConnected(QLabel* label, bool connected);
    // The status bar's marks: each connection, a paused or stopped schedule,
    // and the log file while logging.
    void CreateStateLabels();
    // While an export runs: its group, how far it has got, and Cancel.
    void ShowProgress();
    static void ShowConnectionState(QLabel* label, const char* which, const std::string& alias,
                                    bool connected);

    // Across the window when docked above or below, else along it.
    Qt::Orientation DockAcross() const;
    // The share of the window that the poll group table has now.
    void TakeDockShare();
    // The size, place and docks of the last run, inside the screen.
    void RestoreWindow();
    // The detail level, Errors only and the log of the last run.
    void RestoreStatusOptions();
    // The settings file just loaded heads the list of recent files and is watched.
    void RememberSettingsFile();
    // Reads the settings file again when another program changed it, as
    // soon as no export runs and the Export Parameters window is closed.
    void TakeInSettingsFile();

    bool ConfirmExit();
    // Select All in a list or table, and Copy in the status list; true when handled.
    bool ListKey(QObject* watched, QEvent* event);
    void Shutdown();

    void StatusListChanged() override;
    void ShowStatusList();
    void ScheduleChanged() override;
    void DatabasesChanged() override;
    void MinimiseRequested() override;
    void CaptionChanged() override;
    void ExportingChanged() override;
    void ActivityChanged() override;

    TWindowSettings remembered_;
    TAppCore core_;
    std::unique_ptr<TCoreEventLoop> loop_;
    TExportLoginForm* login_ = nullptr;
    std::unique_ptr<THelpViewer> help_;
    TfrmExitConfirm* exitDialog_ = nullptr;
    TExportForm* editForm_ = nullptr;
    TSettingsWatch* settingsWatch_ = nullptr;
    int exitTimeout_ = TfrmExitConfirm::DefaultTimeout;
    bool shutDown_ = false;
    // Exit was confirmed while an export ran; the window closes once it ends.
    bool exitConfirmed_ = false;
    bool statusShowPending_ = false;

    QListWidget* memoStatus_ = nullptr;
    TGroupTable* groupTable_ = nullptr;
    QDockWidget* dock_ = nullptr;
    // The poll group table's share of the window, kept as the window resizes.
    double dockShare_ = 0;
    QMenu* recentFiles_ = nullptr;
    TTrayIcon* tray_ = nullptr;
    QCheckBox* chkErrorsOnly_ = nullptr;
    QButtonGroup* radDetail_ = nullptr;
    QLabel* lblDataSource1_ = nullptr;
    QLabel* lblSlash_ = nullptr;
    QLabel* lblDataSource2_ = nullptr;
    QLabel* lblPollGroup_ = nullptr;
    QLabel* lblPollTime_ = nullptr;
    QLabel* statePrimary_ = nullptr;
    QLabel* stateSecondary_ = nullptr;
    QLabel* stateSchedule_ = nullptr;
    QLabel* stateLog_ = nullptr;
    QWidget* progress_ = nullptr;
    QLabel* progressText_ = nullptr;
    QTimer* progressTimer_ = nullptr;

    QAction* FileOpen1_ = nullptr;
    QAction* FileSaveSettings1_ = nullptr;
    QAction* FileExit1_ = nullptr;
    QAction* PDBConnect1_ = nullptr;
    QAction* PDBDisconnect1_ = nullptr;
    QAction* UseSDBConnect1_ = nullptr;
    QAction* SDBConnect1_ = nullptr;
    QAction* SDBDisconnect1_ = nullptr;
    QAction* ExportNow1_ = nullptr;
    QAction* ExportPause1_ = nullptr;
    QAction* ExportStop1_ = nullptr;
    QAction* ExportCancel1_ = nullptr;
    QAction* OptionsEditSetup1_ = nullptr;
    QAction* OptionsQueries1_ = nullptr;
    QAction* OptionsClearStatus1_ = nullptr;
    QAction* OptionsLogStatus1_ = nullptr;
    QAction* HelpShowIndex_ = nullptr;
    QAction* HelpShowContents_ = nullptr;
    QAction* HelpAbout1_ = nullptr;
};
