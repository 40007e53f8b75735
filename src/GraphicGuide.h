// The dashed lines of a graph that mark its variable's current value: a vertical line up to a height chosen by
// the mode and a horizontal line from there to the right edge.
#pragma once

#include <QGraphicsItem>
#include <QLine>
#include <QPainterPath>
#include <QRectF>

namespace ov {
class OutputVariable;
class Variable;
}  // namespace ov

namespace ovqt {

class GraphicGuide : public QGraphicsItem {
public:
    explicit GraphicGuide(QGraphicsItem* parent = nullptr);
    ~GraphicGuide() override;

    // The variable is not owned.
    virtual void setVariable(ov::Variable* variable);
    virtual ov::Variable* variable() const;
    virtual void setVertical(bool vertical);
    virtual bool isVertical() const;
    virtual void setHorizontal(bool horizontal);
    virtual bool isHorizontal() const;
    // The height of the guide: 0 the highest membership at the value; 1 an output's fuzzy output at the value
    // (full height for other variables, and when it throws); 2 full height.
    virtual void setMode(int mode);
    virtual int mode() const;

    QRectF boundingRect() const override;
    // The path along the last lines placed: it has no area, so it never catches a pick.
    QPainterPath shape() const override;
    // Nothing when both lines are off, the range cannot be drawn, there are no terms or the value is missing.
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    double height() const;

    ov::Variable* _variable;
    ov::OutputVariable* _outputVariable;
    QLine _verticalLine;
    QLine _horizontalLine;
    bool _vertical;
    bool _horizontal;
    int _mode;
};

}  // namespace ovqt
