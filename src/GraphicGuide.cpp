/*
 * Draws the guide of one variable across the whole scene. paint reads the variable's live value
 * and the height from height, maps both onto the scene rectangle, stores the two lines and draws
 * them. shape follows those stored lines, so it reflects the last paint. The flags and the mode
 * are read only at paint time, so every setter takes effect at the next repaint.
 */
#include "GraphicGuide.h"

#include "ov/Operation.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <QGraphicsScene>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace ovqt {

GraphicGuide::GraphicGuide(QGraphicsItem* parent)
    : QGraphicsItem(parent),
      _variable(nullptr),
      _outputVariable(nullptr),
      _vertical(true),
      _horizontal(true),
      _mode(0) {}

GraphicGuide::~GraphicGuide() = default;

void GraphicGuide::setVariable(ov::Variable* variable) {
    _variable = variable;
    // Kept apart so that height need not cast at every paint; it is null for a variable that is
    // not an output.
    _outputVariable = dynamic_cast<ov::OutputVariable*>(variable);
}

ov::Variable* GraphicGuide::variable() const { return _variable; }

void GraphicGuide::setVertical(bool vertical) { _vertical = vertical; }

bool GraphicGuide::isVertical() const { return _vertical; }

void GraphicGuide::setHorizontal(bool horizontal) { _horizontal = horizontal; }

bool GraphicGuide::isHorizontal() const { return _horizontal; }

void GraphicGuide::setMode(int mode) { _mode = mode; }

int GraphicGuide::mode() const { return _mode; }

// Covers the whole scene, because the lines may be placed anywhere in it as the value changes.
QRectF GraphicGuide::boundingRect() const { return scene() != nullptr ? scene()->sceneRect() : QRectF(); }

QPainterPath GraphicGuide::shape() const {
    QPainterPath path(_verticalLine.p1());
    path.lineTo(_verticalLine.p2());
    path.lineTo(_horizontalLine.p2());
    path.lineTo(_verticalLine.p2());
    path.lineTo(_verticalLine.p1());
    return path;
}

double GraphicGuide::height() const {
    // Called only from paint, after the variable has been checked for null.
    const double x = _variable->getValue();
    if (_mode == 0) {
        double y = 0.0;
        // y starts at 0 so that it still has a value should the call leave it unwritten.
        _variable->highestMembership(x, &y);
        return y;
    }
    if (_mode == 1 && _outputVariable != nullptr) {
        try {
            const double y = _outputVariable->fuzzyOutput()->membership(x);
            // A membership outside [0, 1], such as 1.4, is drawn at the top; NaN or infinity lies
            // on the bottom.
            return std::isfinite(y) ? std::clamp(y, 0.0, 1.0) : 0.0;
        } catch (...) {
            // Activated terms without an aggregation: the fuzzy output is unknown, the guide stands full.
            return 1.0;
        }
    }
    return 1.0;
}

void GraphicGuide::paint(QPainter* painter, const QStyleOptionGraphicsItem* /*option*/, QWidget* /*widget*/) {
    if ((!_vertical && !_horizontal) || _variable == nullptr) return;
    const double minimum = _variable->getMinimum();
    const double maximum = _variable->getMaximum();
    const double range = _variable->range();
    // A range of 0 or infinity leaves nothing to map onto the width, and a variable without terms
    // gets no guide.
    if (!std::isfinite(range) || ov::Operation::isEq(range, 0.0) || _variable->numberOfTerms() == 0) return;

    const double x = _variable->getValue();
    double y;
    try {
        y = height();
    } catch (...) {
        return;
    }
    // x + y is non-finite when either one is, so a single test covers both.
    if (!std::isfinite(x + y)) return;

    const QRectF scene = boundingRect();
    // With a scene 200 wide from left 0, a range of 0 to 10 and value 2.5, px is 50. The y axis
    // runs upward, so y 0.5 on a scene from top 0 to bottom 100 gives py 100 - 100 · 0.5 = 50.
    double px = std::round(scene.left() + scene.width() * (x - minimum) / (maximum - minimum));
    double py = std::round(scene.bottom() + (scene.top() - scene.bottom()) * y);
    // A finite value beyond a finite range can still overflow the mapping; NaN has no place to go.
    if (std::isnan(px) || std::isnan(py)) return;
    // A value far out of range still points the way, but only just beyond the edge.
    px = std::max(scene.left() - 10, std::min(px, scene.right() + 10));
    py = std::max(scene.top() - 10, std::min(py, scene.bottom() + 10));
    const int ix = static_cast<int>(px);
    const int iy = static_cast<int>(py);
    _verticalLine = QLine(ix, static_cast<int>(scene.bottom()), ix, iy);
    _horizontalLine = QLine(ix, iy, static_cast<int>(scene.right()), iy);

    // Saved and restored so that the dashed pen does not carry over to whatever the painter draws
    // next.
    painter->save();
    painter->setPen(QPen(Qt::black, 2, Qt::DashLine, Qt::RoundCap, Qt::RoundJoin));
    if (_vertical) painter->drawLine(_verticalLine);
    if (_horizontal) painter->drawLine(_horizontalLine);
    painter->restore();
}

}  // namespace ovqt
