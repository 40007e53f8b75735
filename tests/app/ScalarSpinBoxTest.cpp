// The scalar value box and the callback filter that commits its typed text.
#include "CallbackFilter.h"
#include "ScalarSpinBox.h"

#include "support/TestMain.h"

#include "ov/Operation.h"
#include "ov/ov.h"

#include <QDialog>
#include <QFile>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QVBoxLayout>

#include <cmath>

namespace {

// Bit flags, combined with |, each turned into one setter call by configure.
enum Flag {
    NoFlag = 0,
    IgnoreNaN = 1,
    IgnoreInfinity = 2,
    RangeZeroToOne = 4,
    CorrectToNearest = 8,
    Disabled = 16,
    Inverted = 32,
    ReadOnly = 64,
};

// Every call sets the NaN, infinity, enabled, inverted and read-only settings, so a missing flag
// turns that setting off or enables the box. Range and correction mode are only set when flagged;
// otherwise the box keeps its defaults.
void configure(ovqt::ScalarSpinBox& box, int flags) {
    box.setIgnoreNaN(flags & IgnoreNaN);
    box.setIgnoreInfinity(flags & IgnoreInfinity);
    if (flags & RangeZeroToOne) box.setRange(0.0, 1.0);
    if (flags & CorrectToNearest) box.setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box.setEnabled(!(flags & Disabled));
    box.setInvertedControls(flags & Inverted);
    box.setReadOnly(flags & ReadOnly);
}

// The box's text at each emission, so a listener that reads the box sees the new value.
struct Emissions {
    QList<double> values;
    QStringList texts;

    // Records the value and the box's text at each emission, so tests can check that the text was
    // already updated when the signal went out.
    explicit Emissions(ovqt::ScalarSpinBox& box) {
        QObject::connect(&box, &ovqt::ScalarSpinBox::valueChanged, &box, [this, &box](double value) {
            values.append(value);
            texts.append(box.text());
        });
    }
};

// Selecting everything first makes the typed text replace the old text. The check then proves that
// typing alone has not reformatted or committed it.
void typeText(ovqt::ScalarSpinBox& box, const QString& text) {
    box.selectAll();
    QTest::keyClicks(&box, text);
    QCOMPARE(box.text(), text);
}

// The focus-out is sent directly, without moving focus, so that the box commits its text just as
// it would when the user tabs away.
void sendFocusOut(QWidget* widget) {
    QFocusEvent focusOut(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(widget, &focusOut);
}

// What the filter's test callbacks were handed.
struct Handed {
    // Arguments of the last call and the number of calls. The callbacks are free functions, so
    // they can only report through this global, which each test resets.
    QObject* watched = nullptr;
    QEvent* event = nullptr;
    QWidget* userWidget = nullptr;
    int calls = 0;

    void record(QObject* w, QEvent* e, QWidget* u) {
        watched = w;
        event = e;
        userWidget = u;
        ++calls;
    }
};
Handed handed;

// Returns true, so the filter must stop the event before it reaches the watched object.
bool consume(QObject* watched, QEvent* event, QWidget* userWidget) {
    handed.record(watched, event, userWidget);
    return true;
}

// Returns false, so the event must still reach the watched object.
bool passOn(QObject* watched, QEvent* event, QWidget* userWidget) {
    handed.record(watched, event, userWidget);
    return false;
}

// A dialog's guard against Return and Enter presses, which would otherwise click its default button.
bool swallowReturnPress(QObject* /*watched*/, QEvent* event, QWidget* /*userWidget*/) {
    // Only presses are taken. Releases pass, so the box can still commit on release.
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Return and Enter releases that reach the dialog.
int releasesSeenByDialog = 0;

// Never consumes anything. A key event reaches the dialog's filter only when the box leaves it
// unaccepted and it travels up to the parent, so a count of zero shows that the box kept the
// release.
bool countReturnRelease(QObject* /*watched*/, QEvent* event, QWidget* /*userWidget*/) {
    if (event->type() != QEvent::KeyRelease) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) ++releasesSeenByDialog;
    return false;
}

class EventCounter : public QObject {
public:
    int events = 0;

protected:
    // Only QEvent::User is counted and accepted. Every other event goes to the base class.
    bool event(QEvent* event) override {
        if (event->type() == QEvent::User) {
            ++events;
            return true;
        }
        return QObject::event(event);
    }
};

}  // namespace

class ScalarSpinBoxTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    // A new box holds NaN and shows "nan". Its range is unbounded, and its decimals follow
    // ov::decimals().
    void startsEmpty() {
        ovqt::ScalarSpinBox box(nullptr);
        QVERIFY(std::isnan(box.value()));
        QCOMPARE(box.text(), QString("nan"));
        QCOMPARE(box.decimals(), ov::decimals());
        QCOMPARE(box.minimum(), -ov::inf);
        QCOMPARE(box.maximum(), ov::inf);
        QCOMPARE(box.singleStep(), 1.0);
        QVERIFY(box.keyboardTracking());
        QCOMPARE(int(box.alignment() & Qt::AlignHorizontal_Mask), int(Qt::AlignHCenter));
        // No validator is set, so any text, including "abc", can be typed and left for commit to
        // interpret.
        QVERIFY(box.findChild<QLineEdit*>()->validator() == nullptr);
    }

