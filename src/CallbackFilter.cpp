/*
 * Keeps a plain function and an unowned widget, and answers each filtered event by calling the
 * function with the watched object, the event and that widget; the setters replace either for
 * later events.
 */
#include "CallbackFilter.h"

namespace ovqt {

CallbackFilter::CallbackFilter(QObject* parent, Callback callback, QWidget* userWidget)
    : QObject(parent), _callback(callback), _widget(userWidget) {}

void CallbackFilter::setCallback(Callback callback) { _callback = callback; }

CallbackFilter::Callback CallbackFilter::callback() const { return _callback; }

void CallbackFilter::setWidget(QWidget* userWidget) { _widget = userWidget; }

QWidget* CallbackFilter::widget() const { return _widget; }

bool CallbackFilter::eventFilter(QObject* watched, QEvent* event) {
    return _callback != nullptr && _callback(watched, event, _widget);
}

}  // namespace ovqt
