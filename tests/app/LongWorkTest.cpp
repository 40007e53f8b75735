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

#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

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

        // One point at the finest resolution, which the generation cannot divide, in the processor time of this
        // build: the window's thread may work that long beyond its own turn, never as long as a column of points.
        ov::Engine* engine = mainWindow()->engineController()->engine();
        engine->getInputVariable(0)->setValue(0.5);
        engine->getInputVariable(1)->setValue(0.5);
        const qint64 pointStarted = ovqt::test::threadProcessorMilliseconds();
        engine->process();
        const qint64 point = ovqt::test::threadProcessorMilliseconds() - pointStarted;
        const qint64 allowed = std::max<qint64>(ovqt::test::eventGapBound(), 3 * point);

        ModalResponder responder;
        ovqt::test::EventGaps gaps;
        bool stopAsked = false;
        ovqt::test::ThreadTime stoppedAt;
        QTimer::singleShot(1500, surface.data(), [&] {
            if (!quit) ovqt::test::saveScreenshot(surface.data(), "SurfaceGenerating");
            if (quit) {
                quitMeanwhile(responder, [&] {
                    stopAsked = ovqt::Application::quitting;
                    stoppedAt = ovqt::test::ThreadTime::now();
                });
            } else {
                // Held while the generation runs; carried out once it has stopped.
                QVERIFY(!surface->close());
                stopAsked = true;
                stoppedAt = ovqt::test::ThreadTime::now();
            }
        });
        // Generating on past its stop, it is stopped the other way: closed, or as at the program's end.
        ovqt::test::Watchdog watchdog("the generation went on after its stop", [&] {
            ovqt::Application::quitting = true;
            if (surface) surface->close();
        });
        gaps.start();
        child<QPushButton>(*surface, "btn_generate")->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        gaps.stop();
        watchdog.disarm();
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QVERIFY2(stopAsked, "the stop was not asked during the generation");
        const QString onePoint = QString(" (one point takes %1 ms)").arg(point);
        const QString late = ovqt::test::beyondBound(ended - stoppedAt, allowed, "from the stop to the end" + onePoint);
        QVERIFY2(late.isEmpty(), qPrintable(late));
        const QString waited = ovqt::test::beyondBound(gaps.longest(), allowed, "the timer waited" + onePoint);
        QVERIFY2(waited.isEmpty(), qPrintable(waited));
        // Ticks came between the points, not only before the generation began.
        QVERIFY2(gaps.ticks() > 1, qPrintable(QString("%1 ticks").arg(gaps.ticks())));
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
            OVQT_TRY_VERIFY(!surface);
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
        ovqt::test::Watchdog watchdog("the export went on after the program quit", ovqt::test::cancelProgressDialogs);
        const ovqt::test::ThreadTime started = ovqt::test::ThreadTime::now();
        child<QPushButton>(*window, script ? "btn_export" : "btnExport")->click();
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();
        watchdog.disarm();
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));

        QCOMPARE(responder.pending(), 0);
        QVERIFY(!mainWindow()->isVisible());
        QVERIFY(responder.seen().last().header.contains("Export cancelled: no file was written."));
        // The progress shows at once: from the click to the end, far below the hours the export would take.
        const QString late =
            ovqt::test::beyondBound(ended - started, ovqt::test::cancelBound(), "from the click to the end");
        QVERIFY2(late.isEmpty(), qPrintable(late));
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
        const ovqt::test::ThreadTime started = ovqt::test::ThreadTime::now();
        const QPointer<ovqt::ImEx> window = ovqt::ImEx::showExport(ovqt::ImEx::Ovd, text, mainWindow(), false);
        const ovqt::test::ThreadTime ended = ovqt::test::ThreadTime::now();

        QCOMPARE(responder.pending(), 0);
        QVERIFY(!mainWindow()->isVisible());
        QVERIFY(window.isNull());
        QVERIFY(mainWindow()->findChildren<ovqt::ImEx*>().isEmpty());
        // Far below the time the whole text takes.
        const QString late =
            ovqt::test::beyondBound(ended - started, ovqt::test::shownThenStoppedBound(), "from the start to the end");
        QVERIFY2(late.isEmpty(), qPrintable(late));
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
            if (surface && clock.elapsed() < ovqt::test::kFrozenMilliseconds) return;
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
        QVERIFY(menuSeen);
        // A closed window goes by itself; the test deleted the other.
        if (closed) OVQT_TRY_VERIFY(!surface);
        QVERIFY(!menuOutlived);
        QVERIFY(!menu);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
    }

private:
    std::unique_ptr<QTemporaryDir> _folder;
};

OVQT_TEST_MAIN(LongWorkTest)
#include "LongWorkTest.moc"
