// A term of a graph drawn as a bar: in term order (ordinal view) or at the term's value (cardinal view), with
// its activation or membership degree filled in the selected colour.
#pragma once

#include "GraphicTerm.h"

#include <QPainterPath>
#include <QRectF>

namespace ovqt {

class OrdinalItem : public GraphicTerm {
public:
    // The ordinal index is the term's position in the ordinal view, -1 for the cardinal view.
    OrdinalItem(ov::Term* term, ov::Variable* variable, const QColor& color, int ordinalIndex);

    int ordinalIndex() const;

    QRectF boundingRect() const override;
    // The bar of the last paint as a rounded rectangle; empty until a bar was drawn.
    QPainterPath shape() const override;
    // Places the bar afresh from the live term; nothing is drawn when the cardinal position throws.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // For an input "[membership at the value] " and the term's text (the text alone when the membership
    // throws); for an output the term's text, and the fuzzy output's text below it while the point lies at or
    // below the top of the activation bar.
    QString text(const QPoint& point) const override;

    // An output term's activation degree in the fuzzy output; else the membership at the variable's value,
    // 0 when it throws.
    virtual double degree() const;

protected:
    // The rectangle in the colour with the darker opaque outline.
    static void drawBar(QPainter* painter, const QRectF& rectangle, const QColor& color);

private:
    int _ordinalIndex;
    QRectF _bar;
};

}  // namespace ovqt
