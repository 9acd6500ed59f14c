#include "app/window/PlotWindow.h"

#include "support/Format.h"

#include <QApplication>
#include <QBoxLayout>
#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QGraphicsLineItem>
#include <QGuiApplication>
#include <QLabel>
#include <QLegend>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPushButton>
#include <QRubberBand>
#include <QScreen>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <iterator>
#include <limits>
#include <set>
#include <utility>

namespace {

// The narrowest a zoom goes: seconds of time, and the value axes' span.
constexpr int64_t MinimumTimeSpan = 60;
constexpr double MinimumValueSpan = 0.001;

// Round lengths of time between the time axis's ticks, in seconds.
constexpr int64_t TickSteps[] = {1,       2,       5,       10,       15,      30,     60,
                                 120,     300,     600,     900,      1800,    3600,   7200,
                                 10800,   21600,   43200,   86400,    172800,  604800, 1209600,
                                 2592000, 5184000, 7776000, 15552000, 31536000};

const char* const Colours[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                               "#8c564b", "#e377c2", "#7f7f7f", "#bcbd22", "#17becf"};

// The chart's time coordinate: milliseconds since 1970 of the wall-clock time,
// which is what the time axis labels.
double ChartTime(TimeValue t) {
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    DecodeTimeValue(t, year, month, day, hour, minute, second);
    return static_cast<double>(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch());
}

// The time value, with its fraction of a second, of a chart coordinate.
double TimeOfChart(double chartTime) {
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(std::llround(chartTime));
    const QDate date = at.date();
    const QTime time = at.time();
    return EncodeTimeValue(date.year(), date.month(), date.day(), time.hour(), time.minute(),
                           time.second()) +
           time.msec() / 1000.0;
}

// The sensor of a "SITE.SENSOR" label; station codes hold no dot, sensor
// names may.
QString SensorOf(const std::string& label) {
    const size_t dot = label.find('.');
    return QString::fromStdString(dot == std::string::npos ? label : label.substr(dot + 1));
}

QString TimeText(TimeValue t) {
    return QString::fromStdString(FormatText("%j", {t}));
}

// The window widened to whole steps of a round length, at most 8 of them, so
// that the time axis's ticks fall on round times. Time values count from a
// midnight that begins a week.
std::pair<TimeValue, TimeValue> RoundRange(TimeValue from, TimeValue to) {
    for (const int64_t step : TickSteps) {
        const int64_t first = static_cast<int64_t>(std::floor(static_cast<double>(from) / step));
        const int64_t last = static_cast<int64_t>(std::ceil(static_cast<double>(to) / step));
        if (last - first <= 8)
            return {first * step, last * step};
    }
    return {from, to};
}

struct TValueRange {
    double min;
    double max;
    int ticks;
};

// The values widened to about six whole steps of 1, 2, 2.5 or 5 times a
// power of ten, so that the value axis's ticks fall on round numbers.
TValueRange RoundValues(double lowest, double highest) {
    if (!(highest > lowest)) {
        lowest -= 1.0;
        highest += 1.0;
    }
    // A line along the top or the bottom would hide under the frame.
    const double margin = (highest - lowest) * 0.02;
    lowest -= margin;
    highest += margin;
    const double raw = (highest - lowest) / 6;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = 10 * power;
    for (const double factor : {1.0, 2.0, 2.5, 5.0}) {
        if (factor * power >= raw) {
            step = factor * power;
            break;
        }
    }
    const double min = std::floor(lowest / step) * step;
    const double max = std::ceil(highest / step) * step;
    return {min, max, static_cast<int>(std::lround((max - min) / step)) + 1};
}

// Readings further apart than this are not joined: 1.5 data intervals, or
// without one 3 times the usual step between the series' readings.
double GapOf(const std::vector<TSeriesPoint>& points, int32_t dataInterval) {
    if (dataInterval != 0)
        return 1.5 * std::abs(static_cast<double>(dataInterval));
    std::vector<TimeValue> steps;
    for (size_t i = 1; i < points.size(); ++i) {
        if (points[i].Time > points[i - 1].Time)
            steps.push_back(points[i].Time - points[i - 1].Time);
    }
    if (steps.empty())
        return 0.0;
    const auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
    std::nth_element(steps.begin(), middle, steps.end());
    return 3.0 * *middle;
}

// The pieces of line that draw points from the time lo to hi. With more than
// two readings per bucket of (hi - lo) / buckets seconds only the lowest and
// the highest of each bucket are kept, and a break between readings less than
// a bucket apart, narrower than a pixel, is not drawn.
std::vector<QList<QPointF>> Pieces(const std::vector<TSeriesPoint>& points, double gap, double lo,
                                   double hi, int buckets) {
    auto first = std::lower_bound(points.begin(), points.end(), lo,
                                  [](const TSeriesPoint& p, double t) { return p.Time < t; });
    auto last = std::upper_bound(points.begin(), points.end(), hi,
                                 [](double t, const TSeriesPoint& p) { return t < p.Time; });
    // One reading more on either side, so that a line runs on to the edge.
    if (first != points.begin())
        --first;
    if (last != points.end())
        ++last;
    const bool thin = last - first > 2 * static_cast<std::ptrdiff_t>(buckets);
    const double width = (hi - lo) / buckets;

    std::vector<QList<QPointF>> pieces;
    const TSeriesPoint* previous = nullptr;
    const TSeriesPoint* lastNumber = nullptr;
    const TSeriesPoint* low = nullptr;
    const TSeriesPoint* high = nullptr;
    int64_t bucket = 0;
    const auto flush = [&] {
        if (low == nullptr)
            return;
        const auto [early, late] =
            low->Time <= high->Time ? std::pair(low, high) : std::pair(high, low);
        pieces.back().append(QPointF(ChartTime(early->Time), early->Value));
        if (late != early)
            pieces.back().append(QPointF(ChartTime(late->Time), late->Value));
    };
    for (auto p = first; p != last; ++p) {
        const bool broken = previous == nullptr || std::isnan(previous->Value) ||
                            (gap > 0.0 && p->Time - previous->Time > gap);
        previous = &*p;
        if (std::isnan(p->Value))
            continue;
        const bool joined =
            !broken || (thin && lastNumber != nullptr && p->Time - lastNumber->Time < width);
        lastNumber = &*p;
        const int64_t at =
            thin ? static_cast<int64_t>(std::floor((p->Time - lo) / width)) : p - first;
        if (low == nullptr || at != bucket) {
            flush();
            if (!joined)
                pieces.emplace_back();
            bucket = at;
            low = high = &*p;
        } else if (p->Value < low->Value) {
            low = &*p;
        } else if (p->Value > high->Value) {
            high = &*p;
        }
    }
    flush();
    return pieces;
}

// The line's reading nearest to the time t, "-" when that is a missing one or
// further than reach away.
QString ReadingAt(const std::vector<TSeriesPoint>& points, double t, double reach) {
    const auto after = std::lower_bound(points.begin(), points.end(), t,
                                        [](const TSeriesPoint& p, double u) { return p.Time < u; });
    const TSeriesPoint* nearest = after != points.end() ? &*after : nullptr;
    if (after != points.begin() &&
        (nearest == nullptr || t - std::prev(after)->Time <= nearest->Time - t))
        nearest = &*std::prev(after);
    if (nearest == nullptr || std::isnan(nearest->Value) || std::abs(nearest->Time - t) > reach)
        return "-";
    return QString::number(nearest->Value, 'g', 10);
}

// A chart view that also zooms the time axis with the mouse wheel about the
// mouse, and reports where the mouse is.
class TChartCanvas : public QChartView {
  public:
    TChartCanvas(QChart* chart, std::function<void(const QPointF&)> moved,
                 std::function<void()> left)
        : QChartView(chart), moved_(std::move(moved)), left_(std::move(left)) {
        setRubberBand(QChartView::RectangleRubberBand);
        setRenderHint(QPainter::Antialiasing);
        setMouseTracking(true);
        viewport()->setMouseTracking(true);
    }

