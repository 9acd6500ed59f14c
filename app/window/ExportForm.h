#pragma once

#include "app/window/WindowPrompts.h"
#include "editor/EditorHost.h"
#include "editor/GroupEditor.h"

#include <QDialog>

#include <functional>
#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class TAppCore;
class TSiteSensorFrame;

// Export Parameters: the window in which poll groups are made, copied,
// edited, saved and deleted, on the main window's group set. It hands the
// set back after every save and deletion, so that a scheduled export that
// runs while it is open reads the groups as last handed back.
class TExportForm : public QDialog, private TEditorHost {
    Q_OBJECT

  public:
    static constexpr int HelpContext = 3;

    TExportForm(QWidget* parent, TAppCore& core, std::function<void()> showHelpContents);
    ~TExportForm() override;

    TGroupEditor& Editor() { return editor_; }
    TSiteSensorFrame& SiteSensors() { return *frame_; }
    // Close, Escape and the window's close button: asks before unsaved
    // changes are dropped, then writes the saved groups.
    void reject() override;

  protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ReloadSites(const std::string& filterFile, const std::string& dataTable) override;
    void HandOver(const TPollGroupTable& groups) override;
    bool WriteSettings(const std::function<bool()>& write) override;
    bool Reconnect() override;
    std::string OutputHomeFolder() const override;
    // The views and the folders of a connected database.
    void UseConnection();

    QLayout* MakeGroupRow();
    QGroupBox* MakeDetails();
    QLayout* MakeTimingFields();
    QLayout* MakeDataFields();
    QLayout* MakeOutputFields();
    QGroupBox* MakeTimeBoundaries();
    QMenu* MakeGroupMenu();
    void Connect();
    // As large as the content, within the screen.
    void FitToScreen(QWidget* content, QScrollArea* scroll);

    void Opened();
    // The editor's fields and states into the controls.
    void ShowFields();
    TGroupFields ReadFields() const;
    void FieldsEdited();
    // After a command: the fields again, and the focus where the command put it.
    void Done();
    void FocusOn(TEditorControl control);
    // Leaving a box that is checked; the focus goes back when it is refused.
    void Leave(const std::function<void()>& check);
    void Configure();
    void BrowseOutputFolder();
    void BrowseFilterFile();
    void FilterFileLeft();

    TAppCore& core_;
    std::function<void()> showHelpContents_;
    TWindowPrompts prompts_;
    TGroupEditor editor_;
    // The folder the file dialogs start in: the suite's home once connected.
    std::string dialogFolder_;
    bool opened_ = false;
    bool showing_ = false;
    bool leaving_ = false;

    QComboBox* cbxGroup_;
    QGroupBox* gbxDetails_;
    QCheckBox* chkEnable_;
    QCheckBox* chkSkipUpdate_;
    QCheckBox* chkAppend_;
    QLineEdit* edtBase_;
    QComboBox* cbxInterval_;
    QSpinBox* edtIntervalDay_;
    QLineEdit* edtInterval_;
    QComboBox* cbxDataTable_;
    QComboBox* cbxFormat_;
    QLabel* lblExcelMsg_;
    QLineEdit* edtDataOffset_;
    QLineEdit* edtDataInterval_;
    QLineEdit* edtSettleTime_;
    QCheckBox* chkMissingRecords_;
    QLineEdit* edtMissingData_;
    QCheckBox* chkUse24Hour_;
    QCheckBox* chkAlignData_;
    QComboBox* cbxDataFlag_;
    QLineEdit* edtOutputFile_;
    QLineEdit* edtRun_;
    QComboBox* cbxDateFrom_;
    QComboBox* cbxDateTo_;
    QButtonGroup* rgrpTimeBound_;
    TSiteSensorFrame* frame_;
    QStatusBar* statusBar_;
};
