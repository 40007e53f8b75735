// Base of the graph items that draw one term of a variable: the term, its variable and its fill colour.
#pragma once

#include <QColor>
#include <QGraphicsItem>
#include <QPoint>
#include <QRectF>
#include <QString>

namespace ov {
class Term;
class Variable;
}  // namespace ov

namespace ovqt {

class GraphicTerm : public QGraphicsItem {
public:
    // Neither the term nor the variable is owned. The item has no parent item and no cache: every paint
    // reads the live term, so a change of its parameters shows at the next repaint.
    GraphicTerm(ov::Term* term, ov::Variable* variable, const QColor& color);
    ~GraphicTerm() override;

    virtual void setTerm(ov::Term* term, ov::Variable* variable);
    virtual ov::Term* term() const;
    virtual ov::Variable* variable() const;
    virtual void setColor(const QColor& color);
    virtual QColor color() const;
    // The line of the view's tool tip for the point under the cursor, in view coordinates.
    virtual QString text(const QPoint& point) const = 0;

protected:
    // The scene rectangle, which is also every item's bounding rectangle; empty outside a scene.
    QRectF sceneRectangle() const;
    // Whether a range can be mapped onto the scene: finite and not within the library's tolerance of 0.
    static bool isDrawableRange(double range);
    // The outline pen of a fill colour: darker and opaque.
    static QColor outlineColor(const QColor& fill);

private:
    ov::Term* _term;
    ov::Variable* _variable;
    QColor _color;
};

}  // namespace ovqt