  protected:
    void mousePressEvent(QMouseEvent* event) override {
        pressedAt_ = event->position();
        // Qt's chart view takes an item under the press for granted.
        if (itemAt(event->position().toPoint()) == nullptr) {
            // NOLINTNEXTLINE(bugprone-parent-virtual-call): false positive: skipped on purpose
            QGraphicsView::mousePressEvent(event);
            return;
        }
        QChartView::mousePressEvent(event);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // A click that slipped a pixel or two is no zoom into a sliver: with
        // its band hidden, the view takes the release as a plain one.
        const bool slipped =
            (event->position() - pressedAt_).manhattanLength() < QApplication::startDragDistance();
        if (event->button() == Qt::LeftButton && slipped) {
            if (auto* band = findChild<QRubberBand*>())
                band->hide();
        }
        QChartView::mouseReleaseEvent(event);
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        QChartView::mouseMoveEvent(event);
        moved_(event->position());
    }
    void leaveEvent(QEvent* event) override {
        QChartView::leaveEvent(event);
        left_();
    }
    void wheelEvent(QWheelEvent* event) override {
        event->accept();
        const QRectF area = chart()->plotArea();
        const QPointF at = chart()->mapFromScene(mapToScene(event->position().toPoint()));
        if (event->angleDelta().y() == 0 || !area.contains(at))
            return;
        const double factor = std::pow(0.8, event->angleDelta().y() / 120.0);
        const double left = at.x() - (at.x() - area.left()) * factor;
        chart()->zoomIn(QRectF(left, area.top(), area.width() * factor, area.height()));
    }

