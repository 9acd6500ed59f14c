#include "app/window/AsciiForm.h"

#include "app/window/FormWidgets.h"
#include "app/window/ModalFacade.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <utility>

namespace {

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

std::string Text(const QString& text) {
    return text.toStdString();
}

QComboBox* List(QComboBox* box, const std::vector<const char*>& items, bool editable) {
    box->setEditable(editable);
    for (const char* item : items)
        box->addItem(item);
    return box;
}

} // namespace

TAsciiForm::TAsciiForm(QWidget* parent, const TASCIIRec& options, const std::string& format,
                       std::function<void()> showHelpContents)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), options_(options),
      format_(format) {
    setObjectName("TAsciiForm");
    setWindowTitle(Text(AsciiSetupCaption(format_)));
    setProperty("HelpContext", HelpContext);

    chkHeader_ = Named(new QCheckBox("Output Header"), "chkHeader",
                       "This determines whether a header will be written to the Output File "
                       "following the subsequent header parameters.");
    chkPollHdr_ = Named(new QCheckBox("Write Header for every Export session"), "chkPollHdr",
                        "If checked this will print the title record of header parameters for "
                        "every export session.");
    auto* left = new QVBoxLayout;
    left->addWidget(chkHeader_);
    left->addWidget(chkPollHdr_);
    left->addWidget(MakeHeaderPosition());
    left->addStretch();
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(MakeHeaderParameters(), 1);

    chkExtra_ = Named(new QCheckBox("Extra Field:"), "chkExtra");
    edtExtra_ = Named(new QLineEdit, "edtExtra");
    auto* extra = new QHBoxLayout;
    extra->addWidget(chkExtra_);
    extra->addWidget(edtExtra_, 1);
    auto* bottom = new QGridLayout;
    bottom->addWidget(MakeDateFormat(), 0, 0, 2, 1);
    bottom->addWidget(MakeSeparator(), 0, 1);
    bottom->addLayout(extra, 1, 1);

    QDialogButtonBox* buttons =
        SetupButtons(this, "Saves ASCII information.", "Exits without saving the information.",
                     std::move(showHelpContents));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(bottom);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    gbxSeparator_->setVisible(ShowsSeparators(format_));
    Load();
    connect(chkHeader_, &QCheckBox::toggled, this, &TAsciiForm::ApplyHeaderRules);
    connect(chkCustomHdr_, &QCheckBox::toggled, this, &TAsciiForm::ApplyHeaderRules);
    connect(chkExtra_, &QCheckBox::toggled, edtExtra_, &QLineEdit::setEnabled);
    connect(cbxSeparator_, &QComboBox::currentTextChanged, this, &TAsciiForm::SeparatorChanged);
}

QGroupBox* TAsciiForm::MakeHeaderPosition() {
    const char* beforeData =
        "This prints the values of the header parameters selected before the data values.";
    chkHdrTitle_ = Named(new QCheckBox("Write Title Record of Header parameters"), "chkHdrTitle",
                         "This prints the name of the header parameters selected");
    radHdrTop_ =
        Named(new QRadioButton("Write Header values at beginning of file"), "radHdrTop",
              "This prints the values of the header parameters selected at the top of the file.");
    radHdrTop_->setChecked(true);
    radHdrAlways_ =
        Named(new QRadioButton("Write Header values on each record"), "radHdrAlways",
              "This prints the values of the header parameters selected on each record.");
    chkHdrData_ =
        Named(new QCheckBox("Write Header Values before data values"), "chkHdrData", beforeData);
    chkCustomHdr_ = Named(new QCheckBox("Use Custom Header "), "chkCustomHdr", beforeData);
    edtCustomHdr1_ = Named(new QLineEdit, "edtCustomHdr1");
    edtCustomHdr2_ = Named(new QLineEdit, "edtCustomHdr2");

    gbxHdrPos_ = Named(new QGroupBox("Header Position"), "gbxHdrPos");
    auto* custom = new QFormLayout;
    custom->addRow(LabelFor("1:", edtCustomHdr1_), edtCustomHdr1_);
    custom->addRow(LabelFor("2:", edtCustomHdr2_), edtCustomHdr2_);
    auto* layout = new QVBoxLayout(gbxHdrPos_);
    for (QWidget* control : std::initializer_list<QWidget*>{chkHdrTitle_, radHdrTop_, radHdrAlways_,
                                                            chkHdrData_, chkCustomHdr_})
        layout->addWidget(control);
    layout->addLayout(custom);
    return gbxHdrPos_;
}

