// Takes pictures of the desktop program's windows on the installation that
// the environment names: the main window after connecting and exporting its
// first two groups, the plot of the first group's export, the login dialog,
// Export Data, Export Parameters (the first group, its first station opened
// in the tree; then the tree filtered by the first station's first sensor),
// SHEF Setup, ASCII Setup (the first group's options, with Use Custom Header
// on), EXCEL Setup, the About box, the main window during the export of a
// group "Backfill" with its progress, and the tray icon in each of its states,
// as PNG files in FOLDER.
//
//   zurarezi-screenshots FOLDER
//
// Run it on a real display server (Xvfb will do); the dialogs are pictured
// from inside their own modal loops and then cancelled.

#include "app/window/AsciiForm.h"
#include "app/window/ExportLoginForm.h"
#include "app/window/MainWindow.h"
#include "app/window/PlotWindow.h"
#include "app/window/ShefForm.h"
#include "app/window/TrayIcon.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <iostream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Lets the window system show and paint what is pending.
void Settle(int milliseconds = 600) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

bool Save(QWidget* widget, const QDir& folder, const char* file) {
    const QString path = folder.filePath(file);
    if (!widget->grab().save(path, "PNG")) {
        std::cerr << "Cannot write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << path.toStdString() << '\n';
    return true;
}

// Once the dialog of this object name shows, prepares it, saves its picture
// and cancels it; ok tells whether the picture was written.
void PictureWhenShown(const char* name, const QDir& folder, const char* file, bool& ok,
                      std::function<void(QDialog*)> prepare = {}) {
    auto* timer = new QTimer;
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, [=, &ok, prepare = std::move(prepare)] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || dialog->objectName() != name || !dialog->isVisible())
            return;
        timer->stop();
        timer->deleteLater();
        if (prepare)
            prepare(dialog);
        Settle();
        ok = Save(dialog, folder, file);
        dialog->reject();
    });
    timer->start();
}

// Plots the first group's last export from its row of the table, with the
// readings two thirds of the way along under the mouse.
bool PicturePlot(TfrmMain& window, const QDir& folder) {
    auto* table = window.findChild<QTableWidget*>("tblPollGroups");
    table->setCurrentCell(0, 0);
    table->findChild<QAction*>("actPlotLastExport")->trigger();
    auto* plot = table->findChild<TPlotWindow*>();
    if (plot == nullptr) {
        std::cerr << "The first group's export could not be plotted\n";
        return false;
    }
    Settle();
    auto* view = plot->findChild<QChartView*>();
    const QRectF area = view->chart()->plotArea();
    const QPointF at(area.left() + area.width() * 2 / 3, area.center().y());
    QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &move);
    Settle(300);
    const bool ok = Save(plot, folder, "plot.png");
    plot->close();
    return ok;
}

// The main window while the group "Backfill" exports, once its progress
// shows rows read; the export is then cancelled.
bool PictureProgress(TfrmMain& window, const QDir& folder) {
    const std::vector<std::string>& names = window.Core().Table().Names;
    if (std::find(names.begin(), names.end(), "Backfill") == names.end()) {
        std::cerr << "No group Backfill to picture an export's progress\n";
        return false;
    }
    bool ok = false;
    bool taken = false;
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&] {
        const QString text = window.findChild<QLabel*>("lblExportProgress")->text();
        if (taken || !text.contains("% of the window") || text.contains(", 0 rows read"))
            return;
        taken = true;
        // The status bar lays the longer text out once events run.
        Settle(100);
        ok = Save(&window, folder, "export-progress.png");
        window.findChild<QAction*>("ExportCancel1")->trigger();
    });
    look.start();
    window.Core().Scheduler().ExportNow({"Backfill"});
    if (!taken)
        std::cerr << "The export of Backfill ended before its progress showed\n";
    return ok;
}

