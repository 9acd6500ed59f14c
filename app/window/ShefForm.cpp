#include "app/window/ShefForm.h"

#include "app/window/FormWidgets.h"
#include "app/window/ModalFacade.h"
#include "app/window/ShefSetup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

void AddRow(QFormLayout* form, const char* caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    form->addRow(label, field);
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

} // namespace

TShefForm::TShefForm(QWidget* parent, const TShefRec& options,
                     std::function<void()> showHelpContents)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), options_(options) {
    setObjectName("TShefForm");
    setWindowTitle("SHEF Setup");
    setProperty("HelpContext", HelpContext);

    cbxFormat_ = Named(new QComboBox, "cbxFormat", "Shef Format");
    cbxFormat_->addItems({".A", ".E"});
    cbxShefRight_ =
        Named(new QComboBox, "cbxShefRight", "Indicates the decimal precision of the data.");
    for (int digits = 0; digits <= 9; ++digits)
        cbxShefRight_->addItem(QString::number(digits));
    edtTimeZone_ = Named(new QLineEdit, "edtTimeZone");
    chkMetric_ =
        Named(new QCheckBox("Metric Units"), "chkMetric", "Unit of measurement for the data.");
    chkMetric_->setLayoutDirection(Qt::RightToLeft);
    auto* translation = new QGroupBox("SHEF Translation");
    auto* translationForm = new QFormLayout(translation);
    AddRow(translationForm, "Message Format:", cbxFormat_);
    AddRow(translationForm, "Right Digits:", cbxShefRight_);
    AddRow(translationForm, "Time Zone:", edtTimeZone_);
    translationForm->addRow(chkMetric_);

    chkCustomHdr_ =
        Named(new QCheckBox("Add Custom Header "), "chkCustomHdr",
              "This prints the values of the header parameters selected before the data values.");
    edtCustomHdr1_ = Named(new QLineEdit, "edtCustomHdr1");
    edtCustomHdr2_ = Named(new QLineEdit, "edtCustomHdr2");
    edtCustomHdr1_->setMinimumWidth(edtCustomHdr1_->fontMetrics().averageCharWidth() * 40);
    auto* header = new QGroupBox("Header Options");
    auto* headerForm = new QFormLayout(header);
    headerForm->addRow(chkCustomHdr_);
    AddRow(headerForm, "1:", edtCustomHdr1_);
    AddRow(headerForm, "2:", edtCustomHdr2_);

    QDialogButtonBox* buttons =
        SetupButtons(this, "Saves SHEF information.", "Exits without saving the information",
                     std::move(showHelpContents));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(translation);
    layout->addWidget(header);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    Load();
    connect(chkCustomHdr_, &QCheckBox::toggled, this, &TShefForm::FollowCustomHeader);
}

void TShefForm::Load() {
    const TShefControls controls = ShefControlsOf(options_);
    cbxFormat_->setCurrentText(Text(controls.Format));
    cbxShefRight_->setCurrentIndex(cbxShefRight_->findText(Text(controls.RightDigits)));
    edtTimeZone_->setText(Text(controls.TimeZone));
    chkMetric_->setChecked(controls.Metric);
    chkCustomHdr_->setChecked(controls.CustomHeader);
    edtCustomHdr1_->setText(Text(controls.CustomText1));
    edtCustomHdr2_->setText(Text(controls.CustomText2));
    FollowCustomHeader();
}

void TShefForm::FollowCustomHeader() {
    // The lines follow the box from the start: an enabled line for a header
    // that is not written would only mislead.
    edtCustomHdr1_->setEnabled(chkCustomHdr_->isChecked());
    edtCustomHdr2_->setEnabled(chkCustomHdr_->isChecked());
}

void TShefForm::accept() {
    TShefControls controls;
    controls.Format = cbxFormat_->currentText().toStdString();
    controls.RightDigits = cbxShefRight_->currentText().toStdString();
    controls.TimeZone = edtTimeZone_->text().toStdString();
    controls.Metric = chkMetric_->isChecked();
    controls.CustomHeader = chkCustomHdr_->isChecked();
    controls.CustomText1 = edtCustomHdr1_->text().toStdString();
    controls.CustomText2 = edtCustomHdr2_->text().toStdString();
    const std::string error = CopyShefControls(controls, options_);
    if (!error.empty()) {
        TModalFacade::ShowError(this, error);
        cbxShefRight_->setFocus();
        return;
    }
    QDialog::accept();
}

bool EditShefOptions(QWidget* parent, TShefRec& options, std::function<void()> showHelpContents) {
    TShefForm form(parent, options, std::move(showHelpContents));
    if (parent != nullptr) {
        form.adjustSize();
        form.move(parent->window()->geometry().center() - form.rect().center());
    }
    if (form.exec() != QDialog::Accepted)
        return false;
    options = form.Options();
    return true;
}
