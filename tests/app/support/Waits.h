// Waits of the application tests for what the machine does meanwhile: a connection that ends once it has read what
// was sent, a box after a flood, a file written, a thread ended.
//
// Their bound stands for a hang, never for speed: it is that of a window frozen for good (kFrozenMilliseconds), on
// the clock after little work, and after much work for as long as that work stands still. A loaded machine
// stretches such work on the clock many times over, the more so under a sanitizer beside neighbours that share the
// caches and memory, so a bound of a few seconds fails good runs there. Speed is checked apart, in processor time
// (LongWork.h). Qt's QTRY_ macros wait five seconds by default and, once their bound has passed, twice as long again
// before they fail; these fail at their bound, with the check's own message.
#pragma once

#include "LongWork.h"

#include <QElapsedTimer>
#include <QtTest>

#include <functional>

namespace ovqt {
namespace test {

// Serves events until the condition holds, returning as soon as it does; false once the bound has passed on the
// clock, by default that of a window frozen for good.
inline bool waitFor(const std::function<bool()>& condition, int milliseconds = int(kFrozenMilliseconds)) {
    return QTest::qWaitFor(condition, milliseconds);
}

// The same for what follows much work (megabytes read, hundreds of thousands of rows taken in), which a loaded
// machine may stretch beyond any bound on the clock: false once that work has stood still as long as a window frozen
// for good, its progress (a count of what was sent, read or taken in) unchanged for kFrozenMilliseconds. The count
// is looked at after each turn of events.
inline bool waitFor(const std::function<bool()>& condition, const std::function<qint64()>& progress) {
    qint64 seen = progress();
    QElapsedTimer still;
    still.start();
    const auto holdsOrStandsStill = [&]() {
        if (condition()) return true;
        const qint64 now = progress();
        if (now != seen) {
            seen = now;
            still.restart();
        }
        return still.elapsed() >= kFrozenMilliseconds;
    };
    while (!QTest::qWaitFor(holdsOrStandsStill, int(kFrozenMilliseconds))) {
    }
    return condition();
}

}  // namespace test
}  // namespace ovqt

// QTRY_VERIFY, QTRY_VERIFY2 and QTRY_COMPARE bounded by a window frozen for good: events are served until the check
// holds or the bound has passed, then the check fails or passes as it stands.
#define OVQT_TRY_VERIFY(expr)                                                 \
    do {                                                                      \
        static_cast<void>(ovqt::test::waitFor([&]() { return bool(expr); })); \
        QVERIFY(expr);                                                        \
    } while (false)

#define OVQT_TRY_VERIFY2(expr, messageExpression)                             \
    do {                                                                      \
        static_cast<void>(ovqt::test::waitFor([&]() { return bool(expr); })); \
        QVERIFY2(expr, messageExpression);                                    \
    } while (false)

#define OVQT_TRY_COMPARE(expr, expected)                                                \
    do {                                                                                \
        static_cast<void>(ovqt::test::waitFor([&]() { return (expr) == (expected); })); \
        QCOMPARE(expr, expected);                                                       \
    } while (false)