    void setValue_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<int>("flags");
        QTest::addColumn<double>("input");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("emissions");

        const double nan = ov::nan;
        const double inf = ov::inf;
        // With 3 decimals the step is 0.001. 1.0004 rounds to 1.000, which equals the start, so
        // nothing is emitted. 1.0016 rounds to 1.002 and emits once.
        QTest::newRow("less than half a step is no change") << 1.0 << 3 << 0 << 1.0004 << 1.0 << "1.000" << 0;
        QTest::newRow("rounds to the nearest step") << 1.0 << 3 << 0 << 1.0016 << 1.002 << "1.002" << 1;
        QTest::newRow("one step up from 2") << 2.0 << 3 << 0 << 2.001 << 2.001 << "2.001" << 1;
        QTest::newRow("one step down to 2") << 2.001 << 3 << 0 << 2.0 << 2.0 << "2.000" << 1;
        // With 0 decimals, halves round away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        QTest::newRow("half rounds up") << nan << 0 << 0 << 2.5 << 3.0 << "3" << 1;
        QTest::newRow("negative half rounds down") << nan << 0 << 0 << -2.5 << -3.0 << "-3" << 1;
        // -0.0004 rounds to zero and shows "0.000", not a negative zero. It emits because zero
        // differs from the start of 1.
        QTest::newRow("below a step shows zero") << 1.0 << 3 << 0 << -0.0004 << 0.0 << "0.000" << 1;
        QTest::newRow("huge stays finite")
            << nan << 3 << 0 << 1e306 << 1e306 << QString::fromStdString(ov::Operation::str(1e306, 3)) << 1;
        QTest::newRow("huge negative stays finite")
            << nan << 3 << 0 << -1e306 << -1e306 << QString::fromStdString(ov::Operation::str(-1e306, 3)) << 1;
        // NaN onto NaN counts as no change, so nothing is emitted.
        QTest::newRow("nan onto nan") << nan << 3 << 0 << nan << nan << "nan" << 0;
        QTest::newRow("nan onto a number") << 5.0 << 3 << 0 << nan << nan << "nan" << 1;
        QTest::newRow("number onto nan") << nan << 3 << 0 << 5.0 << 5.0 << "5.000" << 1;
        // Ignored values keep the old value and emit nothing.
        QTest::newRow("ignored nan") << 5.0 << 3 << int(IgnoreNaN) << nan << 5.0 << "5.000" << 0;
        QTest::newRow("infinity") << 5.0 << 3 << 0 << inf << inf << "inf" << 1;
        QTest::newRow("minus infinity") << 5.0 << 3 << 0 << -inf << -inf << "-inf" << 1;
        QTest::newRow("infinity onto infinity") << inf << 3 << 0 << inf << inf << "inf" << 0;
        QTest::newRow("infinity to its opposite") << inf << 3 << 0 << -inf << -inf << "-inf" << 1;
        QTest::newRow("ignored infinity") << 5.0 << 3 << int(IgnoreInfinity) << inf << 5.0 << "5.000" << 0;
        QTest::newRow("ignored minus infinity") << 5.0 << 3 << int(IgnoreInfinity) << -inf << 5.0 << "5.000" << 0;
        QTest::newRow("ignoring infinity lets nan in") << 5.0 << 3 << int(IgnoreInfinity) << nan << nan << "nan" << 1;
        // A range without correction does not clamp, so 5 stays 5.
        QTest::newRow("range without correction") << 0.5 << 3 << int(RangeZeroToOne) << 5.0 << 5.0 << "5.000" << 1;
        QTest::newRow("corrected to the maximum")
            << 0.5 << 3 << int(RangeZeroToOne | CorrectToNearest) << 5.0 << 1.0 << "1.000" << 1;
        QTest::newRow("corrected to the minimum")
            << 0.5 << 3 << int(RangeZeroToOne | CorrectToNearest) << -3.0 << 0.0 << "0.000" << 1;
        // With correction on, infinity is clamped to the maximum, but NaN is left as it is.
        QTest::newRow("infinity corrected to the maximum")
            << 0.5 << 3 << int(RangeZeroToOne | CorrectToNearest) << inf << 1.0 << "1.000" << 1;
        QTest::newRow("nan is never corrected")
            << 0.5 << 3 << int(RangeZeroToOne | CorrectToNearest) << nan << nan << "nan" << 1;
        // At 7 decimals, 1.0000004 lies above the maximum of 1 but is kept, as the row's name
        // says.
        QTest::newRow("within tolerance of the maximum")
            << 0.5 << 7 << int(RangeZeroToOne | CorrectToNearest) << 1.0000004 << 1.0000004 << "1.0000004" << 1;
    }

    void setValue() {
        QFETCH(double, start);
        QFETCH(int, decimals);
        QFETCH(int, flags);
        QFETCH(double, input);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(int, emissions);

        // Decimals and the start value are set before configure, so the flags only affect the
        // input. Emissions is attached afterwards, so emissions during setup are not counted.
        ovqt::ScalarSpinBox box(nullptr);
        box.setDecimals(decimals);
        box.setValue(start);
        configure(box, flags);
        Emissions emitted(box);

        box.setValue(input);

        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), text);
        QCOMPARE(emitted.values.size(), emissions);
        if (emissions > 0) {
            QCOMPARE(emitted.values.first(), value);
            QCOMPARE(emitted.texts.first(), text);
        }
        // A finite input never becomes infinite, whatever the rounding.
        if (std::isfinite(input)) QVERIFY(!std::isinf(box.value()));
    }

    // Changing decimals, range, correction or NaN handling leaves the current value and its text
    // as they are.
    void settersActOnTheNextValueOnly() {
        ovqt::ScalarSpinBox box(nullptr);
        box.setValue(1.234);
        box.setDecimals(1);
        box.setRange(0.0, 1.0);
        box.setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
        box.setIgnoreNaN(true);
        QCOMPARE(box.value(), 1.234);
        QCOMPARE(box.text(), QString("1.234"));

        // Only the next value uses the new settings: 1.234 becomes 1.0, shown with one decimal.
        box.setValue(1.234);
        QCOMPARE(box.value(), 1.0);
        QCOMPARE(box.text(), QString("1.0"));
    }

    void wouldChange_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("input");
        QTest::addColumn<bool>("changes");
        // The same rounding as setValue, applied without storing: at 3 decimals, 1.0004 matches
        // 1.0, while 1.0016 rounds to 1.002 and differs.
        QTest::newRow("rounds to the same") << 1.0 << 1.0004 << false;
        QTest::newRow("rounds to the next step") << 1.0 << 1.0016 << true;
        QTest::newRow("nan and nan") << ov::nan << ov::nan << false;
        QTest::newRow("nan and a number") << ov::nan << 1.0 << true;
        QTest::newRow("infinity and infinity") << ov::inf << ov::inf << false;
    }

    void wouldChange() {
        QFETCH(double, start);
        QFETCH(double, input);
        QFETCH(bool, changes);
        ovqt::ScalarSpinBox box(nullptr);
        box.setDecimals(3);
        box.setValue(start);
        QCOMPARE(box.wouldChange(input), changes);
    }

    void commit_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("how");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("emissions");

        QTest::newRow("focus-out") << 1.0 << 0 << "2.5"
                                   << "focus-out" << 2.5 << "2.500" << 1;
        // The typed text "inf" commits to infinity on the Return release.
        QTest::newRow("Return release") << 1.0 << 0 << "inf"
                                        << "Return release" << ov::inf << "inf" << 1;
        QTest::newRow("Enter release") << 1.0 << 0 << "-inf"
                                       << "Enter release" << -ov::inf << "-inf" << 1;
        // Text that is not a number commits as NaN. With NaN ignored, the old value is kept and
        // its text is rewritten to "1.000" without an emission.
        QTest::newRow("no number is nan") << 1.0 << 0 << "abc"
                                          << "focus-out" << ov::nan << "nan" << 1;
        QTest::newRow("no number with nan ignored") << 1.0 << int(IgnoreNaN) << "abc"
                                                    << "focus-out" << 1.0 << "1.000" << 0;
        // "1.0001" rounds to the current 1.000, so the text is rewritten and nothing is emitted.
        QTest::newRow("same value rewrites the text") << 1.0 << 0 << "1.0001"
                                                      << "Return release" << 1.0 << "1.000" << 0;
        // A press alone does not commit, and neither does typing, although keyboard tracking is
        // on. The typed "7" stays unparsed.
        QTest::newRow("Return press alone") << 1.0 << 0 << "7"
                                            << "Return press" << 1.0 << "7" << 0;
        QTest::newRow("typing alone") << 1.0 << 0 << "7"
                                      << "nothing" << 1.0 << "7" << 0;
        // A disabled box commits nothing and keeps the typed text.
        QTest::newRow("disabled focus-out") << 1.0 << int(Disabled) << "7"
                                            << "focus-out" << 1.0 << "7" << 0;
        QTest::newRow("disabled Return release") << 1.0 << int(Disabled) << "7"
                                                 << "Return release" << 1.0 << "7" << 0;
    }

    void commit() {
        QFETCH(double, start);
        QFETCH(int, flags);
        QFETCH(QString, typed);
        QFETCH(QString, how);
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(int, emissions);

        // Flags are applied after typing, so that Disabled or ReadOnly cannot block the typing
        // itself, and Emissions counts only what the commit emits.
        ovqt::ScalarSpinBox box(nullptr);
        box.setDecimals(3);
        box.setValue(start);
        typeText(box, typed);
        configure(box, flags);
        Emissions emitted(box);

        if (how == "focus-out") {
            sendFocusOut(&box);
        } else if (how == "Return release") {
            QTest::keyRelease(&box, Qt::Key_Return);
        } else if (how == "Enter release") {
            // Enter comes from the keypad, so the release carries the keypad modifier.
            QTest::keyRelease(&box, Qt::Key_Enter, Qt::KeypadModifier);
        } else if (how == "Return press") {
            QTest::keyPress(&box, Qt::Key_Return);
        }

        QCOMPARE(box.value(), value);
        QCOMPARE(box.text(), text);
        QCOMPARE(emitted.values.size(), emissions);
    }

    void stepBy_data() {
        QTest::addColumn<double>("start");
        QTest::addColumn<int>("flags");
        QTest::addColumn<int>("steps");
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("emissions");

        const double inf = ov::inf;
        // The single step is 0.5 in every row, so one step up from 1 gives 1.5 and three steps
        // down give -0.5.
        QTest::newRow("one step up") << 1.0 << 0 << 1 << false << 1.5 << 1;
        QTest::newRow("three steps down") << 1.0 << 0 << -3 << false << -0.5 << 1;
        QTest::newRow("up arrow") << 1.0 << 0 << 1 << true << 1.5 << 1;
        // Stepping past an infinity wraps to the other one. A zero step from minus infinity also
        // gives infinity.
        QTest::newRow("down from infinity") << inf << 0 << -1 << false << -inf << 1;
        QTest::newRow("up from minus infinity") << -inf << 0 << 1 << false << inf << 1;
        QTest::newRow("no steps from minus infinity") << -inf << 0 << 0 << false << inf << 1;
        // Stepping up from infinity stays at infinity and emits nothing.
        QTest::newRow("up from infinity") << inf << 0 << 1 << false << inf << 0;
        QTest::newRow("down arrow from infinity") << inf << 0 << -1 << true << -inf << 1;
        // NaN has no neighbour to step to, so it stays NaN and emits nothing.
        QTest::newRow("nan stays nan") << ov::nan << 0 << 1 << false << ov::nan << 0;
        // Inverted controls flip the direction for both stepBy and the arrow keys.
        QTest::newRow("inverted up goes down") << 1.0 << int(Inverted) << 1 << false << 0.5 << 1;
        QTest::newRow("inverted up arrow goes down") << 1.0 << int(Inverted) << 1 << true << 0.5 << 1;
        QTest::newRow("inverted up from infinity") << inf << int(Inverted) << 1 << false << -inf << 1;
        QTest::newRow("read-only") << 1.0 << int(ReadOnly) << 1 << false << 1.0 << 0;
        // With correction on, 1 + 0.5 is clamped back to the maximum of 1, so the value does not
        // change and nothing is emitted.
        QTest::newRow("corrected at the maximum")
            << 1.0 << int(RangeZeroToOne | CorrectToNearest) << 1 << false << 1.0 << 0;
    }

    void stepBy() {
        QFETCH(double, start);
        QFETCH(int, flags);
        QFETCH(int, steps);
        QFETCH(bool, byKey);
        QFETCH(double, value);
        QFETCH(int, emissions);

        ovqt::ScalarSpinBox box(nullptr);
        box.setSingleStep(0.5);
        box.setValue(start);
        configure(box, flags);
        Emissions emitted(box);

        if (byKey) {
            QTest::keyClick(&box, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
        } else {
            box.stepBy(steps);
        }

        QCOMPARE(box.value(), value);
        QCOMPARE(emitted.values.size(), emissions);
    }

    // A dialog that swallows Return presses so that its default button stays unclicked: the release still
    // commits the box, which keeps the release to itself, and the dialog stays open. Without the guard the
    // same keys accept the dialog.
    void returnCommitsInsideADialog_data() {
        QTest::addColumn<bool>("guarded");
        QTest::addColumn<int>("key");
        QTest::newRow("guarded Return") << true << int(Qt::Key_Return);
        QTest::newRow("guarded Enter") << true << int(Qt::Key_Enter);
        QTest::newRow("unguarded Return") << false << int(Qt::Key_Return);
    }

    void returnCommitsInsideADialog() {
        QFETCH(bool, guarded);
        QFETCH(int, key);

        // A dialog whose default button accepts it, so an unguarded Return would close it.
        QDialog dialog;
        auto* box = new ovqt::ScalarSpinBox(&dialog);
        auto* ok = new QPushButton("OK", &dialog);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(box);
        layout->addWidget(ok);
        // The counter only watches releases, and the guard, when installed, only takes presses, so
        // the order of the two filters does not change the result.
        dialog.installEventFilter(new ovqt::CallbackFilter(&dialog, &countReturnRelease, &dialog));
        if (guarded) dialog.installEventFilter(new ovqt::CallbackFilter(&dialog, &swallowReturnPress, &dialog));
        // Reset for every row, since the counter is global.
        releasesSeenByDialog = 0;
        dialog.show();
        // The window must be exposed before focus and key events reach the box.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        box->setFocus();
        Emissions emitted(*box);

        typeText(*box, "3.25");
        // keyClick sends a press and then a release. The press is the one that could trigger the
        // default button.
        QTest::keyClick(box, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);

        QCOMPARE(box->value(), 3.25);
        QCOMPARE(box->text(), QString::fromStdString(ov::Operation::str(3.25, box->decimals())));
        QCOMPARE(emitted.values.size(), 1);
        // The guarded dialog stays open and is not accepted. The unguarded one is accepted through
        // its default button, but the box still commits 3.25.
        QCOMPARE(dialog.isVisible(), guarded);
        QCOMPARE(dialog.result() == QDialog::Accepted, !guarded);
        QCOMPARE(releasesSeenByDialog, 0);
    }

    void callbackFilter_data() {
        QTest::addColumn<int>("callback");
        QTest::addColumn<bool>("reached");
        // The integer picks an entry of the callbacks array in the test: 0 for no callback, 1 for
        // consume and 2 for passOn.
        QTest::newRow("consuming callback") << 1 << false;
        QTest::newRow("passing callback") << 2 << true;
        QTest::newRow("no callback") << 0 << true;
    }

    void callbackFilter() {
        QFETCH(int, callback);
        QFETCH(bool, reached);

        EventCounter watched;
        QWidget userWidget;
        // The constructor's callback is left null and set afterwards, which also checks that
        // setCallback alone is enough.
        ovqt::CallbackFilter filter(nullptr, nullptr, &userWidget);
        const ovqt::CallbackFilter::Callback callbacks[] = {nullptr, &consume, &passOn};
        filter.setCallback(callbacks[callback]);
        watched.installEventFilter(&filter);
        // Clears what an earlier row recorded.
        handed = Handed();

        QEvent event(QEvent::User);
        // sendEvent delivers at once, so the counts can be checked on the next line.
        QCoreApplication::sendEvent(&watched, &event);

        // Only the consuming callback keeps the event from the watched object. Without a callback,
        // the filter lets it through.
        QCOMPARE(watched.events, reached ? 1 : 0);
        QCOMPARE(handed.calls, callback == 0 ? 0 : 1);
        if (callback != 0) {
            QCOMPARE(handed.watched, static_cast<QObject*>(&watched));
            QCOMPARE(handed.event, &event);
            QCOMPARE(handed.userWidget, &userWidget);
        }
    }

    void screenshot() {
        QWidget form;
        auto* layout = new QFormLayout(&form);
        const double values[] = {ov::nan, ov::inf, 1.234};
        const char* const labels[] = {"nan", "inf", "1.234"};
        QStringList texts;
        // One box per special case, NaN, infinity and a plain number, each shown with its row
        // label.
        for (int i = 0; i < 3; ++i) {
            auto* box = new ovqt::ScalarSpinBox(&form);
            box->setDecimals(3);
            box->setValue(values[i]);
            layout->addRow(labels[i], box);
            texts.append(box->text());
        }
        QCOMPARE(texts, QStringList({"nan", "inf", "1.234"}));
        // The width is fixed at 220 and the height comes from the size hint, so the screenshot's
        // size depends only on the layout.
        form.resize(220, form.sizeHint().height());
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // saveScreenshot returns the path it wrote, and the check requires that the file exists.
        QVERIFY(QFile::exists(ovqt::test::saveScreenshot(&form, "ScalarSpinBox")));
    }
};

OVQT_TEST_MAIN(ScalarSpinBoxTest)
#include "ScalarSpinBoxTest.moc"
