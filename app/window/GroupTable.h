#pragma once

#include <QTableWidget>

#include <string>

class QAction;
class TAppCore;

// Every poll group at a glance: format, whether it is enabled, when it is
// exported next, when it was last and what that gave, and its output file.
// A row's pop-up menu exports the group now, opens its output folder, shows
// its last error or plots what its last successful export read.
class TGroupTable : public QTableWidget {
    Q_OBJECT

  public:
    enum TColumn { Name, Format, Enabled, NextExport, LastExport, Result, OutputFile, Columns };

    TGroupTable(TAppCore& core, QWidget* parent = nullptr);

    // Shows the groups as the core now holds them.
    void Refresh();
    // The name of the group in the current row; empty with none.
    std::string CurrentGroup() const;

    void ExportNow();
    void OpenOutputFolder();
    void ShowLastError();
    // Opens a chart of the readings the group's last successful export read,
    // read anew from the primary database.
    void PlotLastExport();

  private:
    void SetCell(int row, int column, const QString& text);
    void FollowCurrentRow();

    TAppCore& core_;
    QAction* exportNow_;
    QAction* openFolder_;
    QAction* lastError_;
    QAction* plot_;
};