  private:
    std::function<void(const QPointF&)> moved_;
    std::function<void()> left_;
    QPointF pressedAt_;
};

} // namespace

TPlotWindow::TPlotWindow(const std::string& group, TimeValue from, TimeValue to,
                         int32_t dataInterval, std::vector<TSiteSensorSeries> series,
                         QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName("TfrmPlot");
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString::fromStdString("Plot - " + group));
    for (TSiteSensorSeries& one : series) {
        TLine line;
        line.data = std::move(one);
        lines_.push_back(std::move(line));
    }
    // A window of no length shows the hour about it.
    const auto [earliest, latest] =
        RoundRange(to > from ? from : from - 1800, to > from ? to : from + 1800);
    first_ = QDateTime::fromMSecsSinceEpoch(std::llround(ChartTime(earliest)));
    last_ = QDateTime::fromMSecsSinceEpoch(std::llround(ChartTime(latest)));

    chart_ = new QChart;
    view_ = new TChartCanvas(
        chart_, [this](const QPointF& at) { ShowReadingsAt(at); }, [this] { ClearReadings(); });
    view_->setObjectName("chvPlot");
    window_ = new QLabel;
    window_->setObjectName("lblWindow");
    cursor_ = new QLabel;
    cursor_->setObjectName("lblCursor");
    cursor_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Long lines wrap rather than widen the window past the screen.
    window_->setWordWrap(true);
    cursor_->setWordWrap(true);
    resetZoom_ = new QPushButton("&Reset Zoom");
    resetZoom_->setObjectName("btnResetZoom");
    connect(resetZoom_, &QPushButton::clicked, this, &TPlotWindow::ResetZoom);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(window_);
    layout->addWidget(view_, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(cursor_, 1);
    bottom->addWidget(resetZoom_);
    layout->addLayout(bottom);

    size_t readings = 0;
    for (const TLine& line : lines_)
        readings += static_cast<size_t>(
            std::count_if(line.data.Points.begin(), line.data.Points.end(),
                          [](const TSeriesPoint& p) { return !std::isnan(p.Value); }));
    window_->setText(QString("From %1 to %2: %3 readings of %4 site-sensors")
                         .arg(TimeText(from), TimeText(to))
                         .arg(readings)
                         .arg(lines_.size()));
    BuildChart(dataInterval);
    if (readings == 0) {
        view_->hide();
        resetZoom_->hide();
        cursor_->setAlignment(Qt::AlignCenter);
        cursor_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        cursor_->setText(QString("The database holds no readings of this group from %1 to %2.")
                             .arg(TimeText(from), TimeText(to)));
    } else {
        hint_ = "Point at the chart for the readings at that time; drag over it or turn the mouse "
                "wheel to zoom in; click a name below the chart to hide or show its line.";
        ClearReadings();
    }
    PlaceOnParent();
}

