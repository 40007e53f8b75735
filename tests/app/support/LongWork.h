// Watching long work in the GUI thread: how long the thread goes without taking events, how soon the work ends
// after it was stopped, and a Cancel clicked at the progress dialog at a chosen point of the work, or once the work
// has stood still so long that no test runs on.
//
// Those waits are bounded in the processor time of the window's thread: the wall time between two events stretches
// with other programs' load (five times and more on a machine loaded beyond its cores), the processor time the
// work takes far less (up to about twice, seen beside builds that share the caches and memory), so the bounds keep
// that much room. They are given for a plain build and multiplied by sanitizerSlowdown(). Only a bound that a
// window frozen for good exceeds (kFrozenMilliseconds) stays in wall time: a thread that waits on something, rather
// than works, takes no processor time.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressDialog>
#include <QString>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>

#include <algorithm>
#include <ctime>

namespace ovqt {
namespace test {

// A clock's reading in milliseconds.
inline qint64 clockMilliseconds(clockid_t clock) {
    timespec time{};
    ::clock_gettime(clock, &time);
    return qint64(time.tv_sec) * 1000 + qint64(time.tv_nsec) / 1000000;
}

// The processor time the calling thread has taken, in milliseconds. A difference of two is what the thread's own
// work cost between them, whatever else the machine runs.
inline qint64 threadProcessorMilliseconds() { return clockMilliseconds(CLOCK_THREAD_CPUTIME_ID); }

// The processor time every thread of the program has taken, in milliseconds: while the window's thread waits for
// another thread, a difference of two is what that one's work cost.
inline qint64 processProcessorMilliseconds() { return clockMilliseconds(CLOCK_PROCESS_CPUTIME_ID); }

// How many times the sanitizers of this build multiply the processor time of the application's work, with a little
// room; 1 in a plain build. Measured against the Release build, both built as scripts/test.sh builds them, on the
// window's work (a million lines going into the editor, a file of them read, a point of a surface at the finest
// resolution, a start that decodes 10,000 settings): AddressSanitizer with UndefinedBehaviorSanitizer took 1.4 to
// 3.3 times as long, reading the file up to 5 times; ThreadSanitizer 4 to 5 times as long. Qt itself is not
// instrumented: the work that is mostly Qt's slows the least. The instrumented code suffers the most from its
// neighbours' use of the caches and memory: beside another test run and a busy loop per core, reading the file took
// 4.7 s of processor time under AddressSanitizer against 0.4 s alone in the plain build, so the factor keeps the
// bounds at twice that. (The project builds UndefinedBehaviorSanitizer only beside AddressSanitizer.)
inline int sanitizerSlowdown() {
#if defined(__SANITIZE_THREAD__)
    return 6;
#elif defined(__SANITIZE_ADDRESS__)
    return 8;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
    return 6;
#elif __has_feature(address_sanitizer)
    return 8;
#else
    return 1;
#endif
#else
    return 1;
#endif
}

// The most processor time, in milliseconds of a plain build, that the window's thread may work between two events
// in these tests. The work takes events about every 50 ms; a few steps are done at once (a file of a million lines
// read before its text goes in, all of its lines selected), some hundreds of milliseconds each, up to 0.6 s seen
// on a loaded machine. The faults take seconds: a text of a million lines put in at one call (3 to 5 s), a column
// of points.
constexpr qint64 kEventGapMilliseconds = 1500;
// The most processor time, in milliseconds of a plain build, that the window's thread may take from a click of
// Cancel, or the window's or the program's end, until the work has ended and left the window as it was: some tens
// of milliseconds, up to 0.15 s seen; work that goes on takes seconds (the rest of a text of a million lines 1.6 s
// and more).
constexpr qint64 kCancelMilliseconds = 500;

// The most processor time, in milliseconds of a plain build, that the window's thread may take from a click until
// the progress it shows at once is shown: some tens of milliseconds; shown only after a second of the work, it
// takes about a second.
constexpr qint64 kAtOnceMilliseconds = 500;

// Those bounds in this build's processor time.
inline qint64 eventGapBound() { return kEventGapMilliseconds * sanitizerSlowdown(); }
inline qint64 cancelBound() { return kCancelMilliseconds * sanitizerSlowdown(); }
inline qint64 atOnceBound() { return kAtOnceMilliseconds * sanitizerSlowdown(); }
// From the start of work whose progress shows only after a second on the clock until it has ended at a stop that
// came as the progress showed: that second (so at most a second of processor time), then as long again for the
// rest, 1.3 s in all seen. A text of a million lines that goes in whole takes over 4 s.
inline qint64 shownThenStoppedBound() { return 1000 + 1000 * sanitizerSlowdown(); }

// A wall time that only a window frozen for good takes: far beyond what work that takes events by time waits on a
// loaded machine under a sanitizer (15.6 s seen for the 4.7 s of processor time above).
constexpr qint64 kFrozenMilliseconds = 60000;

// A moment, or the time between two, on the wall clock and in the calling thread's processor time.
struct ThreadTime {
    qint64 wall = 0;
    qint64 processor = 0;

