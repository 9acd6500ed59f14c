#include "tests/core/CoreTestSupport.h"
#include "tests/window/WindowTestSupport.h"

#include "app/core/MainThread.h"
#include "app/window/MainWindow.h"
#include "app/window/PlotWindow.h"

#include <QAction>
#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsTextItem>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTest>
#include <QValueAxis>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// On top of the fixture's rows: Stage has a reading at 12:30 that is no
// number, and Flow none at 12:00, so that with hourly data both lines break.
const char* const PlotRows = R"(
INSERT INTO NV_DATA1 (STATION_ID, SENSORNAME, TIME_TAG, ED_VALUE) VALUES
('A', 'Stage', '2004-01-05 12:30:00', 'n/a');
)";

// The chart coordinate of a time on the fixture's day.
double ChartX(int hour, int minute = 0) {
    return static_cast<double>(
        QDateTime(QDate(2004, 1, 5), QTime(hour, minute)).toMSecsSinceEpoch());
}

QChart* ChartOf(QWidget* plot) {
    return plot->findChild<QChartView*>()->chart();
}

QString CursorText(QWidget* plot) {
    return plot->findChild<QLabel*>("lblCursor")->text();
}

QDateTimeAxis* TimeAxis(QWidget* plot) {
    return qobject_cast<QDateTimeAxis*>(ChartOf(plot)->axes(Qt::Horizontal).front());
}

QValueAxis* ValueAxis(QWidget* plot) {
    return qobject_cast<QValueAxis*>(ChartOf(plot)->axes(Qt::Vertical).front());
}

std::vector<QLineSeries*> Pieces(QWidget* plot) {
    std::vector<QLineSeries*> pieces;
    for (QAbstractSeries* series : ChartOf(plot)->series())
        pieces.push_back(qobject_cast<QLineSeries*>(series));
    return pieces;
}

// A rubber band drawn at once, as a quick hand does.
void Drag(QWidget* viewport, const QPoint& from, const QPoint& to) {
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
}

// Each piece of line drawn: its name and its points as "hh:mm value".
std::vector<std::string> PieceTexts(QWidget* plot) {
    std::vector<std::string> texts;
    for (const QLineSeries* piece : Pieces(plot)) {
        QStringList points;
        for (const QPointF& point : piece->points())
            points << QDateTime::fromMSecsSinceEpoch(std::llround(point.x())).toString("hh:mm") +
                          " " + QString::number(point.y());
        texts.push_back((piece->name() + ": " + points.join(", ")).toStdString());
    }
    return texts;
}

// The value axis a line is drawn against.
QValueAxis* AxisOf(QLineSeries* piece) {
    for (QAbstractAxis* axis : piece->attachedAxes()) {
        if (axis->orientation() == Qt::Vertical)
            return qobject_cast<QValueAxis*>(axis);
    }
    return nullptr;
}

// The names the legend shows, in the order of the lines.
std::vector<std::string> LegendEntries(QWidget* plot) {
    std::vector<std::string> names;
    for (QLegendMarker* entry : ChartOf(plot)->legend()->markers()) {
        if (entry->isVisible())
            names.push_back(entry->label().toStdString());
    }
    return names;
}

// Where a legend entry's name shows in the chart view's viewport.
QPoint LegendEntryPoint(QWidget* plot, const QString& name) {
    auto* view = plot->findChild<QChartView*>();
    std::vector<QGraphicsItem*> items{ChartOf(plot)->legend()};
    while (!items.empty()) {
        QGraphicsItem* item = items.back();
        items.pop_back();
        const auto* text = dynamic_cast<QGraphicsTextItem*>(item);
        if (text != nullptr && text->isVisible() && text->toPlainText() == name)
            return view->mapFromScene(text->sceneBoundingRect().center());
        for (QGraphicsItem* child : item->childItems())
            items.push_back(child);
    }
    ADD_FAILURE() << "no legend entry " << name.toStdString();
    return {};
}

// Lets the window lay its chart out at its final size.
void Settle(QWidget* plot) {
    EXPECT_TRUE(WaitFor([plot] { return ChartOf(plot)->plotArea().width() > 300; }));
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 200)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The position in the chart view's viewport of a point of chart values.
QPointF ViewPoint(QWidget* plot, double x, double y) {
    QChart* chart = ChartOf(plot);
    auto* view = plot->findChild<QChartView*>();
    const QPointF position = chart->mapToPosition(QPointF(x, y), chart->series().front());
    return chart->mapToScene(position) - view->mapToScene(QPoint(0, 0));
}