void TPlotWindow::BuildChart(int32_t dataInterval) {
    chart_->legend()->setAlignment(Qt::AlignBottom);
    chart_->setMargins(QMargins(4, 4, 4, 4));
    timeAxis_ = new QDateTimeAxis;
    chart_->addAxis(timeAxis_, Qt::AlignBottom);
    marker_ = new QGraphicsLineItem(chart_);
    marker_->setPen(QPen(QColor(0, 0, 0, 110), 1));
    marker_->setZValue(1000);
    marker_->hide();

    for (size_t i = 0; i < lines_.size(); ++i) {
        TLine& line = lines_[i];
        line.gap = GapOf(line.data.Points, dataInterval);
        line.reach = line.gap / 2;
        line.colour = QColor(Colours[i % std::size(Colours)]);
    }
    BuildScales();
    for (TLine& line : lines_) {
        AddPiece(line);
        for (QLegendMarker* entry : chart_->legend()->markers(line.pieces.front()))
            connect(entry, &QLegendMarker::clicked, this, [this, &line] { ToggleLine(line); });
    }
    timeAxis_->setRange(first_, last_);
    redraw_.setSingleShot(true);
    redraw_.setInterval(0);
    connect(&redraw_, &QTimer::timeout, this, &TPlotWindow::Redraw);
    const auto later = [this] { redraw_.start(); };
    connect(timeAxis_, &QDateTimeAxis::rangeChanged, this, later);
    connect(chart_, &QChart::plotAreaChanged, this, later);
    Redraw();
}

void TPlotWindow::BuildScales() {
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    std::vector<size_t> lineCounts;
    for (TLine& line : lines_) {
        const QString sensor = SensorOf(line.data.Label);
        const auto same = std::find_if(scales_.begin(), scales_.end(),
                                       [&sensor](const TScale& s) { return s.sensor == sensor; });
        line.scale = static_cast<size_t>(same - scales_.begin());
        if (same == scales_.end()) {
            scales_.push_back({sensor, nullptr, Infinity, -Infinity});
            lineCounts.push_back(0);
        }
        TScale& scale = scales_[line.scale];
        ++lineCounts[line.scale];
        for (const TSeriesPoint& point : line.data.Points) {
            if (std::isnan(point.Value))
                continue;
            scale.lowest = std::min(scale.lowest, point.Value);
            scale.highest = std::max(scale.highest, point.Value);
        }
    }
    for (size_t k = 0; k < scales_.size(); ++k) {
        TScale& scale = scales_[k];
        const TValueRange values = scale.lowest <= scale.highest
                                       ? RoundValues(scale.lowest, scale.highest)
                                       : RoundValues(0.0, 0.0);
        scale.lowest = values.min;
        scale.highest = values.max;
        scale.axis = new QValueAxis;
        scale.axis->setTitleText(scale.sensor);
        scale.axis->setRange(values.min, values.max);
        scale.axis->setTickCount(values.ticks);
        // The grid of one axis only: the others' lines would cross it.
        scale.axis->setGridLineVisible(k == 0);
        chart_->addAxis(scale.axis, k % 2 == 0 ? Qt::AlignLeft : Qt::AlignRight);
    }
    // An axis of a single line takes its colour, to tell which is which.
    for (const TLine& line : lines_) {
        if (lineCounts[line.scale] == 1) {
            scales_[line.scale].axis->setLabelsColor(line.colour);
            scales_[line.scale].axis->setTitleBrush(line.colour);
        }
    }
}

