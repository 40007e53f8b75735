/*
 * Stores the term, variable and colour shared by the term items. It also gives them the scene
 * rectangle, the range test and the outline colour they draw with.
 */
#include "GraphicTerm.h"

#include "ov/Operation.h"

#include <QGraphicsScene>

#include <cmath>

namespace ovqt {

GraphicTerm::GraphicTerm(ov::Term* term, ov::Variable* variable, const QColor& color)
    : QGraphicsItem(nullptr), _term(term), _variable(variable), _color(color) {
    setCacheMode(QGraphicsItem::NoCache);
}

GraphicTerm::~GraphicTerm() = default;

void GraphicTerm::setTerm(ov::Term* term, ov::Variable* variable) {
    _term = term;
    _variable = variable;
}

ov::Term* GraphicTerm::term() const { return _term; }

ov::Variable* GraphicTerm::variable() const { return _variable; }

void GraphicTerm::setColor(const QColor& color) { _color = color; }

QColor GraphicTerm::color() const { return _color; }

QRectF GraphicTerm::sceneRectangle() const { return scene() != nullptr ? scene()->sceneRect() : QRectF(); }

bool GraphicTerm::isDrawableRange(double range) { return std::isfinite(range) && !ov::Operation::isEq(range, 0.0); }

QColor GraphicTerm::outlineColor(const QColor& fill) {
    // darker(178) divides the brightness by 1.78. The alpha is forced to 255 so that a translucent
    // fill still gets a solid outline.
    QColor result = fill.darker(178);
    result.setAlpha(255);
    return result;
}

}  // namespace ovqt