// The chart time at a position in the chart view's viewport.
double TimeAt(QWidget* plot, const QPointF& at) {
    QChart* chart = ChartOf(plot);
    auto* view = plot->findChild<QChartView*>();
    const QPointF position = chart->mapFromScene(view->mapToScene(QPoint(0, 0)) + at);
    return chart->mapToValue(position, chart->series().front()).x();
}

void SendMouse(QWidget* plot, QEvent::Type type, const QPointF& at, Qt::MouseButton button,
               Qt::MouseButtons buttons) {
    QWidget* viewport = plot->findChild<QChartView*>()->viewport();
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

void MoveMouse(QWidget* plot, const QPointF& at) {
    SendMouse(plot, QEvent::MouseMove, at, Qt::NoButton, Qt::NoButton);
}

// A group over the fixture's three sensors, hourly, exported from 10:00 to
// 14:00, and another over one, in a main window over a real SQLite database.
class PlotTest : public SqliteDsnTest {
  protected:
    void SetUp() override {
        SqliteDsnTest::SetUp();
        Source().Database().Execute(CoreRows);
        Source().Database().Execute(PlotRows);
        WriteFileText(
            settings_,
            DatabaseText(Source()) +
                GroupsText({{"1", GroupKeys("ASCII", folder_.File("one.txt"),
                                            {"A.Stage", "A.Rain", "B.Flow"},
                                            {{"DataInterval", "01:00:00"}})},
                            {"2", GroupKeys("ASCII", folder_.File("two.txt"), {"A.Rain"})}}));
    }

    static QTableWidget* Table(TfrmMain& window) {
        return window.findChild<QTableWidget*>("tblPollGroups");
    }
    static QAction* PlotAction(TfrmMain& window) {
        return Table(window)->findChild<QAction*>("actPlotLastExport");
    }
    static std::vector<TPlotWindow*> Plots(TfrmMain& window) {
        std::vector<TPlotWindow*> plots;
        for (TPlotWindow* plot : Table(window)->findChildren<TPlotWindow*>())
            plots.push_back(plot);
        return plots;
    }
    // Exports the group, plots it from its row and gives the plot, laid out.
    TPlotWindow* ExportAndPlot(TfrmMain& window) {
        window.Core().Scheduler().ExportNow({"1"});
        Table(window)->setCurrentCell(0, 0);
        PlotAction(window)->trigger();
        const std::vector<TPlotWindow*> plots = Plots(window);
        if (plots.size() != 1) {
            ADD_FAILURE() << plots.size() << " plot windows";
            return nullptr;
        }
        Settle(plots.front());
        return plots.front();
    }
    // The same at the screen's width, where a drag of 130 pixels stays inside
    // the first hour.
    TPlotWindow* ExportAndPlotWide(TfrmMain& window) {
        TPlotWindow* plot = ExportAndPlot(window);
        if (plot != nullptr) {
            plot->resize(800, 600);
            Settle(plot);
        }
        return plot;
    }

    TempFolder folder_;
    std::string settings_ = folder_.File("ZURarezi.NFG");
    TScriptedAnswers answers_;
};

TEST_F(PlotTest, TheActionWaitsForAnExportAndLeavesTheConnectionAsItWas) {
    TfrmMain window(settings_);
    QAction* plot = PlotAction(window);
    ASSERT_NE(plot, nullptr);
    EXPECT_EQ(plot->text().toStdString(), "&Plot Last Export");
    Table(window)->setCurrentCell(0, 0);
    EXPECT_FALSE(plot->isEnabled());

    window.Core().Scheduler().ExportNow({"1"});
    EXPECT_TRUE(plot->isEnabled());

    // Connected for the plot only when it was not, and a connection that
    // fails opens no plot.
    struct Case {
        const char* name;
        bool connectedBefore;
        const char* alias;
        size_t plots;
        size_t boxes;
    };
    TDatabases& databases = window.Core().Databases();
    const std::string dsn = Source().DsnName();
    const std::vector<Case> cases = {
        {"not connected", false, dsn.c_str(), 1, 0},
        {"connected", true, dsn.c_str(), 2, 0},
        {"no such data source", false, "NOSUCHSOURCE", 2, 1},
    };
    for (const Case& c : cases) {
        if (databases.PrimaryConnected())
            databases.PrimaryDisconnect();
        databases.Primary().Alias = c.alias;
        if (c.connectedBefore) {
            ASSERT_TRUE(databases.ConnectPrimary(TDatabases::TFailureReport::StatusList));
        }
        answers_.Script({});
        plot->trigger();
        EXPECT_EQ(databases.PrimaryConnected(), c.connectedBefore) << c.name;
        EXPECT_EQ(Plots(window).size(), c.plots) << c.name;
        EXPECT_EQ(answers_.requests.size(), c.boxes) << c.name;
    }
    EXPECT_EQ(Plots(window).front()->windowTitle().toStdString(), "Plot - 1");
    EXPECT_FALSE(Plots(window).front()->isHidden());

    // Not while another group's export reads the database.
    databases.Primary().Alias = dsn;
    std::vector<bool> enabledWhileExporting;
    window.Core().Engine().Report().SetMessagePump(
        [&] { OnMainThread([&] { enabledWhileExporting.push_back(plot->isEnabled()); }); });
    window.Core().Scheduler().ExportNow({"2"});
    window.Core().Engine().Report().SetMessagePump(nullptr);
    ASSERT_FALSE(enabledWhileExporting.empty());
    EXPECT_EQ(enabledWhileExporting, std::vector<bool>(enabledWhileExporting.size(), false));
    EXPECT_TRUE(plot->isEnabled());
}

TEST_F(PlotTest, ALinePerSiteSensorBrokenWhereReadingsAreMissing) {
    TfrmMain window(settings_);
    TPlotWindow* plot = ExportAndPlot(window);
    ASSERT_NE(plot, nullptr);
    // The window's ends are both read; Stage breaks at its reading that is no
    // number, Flow where it lacks one for more than 1.5 data intervals, and
    // its lone reading after the break shows as a dot.
    EXPECT_EQ(PieceTexts(plot), (std::vector<std::string>{
                                    "A.Stage: 10:00 1.2, 11:00 1.3, 12:00 1.4",
                                    "A.Rain: 10:00 0, 11:00 2.5, 12:00 1, 13:00 0.5",
                                    "B.Flow: 10:00 5.1, 11:00 5.25",
                                    "A.Stage: 13:00 1.5, 14:00 1.6",
                                    "B.Flow: 13:00 4.2",
                                }));
    std::map<QString, std::set<QRgb>> colours;
    for (QLineSeries* piece : Pieces(plot)) {
        colours[piece->name()].insert(piece->pen().color().rgb());
        EXPECT_EQ(piece->pointsVisible(), piece->count() == 1) << piece->name().toStdString();
    }
    EXPECT_EQ(LegendEntries(plot), (std::vector<std::string>{"A.Stage", "A.Rain", "B.Flow"}));
    std::set<QRgb> distinct;
    for (const auto& [name, rgb] : colours) {
        EXPECT_EQ(rgb.size(), 1u) << name.toStdString();
        distinct.insert(rgb.begin(), rgb.end());
    }
    EXPECT_EQ(distinct.size(), 3u);
    EXPECT_EQ(plot->findChild<QLabel*>("lblWindow")->text().toStdString(),
              "From 01/05/2004 10:00:00 to 01/05/2004 14:00:00: 12 readings of 3 site-sensors");
}

TEST_F(PlotTest, TheCursorLineShowsEachNearestReadingOfTheFullSeries) {
    TfrmMain window(settings_);
    TPlotWindow* plot = ExportAndPlot(window);
    ASSERT_NE(plot, nullptr);
    const double middle = (ValueAxis(plot)->min() + ValueAxis(plot)->max()) / 2;
    struct Case {
        int hour;
        int minute;
        const char* expected;
    };
    // Flow's readings reach half a break's step (45 minutes) either way; at
    // 12:35 Stage's nearest is its reading that is no number.
    const std::vector<Case> cases = {
        {12, 0, "01/05/2004 12:00:00 | A.Stage 1.4 | A.Rain 1 | B.Flow -"},
        {12, 35, "01/05/2004 12:35:00 | A.Stage - | A.Rain 0.5 | B.Flow 4.2"},
        {13, 10, "01/05/2004 13:10:00 | A.Stage 1.5 | A.Rain 0.5 | B.Flow 4.2"},
        {10, 20, "01/05/2004 10:20:00 | A.Stage 1.2 | A.Rain 0 | B.Flow 5.1"},
    };
    for (const Case& c : cases) {
        MoveMouse(plot, ViewPoint(plot, ChartX(c.hour, c.minute), middle));
        EXPECT_EQ(CursorText(plot).toStdString(), c.expected);
    }
    // Off the plot area the line tells what to do instead.
    MoveMouse(plot, ViewPoint(plot, ChartX(9), middle));
    EXPECT_FALSE(CursorText(plot).contains("A.Stage")) << CursorText(plot).toStdString();
}

TEST_F(PlotTest, WheelAndRubberBandZoomAndResetZoomRestoresTheAxes) {
    TfrmMain window(settings_);
    TPlotWindow* plot = ExportAndPlot(window);
    ASSERT_NE(plot, nullptr);
    struct TRanges {
        double timeMin, timeMax, valueMin, valueMax;
    };
    const auto ranges = [plot] {
        return TRanges{static_cast<double>(TimeAxis(plot)->min().toMSecsSinceEpoch()),
                       static_cast<double>(TimeAxis(plot)->max().toMSecsSinceEpoch()),
                       ValueAxis(plot)->min(), ValueAxis(plot)->max()};
    };
    const TRanges full = ranges();
    EXPECT_EQ(full.timeMin, ChartX(10));
    EXPECT_EQ(full.timeMax, ChartX(14));
    const double low = full.valueMin + (full.valueMax - full.valueMin) * 0.25;
    const double high = full.valueMin + (full.valueMax - full.valueMin) * 0.75;
    const double minute = 60000;

    struct Case {
        const char* name;
        std::function<void()> zoom;
        TRanges expected;
        // How near the axes come to the expected range: a pixel or so.
        double timeSlack;
        double valueSlack;
    };
    const std::vector<Case> cases = {
        {"wheel, about the time under the mouse",
         [&] {
             QWidget* viewport = plot->findChild<QChartView*>()->viewport();
             const QPointF at = ViewPoint(plot, ChartX(12), low);
             QWheelEvent event(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, 120),
                               Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
             QApplication::sendEvent(viewport, &event);
         },
         {ChartX(10, 24), ChartX(13, 36), full.valueMin, full.valueMax},
         minute,
         1e-9},
        {"rubber band",
         [&] {
             const QPointF from = ViewPoint(plot, ChartX(11), high);
             const QPointF to = ViewPoint(plot, ChartX(13), low);
             SendMouse(plot, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
             SendMouse(plot, QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
             SendMouse(plot, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
             SendMouse(plot, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
         },
         {ChartX(11), ChartX(13), low, high},
         minute,
         (high - low) / 50},
    };
    for (const Case& c : cases) {
        c.zoom();
        const TRanges zoomed = ranges();
        EXPECT_NEAR(zoomed.timeMin, c.expected.timeMin, c.timeSlack) << c.name;
        EXPECT_NEAR(zoomed.timeMax, c.expected.timeMax, c.timeSlack) << c.name;
        EXPECT_NEAR(zoomed.valueMin, c.expected.valueMin, c.valueSlack) << c.name;
        EXPECT_NEAR(zoomed.valueMax, c.expected.valueMax, c.valueSlack) << c.name;
        Click(plot, "btnResetZoom");
        const TRanges reset = ranges();
        EXPECT_EQ(reset.timeMin, full.timeMin) << c.name;
        EXPECT_EQ(reset.timeMax, full.timeMax) << c.name;
        EXPECT_EQ(reset.valueMin, full.valueMin) << c.name;
        EXPECT_EQ(reset.valueMax, full.valueMax) << c.name;
    }
}

// A drag released at once, as a quick hand makes it, zooms in; the lines are
// drawn anew for the zoomed window once the events are handled, and Reset
// Zoom brings the whole window back. Every drag lies in the first hour, where
// each line is one piece: the pieces beyond are removed while Qt zooms.
TEST_F(PlotTest, FastDragsZoomInWithoutCrashing) {
    TfrmMain window(settings_);
    TPlotWindow* plot = ExportAndPlotWide(window);
    ASSERT_NE(plot, nullptr);
    QWidget* viewport = plot->findChild<QChartView*>()->viewport();
    const std::vector<std::string> whole = PieceTexts(plot);
    const std::vector<std::string> firstHour = {"A.Stage: 10:00 1.2, 11:00 1.3",
                                                "A.Rain: 10:00 0, 11:00 2.5",
                                                "B.Flow: 10:00 5.1, 11:00 5.25"};
    const double top = ValueAxis(plot)->max();
    struct Case {
        const char* name;
        int minute;
        QPoint size;
        bool clickFirst;
        // A click that slips less than a drag is no zoom.
        bool zooms;
    };
    const std::vector<Case> cases = {
        {"130 by 90", 2, {130, 90}, false, true},
        {"2 pixels after a click", 30, {2, 2}, true, false},
        {"10 by 5", 20, {10, 5}, false, true},
        {"to the left and down", 58, {-130, 90}, false, true},
    };
    for (const Case& c : cases) {
        const QPoint from = ViewPoint(plot, ChartX(10, c.minute), top).toPoint() + QPoint(0, 5);
        const QPoint to = from + c.size;
        std::map<int, double> times;
        for (const int x : {from.x(), to.x()})
            times[x] = TimeAt(plot, QPoint(x, from.y()));
        if (c.clickFirst)
            QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(viewport, (from + to) / 2);
        QTest::mouseMove(viewport, to);
        // Qt walks every series' domain while it handles the release: no line
        // may go meanwhile, only once the events are handled.
        int destroyed = 0;
        QObject watch;
        for (QAbstractSeries* series : ChartOf(plot)->series())
            QObject::connect(series, &QObject::destroyed, &watch, [&destroyed] { ++destroyed; });
        QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, to);
        EXPECT_EQ(destroyed, 0) << c.name;
        if (!c.zooms) {
            EXPECT_TRUE(WaitFor([&] { return PieceTexts(plot) == whole; })) << c.name;
            continue;
        }
        // The time axis now runs between the drag's ends, to a pixel or two.
        const double pixel = (ChartX(14) - ChartX(10)) / ChartOf(plot)->plotArea().width();
        EXPECT_NEAR(static_cast<double>(TimeAxis(plot)->min().toMSecsSinceEpoch()),
                    times[std::min(from.x(), to.x())], 2 * pixel)
            << c.name;
        EXPECT_NEAR(static_cast<double>(TimeAxis(plot)->max().toMSecsSinceEpoch()),
                    times[std::max(from.x(), to.x())], 2 * pixel)
            << c.name;
        EXPECT_TRUE(WaitFor([&] { return PieceTexts(plot) == firstHour; })) << c.name;
        // Zoomed in again, and a press where the chart has no item, which Qt's
        // own view does not expect.
        const QPoint middle = ChartOf(plot)->plotArea().center().toPoint();
        const QDateTime zoomedTo = TimeAxis(plot)->max();
        Drag(viewport, middle, middle + QPoint(60, 40));
        EXPECT_TRUE(WaitFor([&] { return TimeAxis(plot)->max() < zoomedTo; })) << c.name;
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier, QPoint(-20, -20));
        Click(plot, "btnResetZoom");
        EXPECT_TRUE(WaitFor([&] { return PieceTexts(plot) == whole; })) << c.name;
    }
}

// Zooms in a row stop at a minute of time and a thousandth of a value.
TEST_F(PlotTest, ZoomsInARowStopAtAMinute) {
    TfrmMain window(settings_);
    TPlotWindow* plot = ExportAndPlotWide(window);
    ASSERT_NE(plot, nullptr);
    QWidget* viewport = plot->findChild<QChartView*>()->viewport();
    for (int i = 0; i < 25; ++i) {
        const QPoint middle = ChartOf(plot)->plotArea().center().toPoint();
        Drag(viewport, middle, middle + QPoint(60, 40));
        QTest::qWait(20);
    }
    EXPECT_GE(TimeAxis(plot)->min().secsTo(TimeAxis(plot)->max()), 59);
    EXPECT_GE(ValueAxis(plot)->max() - ValueAxis(plot)->min(), 0.00099);
}

// A click on a line's legend entry hides all its pieces, those drawn later
// too, and its axis when no other line uses it, and leaves it out of the line
// below; its entry stays, so that a second click shows it again.
TEST_F(PlotTest, ALegendEntryClickedHidesAndShowsItsLine) {
    TfrmMain window(settings_);
    TPlotWindow* plot = ExportAndPlot(window);
    ASSERT_NE(plot, nullptr);
    QWidget* viewport = plot->findChild<QChartView*>()->viewport();
    const std::vector<std::string> whole = PieceTexts(plot);
    struct Step {
        const char* click;
        std::set<QString> hidden;
        const char* readings;
    };
    const std::vector<Step> steps = {
        {"A.Rain", {"A.Rain"}, "01/05/2004 12:00:00 | A.Stage 1.4 | B.Flow -"},
        {"B.Flow", {"A.Rain", "B.Flow"}, "01/05/2004 12:00:00 | A.Stage 1.4"},
        {"A.Rain", {"B.Flow"}, "01/05/2004 12:00:00 | A.Stage 1.4 | A.Rain 1"},
        {"B.Flow", {}, "01/05/2004 12:00:00 | A.Stage 1.4 | A.Rain 1 | B.Flow -"},
    };
    for (const Step& step : steps) {
        QTest::mouseClick(viewport, Qt::LeftButton, Qt::NoModifier,
                          LegendEntryPoint(plot, step.click));
        // Zoomed in, where each line is one piece, and out again: the pieces
        // beyond are drawn anew.
        TimeAxis(plot)->setRange(QDateTime(QDate(2004, 1, 5), QTime(10, 10)),
                                 QDateTime(QDate(2004, 1, 5), QTime(10, 50)));
        EXPECT_TRUE(WaitFor([&] { return Pieces(plot).size() == 3; })) << step.click;
        Click(plot, "btnResetZoom");
        EXPECT_TRUE(WaitFor([&] { return PieceTexts(plot) == whole; })) << step.click;

        for (QLineSeries* piece : Pieces(plot)) {
            const bool hidden = step.hidden.count(piece->name()) != 0;
            EXPECT_EQ(piece->isVisible(), !hidden)
                << step.click << " " << piece->name().toStdString();
            EXPECT_EQ(AxisOf(piece)->isVisible(), !hidden)
                << step.click << " " << piece->name().toStdString();
        }
        // Qt's legend hides all its entries for a moment while it lays them out.
        EXPECT_TRUE(WaitFor([plot] {
            return LegendEntries(plot) == std::vector<std::string>{"A.Stage", "A.Rain", "B.Flow"};
        })) << step.click;
        MoveMouse(plot, ViewPoint(plot, ChartX(12), ValueAxis(plot)->min()));
        EXPECT_EQ(CursorText(plot).toStdString(), step.readings) << step.click;
    }
}

TEST_F(PlotTest, AWindowWithoutReadingsSaysSo) {
    TfrmMain window(settings_);
    window.Core().Scheduler().ExportNow({"1"});
    Source().Database().Execute("DELETE FROM NV_DATA1;");
    Table(window)->setCurrentCell(0, 0);
    PlotAction(window)->trigger();
    ASSERT_EQ(Plots(window).size(), 1u);
    TPlotWindow* plot = Plots(window).front();
    EXPECT_TRUE(plot->findChild<QChartView*>()->isHidden());
    EXPECT_EQ(CursorText(plot).toStdString(), "The database holds no readings of this group from "
                                              "01/05/2004 10:00:00 to 01/05/2004 14:00:00.");
}

// A year and more of readings a minute apart, with five days missing and one
// reading that is no number: 1,000,000 rows in all.
// Whatever the window's length, no two ticks of the time axis read the same.
TEST(PlotDrawingTest, TimeAxisTicksReadDifferently) {
    const TimeValue start = At(2004, 1, 5, 0, 0, 0);
    for (const int hours : {1, 24, 60, 84, 96, 240, 960}) {
        TSiteSensorSeries series{"S.V", {{start, 1.0}, {start + hours * 3600, 2.0}}};
        TPlotWindow plot("ticks", start, start + hours * 3600, 0, {series});
        plot.show();
        Settle(&plot);
        const auto* axis =
            qobject_cast<QDateTimeAxis*>(ChartOf(&plot)->axes(Qt::Horizontal).front());
        ASSERT_NE(axis, nullptr);
        const qint64 first = axis->min().toMSecsSinceEpoch();
        const qint64 step = (axis->max().toMSecsSinceEpoch() - first) / (axis->tickCount() - 1);
        std::set<QString> labels;
        for (int k = 0; k < axis->tickCount(); ++k)
            labels.insert(
                QDateTime::fromMSecsSinceEpoch(first + k * step).toString(axis->format()));
        EXPECT_EQ(labels.size(), static_cast<size_t>(axis->tickCount()))
            << hours << " hours, " << axis->format().toStdString();
    }
}

// Readings of very different ranges each fill their own axis: one per
// sensor, shared by its sites; the axes alternate between left and right.
TEST(PlotDrawingTest, EachSensorHasAValueAxisOfItsOwn) {
    const TimeValue start = At(2004, 1, 5, 0, 0, 0);
    struct TSeries {
        const char* label;
        double low;
        double high;
        const char* axis;
    };
    struct Case {
        const char* name;
        std::vector<TSeries> series;
    };
    const std::vector<Case> cases = {
        {"stage, rain and temperature",
         {{"A.Stage", 1.2, 1.6, "Stage"},
          {"A.Rain", 0, 25, "Rain"},
          {"A.Temp", -5, 30, "Temp"},
          {"B.Stage", 2, 3, "Stage"}}},
        {"one sensor at two sites", {{"A.Flow", 5, 6, "Flow"}, {"B.Flow", 100, 200, "Flow"}}},
        {"labels without a site or with a dotted sensor",
         {{"Level", 1, 2, "Level"},
          {"X.Level", 3, 4, "Level"},
          {"A.Air.Temp", 10, 11, "Air.Temp"}}},
    };
    for (const Case& c : cases) {
        std::vector<TSiteSensorSeries> series;
        for (const TSeries& one : c.series)
            series.push_back({one.label, {{start, one.low}, {start + 3600, one.high}}});
        TPlotWindow plot("axes", start, start + 3600, 0, series);
        plot.show();
        Settle(&plot);
        std::map<std::string, QValueAxis*> axes;
        const std::vector<QLineSeries*> pieces = Pieces(&plot);
        ASSERT_EQ(pieces.size(), c.series.size()) << c.name;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const TSeries& one = c.series[k];
            ASSERT_EQ(pieces[k]->name().toStdString(), one.label) << c.name;
            QValueAxis* axis = AxisOf(pieces[k]);
            ASSERT_NE(axis, nullptr) << c.name << " " << one.label;
            EXPECT_EQ(axis->titleText().toStdString(), one.axis) << c.name << " " << one.label;
            EXPECT_EQ(axes.emplace(one.axis, axis).first->second, axis)
                << c.name << " " << one.label;
            EXPECT_LE(axis->min(), one.low) << c.name << " " << one.label;
            EXPECT_GE(axis->max(), one.high) << c.name << " " << one.label;
        }
        // Each axis spans little more than its own sensor's readings.
        for (const auto& [title, axis] : axes) {
            double low = std::numeric_limits<double>::infinity();
            double high = -low;
            for (const TSeries& one : c.series) {
                if (one.axis == title) {
                    low = std::min(low, one.low);
                    high = std::max(high, one.high);
                }
            }
            EXPECT_LT(axis->max() - axis->min(), 2 * (high - low)) << c.name << " " << title;
        }
        const QList<QAbstractAxis*> vertical = ChartOf(&plot)->axes(Qt::Vertical);
        ASSERT_EQ(static_cast<size_t>(vertical.size()), axes.size()) << c.name;
        for (qsizetype k = 0; k < vertical.size(); ++k)
            EXPECT_EQ(vertical[k]->alignment(), k % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight)
                << c.name << " " << k;
    }
}

// The plot opens over the middle of the window it was opened from, as far as
// the screen lets it: three quarters of the offscreen platform's 800 by 800
// screen wide, and wholly on it.
TEST(PlotPlacementTest, OverTheMiddleOfItsOwnerInsideTheScreen) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
    const TimeValue start = At(2004, 1, 5, 0, 0, 0);
    const TSiteSensorSeries series{"S.V", {{start, 1.0}, {start + 3600, 2.0}}};
    struct Case {
        const char* name;
        QPoint owner;
        QPoint expected;
    };
    // The owner is 400 by 300, the plot 600 by 600, each in a frame of 2
    // pixels on this platform: where the plot's frame begins.
    const std::vector<Case> cases = {
        {"owner in the middle", {200, 250}, {98, 98}},
        {"owner at the bottom right", {500, 600}, {196, 196}},
        {"owner partly off the top left", {-150, -100}, {0, 0}},
        {"owner at the left edge", {0, 300}, {0, 148}},
    };
    for (const Case& c : cases) {
        QWidget owner;
        owner.setGeometry(QRect(c.owner, QSize(400, 300)));
        // Opened from a widget inside the owner, as from the main window's table.
        auto* table = new QWidget(&owner);
        owner.show();
        auto* plot = new TPlotWindow("placed", start, start + 3600, 0, {series}, table);
        plot->show();
        EXPECT_EQ(plot->size(), QSize(600, 600)) << c.name;
        EXPECT_EQ(plot->frameGeometry(), QRect(c.expected, QSize(604, 604))) << c.name;
    }
}

TEST(PlotDrawingTest, LongSeriesAreThinnedForDrawingKeepingGapsAndExtremes) {
    const TimeValue start = At(2004, 1, 1, 0, 0, 0);
    const auto time = [start](int i) { return start + 60 * i; };
    const int missingFrom = 400000;
    const int missingTo = missingFrom + 5 * 1440;
    const int notANumber = 600000;
    const int spike = 777777;
    TSiteSensorSeries series{"S.V", {}};
    for (int i = 0; i < 1000000 + (missingTo - missingFrom); ++i) {
        if (i >= missingFrom && i < missingTo)
            continue;
        const double value = i == notANumber ? std::numeric_limits<double>::quiet_NaN()
                             : i == spike    ? 50.0
                                             : (i % 1000) * 0.001;
        series.Points.push_back({time(i), value});
    }
    TPlotWindow plot("big", series.Points.front().Time, series.Points.back().Time, 0, {series});
    plot.show();
    Settle(&plot);
    const double width = ChartOf(&plot)->plotArea().width();

    std::vector<qsizetype> sizes;
    qsizetype drawn = 0;
    double highest = 0;
    bool inBetweenDrawn = false;
    const double probe =
        static_cast<double>(QDateTime(QDate(2004, 3, 27), QTime(17, 37)).toMSecsSinceEpoch());
    for (const QLineSeries* piece : Pieces(&plot)) {
        sizes.push_back(piece->count());
        drawn += piece->count();
        for (const QPointF& point : piece->points()) {
            highest = std::max(highest, point.y());
            inBetweenDrawn = inBetweenDrawn || point.x() == probe;
        }
    }
    // Two pieces either side of the missing days, at most two points per pixel.
    EXPECT_EQ(sizes.size(), 2u);
    EXPECT_LE(drawn, static_cast<qsizetype>(2 * width + 4));
    EXPECT_GT(drawn, static_cast<qsizetype>(width));
    EXPECT_EQ(highest, 50.0);

    // The reading under the mouse is the series' own, drawn or not.
    EXPECT_FALSE(inBetweenDrawn);
    MoveMouse(&plot, ViewPoint(&plot, probe, 0.5));
    // 03/27/2004 17:37 is minute 124,897: its value is 0.897.
    EXPECT_EQ(CursorText(&plot).toStdString(), "03/27/2004 17:37:00 | S.V 0.897");

    // Zoomed in to the two hours about the reading that is no number, every
    // reading is drawn, and the line breaks there.
    // Minute 600,000 is 02/20/2005 16:00.
    TimeAxis(&plot)->setRange(QDateTime(QDate(2005, 2, 20), QTime(15, 0)),
                              QDateTime(QDate(2005, 2, 20), QTime(17, 0)));
    const auto zoomedSizes = [&plot] {
        std::vector<qsizetype> counts;
        for (const QLineSeries* piece : Pieces(&plot))
            counts.push_back(piece->count());
        return counts;
    };
    EXPECT_TRUE(WaitFor([&] { return zoomedSizes() == std::vector<qsizetype>{61, 61}; }));
}

} // namespace
