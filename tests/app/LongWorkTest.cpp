// Long work in the window's thread: a surface at the finest defuzzifier resolution keeps the window answering
// and stops when its window goes or the program quits; an export, and a long text going into a text window,
// stop when the program quits; a menu of a surface window that goes while the menu is open comes to nothing.
#include "Application.h"
#include "EngineController.h"
#include "ImEx.h"
#include "OvdExporter.h"
#include "QtOvinta.h"
#include "RScriptExporter.h"
#include "Settings.h"
#include "Surface.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QAbstractButton>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using Button = QDialogButtonBox::StandardButton;
using ovqt::test::bytesOf;
using ovqt::test::child;
using ovqt::test::ModalResponder;

namespace {

// Every point of the grid defuzzifies: the rule fires wherever a is not 1 and b is not 0. The centroid takes the
// resolution of the settings, since the text names none.
const char* const kFine = R"(Engine: fine
InputVariable: a
  enabled: true
  range: 0.000 1.000
  lock-range: false
  term: low Ramp 1.000 0.000
InputVariable: b
  enabled: true
  range: 0.000 1.000
  lock-range: false
  term: high Ramp 0.000 1.000
InputVariable: c
  enabled: true
  range: 0.000 1.000
  lock-range: false
  term: any Triangle 0.000 0.500 1.000
OutputVariable: z
  enabled: true
  range: 0.000 1.000
  lock-range: false
  aggregation: Maximum
  defuzzifier: Centroid
  default: nan
  lock-previous: false
  term: high Triangle 0.000 0.750 1.000
RuleBlock: rules
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: Minimum
  activation: General
  rule: if a is low and b is high then z is high
)";

ovqt::Application* application() { return static_cast<ovqt::Application*>(QCoreApplication::instance()); }
ovqt::QtOvinta* mainWindow() { return application()->mainWindow(); }

// The window the main window's command has just opened.
template <typename Window>
Window* opened(void (ovqt::QtOvinta::*command)()) {
    (mainWindow()->*command)();
    const QList<Window*> windows = mainWindow()->findChildren<Window*>(QString(), Qt::FindDirectChildrenOnly);
    return windows.isEmpty() ? nullptr : windows.last();
}

// Closes the main window as the Quit command does, from the event loop: the work on the stack sees it between
// its steps. The question "Quit" is answered Yes; then runs after.
void quitMeanwhile(ModalResponder& responder, const std::function<void()>& after = nullptr) {
    responder.answer("Quit", Button::Yes);
    QTimer::singleShot(0, mainWindow(), [after] {
        mainWindow()->onQuit();
        if (after) after();
    });
}

}  // namespace

class LongWorkTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ovqt::test::resetSettings();
        ovqt::Settings().setValue("checkForUpdates", false);
        // The finest resolution the variable editor offers; the program's start gives it to the library.
        ovqt::Settings().setValue("defuzzifierResolution", 10000000);
        _folder = std::make_unique<QTemporaryDir>();
        ovqt::Application::fileToOpen = _folder->filePath("fine.ovl");
        ovqt::test::writeBytes(ovqt::Application::fileToOpen, QByteArray(kFine));
        application()->start();
        QVERIFY(mainWindow() != nullptr);
        const auto* centroid = dynamic_cast<const ov::IntegralDefuzzifier*>(
            mainWindow()->engineController()->engine()->getOutputVariable(0)->getDefuzzifier());
        QVERIFY(centroid != nullptr);
        QCOMPARE(centroid->getResolution(), 10000000);
    }

    void cleanup() {
        // Only the quitting cases end the program; the main window comes back for the next case.
        if (!ovqt::Application::quitting) return;
        ovqt::Application::quitting = false;
        mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mainWindow()));
    }

    // Each point takes a noticeable part of a second, and a column of 256 points many seconds: the window
    // takes its events by time all the same, and the generation stops soon after its window closes or the
    // program quits.
    void generationAnswersAndStops_data() {
        QTest::addColumn<bool>("quit");
        QTest::newRow("window closed") << false;
        QTest::newRow("program quits") << true;
    }
    void generationAnswersAndStops() {
        QFETCH(bool, quit);
        QPointer<ovqt::Surface> surface = opened<ovqt::Surface>(&ovqt::QtOvinta::onSurface);
        QVERIFY(surface);
        QVERIFY(QTest::qWaitForWindowExposed(surface.data()));
        child<QSpinBox>(*surface, "sbx_width")->setValue(8);
        QCOMPARE(child<QSpinBox>(*surface, "sbx_height")->value(), 256);

        // One point at the finest resolution, which the generation cannot divide: the window may wait that long
        // beyond its own turn, never as long as a column of points, on a machine as slow as it may be.
        ov::Engine* engine = mainWindow()->engineController()->engine();
        engine->getInputVariable(0)->setValue(0.5);
        engine->getInputVariable(1)->setValue(0.5);
        QElapsedTimer pointClock;
        pointClock.start();
        engine->process();
        const qint64 point = pointClock.elapsed();
        const qint64 allowed = std::max<qint64>(1000, 3 * point);

        ModalResponder responder;
        QElapsedTimer clock;
        qint64 lastTick = 0;
        qint64 longestWait = 0;
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, [&] {
            const qint64 now = clock.elapsed();
            longestWait = std::max(longestWait, now - lastTick);
            lastTick = now;
            ++ticks;
        });
        qint64 stopAsked = -1;
        QTimer::singleShot(1500, surface.data(), [&] {
            if (!quit) ovqt::test::saveScreenshot(surface.data(), "SurfaceGenerating");
            if (quit) {
                quitMeanwhile(responder, [&] {
                    if (ovqt::Application::quitting) stopAsked = clock.elapsed();
                });
            } else {
                // Held while the generation runs; carried out once it has stopped.
                QVERIFY(!surface->close());
                stopAsked = clock.elapsed();
            }
        });
        // Generating on past its stop, it is stopped the other way: closed, or as at the program's end.
        ovqt::test::Watchdog watchdog(30000, "the generation went on after its stop", [&] {
            ovqt::Application::quitting = true;
            if (surface) surface->close();
        });
        clock.start();
        ticker.start();
        child<QPushButton>(*surface, "btn_generate")->click();
        const qint64 ended = clock.elapsed();
        ticker.stop();
        watchdog.disarm();
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QVERIFY2(stopAsked >= 0, "the stop was not asked during the generation");
        QVERIFY2(
            ended - stopAsked < allowed,
            qPrintable(QString("ended %1 ms after the stop; one point takes %2 ms").arg(ended - stopAsked).arg(point)));
        QVERIFY2(longestWait < allowed,
                 qPrintable(QString("the timer waited %1 ms; one point takes %2 ms").arg(longestWait).arg(point)));
        // Ticks came between the points, not only before the generation began.
        QVERIFY2(ticks > 1, qPrintable(QString("%1 ticks").arg(ticks)));
        QCOMPARE(responder.pending(), 0);
        if (quit) {
            QVERIFY(!mainWindow()->isVisible());
            // The window goes with the main window at the program's end; the part of a grid is dropped.
            QVERIFY(surface);
            QVERIFY(surface->grid().empty());
            QVERIFY(surface->image().isNull());
            QVERIFY(child<QPushButton>(*surface, "btn_generate")->isEnabled());
            delete surface.data();
        } else {
            QTRY_VERIFY(!surface);
        }
        QVERIFY(QApplication::overrideCursor() == nullptr);
    }

    // Quitting during an export of many rows to a file ends it as its Cancel would: the old file stays whole
    // and no other file is left.
    void exportStopsWhenTheProgramQuits_data() {
        QTest::addColumn<bool>("script");
        QTest::addColumn<QString>("endBox");
        QTest::newRow("dataset window") << false << "Ovinta Dataset (OVD)";
        QTest::newRow("R script window") << true << "R Surface Script Exporter";
    }
    void exportStopsWhenTheProgramQuits() {
        QFETCH(bool, script);
        QFETCH(QString, endBox);
        QWidget* window = script
                              ? static_cast<QWidget*>(opened<ovqt::RScriptExporter>(&ovqt::QtOvinta::onExportToRScript))
                              : opened<ovqt::OvdExporter>(&ovqt::QtOvinta::onExportToOvd);
        QVERIFY(window != nullptr);
        QTemporaryDir folder;
        const QString path = folder.filePath(script ? "surface.R" : "data.ovd");
        const QByteArray old("the user's only copy\n");
        ovqt::test::writeBytes(path, old);
        child<QLineEdit>(*window, "led_to_file")->setText(path);
        child<QSpinBox>(*window, "sbx_input_values")->setValue(999999999);

        ModalResponder responder;
        responder.answer("Exporting", [&](QWidget*) { quitMeanwhile(responder); });
        responder.answer(endBox, Button::Ok);
        // Exporting on after the program quit, it is ended by its Cancel.
        ovqt::test::Watchdog watchdog(30000, "the export went on after the program quit",
                                      ovqt::test::cancelProgressDialogs);
        QElapsedTimer clock;
        clock.start();
        child<QPushButton>(*window, script ? "btn_export" : "btnExport")->click();
        const qint64 ended = clock.elapsed();
        watchdog.disarm();
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QCOMPARE(responder.pending(), 0);
        QVERIFY(!mainWindow()->isVisible());
        QVERIFY(responder.seen().last().header.contains("Export cancelled: no file was written."));
        // Far below the hours the export would take.
        QVERIFY2(ended < 10000, qPrintable(QString::number(ended)));
        QCOMPARE(bytesOf(path), old);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QFileInfo(path).fileName()});
        QVERIFY(QApplication::overrideCursor() == nullptr);
        delete window;
    }

    // Quitting while a long text goes into a new text window ends it as its Cancel would: no window is left.
    void textStopsWhenTheProgramQuits() {
        QString text;
        for (int i = 0; i < 1000000; ++i) text += QString("row %1 of the text\n").arg(i);
        ModalResponder responder;
        responder.answer("Exporting", [&](QWidget*) { quitMeanwhile(responder); });
        QElapsedTimer clock;
        clock.start();
        const QPointer<ovqt::ImEx> window = ovqt::ImEx::showExport(ovqt::ImEx::Ovd, text, mainWindow(), false);
        const qint64 ended = clock.elapsed();

        QCOMPARE(responder.pending(), 0);
        QVERIFY(!mainWindow()->isVisible());
        QVERIFY(window.isNull());
        QVERIFY(mainWindow()->findChildren<ovqt::ImEx*>().isEmpty());
        // Far below the time the whole text takes.
        QVERIFY2(ended < 10000, qPrintable(QString::number(ended)));
    }

    // The window goes while the menu of one of its tool buttons is open (deleted at once, or closed and so
    // deleted later): the menu goes with it, and nothing is done to the window afterwards.
    void menuOutlivedByNothing_data() {
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<bool>("closed");
        QTest::newRow("options, deleted") << QByteArray("btn_options") << false;
        QTest::newRow("options, closed") << QByteArray("btn_options") << true;
        QTest::newRow("input values, deleted") << QByteArray("btn_inputs") << false;
        QTest::newRow("input values, closed") << QByteArray("btn_inputs") << true;
    }
    void menuOutlivedByNothing() {
        QFETCH(QByteArray, button);
        QFETCH(bool, closed);
        QPointer<ovqt::Surface> surface = opened<ovqt::Surface>(&ovqt::QtOvinta::onSurface);
        QVERIFY(surface);
        QVERIFY(QTest::qWaitForWindowExposed(surface.data()));
        QPointer<QMenu> menu;
        bool menuSeen = false;
        bool menuOutlived = false;
        QElapsedTimer clock;
        // Once the window has gone (a closed one is deleted by the menu's loop), a menu still open is chosen from.
        QTimer afterwards;
        afterwards.setInterval(10);
        connect(&afterwards, &QTimer::timeout, [&] {
            if (surface && clock.elapsed() < 5000) return;
            afterwards.stop();
            if (!menu) return;
            // A choice made now would act on the window that went.
            menuOutlived = true;
            if (button == "btn_options")
                ovqt::test::chooseEntry(menu, "hide controls");
            else
                menu->close();
        });
        QTimer::singleShot(0, [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            menuSeen = !menu.isNull();
            if (closed)
                surface->close();
            else
                delete surface.data();
            clock.start();
            afterwards.start();
        });
        child<QToolButton>(*surface, button.constData())->click();
        QTRY_VERIFY(!surface);
        QVERIFY(menuSeen);
        QVERIFY(!menuOutlived);
        QVERIFY(!menu);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> _folder;
};

OVQT_TEST_MAIN(LongWorkTest)
#include "LongWorkTest.moc"
