#include "IntegralItem.h"

#include "Settings.h"

#include "ov/Operation.h"
#include "ov/term/Term.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ovqt {

namespace {

// Fewer than two samples span nothing, and a huge count would stall every repaint.
constexpr int kMinimumResolution = 2;
constexpr int kMaximumResolution = 100000;

}  // namespace

IntegralItem::IntegralItem(ov::Term* term, ov::Variable* variable, const QColor& color, qreal z)
    : GraphicTerm(term, variable, color) {
    _resolution = Settings().boundedInt("GraphicVariable/termResolution", 500, kMinimumResolution, kMaximumResolution);
    setZValue(z);
}

int IntegralItem::resolution() const { return _resolution; }

QRectF IntegralItem::boundingRect() const { return sceneRectangle(); }

QPainterPath IntegralItem::shape() const {
    QPainterPath path;
    path.addPolygon(_polygon);
    return path;
}

void IntegralItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/) {
    _polygon.clear();
    const ov::Variable* variable = this->variable();
    const ov::Term* term = this->term();
    if (variable == nullptr || term == nullptr) return;
    const double minimum = variable->getMinimum();
    const double maximum = variable->getMaximum();
    const double range = variable->range();
    if (!isDrawableRange(range)) return;

    const QRectF scene = sceneRectangle();
    // The fraction first: the width times a range near the largest double would overflow before the division.
    const auto mapX = [&](double v) { return scene.left() + scene.width() * ((v - minimum) / (maximum - minimum)); };
    const auto mapY = [&](double h) { return scene.bottom() + (scene.top() - scene.bottom()) * h; };

    const int n = _resolution;
    const double dx = range / (n - 1);
    QPolygonF samples(n);
    int first = -1;
    int last = -1;
    double sumY = 0.0;
    double sumYY = 0.0;
    double sumXY = 0.0;
    for (int i = 0; i < n; ++i) {
        const double x = minimum + i * dx;
        double y;
        try {
            y = term->membership(x);
        } catch (...) {
            return;
        }
        if (!std::isfinite(y)) return;
        if (y > 0.0 && !ov::Operation::isEq(y, 0.0)) {
            if (first < 0) first = std::max(i - 1, 0);
            last = i;
        }
        const QPointF point(mapX(x), mapY(y));
        // A huge degree has no place on the scene, and the pen's round joins would turn it into NaN arcs.
        if (!std::isfinite(point.x()) || !std::isfinite(point.y())) return;
        samples[i] = point;
        sumY += y;
        sumYY += y * y;
        sumXY += x * y;
    }
    if (last < 0) return;

    // The outline leaves and rejoins the baseline one sample outside the positive stretch.
    QPolygonF polygon;
    polygon.reserve(last - first + 3);
    polygon << QPointF(samples[first].x(), scene.bottom());
    for (int i = first; i <= last; ++i) polygon << samples[i];
    polygon << QPointF(samples[std::min(last + 1, n - 1)].x(), scene.bottom());
    _polygon = polygon;

    painter->save();
    QPen pen(outlineColor(color()), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter->setPen(pen);
    painter->setBrush(QBrush(color(), Qt::SolidPattern));
    painter->drawPolygon(_polygon, Qt::OddEvenFill);

    // A curve whose area is about zero (or negative) puts its centroid anywhere, far beyond any pixel: the
    // dot shows only where it lands on the scene.
    if (sumY > 0.0) {
        const double cx = sumXY / sumY;
        const double cy = sumYY / (2.0 * sumY);
        const double px = mapX(cx);
        const double py = mapY(cy);
        if (std::isfinite(px) && std::isfinite(py) && scene.contains(QPointF(px, py))) {
            pen.setWidth(5);
            painter->setPen(pen);
            painter->drawPoint(QPoint(static_cast<int>(px), static_cast<int>(py)));
        }
    }
    painter->restore();
}

QString IntegralItem::text(const QPoint& /*point*/) const {
    const ov::Variable* variable = this->variable();
    const ov::Term* term = this->term();
    if (term == nullptr) return QString();
    const QString termText = QString::fromStdString(term->toString());
    if (dynamic_cast<const ov::OutputVariable*>(variable) != nullptr || variable == nullptr) return termText;
    return "[" + QString::fromStdString(ov::Operation::str(term->membership(variable->getValue()))) + "] " + termText;
}

}  // namespace ovqt
