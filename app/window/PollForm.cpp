/*
 * A window-modal dialog lists the given poll group names for the user to pick one or more to
 * export. The caller's result vector is emptied when the dialog is built. OK appends the selected
 * names to it before the dialog closes, so after Cancel or closing the window it stays empty. Help
 * only runs the callback passed in.
 */
#include "app/window/PollForm.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// The hint serves as both the tooltip and the status-bar tip.
QPushButton* Button(const char* caption, const char* name, const char* hint) {
    auto* button = new QPushButton(caption);
    button->setObjectName(name);
    button->setToolTip(hint);
    button->setStatusTip(hint);
    return button;
}

} // namespace

TfrmPoll::TfrmPoll(QWidget* parent, const std::vector<std::string>& names,
                   std::vector<std::string>& result, std::function<void()> showHelpContents)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      result_(result) {
    setObjectName("TfrmPoll");
    // Blocks the main window only: its Help window stays usable.
    setWindowModality(Qt::WindowModal);
    setWindowTitle("Export Data");
    setProperty("HelpContext", HelpContext);
    // Emptied here, so names left from an earlier use of the same vector never mix with this
    // dialog's choice.
    result_.clear();

    lbxPollGroups_ = new QListWidget;
    lbxPollGroups_->setObjectName("lbxPollGroups");
    lbxPollGroups_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    const char* listHint = "You can select more than 1 poll group for export.";
    lbxPollGroups_->setToolTip(listHint);
    lbxPollGroups_->setStatusTip(listHint);
    for (const std::string& name : names)
        lbxPollGroups_->addItem(QString::fromStdString(name));
    // No row is current or selected at first, so OK without a choice leaves the result empty.
    lbxPollGroups_->setCurrentRow(-1);
    lbxPollGroups_->clearSelection();

    QPushButton* ok = Button("OK", "btnOK", "This will export data for the Poll group/s selected.");
    ok->setDefault(true);
    QPushButton* cancel =
        Button("Cancel", "btnCancel", "This will close the form without exporting data.");
    QPushButton* help = Button("Help", "btnHelp", "Help");
    QPushButton* all = Button("Select &All", "btnSelectAll", "Selects every poll group.");
    connect(all, &QPushButton::clicked, lbxPollGroups_, &QListWidget::selectAll);
    connect(ok, &QPushButton::clicked, this, &TfrmPoll::accept);
    connect(cancel, &QPushButton::clicked, this, &TfrmPoll::reject);
    // The callback is moved into the connection; the dialog keeps no other copy of it.
    connect(help, &QPushButton::clicked, this, std::move(showHelpContents));

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);
    buttons->addSpacing(12);
    buttons->addWidget(all);
    buttons->addStretch();
    auto* list = new QVBoxLayout;
    list->addWidget(new QLabel("Select Groups for Export:"));
    list->addWidget(lbxPollGroups_);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(list, 1);
    layout->addLayout(buttons);
    resize(360, 260);
}

// Names are taken in list order, not in the order they were clicked. For example, selecting the
// third item and then the first gives the first, then the third.
void TfrmPoll::accept() {
    for (int i = 0; i < lbxPollGroups_->count(); ++i) {
        if (lbxPollGroups_->item(i)->isSelected())
            result_.push_back(lbxPollGroups_->item(i)->text().toStdString());
    }
    QDialog::accept();
}
