#pragma once

#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QString>

#include <functional>

// Gives a control its name and its hint, shown as tool tip and in a status bar.
template <class TWidget> TWidget* Named(TWidget* widget, const char* name, const char* hint = "") {
    widget->setObjectName(name);
    widget->setToolTip(hint);
    widget->setStatusTip(hint);
    return widget;
}

// A label that names a field and gives it the focus by its accelerator.
inline QLabel* LabelFor(const char* caption, QWidget* field) {
    auto* label = new QLabel(caption);
    label->setBuddy(field);
    return label;
}

// The OK, Cancel and Help buttons of a setup dialog, OK the default, with
// their hints; OK accepts the dialog, Cancel rejects it, Help shows the help.
inline QDialogButtonBox* SetupButtons(QDialog* dialog, const char* okHint, const char* cancelHint,
                                      std::function<void()> showHelp) {
    auto* buttons = new QDialogButtonBox;
    Named(buttons->addButton("OK", QDialogButtonBox::AcceptRole), "btnOK", okHint)
        ->setDefault(true);
    Named(buttons->addButton("Cancel", QDialogButtonBox::RejectRole), "btnCancel", cancelHint);
    QPushButton* help =
        Named(buttons->addButton("Help", QDialogButtonBox::HelpRole), "btnHelp", "Help");
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    QObject::connect(help, &QPushButton::clicked, dialog, std::move(showHelp));
    return buttons;
}
