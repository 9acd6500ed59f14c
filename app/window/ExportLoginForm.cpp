/*
 * Asks for the login of one database in a dialog that can be shown again and again. Execute fills
 * the controls from a given login through Fill, centres the dialog over its parent's window and
 * runs it modally. It copies alias, user name and password back only when the dialog is accepted.
 * The overridden accept keeps the dialog open while no alias is selected.
 */
#include "app/window/ExportLoginForm.h"

#include "app/window/ModalFacade.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TExportLoginForm::TExportLoginForm(QWidget* parent, const std::vector<std::string>& aliases)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint) {
    setObjectName("TExportLoginForm");
    setWindowTitle("ZURarezi Database Login");

    alias_ = new QComboBox;
    alias_->setObjectName("cbxAlias");
    alias_->setEditable(false);
    for (const std::string& alias : aliases)
        alias_->addItem(QString::fromStdString(alias));
    // The box is wide enough for 24 characters whatever the aliases are, even when there are none.
    alias_->setMinimumContentsLength(24);
    userName_ = new QLineEdit;
    userName_->setObjectName("edtUserName");
    password_ = new QLineEdit;
    password_->setObjectName("edtPassword");
    password_->setEchoMode(QLineEdit::Password);
    password_->setStyleSheet("lineedit-password-character: 42");

    auto* form = new QFormLayout;
    // The label's buddy lets the & accelerator in each caption move the focus to that field.
    auto addRow = [form](const char* caption, QWidget* field) {
        auto* label = new QLabel(caption);
        label->setBuddy(field);
        form->addRow(label, field);
    };
    addRow("&Database Alias:", alias_);
    addRow("&User Name:", userName_);
    addRow("&Password:", password_);

    auto* buttons = new QDialogButtonBox;
    ok_ = buttons->addButton("OK", QDialogButtonBox::AcceptRole);
    ok_->setObjectName("btnOK");
    ok_->setDefault(true);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole)->setObjectName("btnCancel");
    // This goes to the overridden accept, so OK passes through the alias check.
    connect(buttons, &QDialogButtonBox::accepted, this, &TExportLoginForm::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TExportLoginForm::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void TExportLoginForm::Fill(const TLoginData& login) {
    const QString given = QString::fromStdString(login.Alias);
    int selected = -1;
    // The loop stops at the first case-insensitive match; a stored "main" selects an item "MAIN".
    for (int i = 0; i < alias_->count() && selected < 0; ++i) {
        if (alias_->itemText(i).compare(given, Qt::CaseInsensitive) == 0)
            selected = i;
    }
    // A stored alias that names no configured data source is still shown, so
    // that the operator sees which one failed.
    if (selected < 0 && !given.isEmpty()) {
        alias_->addItem(given);
        selected = alias_->count() - 1;
    }
    // With an empty stored alias and no match, selected stays -1 and the box is left blank, which
    // accept then refuses.
    alias_->setCurrentIndex(selected);
    userName_->setText(QString::fromStdString(login.UserName));
    password_->setText(QString::fromStdString(login.Password));
    // The dialog is reused: Enter means OK again, whichever button had the
    // focus when it closed last, and typing starts where something is missing.
    ok_->setDefault(true);
    (selected < 0 ? static_cast<QWidget*>(alias_) : password_)->setFocus();
}

bool TExportLoginForm::Execute(TLoginData& login) {
    Fill(login);
    if (parentWidget() != nullptr) {
        // The size is settled after Fill so that rect() gives the filled dialog's centre.
        adjustSize();
        move(parentWidget()->window()->geometry().center() - rect().center());
    }
    // On Cancel, login is left exactly as it was passed in.
    if (exec() != QDialog::Accepted)
        return false;
    login.Alias = alias_->currentText().toStdString();
    login.UserName = userName_->text().toStdString();
    login.Password = password_->text().toStdString();
    return true;
}

void TExportLoginForm::accept() {
    // An index of -1 is only possible when no alias item is selected; returning without accepting
    // keeps the entries for a retry.
    if (alias_->currentIndex() < 0) {
        TModalFacade::ShowInformation(this, "Please select ODBC connection string");
        alias_->setFocus();
        return;
    }
    QDialog::accept();
}
