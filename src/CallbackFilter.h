// An event filter that hands every event of the objects it watches to a plain function, so a widget can
// answer tool-tip requests, commit typed values or keep keys away from a dialog without a subclass per case.
#pragma once

#include <QObject>

class QEvent;
class QWidget;

namespace ovqt {

class CallbackFilter : public QObject {
    Q_OBJECT
public:
    // Gets the watched object, the event and the widget given here; returns whether the event is consumed.
    using Callback = bool (*)(QObject* watched, QEvent* event, QWidget* userWidget);

    // The callback may be null; the user widget is not owned. Install with installEventFilter.
    CallbackFilter(QObject* parent, Callback callback, QWidget* userWidget);

    virtual void setCallback(Callback callback);
    virtual Callback callback() const;
    virtual void setWidget(QWidget* userWidget);
    virtual QWidget* widget() const;

    // The callback's result, or false (the event goes on) when there is no callback.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Callback _callback;
    QWidget* _widget;
};

}  // namespace ovqt
