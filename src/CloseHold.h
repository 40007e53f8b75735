// Keeps a window open while one of its handlers takes events between steps of long work.
#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace ovqt {

// While it lives, the window ignores requests to close, and carries out the last one once it ends. A window
// deleted on close would otherwise go from under the handler that is still on its stack: the events taken
// between rows or columns may hold a close from the window manager or one that slipped in beside a Cancel.
class CloseHold : public QObject {
public:
    explicit CloseHold(QWidget* window);
    ~CloseHold() override;
    CloseHold(const CloseHold&) = delete;
    CloseHold& operator=(const CloseHold&) = delete;

    // Whether a close was asked meanwhile: work that can end early stops for it.
    bool closeAsked() const { return _closeAsked; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _window;
    bool _closeAsked = false;
};

}  // namespace ovqt