void TPlotWindow::AddPiece(TLine& line) {
    auto* piece = new QLineSeries;
    piece->setName(QString::fromStdString(line.data.Label));
    chart_->addSeries(piece);
    piece->attachAxis(timeAxis_);
    piece->attachAxis(scales_[line.scale].axis);
    piece->setPen(QPen(line.colour, 1.6));
    piece->setMarkerSize(5);
    piece->setVisible(line.shown);
    // One legend entry per site-sensor: its first piece's.
    if (!line.pieces.empty()) {
        for (QLegendMarker* entry : chart_->legend()->markers(piece))
            entry->setVisible(false);
    }
    line.pieces.push_back(piece);
}

void TPlotWindow::ToggleLine(TLine& line) {
    line.shown = !line.shown;
    for (QLineSeries* piece : line.pieces)
        piece->setVisible(line.shown);
    ShowLegendEntry(line);
    // An axis shows while any of its lines does.
    scales_[line.scale].axis->setVisible(
        std::any_of(lines_.begin(), lines_.end(), [&line](const TLine& other) {
            return other.shown && other.scale == line.scale;
        }));
}

// Qt hides and shows a series' legend entry with it: the line's first piece
// keeps its entry, greyed while the line is hidden so that a click shows it
// again, and the other pieces have none.
void TPlotWindow::ShowLegendEntry(const TLine& line) {
    const std::set<const QAbstractSeries*> rest(line.pieces.begin() + 1, line.pieces.end());
    for (QLegendMarker* entry : chart_->legend()->markers()) {
        if (rest.count(entry->series()) != 0) {
            entry->setVisible(false);
        } else if (entry->series() == line.pieces.front()) {
            entry->setVisible(true);
            QColor colour = line.colour;
            colour.setAlpha(line.shown ? 255 : 60);
            entry->setBrush(colour);
            entry->setLabelBrush(line.shown ? chart_->legend()->labelBrush() : QBrush(Qt::gray));
        }
    }
}

void TPlotWindow::Redraw() {
    // Zooms in a row stop at a minute and a thousandth: below, the axes
    // only repeat one label and the lines have long left the view.
    QDateTime earliest = timeAxis_->min();
    QDateTime latest = timeAxis_->max();
    if (earliest.secsTo(latest) < MinimumTimeSpan) {
        earliest = earliest.addMSecs(earliest.msecsTo(latest) / 2 - MinimumTimeSpan * 500);
        latest = earliest.addSecs(MinimumTimeSpan);
    }
    std::vector<std::pair<double, double>> values;
    for (const TScale& scale : scales_) {
        const double middle = (scale.axis->min() + scale.axis->max()) / 2;
        const double half = std::max(scale.axis->max() - middle, MinimumValueSpan / 2);
        values.emplace_back(middle - half, middle + half);
    }
    const double lo = TimeOfChart(static_cast<double>(earliest.toMSecsSinceEpoch()));
    const double hi = TimeOfChart(static_cast<double>(latest.toMSecsSinceEpoch()));
    const int buckets = std::max(100, static_cast<int>(chart_->plotArea().width()));
    for (TLine& line : lines_) {
        const std::vector<QList<QPointF>> pieces =
            Pieces(line.data.Points, line.gap, lo, hi, buckets);
        while (line.pieces.size() < pieces.size())
            AddPiece(line);
        while (line.pieces.size() > std::max<size_t>(1, pieces.size())) {
            QLineSeries* piece = line.pieces.back();
            line.pieces.pop_back();
            chart_->removeSeries(piece);
            delete piece;
        }
        for (size_t i = 0; i < line.pieces.size(); ++i) {
            QLineSeries* piece = line.pieces[i];
            // A lone reading between two gaps has no line: it shows as a dot.
            piece->setPointsVisible(i < pieces.size() && pieces[i].size() == 1);
            piece->replace(i < pieces.size() ? pieces[i] : QList<QPointF>());
        }
    }
    // Series added on the way may have moved the axes.
    timeAxis_->setRange(earliest, latest);
    for (size_t k = 0; k < scales_.size(); ++k)
        scales_[k].axis->setRange(values[k].first, values[k].second);
    FitTimeFormat();
    // The changes this pass made itself need no other.
    redraw_.stop();
}

