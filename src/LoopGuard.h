// Notes what a handler acts on before it runs a nested event loop (a dialog's or a menu's exec, a message,
// item or file box), so that it can tell afterwards whether its result may still be applied.
#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace ovqt {

// The loop delivers other events meanwhile: a file-open event of the desktop replaces the working engine, and
// with it every view, variable and rule block; a window may go. A handler keeps a guard from before the loop
// and, when stands() is false afterwards, drops its result without touching anything.
class LoopGuard {
public:
    // Notes the widget (a view, a panel, a window, the engine controller) and the engine controller that is
    // the widget itself or one of its ancestors, if any.
    explicit LoopGuard(QWidget* widget);

    // True while the widget lives and the noted controller, if there was one, still holds the same engine.
    bool stands() const;

private:
    QPointer<QWidget> _widget;
    QPointer<QObject> _controller;
    bool _underController = false;
    quint64 _generation = 0;
};

}  // namespace ovqt
