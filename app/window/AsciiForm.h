#pragma once

#include "app/window/AsciiSetup.h"

#include <QDialog>

#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QRadioButton;

// ASCII Setup (EXCEL Setup for the EXCEL format): one poll group's ASCII
// options. It works on a copy, so the options change only when the dialog
// ends with OK.
class TAsciiForm : public QDialog {
    Q_OBJECT

  public:
    static constexpr int HelpContext = 15;

    TAsciiForm(QWidget* parent, const TASCIIRec& options, const std::string& format,
               std::function<void()> showHelpContents);

    const TASCIIRec& Options() const { return options_; }
    void accept() override;

  private:
    QGroupBox* MakeHeaderPosition();
    QGroupBox* MakeHeaderParameters();
    QGroupBox* MakeDateFormat();
    QGroupBox* MakeSeparator();
    void Load();
    TAsciiControls Controls() const;
    void ApplyHeaderRules();
    void SeparatorChanged(const QString& name);

    TASCIIRec options_;
    std::string format_;
    QCheckBox* chkHeader_;
    QCheckBox* chkPollHdr_;
    QGroupBox* gbxHdrPos_;
    QCheckBox* chkHdrTitle_;
    QRadioButton* radHdrTop_;
    QRadioButton* radHdrAlways_;
    QCheckBox* chkHdrData_;
    QCheckBox* chkCustomHdr_;
    QLineEdit* edtCustomHdr1_;
    QLineEdit* edtCustomHdr2_;
    QGroupBox* gbxHdrParams_;
    QListWidget* chklstHdrparams_;
    QComboBox* cbxDateFormat_;
    QComboBox* cbxTimeFormat_;
    QCheckBox* chkDateTimeOne_;
    QGroupBox* gbxSeparator_;
    QComboBox* cbxSeparator_;
    QComboBox* cbxBlank_;
    QCheckBox* chkExtra_;
    QLineEdit* edtExtra_;
};

// Shows ASCII Setup over parent for the group's format ("ASCII", "EXCEL" or
// "MIKE11"); true, with the options changed, after OK.
bool EditAsciiOptions(QWidget* parent, const std::string& format, TASCIIRec& options,
                      std::function<void()> showHelpContents);
