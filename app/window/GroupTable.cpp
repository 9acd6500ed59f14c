/*
 * Shows one row per poll group of the core's group table: format, enable state, next scheduled
 * time, last attempt, result and output file. Four context-menu actions work on the current row.
 * Refresh rewrites the cells from the core and the scheduler, then calls FollowCurrentRow, which
 * also runs on every change of current cell. FollowCurrentRow enables each action from the group's
 * activity and from whether an export is running. PlotLastExport finds its group by the name shown
 * in the row, taking its position in the table's name list as the group's index.
 */
#include "app/window/GroupTable.h"

#include "app/core/AppCore.h"
#include "app/window/Icons.h"
#include "app/window/ModalFacade.h"
#include "app/window/PlotWindow.h"
#include "engine/GroupSeries.h"
#include "support/Format.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHeaderView>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <vector>

namespace {

// Formats one time for the Next Export and Last Export columns.
QString TimeText(TimeValue time) {
    return QString::fromStdString(FormatText("%j", {time}));
}

// The wait cursor for as long as the object lives.
class TWaitCursor {
  public:
    TWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    // Restoring in the destructor undoes the override even when the guarded code throws; copying
    // is deleted so that it is never restored twice.
    ~TWaitCursor() { QApplication::restoreOverrideCursor(); }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;
};

} // namespace

TGroupTable::TGroupTable(TAppCore& core, QWidget* parent) : QTableWidget(parent), core_(core) {
    setObjectName("tblPollGroups");
    setColumnCount(Columns);
    setHorizontalHeaderLabels(
        {"Poll Group", "Format", "Enabled", "Next Export", "Last Export", "Result", "Output File"});
    // Cells are written only by Refresh, never by the user.
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    setWordWrap(false);
    horizontalHeader()->setStretchLastSection(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Every column is sized to its contents except Output File, which takes the remaining width.
    horizontalHeader()->setSectionResizeMode(OutputFile, QHeaderView::Stretch);
    // A right click shows the actions added below, in the order they are added.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    exportNow_ = new QAction(SetIcon("document-export", QStyle::SP_MediaPlay), "&Export Now", this);
    exportNow_->setObjectName("actExportGroupNow");
    openFolder_ = new QAction(SetIcon("document-open-folder", QStyle::SP_DirOpenIcon),
                              "&Open Output Folder", this);
    openFolder_->setObjectName("actOpenOutputFolder");
    lastError_ = new QAction(SetIcon("dialog-error", QStyle::SP_MessageBoxCritical),
                             "Show Last &Error", this);
    lastError_->setObjectName("actShowLastError");
    plot_ = new QAction(SetIcon("office-chart-line", QStyle::SP_FileDialogContentsView),
                        "&Plot Last Export", this);
    plot_->setObjectName("actPlotLastExport");
    addActions({exportNow_, openFolder_, lastError_, plot_});
    connect(exportNow_, &QAction::triggered, this, &TGroupTable::ExportNow);
    connect(openFolder_, &QAction::triggered, this, &TGroupTable::OpenOutputFolder);
    connect(lastError_, &QAction::triggered, this, &TGroupTable::ShowLastError);
    connect(plot_, &QAction::triggered, this, &TGroupTable::PlotLastExport);
    connect(this, &QTableWidget::currentCellChanged, this, &TGroupTable::FollowCurrentRow);
    // The actions must exist before this call, because FollowCurrentRow sets their enabled state.
    Refresh();
}

void TGroupTable::SetCell(int row, int column, const QString& text) {
    QTableWidgetItem* cell = item(row, column);
    if (cell == nullptr) {
        cell = new QTableWidgetItem;
        setItem(row, column, cell);
    }
    // Setting the text only when it differs avoids a change notification and repaint for unchanged
    // cells on each refresh.
    if (cell->text() != text)
        cell->setText(text);
}

void TGroupTable::Refresh() {
    const TPollGroupTable& groups = core_.Table();
    const TScheduler& scheduler = core_.Scheduler();
    // The smaller size keeps every row within both vectors; 5 names and 4 records give 4 rows.
    const int count = static_cast<int>(std::min(groups.Names.size(), groups.Records.size()));
    setRowCount(count);
    for (int row = 0; row < count; ++row) {
        const size_t i = static_cast<size_t>(row);
        const TIniRecord& record = groups.Records[i];
        const TGroupActivity activity = core_.Activity(groups.Names[i]);
        // The next time is shown only for an enabled group, while the scheduler's timer runs and
        // when the scheduler holds a time at that index; otherwise the cell is blank.
        const bool scheduled =
            record.Enable && scheduler.Timer().Enabled() && i < scheduler.NextTimes().size();
        SetCell(row, Name, QString::fromStdString(groups.Names[i]));
        SetCell(row, Format, QString::fromStdString(record.Format));
        SetCell(row, Enabled, record.Enable ? "Yes" : "No");
        SetCell(row, NextExport, scheduled ? TimeText(scheduler.NextTimes()[i]) : QString());
        SetCell(row, LastExport,
                activity.LastAttempt ? TimeText(*activity.LastAttempt) : QString());
        SetCell(row, Result, QString::fromStdString(activity.ResultText()));
        // The item exists because SetCell just created it; the result turns red while there is a
        // last error, and the tooltip carries the full error text.
        item(row, Result)
            ->setForeground(activity.LastError.empty() ? palette().text()
                                                       : QBrush(QColor("#b00000")));
        item(row, Result)->setToolTip(QString::fromStdString(activity.LastError));
        // The file the last export wrote is shown when there is one, else the configured output
        // file.
        const QString output = QString::fromStdString(
            activity.OutputFile.empty() ? record.OutputFile : activity.OutputFile);
        SetCell(row, OutputFile, output);
        item(row, OutputFile)->setToolTip(output);
    }
    // Refresh also reflects changes in activity and export state, so the action states are
    // recomputed even when the current cell stays the same.
    FollowCurrentRow();
}

std::string TGroupTable::CurrentGroup() const {
    // With no rows currentRow() is -1, item() returns null and the empty name disables every
    // action.
    const QTableWidgetItem* name = item(currentRow(), Name);
    return name == nullptr ? std::string() : name->text().toStdString();
}

void TGroupTable::FollowCurrentRow() {
    const std::string group = CurrentGroup();
    exportNow_->setEnabled(!group.empty() && !core_.Scheduler().Exporting());
    openFolder_->setEnabled(!group.empty());
    const TGroupActivity activity = core_.Activity(group);
    lastError_->setEnabled(!group.empty() && !activity.LastError.empty());
    plot_->setEnabled(!group.empty() && activity.LastSuccess && activity.DataExported &&
                      !core_.Scheduler().Exporting());
}

void TGroupTable::ExportNow() {
    const std::string group = CurrentGroup();
    if (!group.empty())
        core_.Scheduler().ExportNow({group});
}

void TGroupTable::OpenOutputFolder() {
    // The path is read from the cell, so it is the same file name the row shows.
    const QTableWidgetItem* file = item(currentRow(), OutputFile);
    if (file == nullptr)
        return;
    // The folder is the one containing the file; a relative name is resolved against the current
    // working directory.
    const QString folder = QFileInfo(file->text()).absolutePath();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder)))
        TModalFacade::ShowError(this,
                                "The folder \"" + folder.toStdString() + "\" could not be opened.");
}