void TPlotWindow::FitTimeFormat() {
    const qint64 span = timeAxis_->min().secsTo(timeAxis_->max());
    // As many ticks as fit, on a round step when the range is whole steps of one.
    const int most = std::clamp(static_cast<int>(chart_->plotArea().width() / 110), 2, 9);
    int intervals = most;
    for (const int64_t step : TickSteps) {
        if (span % step == 0 && span / step <= most) {
            intervals = static_cast<int>(span / step);
            break;
        }
    }
    if (timeAxis_->tickCount() != intervals + 1)
        timeAxis_->setTickCount(intervals + 1);
    // The date alone only where every tick is a midnight: ticks half a day
    // apart would show each date twice.
    const bool wholeDays = span % (static_cast<qint64>(intervals) * 86400) == 0;
    timeAxis_->setFormat(span <= qint64{2} * 3600                ? "hh:mm:ss"
                         : span > qint64{3} * 86400 && wholeDays ? "MM/dd/yyyy"
                                                                 : "MM/dd hh:mm");
}

void TPlotWindow::ShowReadingsAt(const QPointF& viewPosition) {
    // The view neither scales nor turns the scene: the position keeps its fraction.
    const QPointF at = chart_->mapFromScene(view_->mapToScene(QPoint(0, 0)) + viewPosition);
    const QRectF area = chart_->plotArea();
    if (lines_.empty() || !area.contains(at)) {
        ClearReadings();
        return;
    }
    const double t = TimeOfChart(chart_->mapToValue(at, lines_.front().pieces.front()).x());
    const double shown = TimeOfChart(static_cast<double>(timeAxis_->max().toMSecsSinceEpoch())) -
                         TimeOfChart(static_cast<double>(timeAxis_->min().toMSecsSinceEpoch()));
    // Near enough is also a few pixels, for lone readings shown as dots.
    const double pixels = 3 * shown / area.width();
    QStringList parts{TimeText(static_cast<TimeValue>(std::llround(t)))};
    for (const TLine& line : lines_) {
        if (line.shown)
            parts << QString::fromStdString(line.data.Label) + " " +
                         ReadingAt(line.data.Points, t, std::max(line.reach, pixels));
    }
    cursor_->setText(parts.join(" | "));
    marker_->setLine(at.x(), area.top(), at.x(), area.bottom());
    marker_->show();
}

void TPlotWindow::ClearReadings() {
    if (view_->isHidden())
        return;
    cursor_->setText(hint_);
    marker_->hide();
}

void TPlotWindow::ResetZoom() {
    chart_->zoomReset();
    timeAxis_->setRange(first_, last_);
    for (const TScale& scale : scales_)
        scale.axis->setRange(scale.lowest, scale.highest);
}

// Over the middle of the window it was opened from, at most three quarters of
// the screen each way and inside it: a window of its own is otherwise put in
// the screen's corner, and at a large scale would run off it.
void TPlotWindow::PlaceOnParent() {
    const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    const QScreen* screen = owner != nullptr ? owner->screen() : QGuiApplication::primaryScreen();
    const QRect room = screen->availableGeometry();
    // The window manager's frame, taken to be as wide as the owner's.
    QMargins frame;
    if (owner != nullptr) {
        const QRect inner = owner->geometry();
        const QRect outer = owner->frameGeometry();
        frame = QMargins(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    }
    const QSize size = QSize(960, 600).boundedTo(room.size() * 3 / 4);
    resize(size);
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(owner != nullptr ? owner->frameGeometry().center() : room.center());
    // Where it cannot be wholly inside, its title bar is.
    outer.moveLeft(std::max(room.left(), std::min(outer.left(), room.right() + 1 - outer.width())));
    outer.moveTop(std::max(room.top(), std::min(outer.top(), room.bottom() + 1 - outer.height())));
    move(outer.topLeft());
}
