// A term of a graph drawn as its filled membership curve with a dot at its centroid. The term may also be
// an output's fuzzy output.
#pragma once

#include "GraphicTerm.h"

#include <QPainterPath>
#include <QPolygonF>

namespace ovqt {

class IntegralItem : public GraphicTerm {
public:
    // Reads the number of samples per paint from the settings, once.
    IntegralItem(ov::Term* term, ov::Variable* variable, const QColor& color, qreal z);

    // The number of samples taken at every paint, 2 to 100000.
    int resolution() const;

    QRectF boundingRect() const override;
    // The outline of the last successful paint; empty when nothing was drawn, so nothing picks the item.
    QPainterPath shape() const override;
    // Samples the membership afresh; a membership that throws or gives a non-finite value draws nothing.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    // "[membership at the value] " and the term's text for an input, the term's text alone for an output.
    QString text(const QPoint& point) const override;

private:
    int _resolution;
    QPolygonF _polygon;
};

}  // namespace ovqt
