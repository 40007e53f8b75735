#include "OrdinalItem.h"

#include "Operation.h"

#include "ov/Operation.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Term.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ovqt {

OrdinalItem::OrdinalItem(ov::Term* term, ov::Variable* variable, const QColor& color, int ordinalIndex)
    : GraphicTerm(term, variable, color), _ordinalIndex(ordinalIndex) {}

int OrdinalItem::ordinalIndex() const { return _ordinalIndex; }

QRectF OrdinalItem::boundingRect() const { return sceneRectangle(); }

QPainterPath OrdinalItem::shape() const {
    QPainterPath path;
    if (!_bar.isNull()) path.addRoundedRect(_bar, 25, 25, Qt::RelativeSize);
    return path;
}

double OrdinalItem::degree() const {
    const ov::Variable* variable = this->variable();
    const ov::Term* term = this->term();
    if (variable == nullptr || term == nullptr) return 0.0;
    if (const auto* output = dynamic_cast<const ov::OutputVariable*>(variable)) {
        return output->fuzzyOutput()->activationDegree(term);
    }
    try {
        return term->membership(variable->getValue());
    } catch (...) {
        return 0.0;
    }
}

void OrdinalItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/) {
    // A bar that is not drawn this time can be neither picked nor described.
    _bar = QRectF();
    const ov::Variable* variable = this->variable();
    const ov::Term* term = this->term();
    if (variable == nullptr || term == nullptr) return;
    const double minimum = variable->getMinimum();
    const double maximum = variable->getMaximum();
    const double range = variable->range();
    if (!isDrawableRange(range)) return;

    double x;
    if (_ordinalIndex >= 0) {
        // Evenly spread in term order; a lone term (or a term no longer counted) stands in the middle.
        const double n = static_cast<double>(variable->numberOfTerms());
        x = n <= 1.0 ? minimum + range * 0.5 : minimum + (maximum - minimum) * _ordinalIndex / (n - 1.0);
    } else {
        // Constant and linear terms ignore x, so their membership anywhere is their value.
        try {
            x = term->membership(0.0);
        } catch (...) {
            return;
        }
    }
    double d;
    try {
        d = degree();
    } catch (...) {
        d = 0.0;
    }
    if (std::isnan(x)) x = minimum + range * 0.5;
    // Not std::clamp: a range given upside down must not make the bounds' order undefined.
    x = std::max(minimum, std::min(x, maximum));
    if (std::isnan(d)) d = 0.0;
    d = std::clamp(d, 0.0, 1.0);

    const QRectF scene = sceneRectangle();
    const int count = static_cast<int>(std::min<std::size_t>(variable->numberOfTerms(), 1u << 29));
    const double width =
        _ordinalIndex < 0 ? 10.0 : scene.left() + (scene.right() - scene.left()) / std::max(2 * count - 1, 2);
    const double s = width / 2.0;
    // The centres run from one half width inside the left edge to one inside the right, so end bars stay whole.
    const double low = scene.left() + s;
    const double high = scene.right() - s;
    // The fraction first: the width times a range near the largest double would overflow before the division.
    const double centre = low + (high - low) * ((x - minimum) / (maximum - minimum));
    // A bar with no finite place on the scene is not drawn.
    if (!std::isfinite(centre - s) || !std::isfinite(centre + s)) return;
    _bar = QRectF(QPointF(centre - s, scene.top()), QPointF(centre + s, scene.bottom()));

    drawBar(painter, _bar, color());
    if (d > 0.0 && !ov::Operation::isEq(d, 0.0)) {
        QRectF activation = _bar;
        activation.setTop(scene.bottom() + (scene.top() - scene.bottom()) * d);
        drawBar(painter, activation, Operation::selectedColor());
    }
}

void OrdinalItem::drawBar(QPainter* painter, const QRectF& rectangle, const QColor& color) {
    painter->save();
    painter->setPen(QPen(outlineColor(color), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(QBrush(color, Qt::SolidPattern));
    painter->drawRect(rectangle);
    painter->restore();
}

QString OrdinalItem::text(const QPoint& point) const {
    const ov::Variable* variable = this->variable();
    const ov::Term* term = this->term();
    if (term == nullptr) return QString();
    const QString termText = QString::fromStdString(term->toString());
    if (variable == nullptr) return termText;
    if (const auto* output = dynamic_cast<const ov::OutputVariable*>(variable)) {
        const QRectF scene = sceneRectangle();
        const double h = (point.y() - scene.bottom()) / (scene.top() - scene.bottom());
        if (!ov::Operation::isGE(degree(), h)) return termText;
        return termText + "\n" + QString::fromStdString(output->fuzzyOutput()->toString());
    }
    try {
        return "[" + QString::fromStdString(ov::Operation::str(term->membership(variable->getValue()))) + "] " +
               termText;
    } catch (...) {
        return termText;
    }
}

}  // namespace ovqt
