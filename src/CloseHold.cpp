#include "CloseHold.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ovqt {

CloseHold::CloseHold(QWidget* window) : _window(window) {
    if (_window) _window->installEventFilter(this);
}

CloseHold::~CloseHold() {
    if (!_window) return;
    _window->removeEventFilter(this);
    // Asked again from the event loop, after the handler has returned; a hold further out takes it in turn.
    if (_closeAsked) QTimer::singleShot(0, _window.data(), [window = _window] { window->close(); });
}

bool CloseHold::eventFilter(QObject* watched, QEvent* event) {
    if (watched != _window || event->type() != QEvent::Close) return false;
    event->ignore();
    _closeAsked = true;
    return true;
}

}  // namespace ovqt