void TGroupTable::ShowLastError() {
    const TGroupActivity activity = core_.Activity(CurrentGroup());
    if (!activity.LastError.empty())
        TModalFacade::ShowInformation(this, activity.LastError);
}

void TGroupTable::PlotLastExport() {
    const std::string group = CurrentGroup();
    const TGroupActivity activity = core_.Activity(group);
    const std::vector<std::string>& names = core_.Table().Names;
    const auto name = std::find(names.begin(), names.end(), group);
    // The conditions are checked again because they can change after FollowCurrentRow last enabled
    // the action.
    if (name == names.end() || !activity.LastSuccess || !activity.DataExported ||
        core_.Scheduler().Exporting())
        return;
    const int index = static_cast<int>(name - names.begin());
    // No scheduled export may take the connection over meanwhile, not even
    // while a box about a failed connect waits.
    const TScheduler::THold hold(core_.Scheduler());
    TDatabases& databases = core_.Databases();
    // Remembering the state means only a connection opened here is closed again.
    const bool wasConnected = databases.PrimaryConnected();
    if (!wasConnected && !databases.ConnectPrimary(TDatabases::TFailureReport::Box))
        return;
    std::vector<TSiteSensorSeries> series;
    std::optional<std::string> failure;
    try {
        // The wait cursor is scoped inside the try so that it is gone before any error box
        // appears.
        const TWaitCursor wait;
        // The primary database only: the plot shows what it holds, without
        // the repairs an export takes from the secondary one.
        series =
            ReadGroupSeries(core_.Engine().GroupStore(), index, databases.RunDatabases().Primary,
                            activity.WindowStart, activity.WindowEnd);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    // The connection is closed before either the error box or the plot is shown, on both paths.
    if (!wasConnected)
        databases.PrimaryDisconnect();
    if (failure) {
        TModalFacade::ShowError(this, *failure);
        return;
    }
    // The plot window is a child of the table, so it is destroyed with it; show() returns at once,
    // without blocking.
    auto* plot = new TPlotWindow(group, activity.WindowStart, activity.WindowEnd,
                                 core_.Engine().GroupStore().GetGroup(index).DataInterval,
                                 std::move(series), this);
    plot->show();
}
