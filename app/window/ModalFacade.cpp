/*
 * Routes every message box and file dialog through one Show function. Show either hands the
 * request to a responder set by SetResponder, or opens the matching Qt box or dialog and folds its
 * result into a TModalAnswer. The public helpers each build a TModalRequest of one kind and reduce
 * the answer to a bool, an int or an optional file name. The responder is a function-local static
 * shared by all calls, so once set it answers every later box until an empty function replaces it.
 * QtFilter turns "description|pattern" pairs into the ";;"-separated string that QFileDialog
 * takes.
 */
#include "app/window/ModalFacade.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <utility>

namespace {

// Built on first use and empty until SetResponder gives it a target, so by default every request
// reaches a real Qt box.
TModalFacade::TResponder& Responder() {
    static TModalFacade::TResponder responder;
    return responder;
}

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// An empty title falls back to the application's name, so a box never has a blank caption.
QString BoxTitle(const TModalRequest& request) {
    return request.title.empty() ? QApplication::applicationName() : Text(request.title);
}

// A refused answer yields nullopt whatever file holds, so callers only need to test has_value.
std::optional<std::string> FileOf(const TModalAnswer& answer) {
    if (!answer.accepted)
        return std::nullopt;
    return answer.file;
}

// Open and save share one dialog: save accepts a name that does not exist yet, while open requires
// an existing file.
TModalAnswer ShowFileDialog(QWidget* parent, const TModalRequest& request) {
    const bool save = request.kind == TModalRequest::TKind::SaveFile;
    QFileDialog dialog(parent, Text(request.title), Text(request.folder),
                       Text(TModalFacade::QtFilter(request.filter)));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(Text(request.defaultSuffix));
    // The filters are read back from the dialog, so the index counts the entries that QtFilter
    // produced. Index 0 is already the dialog's default, and an index past the end is ignored.
    const QStringList filters = dialog.nameFilters();
    if (request.selectedFilter > 0 && request.selectedFilter < filters.size())
        dialog.selectNameFilter(filters[request.selectedFilter]);
    // An existing file is the program's own question to ask.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    // Cancel or an empty selection returns a default answer with accepted false.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return {true, dialog.selectedFiles().first().toStdString()};
}

// getExistingDirectory returns an empty string when cancelled, and that becomes a refusal.
TModalAnswer ShowFolderDialog(QWidget* parent, const TModalRequest& request) {
    const QString folder =
        QFileDialog::getExistingDirectory(parent, Text(request.title), Text(request.folder));
    if (folder.isEmpty())
        return {};
    return {true, folder.toStdString()};
}

// Closing with Escape or the title bar leaves clickedButton different from reconnect, so that
// counts as Close.
bool ShowReconnect(QWidget* parent, const TModalRequest& request) {
    QMessageBox box(QMessageBox::Critical, BoxTitle(request), Text(request.text),
                    QMessageBox::Close, parent);
    QPushButton* reconnect = box.addButton("Reconnect", QMessageBox::AcceptRole);
    box.setDefaultButton(reconnect);
    box.exec();
    return box.clickedButton() == reconnect;
}

// Reload and Overwrite both set accepted, and second tells them apart. Overwrite gives {true, "",
// true}, Reload gives {true, "", false}, and Cancel, the default, gives all false.
TModalAnswer ShowReloadOverwrite(QWidget* parent, const TModalRequest& request) {
    QMessageBox box(QMessageBox::Warning, BoxTitle(request), Text(request.text),
                    QMessageBox::Cancel, parent);
    QPushButton* reload = box.addButton("Reload", QMessageBox::AcceptRole);
    QPushButton* overwrite = box.addButton("Overwrite", QMessageBox::DestructiveRole);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    const bool second = box.clickedButton() == overwrite;
    return {box.clickedButton() == reload || second, {}, second};
}

// Only Yes and Ok count as acceptance; No, Cancel or closing the box gives false.
bool Answered(QMessageBox::StandardButton button) {
    return button == QMessageBox::Yes || button == QMessageBox::Ok;
}

} // namespace

void TModalFacade::SetResponder(TResponder responder) {
    Responder() = std::move(responder);
}

// A set responder short-circuits every kind, so no widget is created and parent goes unused.
TModalAnswer TModalFacade::Show(QWidget* parent, const TModalRequest& request) {
    if (Responder())
        return Responder()(request);
    switch (request.kind) {
    // Plain notices report accepted true once the box is dismissed, since they offer no choice.
    case TModalRequest::TKind::Error:
        QMessageBox::critical(parent, BoxTitle(request), Text(request.text));
        return {true, {}};
    case TModalRequest::TKind::Warning:
        QMessageBox::warning(parent, BoxTitle(request), Text(request.text));
        return {true, {}};
    case TModalRequest::TKind::Information:
        QMessageBox::information(parent, BoxTitle(request), Text(request.text));
        return {true, {}};
    case TModalRequest::TKind::Question:
        return {Answered(QMessageBox::question(parent, BoxTitle(request), Text(request.text),
                                               QMessageBox::Yes | QMessageBox::No)),
                {}};
    case TModalRequest::TKind::Confirmation:
        return {
            Answered(QMessageBox::question(parent, BoxTitle(request), Text(request.text),
                                           QMessageBox::Yes | QMessageBox::No, QMessageBox::No)),
            {}};
    case TModalRequest::TKind::YesNo:
        return {Answered(QMessageBox::information(parent, BoxTitle(request), Text(request.text),
                                                  QMessageBox::Yes | QMessageBox::No)),
                {}};
    case TModalRequest::TKind::OkCancel:
        return {Answered(QMessageBox::information(parent, BoxTitle(request), Text(request.text),
                                                  QMessageBox::Ok | QMessageBox::Cancel)),
                {}};
    case TModalRequest::TKind::Reconnect:
        return {ShowReconnect(parent, request), {}};
    case TModalRequest::TKind::ReloadOverwrite:
        return ShowReloadOverwrite(parent, request);
    case TModalRequest::TKind::OpenFile:
    case TModalRequest::TKind::SaveFile:
        return ShowFileDialog(parent, request);
    case TModalRequest::TKind::Folder:
        return ShowFolderDialog(parent, request);
    }
    // Reached only when kind holds a value outside the enum; it returns a refusal.
    return {};
}

