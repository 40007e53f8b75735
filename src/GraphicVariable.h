// The graph of one variable: its terms as filled curves (integral mode), as bars in term order (ordinal) or
// as bars at each term's value (cardinal), a guide at the current value, picking of a term with the mouse and
// tool tips with the coordinates and the terms under the cursor.
#pragma once

#include <QColor>
#include <QGraphicsView>
#include <QList>
#include <QMargins>
#include <QPoint>
#include <QString>
#include <QStringList>

class QEvent;
class QGraphicsItem;
class QMouseEvent;
class QObject;
class QResizeEvent;

namespace ov {
class Variable;
}

namespace ovqt {

class GraphicGuide;

class GraphicVariable : public QGraphicsView {
    Q_OBJECT
public:
    // Owns its scene; the scene owns every item. The view never repaints on scene changes by itself: its owner
    // asks the scene to update.
    explicit GraphicVariable(QWidget* parent = nullptr);
    ~GraphicVariable() override;

    // The setters only store; nothing is drawn anew until reloadTerms. The variable is not owned.
    virtual void setVariable(ov::Variable* variable);
    virtual ov::Variable* variable() const;
    // 0 none, 1 integral, 2 ordinal, 3 cardinal.
    virtual void setMode(int mode);
    virtual int mode() const;
    virtual void setSelectable(bool selectable);
    virtual bool isSelectable() const;
    // The selected term's index in the variable's term list, -1 for none.
    virtual void setSelectedIndex(int index);
    virtual int selectedIndex() const;
    // Rebuilds the scene whole for the variable: one item per term in the colours of a ramp from the minimum
    // to the maximum colour, the fuzzy output of an output in integral mode, and the guide. A null variable
    // changes nothing; earlier item and guide pointers are invalid afterwards.
    virtual void reloadTerms(ov::Variable* variable, const QColor& minimumColor, const QColor& maximumColor);
    // The guide of the current scene, null in mode 0 and before the first rebuild.
    virtual GraphicGuide* guide() const;

    // The event filter's callback on the scene: mouse moves show the tool tip and stop there; tool-tip and
    // help events stop while tool tips are permanent. Ignores every event unless the widget is a graph.
    static bool toolTipFilter(QObject* watched, QEvent* event, QWidget* widget);
    // Shows (or, with permanent tool tips off, sets) the tool tip for the cursor's position; returns its text.
    static QString toolTipText(GraphicVariable* view);
    // The lines of the tool tip for a point in view coordinates: the coordinates while the point lies in the
    // variable's range, then the text of every term under the point.
    static QStringList toolTipLines(const GraphicVariable* view, const QPoint& point);

signals:
    // The index picked by a mouse press on a selectable view, -1 for none.
    void selectedTerm(int index);

protected:
    // On a selectable view, the left button picks the term under the press (asking which one where they
    // overlap) and any other button clears the selection; the scene is rebuilt and selectedTerm emitted last,
    // so its receiver may replace the view.
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The items whose shape holds the point taken as a scene point, lowest in the stacking order first.
    QList<QGraphicsItem*> itemsAt(const QPoint& point) const;
    // The list position of the term item picked from the pop-up menu, -1 when it is dismissed.
    int choose(const QList<QGraphicsItem*>& items);

    ov::Variable* _variable;
    int _mode;
    GraphicGuide* _guide;
    int _selectedIndex;
    bool _selectable;
    QMargins _margins;
};

}  // namespace ovqt