// The tray icon as it looks running, paused, stopped and after a failure,
// at the size of a tray and at twice that, each with its name below.
bool PictureTrayStates(const QDir& folder) {
    const std::pair<TTrayState, const char*> states[] = {{TTrayState::Running, "Running"},
                                                         {TTrayState::Paused, "Paused"},
                                                         {TTrayState::Stopped, "Stopped"},
                                                         {TTrayState::Failed, "Failed"}};
    constexpr int Cell = 110;
    QPixmap picture(Cell * 4, 120);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int i = 0; i < 4; ++i) {
        const QIcon icon = TTrayIcon::StateIcon(states[i].first);
        const int left = i * Cell;
        painter.drawPixmap(left + 15, 20, icon.pixmap(24, 24));
        painter.drawPixmap(left + 50, 8, icon.pixmap(48, 48));
        painter.drawText(QRect(left, 70, Cell, 30), Qt::AlignCenter, states[i].second);
    }
    painter.end();
    const QString path = folder.filePath("tray-states.png");
    if (!picture.save(path, "PNG")) {
        std::cerr << "Cannot write " << path.toStdString() << '\n';
        return false;
    }
    std::cout << path.toStdString() << '\n';
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName("ZURarezi");
    if (argc != 2) {
        std::cerr << "usage: zurarezi-screenshots FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.mkpath(".")) {
        std::cerr << "Cannot make " << argv[1] << '\n';
        return 1;
    }

    TfrmMain window(TAppCore::DefaultSettingsFile());
    window.show();
    // The first two groups exported at once, as Export Data does.
    Settle();
    const std::vector<std::string>& names = window.Core().Table().Names;
    window.Core().Scheduler().ExportNow(
        {names.begin(), names.begin() + std::min<size_t>(2, names.size())});
    Settle();
    bool ok = Save(&window, folder, "main-window.png");
    const bool plot = PicturePlot(window, folder);
    const bool progress = PictureProgress(window, folder);

    bool login = false;
    PictureWhenShown("TExportLoginForm", folder, "login.png", login);
    TLoginData data{window.Core().Databases().Primary().Alias, "", ""};
    window.LoginForm().Execute(data);

    bool exportData = false;
    PictureWhenShown("TfrmPoll", folder, "export-data.png", exportData, [](QDialog* dialog) {
        auto* groups = dialog->findChild<QListWidget*>("lbxPollGroups");
        for (int row : {0, 2}) {
            if (row < groups->count())
                groups->item(row)->setSelected(true);
        }
    });
    window.ExportData();

    bool parameters = false;
    PictureWhenShown("TExportForm", folder, "export-parameters.png", parameters,
                     [](QDialog* dialog) {
                         // The first station of "View By Stations" opened, as a click opens it.
                         auto* tree = dialog->findChild<QTreeWidget*>("tvwLeftTree");
                         Settle(300);
                         if (tree->topLevelItemCount() > 0)
                             tree->setCurrentItem(tree->topLevelItem(0));
                     });
    window.EditSetupParameters();

    bool treeFilter = false;
    PictureWhenShown(
        "TExportForm", folder, "export-parameters-filter.png", treeFilter, [](QDialog* dialog) {
            // Every station that has the first station's first sensor.
            auto* tree = dialog->findChild<QTreeWidget*>("tvwLeftTree");
            Settle(300);
            const QTreeWidgetItem* first = tree->topLevelItem(0);
            if (first != nullptr && first->childCount() > 0)
                dialog->findChild<QLineEdit*>("edtTreeFilter")->setText(first->child(0)->text(0));
        });
    window.EditSetupParameters();

    TGroupStore& store = window.Core().Engine().GroupStore();
    bool shef = false;
    PictureWhenShown("TShefForm", folder, "shef-setup.png", shef);
    TShefRec shefOptions = store.GetShefOptions(0);
    EditShefOptions(&window, shefOptions, [] {});

    bool ascii = false;
    PictureWhenShown("TAsciiForm", folder, "ascii-setup.png", ascii, [](QDialog* dialog) {
        dialog->findChild<QCheckBox*>("chkCustomHdr")->setChecked(true);
    });
    TASCIIRec asciiOptions = store.GetAsciiOptions(0, "ASCII");
    EditAsciiOptions(&window, "ASCII", asciiOptions, [] {});

    bool excel = false;
    PictureWhenShown("TAsciiForm", folder, "excel-setup.png", excel);
    TASCIIRec excelOptions = store.GetAsciiOptions(0, "EXCEL");
    EditAsciiOptions(&window, "EXCEL", excelOptions, [] {});

    bool about = false;
    PictureWhenShown("TAboutBox", folder, "about.png", about);
    window.About();

    const bool tray = PictureTrayStates(folder);
    const bool all =
        ok && plot && login && exportData && parameters && treeFilter && shef && ascii && excel;
    return all && about && tray && progress ? 0 : 1;
}
