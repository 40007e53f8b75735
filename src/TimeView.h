// The "over time" plot of a variable: its most recent values as a thick line, oldest at the left and newest at
// the right edge, over a vertical range that may widen itself to fit the values.
#pragma once

#include "ov/ov.h"

#include <QColor>
#include <QGraphicsView>
#include <QMargins>
#include <QString>

#include <vector>

class QGraphicsPathItem;
class QGraphicsScene;
class QMouseEvent;
class QPoint;
class QResizeEvent;

namespace ovqt {

class TimeView : public QGraphicsView {
    Q_OBJECT
public:
    explicit TimeView(QWidget* parent);
    ~TimeView() override;

    // Stores the value at the write position, widens the shown range with a finite value when autoscaling,
    // and redraws.
    void addValue(ov::scalar x);
    // Every value becomes NaN and the shown range the set one; the owner redraws.
    void clear();

    int timeFrame() const;
    // Keeps the newest values of the old frame in their order; a frame below 1 changes nothing. No redraw.
    void setTimeFrame(int n);
    // The time frame of new views from the settings, cut to 10..10000 (200 when it is no number).
    static int storedTimeFrame();

    bool isAutoscale() const;
    // Switching autoscale off puts the shown range back to the set range.
    void setAutoscale(bool autoscale);

    QColor backgroundColor() const;
    void setBackgroundColor(const QColor& color);

    // Sets both the set range and the shown range.
    void setRange(ov::scalar minimum, ov::scalar maximum);
    // The shown range.
    ov::scalar minimum() const;
    ov::scalar maximum() const;

    // Rebuilds the scene's content and asks for a repaint.
    void redraw();

    // "(t-n, v)" for a position in widget coordinates: n values back from the newest, v on the shown range.
    QString toolTipText(const QPoint& position) const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::vector<ov::scalar> _values;
    int _writeIndex = 0;
    ov::scalar _rangeMinimum = 0.0;
    ov::scalar _rangeMaximum = 1.0;
    ov::scalar _shownMinimum = 0.0;
    ov::scalar _shownMaximum = 1.0;
    bool _autoscale = true;
    QColor _backgroundColor;
    QColor _lineColor;
    QMargins _margins;
    QGraphicsScene* _scene = nullptr;
    QGraphicsPathItem* _path = nullptr;
};

}  // namespace ovqt