QGroupBox* TAsciiForm::MakeHeaderParameters() {
    chklstHdrparams_ =
        Named(new QListWidget, "chklstHdrparams", "List of parameters required on the header.");
    for (const char* caption : HeaderParameterCaptions) {
        auto* item = new QListWidgetItem(caption, chklstHdrparams_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    gbxHdrParams_ = Named(new QGroupBox("Header Parameters"), "gbxHdrParams");
    auto* layout = new QVBoxLayout(gbxHdrParams_);
    layout->addWidget(chklstHdrparams_);
    return gbxHdrParams_;
}

QGroupBox* TAsciiForm::MakeDateFormat() {
    cbxDateFormat_ = Named(List(new QComboBox, DateFormats, false), "cbxDateFormat", "Date Format");
    cbxTimeFormat_ = Named(List(new QComboBox, TimeFormats, false), "cbxTimeFormat", "Time Format");
    chkDateTimeOne_ = Named(new QCheckBox("Date and Time as One Field"), "chkDateTimeOne");
    auto* group = new QGroupBox("Date Format");
    auto* layout = new QFormLayout(group);
    layout->addRow(LabelFor("Date:", cbxDateFormat_), cbxDateFormat_);
    layout->addRow(LabelFor("Time:", cbxTimeFormat_), cbxTimeFormat_);
    layout->addRow(chkDateTimeOne_);
    return group;
}

QGroupBox* TAsciiForm::MakeSeparator() {
    cbxSeparator_ =
        Named(List(new QComboBox, SeparatorNames, true), "cbxSeparator", "List of separators");
    cbxBlank_ = Named(new QComboBox, "cbxBlank",
                      "If Blankspace is selected then number of blanks has to be specified.");
    cbxBlank_->setEditable(true);
    cbxBlank_->setMinimumContentsLength(3);
    for (const std::string& count : BlankCounts())
        cbxBlank_->addItem(Text(count));
    gbxSeparator_ = Named(new QGroupBox(" Field Separators"), "gbxSeparator");
    auto* layout = new QHBoxLayout(gbxSeparator_);
    layout->addWidget(cbxSeparator_, 1);
    layout->addWidget(LabelFor("Blanks:", cbxBlank_));
    layout->addWidget(cbxBlank_);
    return gbxSeparator_;
}

void TAsciiForm::Load() {
    const TAsciiControls controls = AsciiControlsOf(options_, format_);
    chkHeader_->setChecked(controls.OutputHeader);
    chkPollHdr_->setChecked(controls.PollHeader);
    chkHdrTitle_->setChecked(controls.HeaderText);
    (controls.HeaderAlways ? radHdrAlways_ : radHdrTop_)->setChecked(true);
    chkHdrData_->setChecked(controls.HeaderFirst);
    chkCustomHdr_->setChecked(controls.CustomHeader);
    edtCustomHdr1_->setText(Text(controls.CustomText1));
    edtCustomHdr2_->setText(Text(controls.CustomText2));
    for (size_t i = 0; i < controls.Parameters.size(); ++i) {
        chklstHdrparams_->item(static_cast<int>(i))
            ->setCheckState(controls.Parameters[i] ? Qt::Checked : Qt::Unchecked);
    }
    cbxDateFormat_->setCurrentIndex(cbxDateFormat_->findText(Text(controls.DateFormat)));
    cbxTimeFormat_->setCurrentIndex(cbxTimeFormat_->findText(Text(controls.TimeFormat)));
    chkDateTimeOne_->setChecked(controls.DateTimeOne);
    chkExtra_->setChecked(controls.Extra);
    edtExtra_->setText(Text(controls.ExtraField));
    edtExtra_->setEnabled(controls.Extra);
    cbxSeparator_->setCurrentText(Text(controls.Separator));
    cbxBlank_->setCurrentText(Text(controls.Blanks));
    cbxBlank_->setEnabled(ShowsSeparators(format_) && IsBlankSpace(controls.Separator));
    ApplyHeaderRules();
}

void TAsciiForm::ApplyHeaderRules() {
    // One rule for both boxes, so that turning the header on again does not
    // bring back the parameter list beside a custom header.
    const bool output = chkHeader_->isChecked();
    const bool custom = chkCustomHdr_->isChecked();
    gbxHdrPos_->setEnabled(output);
    chkHdrTitle_->setEnabled(!custom);
    edtCustomHdr1_->setEnabled(custom);
    edtCustomHdr2_->setEnabled(custom);
    gbxHdrParams_->setEnabled(output && !custom);
}

void TAsciiForm::SeparatorChanged(const QString& name) {
    const bool blanks = IsBlankSpace(Text(name));
    cbxBlank_->setCurrentText(blanks ? "3" : "1");
    cbxBlank_->setEnabled(blanks);
}

TAsciiControls TAsciiForm::Controls() const {
    TAsciiControls controls;
    controls.OutputHeader = chkHeader_->isChecked();
    controls.PollHeader = chkPollHdr_->isChecked();
    controls.HeaderText = chkHdrTitle_->isChecked();
    controls.HeaderAlways = radHdrAlways_->isChecked();
    controls.HeaderFirst = chkHdrData_->isChecked();
    controls.CustomHeader = chkCustomHdr_->isChecked();
    controls.CustomText1 = Text(edtCustomHdr1_->text());
    controls.CustomText2 = Text(edtCustomHdr2_->text());
    for (size_t i = 0; i < controls.Parameters.size(); ++i)
        controls.Parameters[i] =
            chklstHdrparams_->item(static_cast<int>(i))->checkState() == Qt::Checked;
    controls.DateFormat = Text(cbxDateFormat_->currentText());
    controls.TimeFormat = Text(cbxTimeFormat_->currentText());
    controls.DateTimeOne = chkDateTimeOne_->isChecked();
    controls.Extra = chkExtra_->isChecked();
    controls.ExtraField = Text(edtExtra_->text());
    controls.Separator = Text(cbxSeparator_->currentText());
    controls.Blanks = Text(cbxBlank_->currentText());
    return controls;
}

void TAsciiForm::accept() {
    const std::string error = CopyAsciiControls(Controls(), format_, options_);
    if (!error.empty()) {
        TModalFacade::ShowError(this, error);
        return;
    }
    QDialog::accept();
}

bool EditAsciiOptions(QWidget* parent, const std::string& format, TASCIIRec& options,
                      std::function<void()> showHelpContents) {
    TAsciiForm form(parent, options, format, std::move(showHelpContents));
    if (parent != nullptr) {
        form.adjustSize();
        form.move(parent->window()->geometry().center() - form.rect().center());
    }
    if (form.exec() != QDialog::Accepted)
        return false;
    options = form.Options();
    return true;
}
