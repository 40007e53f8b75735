#include "TimeView.h"

#include "Operation.h"
#include "Settings.h"

#include "ov/Operation.h"

#include <QBrush>
#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPen>
#include <QResizeEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace ovqt {

namespace {

constexpr int defaultTimeFrame = 200;
constexpr int smallestStoredTimeFrame = 10;
constexpr int largestStoredTimeFrame = 10000;
constexpr double dotLength = 1e-3;

}  // namespace

TimeView::TimeView(QWidget* parent)
    : QGraphicsView(parent),
      _values(defaultTimeFrame, ov::nan),
      _backgroundColor(Operation::minimumColor()),
      _lineColor(Operation::maximumColor()),
      _margins(-3, -7, -3, -7),
      _scene(new QGraphicsScene(this)) {
    // High-quality antialiasing and a non-cosmetic default pen are what these two hints give in Qt 5.15.
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // Nothing repaints on scene changes by itself: redraw asks for the one repaint a new value needs.
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setInteractive(true);
    setScene(_scene);
    _scene->setSceneRect(QRectF(rect().marginsAdded(_margins)));
    _scene->setBackgroundBrush(QBrush(_backgroundColor));
    _path = _scene->addPath(QPainterPath());
}

TimeView::~TimeView() = default;

void TimeView::addValue(ov::scalar x) {
    _values[static_cast<std::size_t>(_writeIndex)] = x;
    _writeIndex = (_writeIndex + 1) % timeFrame();
    // Only finite values widen the range: an infinite end would flatten every other value onto one edge.
    if (_autoscale && std::isfinite(x)) {
        if (x - _shownMaximum > ov::macheps()) _shownMaximum = x;
        if (_shownMinimum - x > ov::macheps()) _shownMinimum = x;
    }
    redraw();
}

void TimeView::clear() {
    std::fill(_values.begin(), _values.end(), ov::nan);
    _shownMinimum = _rangeMinimum;
    _shownMaximum = _rangeMaximum;
    _writeIndex = 0;
}

int TimeView::timeFrame() const { return static_cast<int>(_values.size()); }

void TimeView::setTimeFrame(int n) {
    if (n < 1) return;
    const int oldSize = timeFrame();
    const int kept = std::min(oldSize, n);
    std::vector<ov::scalar> values(static_cast<std::size_t>(n), ov::nan);
    // The oldest kept value sits `kept` places before the write index, so a shorter frame keeps the newest.
    const int first = _writeIndex + oldSize - kept;
    for (int i = 0; i < kept; ++i) {
        values[static_cast<std::size_t>(i)] = _values[static_cast<std::size_t>((first + i) % oldSize)];
    }
    _values.swap(values);
    _writeIndex = kept % n;
}

int TimeView::storedTimeFrame() {
    bool isNumber = false;
    const int frame = Settings().valueOrStoreDefault("GraphicVariable/timeFrame", defaultTimeFrame).toInt(&isNumber);
    if (!isNumber) return defaultTimeFrame;
    return std::max(smallestStoredTimeFrame, std::min(frame, largestStoredTimeFrame));
}

bool TimeView::isAutoscale() const { return _autoscale; }

void TimeView::setAutoscale(bool autoscale) {
    _autoscale = autoscale;
    if (!autoscale) {
        _shownMinimum = _rangeMinimum;
        _shownMaximum = _rangeMaximum;
    }
}

QColor TimeView::backgroundColor() const { return _backgroundColor; }

void TimeView::setBackgroundColor(const QColor& color) {
    _backgroundColor = color;
    _scene->setBackgroundBrush(QBrush(color));
    viewport()->update();
}

void TimeView::setRange(ov::scalar minimum, ov::scalar maximum) {
    _rangeMinimum = minimum;
    _rangeMaximum = maximum;
    _shownMinimum = minimum;
    _shownMaximum = maximum;
}

ov::scalar TimeView::minimum() const { return _shownMinimum; }

ov::scalar TimeView::maximum() const { return _shownMaximum; }

void TimeView::redraw() {
    _scene->setBackgroundBrush(QBrush(_backgroundColor));

    const QRectF area = _scene->sceneRect();
    const double left = area.left();
    const double right = area.right();
    const double top = area.top();
    const double bottom = area.bottom();
    const int size = timeFrame();
    const auto xAt = [&](int i) { return left + (right - left) * i / (size - 1); };
    const auto yOf = [&](ov::scalar value) {
        return bottom + (top - bottom) * (value - _shownMinimum) / (_shownMaximum - _shownMinimum);
    };
    const auto valueAt = [&](int i) { return _values[static_cast<std::size_t>((_writeIndex + i) % size)]; };

    QPainterPath path;
    // Whether the last segment ended at the start of the next, so the line continues with a round join.
    bool continues = false;
    for (int i = 0; i + 1 < size; ++i) {
        const ov::scalar a = valueAt(i);
        const ov::scalar b = valueAt(i + 1);
        if (std::isnan(a)) {
            continues = false;
            continue;
        }
        const double x1 = xAt(i);
        const double x2 = xAt(i + 1);
        const double y1 = yOf(a);
        const double y2 = yOf(b);
        if (std::isfinite(y1)) {
            if (!continues) path.moveTo(x1, y1);
            if (std::isfinite(y2)) path.lineTo(x2, y2);
            continues = std::isfinite(y2);
        } else if (std::isfinite(y2)) {
            // A finite value after an undrawable one still shows as a dot: the round caps of a line too short to
            // see. QPainterPath drops a line of no length at all, so this one is a thousandth of a pixel long.
            path.moveTo(x2 - dotLength, y2);
            path.lineTo(x2, y2);
            continues = true;
        } else {
            continues = false;
        }
    }

    QPen pen(_lineColor, 6.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    _path->setPen(pen);
    _path->setBrush(Qt::NoBrush);
    _path->setPath(path);
    viewport()->update();
}

QString TimeView::toolTipText(const QPoint& position) const {
    const QRect area = rect();
    const double x = position.x();
    const double y = position.y();
    // A view one pixel wide has no time axis: everything on it is the newest value.
    const int back =
        area.left() == area.right()
            ? 0
            : static_cast<int>(std::trunc(timeFrame() * (x - area.right()) / (area.left() - area.right())));
    const ov::scalar value =
        _shownMinimum + (_shownMaximum - _shownMinimum) * (y - area.bottom()) / (area.top() - area.bottom());
    return "(t-" + QString::number(back) + ", " + QString::fromStdString(ov::Operation::str(value)) + ")";
}

void TimeView::resizeEvent(QResizeEvent* event) {
    _scene->setSceneRect(QRectF(QRect(QPoint(0, 0), event->size()).marginsAdded(_margins)));
    redraw();
    QGraphicsView::resizeEvent(event);
}

void TimeView::mouseMoveEvent(QMouseEvent* event) {
    QGraphicsView::mouseMoveEvent(event);
    const QString text = Operation::preformatted(Operation::escapeHtml(toolTipText(event->pos())));
    if (Operation::permanentToolTips()) {
        QToolTip::showText(event->globalPos(), text, this);
    } else {
        setToolTip(text);
    }
    event->accept();
}

}  // namespace ovqt