    static ThreadTime now() { return {clockMilliseconds(CLOCK_MONOTONIC), threadProcessorMilliseconds()}; }
    // The same with the processor time of every thread of the program: for work that other threads do too.
    static ThreadTime nowForProcess() { return {clockMilliseconds(CLOCK_MONOTONIC), processProcessorMilliseconds()}; }
    ThreadTime operator-(const ThreadTime& earlier) const {
        return {wall - earlier.wall, processor - earlier.processor};
    }
};

// Empty when what the window's thread took keeps below processorBound milliseconds of its processor time (a
// bound of this build: scaled by sanitizerSlowdown()) and below kFrozenMilliseconds on the clock; else the failure
// message, which names what took so long. The times go to the log either way: a run shows how near its bounds it
// came.
inline QString beyondBound(const ThreadTime& took, qint64 processorBound, const QString& what) {
    qInfo("%s: %lld ms of processor time (bound %lld ms), %lld ms on the clock", qPrintable(what), took.processor,
          processorBound, took.wall);
    if (took.processor < processorBound && took.wall < kFrozenMilliseconds) return QString();
    return QString("%1: %2 ms of processor time (bound %3 ms), %4 ms on the clock (bound %5 ms)")
        .arg(what)
        .arg(took.processor)
        .arg(processorBound)
        .arg(took.wall)
        .arg(kFrozenMilliseconds);
}

// Whether the editor shows the last line of its text.
inline bool showsItsEnd(const QPlainTextEdit* editor) {
    const QTextCursor end(editor->document()->lastBlock());
    return editor->viewport()->rect().contains(editor->cursorRect(end));
}

// A 20 ms timer that records the longest wait between its ticks, in the processor time of the thread that runs it
// (the window's), which the bounds check, and on the clock, which only a window frozen for good makes long.
class EventGaps {
public:
    EventGaps() {
        _timer.setInterval(20);
        QObject::connect(&_timer, &QTimer::timeout, [this] { tick(); });
    }
    void start() {
        _last = ThreadTime::now();
        _longest = ThreadTime{};
        _longestAfterFirst = ThreadTime{};
        _ticks = 0;
        _timer.start();
    }
    // The wait up to now counts too: work that has not let the timer tick since is a wait all the same.
    void stop() {
        if (!_timer.isActive()) return;
        tick();
        _timer.stop();
    }
    // The longest wait in processor time and the longest on the clock (each of any wait).
    ThreadTime longest() const { return _longest; }
    // The same once the timer has ticked the first time: the work done at once before the first events aside.
    ThreadTime longestAfterFirstTick() const { return _longestAfterFirst; }
    int ticks() const { return _ticks; }

private:
    static void keepLonger(ThreadTime& longest, const ThreadTime& wait) {
        longest.wall = std::max(longest.wall, wait.wall);
        longest.processor = std::max(longest.processor, wait.processor);
    }
    void tick() {
        const ThreadTime now = ThreadTime::now();
        keepLonger(_longest, now - _last);
        if (_ticks > 0) keepLonger(_longestAfterFirst, now - _last);
        _last = now;
        ++_ticks;
    }

    QTimer _timer;
    ThreadTime _last;
    ThreadTime _longest;
    ThreadTime _longestAfterFirst;
    int _ticks = 0;
};

// How long a progress dialog has stood still on the clock, its value and label unchanged; another dialog than the
// one looked at last counts as moved on.
class ProgressStill {
public:
    void start() { _clock.start(); }
    // Looks at the dialog: the milliseconds it has stood still since it last moved on.
    qint64 look(const QProgressDialog& dialog) {
        if (&dialog != _dialog || dialog.value() != _value || dialog.labelText() != _label) {
            _dialog = &dialog;
            _value = dialog.value();
            _label = dialog.labelText();
            _clock.restart();
        }
        return _clock.elapsed();
    }

private:
    QElapsedTimer _clock;
    QPointer<const QProgressDialog> _dialog;
    int _value = 0;
    QString _label;
};

// Clicks Cancel of the progress dialog that is the active modal window once its label starts with labelStart
// (never, for an empty one), or whatever its label once the work has stood still: the dialog's value and label
// unchanged for kFrozenMilliseconds on the clock. A long work (a million rows) takes minutes on a slow machine and
// moves all along; only work that stopped moving is ended so, and the test fails on stoodStill().
class ProgressCanceller {
public:
    explicit ProgressCanceller(const QString& labelStart) : _labelStart(labelStart) {
        _timer.setInterval(10);
        QObject::connect(&_timer, &QTimer::timeout, [this] { poll(); });
    }
    void start() {
        _still.start();
        _timer.start();
    }
    void stop() { _timer.stop(); }
    // Whether it clicked Cancel.
    bool cancelled() const { return _cancelled; }
    // The moment of the click, in the time of the thread that runs the canceller (the window's).
    ThreadTime cancelledAt() const { return _cancelledAt; }
    // Whether the click came because the progress stood still rather than from the label.
    bool stoodStill() const { return _stoodStill; }
    // The dialog's label at the click.
    QString label() const { return _label; }

private:
    void poll() {
        auto* dialog = qobject_cast<QProgressDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible() || _cancelled) return;
        const bool chosen = !_labelStart.isEmpty() && dialog->labelText().startsWith(_labelStart);
        if (!chosen && _still.look(*dialog) < kFrozenMilliseconds) return;
        auto* cancel = dialog->findChild<QAbstractButton*>();
        if (cancel == nullptr) return;
        _cancelled = true;
        _cancelledAt = ThreadTime::now();
        _stoodStill = !chosen;
        _label = dialog->labelText();
        cancel->click();
    }

    QString _labelStart;
    QTimer _timer;
    ProgressStill _still;
    bool _cancelled = false;
    ThreadTime _cancelledAt;
    bool _stoodStill = false;
    QString _label;
};

}  // namespace test
}  // namespace ovqt
