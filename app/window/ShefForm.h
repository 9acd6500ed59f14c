#pragma once

#include "settings/FormatOptions.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;

// SHEF Setup: one poll group's SHEF options. It works on a copy, so the
// options change only when the dialog ends with OK.
class TShefForm : public QDialog {
    Q_OBJECT

  public:
    static constexpr int HelpContext = 16;

    TShefForm(QWidget* parent, const TShefRec& options, std::function<void()> showHelpContents);

    const TShefRec& Options() const { return options_; }
    void accept() override;

  private:
    void Load();
    void FollowCustomHeader();

    TShefRec options_;
    QComboBox* cbxFormat_;
    QComboBox* cbxShefRight_;
    QLineEdit* edtTimeZone_;
    QCheckBox* chkMetric_;
    QCheckBox* chkCustomHdr_;
    QLineEdit* edtCustomHdr1_;
    QLineEdit* edtCustomHdr2_;
};

// Shows SHEF Setup over parent; true, with the options changed, after OK.
bool EditShefOptions(QWidget* parent, TShefRec& options, std::function<void()> showHelpContents);
