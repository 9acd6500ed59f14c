#pragma once

#include "engine/GroupSeries.h"
#include "support/TimeValue.h"

#include <QColor>
#include <QDateTime>
#include <QPointF>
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
// site-sensor, broken where a reading is missing, zoomed with a rubber band or
// the mouse wheel, and the readings at the time under the mouse in a line
// below. Long series are thinned for drawing to a lowest and a highest value
// per pixel; the line below reads the full series.
class TPlotWindow : public QWidget {
    Q_OBJECT

  public:
    // dataInterval is the group's, in seconds; 0 when it has none.
    TPlotWindow(const std::string& group, TimeValue from, TimeValue to, int32_t dataInterval,
                std::vector<TSiteSensorSeries> series, QWidget* parent = nullptr);

    // Back to the whole window and the whole range of values.
    void ResetZoom();

  private:
    struct TLine {
        TSiteSensorSeries data;
        // Readings further apart than this, in seconds, are not joined; 0 joins all.
        double gap = 0.0;
        // Half a step: how far a reading reaches for the line below.
        double reach = 0.0;
        QColor colour;
        // The pieces drawn; the first stays, even empty, for the legend entry.
        std::vector<QLineSeries*> pieces;
    };

    void BuildChart(int32_t dataInterval);
    void AddPiece(TLine& line);
    // Thins the series anew for the time range and the width shown.
    void Redraw();
    void FitTimeFormat();
    void ShowReadingsAt(const QPointF& viewPosition);
    void ClearReadings();

    std::vector<TLine> lines_;
    QChart* chart_ = nullptr;
    QChartView* view_ = nullptr;
    QDateTimeAxis* timeAxis_ = nullptr;
    QValueAxis* valueAxis_ = nullptr;
    QGraphicsLineItem* marker_ = nullptr;
    QLabel* window_ = nullptr;
    QLabel* cursor_ = nullptr;
    QPushButton* resetZoom_ = nullptr;
    QString hint_;
    // The time axis's whole range: the window read, widened to round times.
    QDateTime first_;
    QDateTime last_;
    double lowest_ = 0.0;
    double highest_ = 0.0;
    bool redrawing_ = false;
};
