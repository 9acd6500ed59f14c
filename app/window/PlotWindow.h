#pragma once

#include "engine/GroupSeries.h"
#include "support/TimeValue.h"

#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

class QChart;
class QChartView;
class QDateTimeAxis;
class QGraphicsLineItem;
class QLabel;
class QLineSeries;
class QPushButton;
class QValueAxis;

// The readings of one poll group over a window of time on a chart: a line per
// site-sensor, broken where a reading is missing, on a value axis of its
// sensor's own, zoomed with a rubber band or the mouse wheel, and the readings
// at the time under the mouse in a line below. A click on a legend entry hides
// or shows its line. Long series are thinned for drawing to a lowest and a
// highest value per pixel; the line below reads the full series.
class TPlotWindow : public QWidget {
    Q_OBJECT

  public:
    // dataInterval is the group's, in seconds; 0 when it has none.
    TPlotWindow(const std::string& group, TimeValue from, TimeValue to, int32_t dataInterval,
                std::vector<TSiteSensorSeries> series, QWidget* parent = nullptr);

    // Back to the whole window and the whole range of values.
    void ResetZoom();

  private:
    // A value axis shared by the lines of one sensor, whatever their site: the
    // plot knows no units, and one sensor's readings are alike.
    struct TScale {
        QString sensor;
        QValueAxis* axis = nullptr;
        // The axis's whole range, rounded, that Reset Zoom goes back to.
        double lowest = 0.0;
        double highest = 0.0;
    };
    struct TLine {
        TSiteSensorSeries data;
        size_t scale = 0;
        // Readings further apart than this, in seconds, are not joined; 0 joins all.
        double gap = 0.0;
        // Half a step: how far a reading reaches for the line below.
        double reach = 0.0;
        QColor colour;
        bool shown = true;
        // The pieces drawn; the first stays, even empty, for the legend entry.
        std::vector<QLineSeries*> pieces;
    };

    void BuildChart(int32_t dataInterval);
    void BuildScales();
    void AddPiece(TLine& line);
    void ToggleLine(TLine& line);
    void ShowLegendEntry(const TLine& line);
    // Thins the series anew for the time range and the width shown. Qt zooms
    // while it walks the series, so this runs from the event loop afterwards,
    // never from inside Qt's own handling: it removes series.
    void Redraw();
    void FitTimeFormat();
    void ShowReadingsAt(const QPointF& viewPosition);
    void ClearReadings();
    void PlaceOnParent();

    std::vector<TLine> lines_;
    std::vector<TScale> scales_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QGraphicsLineItem* marker_ = nullptr;
    QLabel* window_ = nullptr;
    QLabel* cursor_ = nullptr;
    QPushButton* resetZoom_ = nullptr;
    QTimer redraw_;
    QString hint_;
    // The time axis's whole range: the window read, widened to round times.
    QDateTime first_;
    QDateTime last_;
};
