// Watching long work in the GUI thread: how long the thread goes without taking events, and a Cancel clicked at
// the progress dialog at a chosen point of the work, or at the latest after a bound so no test runs on.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QProgressDialog>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>

namespace ovqt {
namespace test {

// Whether the editor shows the last line of its text.
inline bool showsItsEnd(const QPlainTextEdit* editor) {
    const QTextCursor end(editor->document()->lastBlock());
    return editor->viewport()->rect().contains(editor->cursorRect(end));
}

// A 20 ms timer that records the longest wait between its ticks.
class EventGaps {
public:
    EventGaps() {
        _timer.setInterval(20);
        QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        _clock.start();
        _last = 0;
        _longest = 0;
        _longestAfterFirst = 0;
        _ticks = 0;
        _timer.start();
    }
    // The wait up to now counts too: work that has not let the timer tick since is a wait all the same.
    void stop() {
        if (!_timer.isActive()) return;
        tick();
        _timer.stop();
    }
    qint64 longest() const { return _longest; }
    // The longest wait once the timer has ticked the first time: the work done at once before the first events
    // aside.
    qint64 longestAfterFirstTick() const { return _longestAfterFirst; }
    int ticks() const { return _ticks; }

private:
    void tick() {
        const qint64 now = _clock.elapsed();
        _longest = std::max(_longest, now - _last);
        if (_ticks > 0) _longestAfterFirst = std::max(_longestAfterFirst, now - _last);
        _last = now;
        ++_ticks;
    }

    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    qint64 _longest = 0;
    qint64 _longestAfterFirst = 0;
    int _ticks = 0;
};

// Clicks Cancel of the progress dialog that is the active modal window once its label starts with labelStart
// (never, for an empty one), or whatever its label once boundMilliseconds have passed since start.
class ProgressCanceller {
public:
    ProgressCanceller(const QString& labelStart, qint64 boundMilliseconds)
        : _labelStart(labelStart), _bound(boundMilliseconds) {
        _timer.setInterval(10);
        QObject::connect(&_timer, &QTimer::timeout, [this] { poll(); });
    }
    void start() {
        _clock.start();
        _timer.start();
    }
    void stop() { _timer.stop(); }
    // Milliseconds since start.
    qint64 elapsed() const { return _clock.elapsed(); }
    // Milliseconds from start to the click, -1 without one.
    qint64 cancelledAt() const { return _cancelledAt; }
    // Whether the click came from the bound rather than the label.
    bool bounded() const { return _bounded; }
    // The dialog's label at the click.
    QString label() const { return _label; }

private:
    void poll() {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || _cancelledAt >= 0) return;
        const bool chosen = !_labelStart.isEmpty() && dialog->labelText().startsWith(_labelStart);
        if (!chosen && _clock.elapsed() < _bound) return;
        auto* cancel = dialog->findChild<QAbstractButton*>();
        if (cancel == nullptr) return;
        _cancelledAt = _clock.elapsed();
        _bounded = !chosen;
        _label = dialog->labelText();
        cancel->click();
    }

    QString _labelStart;
    qint64 _bound;
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _cancelledAt = -1;
    bool _bounded = false;
    QString _label;
};

}  // namespace test
}  // namespace ovqt
