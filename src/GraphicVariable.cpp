/*
 * Shows one variable as a scene that reloadTerms rebuilds whole: one item per term in a colour
 * ramp, a fuzzy-output item in integral mode, and a guide. A mouse press picks a term from the
 * items under the cursor, maps it back to its index in the variable's list, and rebuilds the scene
 * before emitting that index. Tool tips come from an event filter on the scene, which gathers the
 * coordinates and each term's text under the cursor. The scene rectangle follows the view's size,
 * so every item's bounding rectangle does too.
 */
#include "GraphicVariable.h"

#include "CallbackFilter.h"
#include "GraphicGuide.h"
#include "GraphicTerm.h"
#include "IntegralItem.h"
#include "Operation.h"
#include "OrdinalItem.h"
#include "Settings.h"

#include "ov/Operation.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Term.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <QAction>
#include <QCursor>
#include <QGraphicsScene>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QResizeEvent>
#include <QToolTip>

#include <limits>

namespace ovqt {

GraphicVariable::GraphicVariable(QWidget* parent)
    : QGraphicsView(parent),
      _variable(nullptr),
      _mode(0),
      _guide(nullptr),
      _selectedIndex(-1),
      _selectable(false),
      _margins(-6, -6, -6, -6) {
    setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    setViewportUpdateMode(QGraphicsView::NoViewportUpdate);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setInteractive(true);

    auto* scene = new QGraphicsScene(this);
    // The items' bounding rectangle is the scene rectangle, which follows the view's size: an index would keep
    // the rectangles of the size the items were added at.
    scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    // The margins of -6 shrink the view's rectangle by 6 pixels on every side: a 200 by 100 view
    // gives a scene rectangle at (6, 6) that is 188 by 88.
    scene->setSceneRect(QRectF(rect().marginsAdded(_margins)));
    scene->installEventFilter(new CallbackFilter(this, &GraphicVariable::toolTipFilter, this));
    setScene(scene);
    // -1 leaves the duration to the length of the text. A long duration costs nothing: it is the user's to choose.
    setToolTipDuration(
        Settings().boundedInt("GraphicVariable/toolTipDuration", 60000, -1, std::numeric_limits<int>::max()));
}

GraphicVariable::~GraphicVariable() { scene()->clear(); }

void GraphicVariable::setVariable(ov::Variable* variable) { _variable = variable; }

ov::Variable* GraphicVariable::variable() const { return _variable; }

void GraphicVariable::setMode(int mode) { _mode = mode; }

int GraphicVariable::mode() const { return _mode; }

void GraphicVariable::setSelectable(bool selectable) { _selectable = selectable; }

bool GraphicVariable::isSelectable() const { return _selectable; }

void GraphicVariable::setSelectedIndex(int index) { _selectedIndex = index; }

int GraphicVariable::selectedIndex() const { return _selectedIndex; }

GraphicGuide* GraphicVariable::guide() const { return _guide; }

void GraphicVariable::reloadTerms(ov::Variable* variable, const QColor& minimumColor, const QColor& maximumColor) {
    if (variable == nullptr) return;
    setVariable(variable);
    // Reset before clear deletes the old guide, so guide() never returns a freed item.
    _guide = nullptr;
    scene()->clear();
    // Mode 0 leaves the scene empty and the guide null.
    if (_mode == 0) return;

    const std::vector<ov::Term*>& terms = variable->terms();
    const int n = static_cast<int>(terms.size());
    for (int i = 0; i < n; ++i) {
        QColor color;
        // For example, 5 terms give a step of 255 / 4 = 63, so term i takes position 63 · i, from
        // 0 to 252; the selected term takes its own colour instead.
        if (i == _selectedIndex) {
            color = Operation::selectedColor();
        } else if (n == 1) {
            color = Operation::maximumColor();
        } else {
            // Integer division first: past 256 terms every unselected term takes the minimum colour.
            color = Operation::interpolateColor(i * (255 / (n - 1)), minimumColor, maximumColor);
        }
        switch (_mode) {
            case 1:
                // The selected term is given n, one past every other index, in place of its own
                // index.
                scene()->addItem(new IntegralItem(terms[i], variable, color, i == _selectedIndex ? n : i));
                break;
            case 2:
                scene()->addItem(new OrdinalItem(terms[i], variable, color, i));
                break;
            case 3:
                scene()->addItem(new OrdinalItem(terms[i], variable, color, -1));
                break;
            default:
                break;
        }
    }
    auto* output = dynamic_cast<ov::OutputVariable*>(variable);
    if (output != nullptr && _mode == 1) {
        // The fuzzy output also takes n, the same as a selected term.
        scene()->addItem(new IntegralItem(output->fuzzyOutput(), variable, Operation::selectedColor(), n));
    }

    // The guide flags are stored per kind, so inputs and outputs keep their own settings; an
    // output, for one, reads GraphicVariable/outputVerticalGuide.
    const QString kind = output != nullptr ? "output" : "input";
    const bool vertical = Settings().valueOrStoreDefault("GraphicVariable/" + kind + "VerticalGuide", true).toBool();
    const bool horizontal =
        Settings().valueOrStoreDefault("GraphicVariable/" + kind + "HorizontalGuide", true).toBool();
    _guide = new GraphicGuide(nullptr);
    _guide->setVariable(variable);
    _guide->setVertical(vertical);
    // The horizontal line is drawn only in integral mode, whatever the setting says.
    _guide->setHorizontal(horizontal && _mode == 1);
    _guide->setZValue(2.0 * n);
    scene()->addItem(_guide);
}

QList<QGraphicsItem*> GraphicVariable::itemsAt(const QPoint& point) const {
    // IntersectsItemShape tests each item's shape rather than its bounding rectangle, which here
    // is the whole scene.
    return scene()->items(QPointF(point), Qt::IntersectsItemShape, Qt::AscendingOrder);
}

int GraphicVariable::choose(const QList<QGraphicsItem*>& items) {
    // No parent: should the graph be deleted while the menu runs, it must not take this stack object with it.
    QMenu menu;
    // A disabled bold first entry serves as the menu's title and cannot be picked.
    QAction* title = menu.addAction(tr("Select one:"));
    QFont font = title->font();
    font.setWeight(75);
    title->setFont(font);
    title->setEnabled(false);
    menu.addSeparator();
    for (int i = 0; i < items.size(); ++i) {
        const auto* item = dynamic_cast<const GraphicTerm*>(items[i]);
        // Items that are not term items get no entry, but the data keeps the positions in the
        // given list, so a picked entry indexes the caller's list.
        if (item == nullptr || item->term() == nullptr) continue;
        QAction* action = menu.addAction(QString::fromStdString(item->term()->getName()));
        action->setData(i);
    }
    // exec blocks in its own event loop until an entry is picked or the menu is dismissed.
    const QAction* picked = menu.exec(QCursor::pos() + QPoint(1, 0));
    return picked != nullptr ? picked->data().toInt() : -1;
}

void GraphicVariable::mousePressEvent(QMouseEvent* event) {
    // The base class sees every press first; the selection work follows only on a selectable view.
    QGraphicsView::mousePressEvent(event);
    if (!_selectable) return;

    int index = -1;
    if (event->button() == Qt::LeftButton && _variable != nullptr) {
        const QList<QGraphicsItem*> items = itemsAt(event->pos());
        // Only the terms' addresses are kept: the menu's event loop may see the scene rebuilt.
        QList<const ov::Term*> terms;
        for (QGraphicsItem* item : items) {
            const auto* termItem = dynamic_cast<const GraphicTerm*>(item);
            terms.append(termItem != nullptr ? termItem->term() : nullptr);
        }
        int choice = -1;
        // A single item is taken without a menu even when it is not a term item; its null term
        // then clears the selection.
        if (items.size() == 1) {
            choice = 0;
        } else if (items.size() > 1) {
            const QPointer<GraphicVariable> self(this);
            choice = choose(items);
            // The menu's event loop may have deleted the view, and nothing of it may be touched
            // then.
            if (self.isNull()) return;
        }
        if (choice >= 0 && choice < terms.size() && terms[choice] != nullptr) {
            const std::vector<ov::Term*>& variableTerms = _variable->terms();
            // Searched by address from the end, so a term listed twice resolves to its last
            // position.
            for (int i = static_cast<int>(variableTerms.size()) - 1; i >= 0; --i) {
                if (variableTerms[i] == terms[choice]) {
                    index = i;
                    break;
                }
            }
        }
    }
    // Every press on a selectable view gets here: a press off any term, or with another button,
    // sets -1.
    setSelectedIndex(index);
    reloadTerms(_variable, Operation::minimumColor(), Operation::maximumColor());
    emit selectedTerm(index);
}

void GraphicVariable::resizeEvent(QResizeEvent* event) {
    // The scene takes the new size before the base class handles the resize, so the items follow
    // the new rectangle.
    scene()->setSceneRect(QRectF(QRect(QPoint(0, 0), event->size()).marginsAdded(_margins)));
    QGraphicsView::resizeEvent(event);
}

bool GraphicVariable::toolTipFilter(QObject* /*watched*/, QEvent* event, QWidget* widget) {
    // The cast guards against any widget that is not a graph.
    auto* view = qobject_cast<GraphicVariable*>(widget);
    if (view == nullptr) return false;
    switch (event->type()) {
        case QEvent::GraphicsSceneMouseMove:
            toolTipText(view);
            // Returning true keeps the move from reaching the scene's items.
            return true;
        case QEvent::ToolTip:
        case QEvent::GraphicsSceneHelp:
            // While tool tips are permanent, the toolkit's own tool-tip events are swallowed so
            // that they neither replace nor hide the text already shown.
            return Operation::permanentToolTips();
        default:
            return false;
    }
}

QString GraphicVariable::toolTipText(GraphicVariable* view) {
    // The cursor's current position is used rather than an event's, so the text matches the place
    // where the tip is shown.
    const QPoint position = view->viewport()->mapFromGlobal(QCursor::pos());
    const QStringList lines = toolTipLines(view, position);
    // Escaped text must be read as rich text, or its entities would show as they are.
    const QString text = lines.isEmpty() ? QString() : Operation::preformatted(Operation::escapeHtml(lines.join("\n")));
    if (!Operation::permanentToolTips()) {
        // With permanent tool tips off, the text becomes the view's tool tip for the toolkit to
        // show on hover, and an empty text clears it.
        view->setToolTip(text);
    } else if (lines.isEmpty()) {
        if (QToolTip::isVisible()) QToolTip::hideText();
    } else {
        QToolTip::showText(QCursor::pos(), text, view);
    }
    return text;
}

QStringList GraphicVariable::toolTipLines(const GraphicVariable* view, const QPoint& point) {
    // The point is moved one pixel left, and this shifted point serves both the coordinates and
    // the item search.
    const QPoint p(point.x() - 1, point.y());
    QStringList lines;
    const ov::Variable* variable = view->variable();
    if (view->mode() != 0 && variable != nullptr) {
        const QRectF scene = view->sceneRect();
        const double minimum = variable->getMinimum();
        const double maximum = variable->getMaximum();
        // This reverses the drawing's mapping over the scene's inner span. With a scene from left
        // 0 to right 101, a range of 0 to 10 and p.x 50, x = 10 · 50 / 100 = 5.
        const double x = minimum + (maximum - minimum) * (p.x() - scene.left()) / (scene.right() - 1 - scene.left());
        // y runs upward: p.y at scene.bottom() - 1 gives 0, and p.y at scene.top() gives 1.
        const double y = (p.y() - (scene.bottom() - 1)) / (scene.top() - (scene.bottom() - 1));
        // Within the tolerance counts as inside, so the edges of the range still show their coordinates.
        if (ov::Operation::isGE(y, 0.0) && ov::Operation::isLE(y, 1.0) && ov::Operation::isGE(x, minimum) &&
            ov::Operation::isLE(x, maximum)) {
            lines << "(" + QString::fromStdString(ov::Operation::str(x)) + " , " +
                         QString::fromStdString(ov::Operation::str(y)) + ")";
        }
    }
    // Terms come lowest in the stacking order first, and every term item under the point adds its
    // own line.
    for (QGraphicsItem* item : view->itemsAt(p)) {
        if (const auto* term = dynamic_cast<const GraphicTerm*>(item)) lines << term->text(p);
    }
    return lines;
}

}  // namespace ovqt