void TModalFacade::ShowError(QWidget* parent, const std::string& text) {
    Show(parent, {TModalRequest::TKind::Error, {}, text, {}, {}, {}});
}

void TModalFacade::ShowWarning(QWidget* parent, const std::string& text) {
    Show(parent, {TModalRequest::TKind::Warning, {}, text, {}, {}, {}});
}

void TModalFacade::ShowInformation(QWidget* parent, const std::string& text) {
    Show(parent, {TModalRequest::TKind::Information, {}, text, {}, {}, {}});
}

bool TModalFacade::Ask(QWidget* parent, const std::string& question) {
    return Show(parent, {TModalRequest::TKind::Question, {}, question, {}, {}, {}}).accepted;
}

bool TModalFacade::AskReconnect(QWidget* parent, const std::string& text) {
    return Show(parent, {TModalRequest::TKind::Reconnect, {}, text, {}, {}, {}}).accepted;
}

// The answer maps in three steps: Cancel gives accepted false and so 2, Overwrite gives second
// true and so 1, and Reload gives 0.
int TModalFacade::AskReloadOrOverwrite(QWidget* parent, const std::string& text) {
    const TModalAnswer answer =
        Show(parent, {TModalRequest::TKind::ReloadOverwrite, {}, text, {}, {}, {}});
    return !answer.accepted ? 2 : answer.second ? 1 : 0;
}

bool TModalFacade::Confirm(QWidget* parent, const std::string& question) {
    return Show(parent, {TModalRequest::TKind::Confirmation, {}, question, {}, {}, {}}).accepted;
}

bool TModalFacade::AskInformation(QWidget* parent, const std::string& question) {
    return Show(parent, {TModalRequest::TKind::YesNo, {}, question, {}, {}, {}}).accepted;
}

bool TModalFacade::AskOkCancel(QWidget* parent, const std::string& question) {
    return Show(parent, {TModalRequest::TKind::OkCancel, {}, question, {}, {}, {}}).accepted;
}

std::optional<std::string> TModalFacade::OpenFile(QWidget* parent, const std::string& title,
                                                  const std::string& folder,
                                                  const std::string& filter,
                                                  const std::string& defaultSuffix,
                                                  int selectedFilter) {
    return FileOf(Show(parent, {TModalRequest::TKind::OpenFile,
                                title,
                                {},
                                folder,
                                filter,
                                defaultSuffix,
                                selectedFilter}));
}

// The request carries no title, so the folder dialog opens with an empty caption.
std::optional<std::string> TModalFacade::ChooseFolder(QWidget* parent, const std::string& folder) {
    return FileOf(Show(parent, {TModalRequest::TKind::Folder, {}, {}, folder, {}, {}}));
}

std::optional<std::string> TModalFacade::SaveFile(QWidget* parent, const std::string& title,
                                                  const std::string& folder,
                                                  const std::string& filter,
                                                  const std::string& defaultSuffix) {
    return FileOf(
        Show(parent, {TModalRequest::TKind::SaveFile, title, {}, folder, filter, defaultSuffix}));
}

// Worked example: "Text files (*.txt)|*.TXT|All|*.*" splits into four parts. The first pair
// becomes "Text files (*.TXT *.txt)" and the second becomes "All (*)". Together they give "Text
// files (*.TXT *.txt);;All (*)".
std::string TModalFacade::QtFilter(const std::string& filter) {
    const QStringList parts = Text(filter).split('|');
    QStringList filters;
    // Parts are taken two at a time, and i + 1 < size drops a trailing description that has no
    // pattern.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        // File names keep their letter case here, so a pattern is offered in
        // both cases ("*.NFG" also finds "demo.nfg"), and "*.*" would miss
        // the names without a dot.
        QStringList patterns;
        for (const QString& pattern : parts[i + 1].split(';', Qt::SkipEmptyParts)) {
            if (pattern == "*.*") {
                patterns << "*";
                continue;
            }
            patterns << pattern;
            // The lower-case copy is added only when it differs, so "*.txt" appears once, while
            // "*.TXT" also gets "*.txt". No upper-case copy is made of a lower-case pattern.
            if (pattern.toLower() != pattern)
                patterns << pattern.toLower();
        }
        // A description that shows its patterns already, "txt files (*.txt)",
        // is not given them a second time.
        QString description = parts[i].trimmed();
        const qsizetype open = description.lastIndexOf('(');
        // The text is cut only when it ends with ")" and a "*" follows the last "(". So "Reports
        // (daily)" keeps its parentheses, while "txt files (*.txt)" becomes "txt files".
        if (open >= 0 && description.endsWith(')') && description.indexOf('*', open) >= 0)
            description = description.left(open).trimmed();
        // The patterns are always rewritten in parentheses after the description, which is the
        // form QFileDialog reads as a name filter.
        filters << description + " (" + patterns.join(' ') + ")";
    }
    return filters.join(";;").toStdString();
}
