// The main window's commands: exports to the text window, the code window and the tool windows with their
// lifetimes, help and information boxes, closing with its questions, and the stored geometry and tool bar.
#include "Benchmark.h"
#include "BenchmarkThread.h"
#include "Colors.h"
#include "EngineController.h"
#include "ImEx.h"
#include "Links.h"
#include "MenuToolBar.h"
#include "MessageBox.h"
#include "OvdExporter.h"
#include "QtOvinta.h"
#include "RScriptExporter.h"
#include "RuleBlockController.h"
#include "RuleBlocks.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "Simulation.h"
#include "Surface.h"
#include "VariableController.h"
#include "VariableEditor.h"
#include "Variables.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/CppExporter.h"
#include "ov/imex/FclExporter.h"
#include "ov/imex/FisExporter.h"
#include "ov/imex/JavaExporter.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <memory>

using Button = QDialogButtonBox::StandardButton;
using Writer = std::function<std::string(const ov::Engine*)>;
// Registers the std::function type with Qt's meta-type system, which the data columns and QFETCH
// in exports need before a Writer can be stored in a test row.
Q_DECLARE_METATYPE(Writer)
using ovqt::test::bytesOf;
using ovqt::test::ModalResponder;
using ovqt::test::UrlRecorder;

namespace {

// Writes the engine as OVL with two-space indent and newline separators. Comparing two such texts
// shows any change anywhere in the engine as a text difference, which is how the terms case checks
// that the engine stayed as it was.
QString ovlOf(const ov::Engine* engine) { return QString::fromStdString(ov::OvlExporter("  ", "\n").toString(engine)); }

// Each call imports the heater fixture anew and returns a fresh engine named "heater". The cases
// hand it to setEngine straight away and never share one engine between two main windows.
ov::Engine* heater() {
    QFile file(ovqt::test::fixture("heater.ovl"));
    file.open(QIODevice::ReadOnly);
    // The whole file is read and imported as OVL with newline separators.
    return ov::OvlImporter("\n").fromString(file.readAll().toStdString());
}

// One rule joins its propositions with both "and" and "or", which FIS cannot write.
const char* const mixedConnectors =
    "Engine: mixed\n"
    "InputVariable: a\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.500 1.000\n"
    "InputVariable: b\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.500 1.000\n"
    "InputVariable: c\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.500 1.000\n"
    "OutputVariable: y\n  range: 0.000 1.000\n  aggregation: Maximum\n  defuzzifier: Centroid 100\n"
    "  term: high Triangle 0.000 0.500 1.000\n"
    "RuleBlock: rules\n  conjunction: Minimum\n  disjunction: Maximum\n  implication: Minimum\n"
    "  activation: General\n  rule: if a is low and b is low or c is low then y is high\n";

// Runs the slot as an action would: through the event loop, so that what escapes it reaches the application.
void dispatch(QObject* receiver, const char* slot) {
    // Queued, the slot does not run inside this call but only when the event loop next delivers
    // posted events. Callers therefore wait afterwards with OVQT_TRY_COMPARE or OVQT_TRY_VERIFY,
    // which turn the loop. invokeMethod returns false when no slot of that name exists, and the
    // QVERIFY then fails the case.
    QVERIFY(QMetaObject::invokeMethod(receiver, slot, Qt::QueuedConnection));
}

// The offscreen platform moves a window whose left or top edge would hide its 2-pixel frame by that frame.
QRect placedByPlatform(QRect rectangle) {
    // Each edge is adjusted on its own. The first-start rectangle (0, 0, 800, 600) becomes (2, 2,
    // 800, 600), the centred default (-112, -100) becomes (-110, -98), and (10, 20) stays as it
    // is.
    if (rectangle.left() < 2) rectangle.translate(2, 0);
    if (rectangle.top() < 2) rectangle.translate(0, 2);
    return rectangle;
}

template <typename T>
QList<T*> windowsOf(QWidget* parent) {
    // Only direct children are found, so a window parented to another widget is not counted. The
    // list follows the order in which the widgets became children of the parent, which lets
    // callers take at(0) as the first window a command opened.
    return parent->findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
}

// Two commands give two windows, each with the engine as it was when it opened.
template <typename Window>
void onePerCommand(const char* slot, const std::function<std::string(Window*)>& engineName) {
    // The main window is made on the stack here, so it and the windows it still parents go when
    // this helper returns.
    ovqt::QtOvinta window;
    window.setEngine(heater());
    // A direct connection runs the slot inside this call, so the window it opens already exists
    // when invokeMethod returns.
    QVERIFY(QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection));
    // The main engine is renamed between the two commands. A window that showed the main engine
    // itself, and not the engine it got when it opened, would report "renamed" for both windows.
    window.engineController()->engine()->setName("renamed");
    QVERIFY(QMetaObject::invokeMethod(&window, slot, Qt::DirectConnection));
    const QList<Window*> windows = windowsOf<Window>(&window);
    QCOMPARE(windows.size(), 2);
    QCOMPARE(engineName(windows.at(0)), std::string("heater"));
    QCOMPARE(engineName(windows.at(1)), std::string("renamed"));
    QVERIFY(windows.at(0)->isVisible() && windows.at(0)->isWindow());
    QPointer<Window> first = windows.at(0);
    // close only posts the window's deletion. Delivering the DeferredDelete events at once makes
    // it happen now, so the QPointer must already be null and just one window is left.
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!first);
    QCOMPARE(windowsOf<Window>(&window).size(), 1);
}

// The number of top-level widgets once the windows waiting to be deleted are gone.
int topLevelWidgets() {
    // Windows that were closed and wait for a deferred deletion would still be counted. Delivering
    // those events first makes the count hold only the widgets that are really left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return QApplication::topLevelWidgets().size();
}

// The one visible top-level widget that is not in the earlier list; null when there is none or more than one.
QWidget* newWindow(const QWidgetList& before) {
    // A window counts only when it is visible and absent from the earlier list. When a second such
    // window turns up, the helper gives null, so a case never picks the wrong one of two new
    // windows.
    QWidget* found = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!before.contains(widget) && widget->isVisible()) {
            if (found != nullptr) return nullptr;
            found = widget;
        }
    }
    return found;
}

}  // namespace

// Each case builds its own QtOvinta, usually with the heater engine. It reaches the commands by
// their slot names and watches the windows that result through QPointer, which becomes null once a
// window has been deleted.
class MainWindowCommandsTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before each case, including each data row. Every case therefore starts from reset
    // settings and an empty temporary folder of its own.
    void init() {
        ovqt::test::resetSettings();
        // Replacing the unique_ptr deletes the previous case's folder together with the files in
        // it.
        _folder = std::make_unique<QTemporaryDir>();
    }

    void exports_data() {
        // The language number of each row is compared with ImEx::language(), and the title is
        // built from languageName of that same number.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<int>("language");
        QTest::addColumn<bool>("usingNamespace");
        QTest::addColumn<Writer>("writer");
        // Each Writer builds the expected text with the library exporter, using the arguments that
        // the command's output must match.
        QTest::newRow("OVL") << QByteArray("onExportToOvl") << 1 << false
                             << Writer([](const ov::Engine* e) { return ov::OvlExporter("  ", "\n").toString(e); });
        QTest::newRow("C++") << QByteArray("onExportToCpp") << 3 << false
                             << Writer([](const ov::Engine* e) { return ov::CppExporter(false, true).toString(e); });
        QTest::newRow("C++ using namespace")
            << QByteArray("onExportToCpp") << 3 << true
            << Writer([](const ov::Engine* e) { return ov::CppExporter(true, true).toString(e); });
        QTest::newRow("Java") << QByteArray("onExportToJava") << 4 << false
                              << Writer([](const ov::Engine* e) { return ov::JavaExporter(true).toString(e); });
        QTest::newRow("FIS") << QByteArray("onExportToFis") << 5 << false
                             << Writer([](const ov::Engine* e) { return ov::FisExporter().toString(e); });
        QTest::newRow("FCL") << QByteArray("onExportToFcl") << 6 << false
                             << Writer([](const ov::Engine* e) { return ov::FclExporter("  ").toString(e); });
    }
    void exports() {
        QFETCH(QByteArray, slot);
        QFETCH(int, language);
        QFETCH(bool, usingNamespace);
        QFETCH(Writer, writer);
        // The C++ rows differ only in this setting. The "using namespace" row expects the
        // command's text to equal CppExporter(true, true), and the other row expects
        // CppExporter(false, true).
        ovqt::Settings().setValue("ImEx/CppExporter.usingNamespace", usingNamespace);
        ovqt::QtOvinta window;
        window.setEngine(heater());
        // Dispatched through the event loop, so the window appears only during the following wait.
        dispatch(&window, slot.constData());
        OVQT_TRY_COMPARE(windowsOf<ovqt::ImEx>(&window).size(), 1);
        ovqt::ImEx* imex = windowsOf<ovqt::ImEx>(&window).first();
        QCOMPARE(imex->language(), language);
        QCOMPARE(imex->title(), "Export to " + ovqt::ImEx::languageName(language));
        // The window must hold exactly what the library writes for the engine the main window
        // holds at this point.
        QCOMPARE(imex->text(), QString::fromStdString(writer(window.engineController()->engine())));
        QVERIFY(imex->isVisible());
        QVERIFY(!imex->isModal());
        // Shown as a tool window that is not modal, so the main window stays usable beside it.
        QVERIFY(imex->windowFlags().testFlag(Qt::Tool));
        // This check makes sure the row really tests the setting: the text with the namespace
        // setting differs from what CppExporter writes with its default arguments.
        if (usingNamespace) {
            QVERIFY(imex->text() !=
                    QString::fromStdString(ov::CppExporter().toString(window.engineController()->engine())));
        }
    }

    // The FIS exporter throws for the mixed rule. Dispatched through the event loop, the exception
    // reaches the application, which shows it in an "Internal Error" box, and no text window is
    // opened.
    void fisExportOfMixedConnectorsIsAnInternalError() {
        ovqt::QtOvinta window;
        window.setEngine(ov::OvlImporter("\n").fromString(mixedConnectors));
        ModalResponder responder;
        // The box is modal, so the responder closes it with Ok; without an answer the case would
        // wait on it.
        responder.answer("Internal Error", Button::Ok);
        dispatch(&window, "onExportToFis");
        OVQT_TRY_COMPARE(responder.pending(), 0);
        // The box body begins with the library's own exporter message, shown in full whenever the
        // check fails.
        QVERIFY2(responder.seen().first().body.startsWith(
                     "[exporter error] fis files do not support rules with different connectors"),
                 qPrintable(responder.seen().first().body));
        QVERIFY(windowsOf<ovqt::ImEx>(&window).isEmpty());
    }

    // Each window keeps the engine it was given; closing one deletes it.
    void engineWindowsAreOnePerCommand() {
        // Benchmark hands out its engine by reference, while the other windows hand out a pointer,
        // so each lambda reads the name in its own way.
        onePerCommand<ovqt::Surface>("onSurface", [](ovqt::Surface* w) { return w->engine()->getName(); });
        onePerCommand<ovqt::Benchmark>("onBenchmark", [](ovqt::Benchmark* w) { return w->engine().getName(); });
        onePerCommand<ovqt::OvdExporter>("onExportToOvd", [](ovqt::OvdExporter* w) { return w->engine()->getName(); });
        onePerCommand<ovqt::RScriptExporter>("onExportToRScript",
                                             [](ovqt::RScriptExporter* w) { return w->engine()->getName(); });
    }

    // A second onColors command deletes the first Colors window at once, since no posted events
    // run between the commands. The main window then parents the single new one.
    void colorsWindowIsReplacedAndRedrawsTheViews() {
        ovqt::QtOvinta window;
        window.setEngine(heater());
        window.onColors();
        QPointer<ovqt::Colors> first = window.colorsWindow();
        QVERIFY(first && first->isVisible() && first->isWindow());
        window.onColors();
        QVERIFY(!first);
        QCOMPARE(windowsOf<ovqt::Colors>(&window).size(), 1);
        ovqt::Colors* colors = window.colorsWindow();
        QCOMPARE(colors->parentWidget(), &window);
        QVERIFY(colors->isVisible());

        // Views of the engine controller are looked up by type. Emitting changedColors makes the
        // controller rebuild them, so the view found here is deleted, after a wait, and a new
        // VariableController takes its place.
        QPointer<ovqt::VariableController> view = window.engineController()->findChild<ovqt::VariableController*>();
        QVERIFY(view);
        emit colors->changedColors();
        OVQT_TRY_VERIFY(!view);
        QVERIFY(window.engineController()->findChild<ovqt::VariableController*>());
    }

    // While the simulation window is visible, a second command gives back the same window. Once it
    // has been closed it only hides, and the next command replaces it with a new window on the
    // same engine controller, deleting the hidden one.
    void simulationIsReusedWhileVisible() {
        ovqt::QtOvinta window;
        window.setEngine(heater());
        window.onSimulation();
        QPointer<ovqt::Simulation> first = window.simulationWindow();
        QVERIFY(first && first->isVisible());
        QCOMPARE(first->engineController(), window.engineController());
        window.onSimulation();
        QCOMPARE(window.simulationWindow(), first.data());
        first->close();
        QVERIFY(first && !first->isVisible());
        window.onSimulation();
        QVERIFY(!first);
        QVERIFY(window.simulationWindow()->isVisible());
        QCOMPARE(window.simulationWindow()->engineController(), window.engineController());
        QCOMPARE(windowsOf<ovqt::Simulation>(&window).size(), 1);
    }

    // Every tool window open and a benchmark running: the main window takes them all with it.
    void deletedWithEveryToolWindowOpen() {
        // Made on the heap so that the deletion of the main window can be watched through the
        // QPointers.
        auto* window = new ovqt::QtOvinta;
        window->setEngine(heater());
        // Nine commands, each of which opens a window in a direct call.
        for (const char* slot : {"onCode", "onTerms", "onSurface", "onBenchmark", "onExportToOvd", "onExportToRScript",
                                 "onSimulation", "onColors", "onExportToOvl"}) {
            QVERIFY(QMetaObject::invokeMethod(window, slot, Qt::DirectConnection));
        }
        ovqt::Benchmark* benchmark = windowsOf<ovqt::Benchmark>(window).first();
        // A million runs keep the benchmark thread busy long past the deletion below, so the
        // deletion meets a running thread.
        benchmark->findChild<QSpinBox*>("sbx_runs")->setValue(1000000);
        benchmark->findChild<QPushButton*>("btn_start")->click();
        OVQT_TRY_VERIFY(benchmark->thread()->isRunning());

        // Only the children that are windows are kept, each as a QPointer, so every one of them
        // can be checked for deletion afterwards.
        QList<QPointer<QWidget>> windows;
        for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            if (child->isWindow()) windows.append(child);
        }
        // At least one window per command.
        QVERIFY(windows.size() >= 9);
        QPointer<ovqt::BenchmarkThread> thread = benchmark->thread();
        // Deleting the main window must take the running benchmark's thread and every tool window
        // with it, each within this very call.
        delete window;
        QVERIFY(!thread);
        for (const QPointer<QWidget>& child : windows) QVERIFY(!child);
        // Events posted while the main window was being deleted are delivered here, while the case
        // is still running.
        QCoreApplication::processEvents();
    }

    // A window made anew per command goes however it is closed, so opening and closing it again and again
    // leaves nothing behind.
    void toolWindowsGiveTheirMemoryBackWhenClosed_data() {
        // Each row names the command and the way its window is closed. "Cancel" appears only for
        // the import, whose window is modal and never outlives its command.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("closing");
        QTest::newRow("surface") << QByteArray("onSurface") << "title bar";
        QTest::newRow("benchmark") << QByteArray("onBenchmark") << "title bar";
        QTest::newRow("dataset") << QByteArray("onExportToOvd") << "title bar";
        QTest::newRow("R script") << QByteArray("onExportToRScript") << "title bar";
        QTest::newRow("terms by Ok") << QByteArray("onTerms") << "Ok";
        QTest::newRow("terms by Escape") << QByteArray("onTerms") << "Escape";
        QTest::newRow("terms by title bar") << QByteArray("onTerms") << "title bar";
        QTest::newRow("OVL by Ok") << QByteArray("onExportToOvl") << "Ok";
        QTest::newRow("C++ by Escape") << QByteArray("onExportToCpp") << "Escape";
        QTest::newRow("Java by title bar") << QByteArray("onExportToJava") << "title bar";
        QTest::newRow("FIS by Ok") << QByteArray("onExportToFis") << "Ok";
        QTest::newRow("FCL by Escape") << QByteArray("onExportToFcl") << "Escape";
        QTest::newRow("import") << QByteArray("onImportFromOvl") << "Cancel";
    }
    void toolWindowsGiveTheirMemoryBackWhenClosed() {
        QFETCH(QByteArray, slot);
        QFETCH(QString, closing);
        ovqt::QtOvinta window;
        window.setEngine(heater());
        // The count before the first round is the baseline. Each of the twenty rounds must come
        // back to it, so a single window kept per round fails at once.
        const int before = topLevelWidgets();
        for (int cycle = 0; cycle < 20; ++cycle) {
            if (closing == "Cancel") {
                // The import window runs modally for the time of the command.
                ModalResponder responder;
                // The modal import box is answered with Cancel from inside the command.
                // invokeMethod therefore returns only after the box has closed, and nothing new is
                // left to look for.
                responder.answer("Import from Ovinta Language (OVL)", Button::Cancel);
                QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
                QCOMPARE(responder.pending(), 0);
                continue;
            }
            const QWidgetList shown = QApplication::topLevelWidgets();
            QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
            // The window the command just opened, found as the only new visible top-level widget.
            QPointer<QWidget> opened = newWindow(shown);
            QVERIFY(opened);
            // Parented to the main window, so it would also go with the main window.
            QCOMPARE(opened->parentWidget(), &window);
            if (closing == "Ok") {
                // The Ok of the window's own buttonBox closes it.
                opened->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
            } else if (closing == "Escape") {
                // Escape closes the dialog without Ok.
                QTest::keyClick(opened, Qt::Key_Escape);
            } else {
                QVERIFY(opened->close());
            }
            // The window must be hidden at once. Counting flushes the deferred deletions, and only
            // after that must the QPointer be null; the order of these checks matters.
            QVERIFY(!opened->isVisible());
            QCOMPARE(topLevelWidgets(), before);
            QVERIFY(!opened);
        }
        QCOMPARE(topLevelWidgets(), before);
    }

    // Windows open, closed and waiting to be deleted, closed and deleted, a benchmark running in an open window and
    // one stopped by closing its window: the main window's end takes what is left, each once.
    void deletedWithToolWindowsOpenAndClosed() {
        // On the heap so that its deletion can be done and watched in the middle of the case.
        auto* window = new ovqt::QtOvinta;
        window->setEngine(heater());
        // Seven commands opened three times give twenty-one windows, stored copy by copy. Command
        // k of copy c sits at 7 * c + k, so the benchmark of the second copy is at 7 + 2 = 9.
        const QList<const char*> commands = {"onTerms",           "onSurface",     "onBenchmark",  "onExportToOvd",
                                             "onExportToRScript", "onExportToOvl", "onExportToFcl"};
        QList<QPointer<QWidget>> windows;
        for (int copy = 0; copy < 3; ++copy) {
            for (const char* command : commands) {
                const QWidgetList shown = QApplication::topLevelWidgets();
                QVERIFY(QMetaObject::invokeMethod(window, command, Qt::DirectConnection));
                windows.append(newWindow(shown));
                QVERIFY(windows.last());
            }
        }
        const int kinds = commands.size();
        // The first copy closed and deleted, the second closed and not yet deleted, the third open.
        for (int i = 0; i < kinds; ++i) QVERIFY(windows.at(i)->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < kinds; ++i) QVERIFY(!windows.at(i));

        // Two benchmarks are left, those of the second and the third copy, since the first copy's
        // benchmark has been deleted.
        const QList<ovqt::Benchmark*> benchmarks = windowsOf<ovqt::Benchmark>(window);
        QCOMPARE(benchmarks.size(), 2);
        QList<QPointer<ovqt::BenchmarkThread>> threads;
        for (ovqt::Benchmark* benchmark : benchmarks) {
            benchmark->findChild<QSpinBox*>("sbx_runs")->setValue(1000000);
            benchmark->findChild<QPushButton*>("btn_start")->click();
            // Each thread is kept as a QPointer to check afterwards that the main window's end
            // deleted it.
            threads.append(benchmark->thread());
        }
        // Waits until both threads really run before the second copy is closed.
        for (ovqt::Benchmark* benchmark : benchmarks) OVQT_TRY_VERIFY(benchmark->thread()->isRunning());
        // The second copy is closed, and no posted events run after that. These windows are
        // hidden, but their deletion is only waiting.
        for (int i = kinds; i < 2 * kinds; ++i) QVERIFY(windows.at(i)->close());
        // The second copy's benchmark, at 7 + 2, is closed while its thread runs, hidden and not
        // yet gone.
        QVERIFY(windows.at(kinds + 2) && !windows.at(kinds + 2)->isVisible());

        // Deleting the main window must take the fourteen windows still alive, open or waiting,
        // and both threads, each exactly once.
        delete window;
        for (const QPointer<QWidget>& child : windows) QVERIFY(!child);
        for (const QPointer<ovqt::BenchmarkThread>& thread : threads) QVERIFY(!thread);
        // Delivers whatever deletions the teardown posted before the next case begins.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A benchmark stopped by closing its window ends the run in hand and goes with the window.
    void closingARunningBenchmarkStopsIt() {
        // One benchmark on the stack with a run long enough that it still runs when its window
        // closes.
        ovqt::QtOvinta window;
        window.setEngine(heater());
        window.onBenchmark();
        QPointer<ovqt::Benchmark> benchmark = windowsOf<ovqt::Benchmark>(&window).first();
        benchmark->findChild<QSpinBox*>("sbx_runs")->setValue(1000000);
        benchmark->findChild<QPushButton*>("btn_start")->click();
        OVQT_TRY_VERIFY(benchmark->thread()->isRunning());
        QPointer<ovqt::BenchmarkThread> thread = benchmark->thread();
        // The close is accepted even though the thread runs. Once the deferred deletion has been
        // delivered, both the window and its thread are gone.
        QVERIFY(benchmark->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!benchmark);
        QVERIFY(!thread);
    }

    // A tool window closed while its own handler takes events between steps of its work stays until the work has
    // ended, then closes and goes: deleted at once, it would be freed under that handler.
    void closedWhileWorkingClosesOnceDone_data() {
        // The surface row has no end box, since a generation shows none. The exporter rows name
        // the box that reports the end of the export and the button that starts it.
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("endBox");
        QTest::addColumn<QByteArray>("button");
        QTest::newRow("surface generating") << QByteArray("onSurface") << QString() << QByteArray("btn_generate");
        QTest::newRow("dataset exporting")
            << QByteArray("onExportToOvd") << "Ovinta Dataset (OVD)" << QByteArray("btnExport");
        QTest::newRow("R script exporting")
            << QByteArray("onExportToRScript") << "R Surface Script Exporter" << QByteArray("btn_export");
    }
    void closedWhileWorkingClosesOnceDone() {
        QFETCH(QByteArray, slot);
        QFETCH(QString, endBox);
        QFETCH(QByteArray, button);
        ovqt::QtOvinta window;
        window.setEngine(heater());
        const QWidgetList shown = QApplication::topLevelWidgets();
        QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
        QPointer<QWidget> tool = newWindow(shown);
        QVERIFY(tool);
        bool stayedOpen = false;
        // stayedOpen turns true only when close is refused and the window is still shown, that is,
        // when the close is held back while the work goes on.
        const auto closeMeanwhile = [&] { stayedOpen = !tool->close() && tool->isVisible(); };
        ModalResponder responder;
        if (endBox.isEmpty()) {
            // A 64 by 64 grid takes more than one column of points, so events get through between
            // columns.
            ovqt::test::child<QSpinBox>(*tool, "sbx_width")->setValue(64);
            ovqt::test::child<QSpinBox>(*tool, "sbx_height")->setValue(64);
            // Taken by the events that the generation lets through after its first column.
            QTimer::singleShot(0, tool.data(), closeMeanwhile);
        } else {
            // To a file first, so that the count asks nothing.
            ovqt::test::child<QLineEdit>(*tool, "led_to_file")->setText(_folder->filePath("rows"));
            // So many input values that the export runs long enough to be interrupted by the
            // Cancel.
            ovqt::test::child<QSpinBox>(*tool, "sbx_input_values")->setValue(999999999);
            // When the progress box appears, the close is tried first. Then the first push button
            // the box holds is clicked, ending the export as its Cancel.
            responder.answer("Exporting", [&](QWidget* box) {
                closeMeanwhile();
                box->findChild<QPushButton*>()->click();
            });
            // The box that reports the end of the export is closed with Ok.
            responder.answer(endBox, Button::Ok);
        }
        // Working on past its Cancel or its end, the work is ended as at the program's end.
        ovqt::test::Watchdog watchdog("the work went on", [] { ovqt::Application::quitting = true; });
        ovqt::test::child<QPushButton>(*tool, button.constData())->click();
        watchdog.disarm();
        // Reset whether or not the watchdog fired, so that later cases do not start as if the
        // program were quitting.
        ovqt::Application::quitting = false;
        QVERIFY2(!watchdog.fired(), qPrintable(watchdog.message()));
        QVERIFY(stayedOpen);
        QCOMPARE(responder.pending(), 0);
        // The held close is carried out once the work has ended, and the window's deletion then
        // comes during the wait.
        OVQT_TRY_VERIFY(!tool);
    }

    // A text shown by a window that goes once closed stays open for the user still reading it, and goes only when
    // it is closed itself.
    void shownTextOutlivesTheWindowThatShowedIt_data() {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QByteArray>("button");
        QTest::addColumn<int>("language");
        // The language numbers come from the ImEx enum and are compared with the text window's
        // language().
        QTest::newRow("dataset") << QByteArray("onExportToOvd") << QByteArray("btnExport") << int(ovqt::ImEx::Ovd);
        QTest::newRow("R script") << QByteArray("onExportToRScript") << QByteArray("btn_export")
                                  << int(ovqt::ImEx::RScript);
        QTest::newRow("terms as OVL") << QByteArray("onTerms") << QByteArray("btn_ovl") << int(ovqt::ImEx::Ovl);
    }
    void shownTextOutlivesTheWindowThatShowedIt() {
        QFETCH(QByteArray, slot);
        QFETCH(QByteArray, button);
        QFETCH(int, language);
        ovqt::QtOvinta window;
        window.setEngine(heater());
        // The first list lets the tool window be found. The second, taken after it, lets the text
        // window that the button opens be told apart from the tool.
        QWidgetList shown = QApplication::topLevelWidgets();
        QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
        QPointer<QWidget> tool = newWindow(shown);
        QVERIFY(tool);
        shown = QApplication::topLevelWidgets();
        ovqt::test::child<QPushButton>(*tool, button.constData())->click();
        QPointer<ovqt::ImEx> text = qobject_cast<ovqt::ImEx*>(newWindow(shown));
        QVERIFY(text);
        QCOMPARE(text->language(), language);
        const QString words = text->text();
        QVERIFY(!words.isEmpty());

        // Closing the tool and delivering its deletion must leave the text window shown,
        // unchanged, and parented to the main window.
        QVERIFY(tool->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!tool);
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), words);
        QCOMPARE(text->parentWidget(), &window);

        // Closed by itself, the text window goes too once the deferred deletion is delivered.
        QVERIFY(text->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!text);
    }

    // The views in the main window are made anew when the engine is replaced: a text one of them showed stays open
    // with what it showed, a window of the main window and not a child of the view.
    void shownTextOutlivesTheViewThatShowedIt_data() {
        // Each row names which view shows the text and how the text must begin.
        QTest::addColumn<bool>("ruleBlock");
        QTest::addColumn<QString>("heading");
        QTest::newRow("variable view") << false << QString("InputVariable: temperature\n");
        QTest::newRow("rule block view") << true << QString("RuleBlock: \n");
    }
    void shownTextOutlivesTheViewThatShowedIt() {
        QFETCH(bool, ruleBlock);
        QFETCH(QString, heading);
        ovqt::QtOvinta window;
        window.setEngine(heater());
        ovqt::EngineController* engine = window.engineController();
        QPointer<QWidget> view;
        const QWidgetList shown = QApplication::topLevelWidgets();
        if (ruleBlock) {
            // The first rule block view, or in the other row the first input variable view, is
            // asked for its OVL text, as its action menu would ask.
            ovqt::RuleBlockController* block = engine->ruleBlockPanel()->controllers().at(0);
            view = block;
            block->onChooseAction("Ovinta Language...");
        } else {
            ovqt::VariableController* variable = engine->inputPanel()->controllers().at(0);
            view = variable;
            variable->onChooseAction("Ovinta Language...");
        }
        QPointer<ovqt::ImEx> text = qobject_cast<ovqt::ImEx*>(newWindow(shown));
        QVERIFY(text);
        const QString words = text->text();
        QVERIFY2(words.startsWith(heading), qPrintable(words));

        // Replacing the engine makes new views. Once the deletions are delivered the old view is
        // gone, while the text keeps what it showed.
        QVERIFY(window.setEngine(ov::OvlImporter("\n").fromString(mixedConnectors)));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!view);
        QVERIFY(text);
        QVERIFY(text->isVisible());
        QCOMPARE(text->text(), words);
        QCOMPARE(text->parentWidget(), &window);

        QVERIFY(text->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!text);
    }

    // A window deleted once closed may go while its pop-up menu is open: closed from the desktop, or deleted (as
    // with the main window). The menu goes with it, a value typed into a view of the menu reaches no engine that
    // is gone, and the handler acts on nothing once the menu has returned.
    void windowGoneWhileItsMenuIsOpen_data() {
        // Two windows, two menus and two ways to go make eight rows, tagged for instance "dataset,
        // list, closed".
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<bool>("deleted");
        for (const char* slot : {"onExportToOvd", "onExportToRScript"}) {
            for (const QString& menu : {QString("fixed values"), QString("list")}) {
                for (bool deleted : {false, true}) {
                    const QString tag = QString(slot == QByteArray("onExportToOvd") ? "dataset" : "R script") + ", " +
                                        menu + (deleted ? ", deleted" : ", closed");
                    QTest::newRow(qPrintable(tag)) << QByteArray(slot) << menu << deleted;
                }
            }
        }
    }
    void windowGoneWhileItsMenuIsOpen() {
        QFETCH(QByteArray, slot);
        QFETCH(QString, menu);
        QFETCH(bool, deleted);
        ovqt::QtOvinta window;
        // Every feature of the library is present, so both windows have inputs to fix and to list.
        window.setEngine(ov::OvlImporter("\n").fromFile(ovqt::test::fixture("all_features.ovl").toStdString()));
        QWidgetList before = QApplication::topLevelWidgets();
        QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
        QPointer<QWidget> tool = newWindow(before);
        QVERIFY(tool);
        // The R script window fixes the input off its two axes; the dataset window fixes the unchecked ones.
        if (slot == "onExportToOvd")
            ovqt::test::child<QListWidget>(*tool, "lst_inputVariables")->item(0)->setCheckState(Qt::Unchecked);
        QVERIFY(QTest::qWaitForWindowExposed(tool));

        // opened marks the first sighting of the menu. A second sighting, after the window has
        // gone, sets leftOpen.
        bool opened = false;
        bool leftOpen = false;
        QTimer poll;
        // The poll fires while the click or context-menu call is still running the menu, and that
        // is how opened can be true once the call returns.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (open == nullptr) return;
            // Seen again after its window went, the menu has outlived the window, and it is closed
            // here so that the blocking call returns.
            if (opened) {
                // Still open after its window went: closed here, so the test ends.
                leftOpen = true;
                open->close();
                return;
            }
            opened = true;
            if (menu == "fixed values") {
                // Typed and not committed: the view commits it when it is hidden.
                auto* view = open->findChild<ovqt::VariableController*>();
                QVERIFY(view);
                // Ctrl+A selects the old value, so the typed 0.5 replaces it without being
                // committed.
                QTest::keyClick(view->valueBox(), Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(view->valueBox(), "0.5");
            } else {
                // The first entry is highlighted and not triggered, so only the window's going can
                // end the menu.
                open->setActiveAction(open->actions().first());
            }
            if (deleted)
                delete tool.data();
            else
                tool->close();
        });
        // Every 10 ms.
        poll.start(10);
        if (menu == "fixed values") {
            // The fixed-values menu opens from its tool button, and the list menu from the
            // context-menu slot at a point inside the list.
            QTest::mouseClick(ovqt::test::child<QToolButton>(*tool, "btn_customValues"), Qt::LeftButton);
        } else {
            QVERIFY(QMetaObject::invokeMethod(tool, "onRequestContextMenuOnInputVariables", Qt::DirectConnection,
                                              Q_ARG(QPoint, QPoint(5, 5))));
        }
        // Once the menu's call has returned, the poll has nothing more to see.
        poll.stop();
        QVERIFY(opened);
        QVERIFY(!leftOpen);
        // The closed window's deferred deletion is delivered here, so its QPointer must then be
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A closed window goes by itself; the test deleted the other.
        if (!deleted) QVERIFY(!tool);
        QVERIFY(QApplication::activePopupWidget() == nullptr);
        QWidgetList after = QApplication::topLevelWidgets();
        // The lists are sorted before comparing because their order may differ. Equal lists mean
        // that the tool, its menu and any window they made have all gone.
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        QCOMPARE(after, before);
    }

    // A second onCode command deletes the first code window at once and gives a new one, parented
    // to the main window.
    void codeWindowIsReplacedAndFollowsTheEngine() {
        ovqt::QtOvinta window;
        window.setEngine(heater());
        window.onCode();
        QPointer<ovqt::ImEx> first = window.codeWindow();
        QVERIFY(first);
        window.onCode();
        QVERIFY(!first);
        ovqt::ImEx* code = window.codeWindow();
        QCOMPARE(code->parentWidget(), &window);
        QCOMPARE(code->windowTitle(), QString("Code"));
        QCOMPARE(code->title(), QString("Ovinta Language (OVL)"));
        QVERIFY(code->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!code->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        QVERIFY(code->isVisible() && !code->isModal());
        // The first code window shows only the engine's current name.
        QVERIFY(!code->text().contains("renamed"));

        // Hidden, it still receives every difference.
        code->close();
        // The window is only hidden here, and the same window is used below.
        QVERIFY(!code->isVisible());
        window.engineController()->engine()->setName("renamed");
        // updateDecoration is what brings the rename into the code window in this case.
        window.updateDecoration();
        // The first line shows the old name struck out beside the new one.
        const QString firstLine = code->text().section('\n', 0, 0);
        QVERIFY2(firstLine.contains("renamed") && firstLine.contains("heater"), qPrintable(firstLine));
        QCOMPARE(windowsOf<ovqt::ImEx>(&window).size(), 1);
    }

    // The terms window edits a variable of its own: the engine never changes through it.
    void termsEditNothingOfTheEngine() {
        // The engine's OVL is taken before anything is done in the terms windows.
        ovqt::QtOvinta window;
        window.setEngine(heater());
        const QString before = ovlOf(window.engineController()->engine());
        window.onTerms();
        // Each command makes a new terms window, so two commands give two windows.
        window.onTerms();
        const QList<ovqt::VariableEditor*> editors = windowsOf<ovqt::VariableEditor>(&window);
        QCOMPARE(editors.size(), 2);
        ovqt::VariableEditor* terms = editors.first();
        QCOMPARE(terms->windowTitle(), QString("Terms"));
        QVERIFY(terms->isVisible());
        QVERIFY(!terms->isModal());
        QVERIFY(terms->windowFlags().testFlag(Qt::Tool));
        QVERIFY(!terms->windowFlags().testFlag(Qt::WindowContextHelpButtonHint));
        auto* buttons = terms->findChild<QDialogButtonBox*>("buttonBox");
        // Ok is the window's only button, and the default one.
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok));
        QVERIFY(buttons->button(QDialogButtonBox::Ok)->isDefault());
        // Its own variable has an empty name and the range 0 to 1.
        QCOMPARE(terms->variable()->getName(), std::string(""));
        QCOMPARE(terms->variable()->getMinimum(), 0.0);
        QCOMPARE(terms->variable()->getMaximum(), 1.0);

        // A term made in the window's term editor goes into the window's own variable only.
        auto* kinds = terms->termEditor()->findChild<QComboBox*>("cbx_term");
        QVERIFY(kinds);
        // Choosing the Triangle kind adds one term to the window's own variable.
        kinds->setCurrentIndex(kinds->findText("Triangle"));
        QCOMPARE(terms->variable()->numberOfTerms(), std::size_t(1));
        buttons->button(QDialogButtonBox::Ok)->click();
        window.updateDecoration();
        // After Ok and a refresh, the engine writes the same OVL as before and the main window is
        // not marked as modified.
        QCOMPARE(ovlOf(window.engineController()->engine()), before);
        QVERIFY(!window.isWindowModified());
    }

    void importAndExportMenusPopUpWithoutBlocking_data() {
        QTest::addColumn<QByteArray>("slot");
        QTest::addColumn<QString>("button");
        // The button names are the object names of the tool buttons in the tool bar.
        QTest::newRow("import") << QByteArray("onImport") << "ov::importMenu";
        QTest::newRow("export") << QByteArray("onExport") << "ov::exportMenu";
    }
    void importAndExportMenusPopUpWithoutBlocking() {
        QFETCH(QByteArray, slot);
        QFETCH(QString, button);
        // With the tool bar at the top, the menu drops below its button, which gives the position
        // checked below.
        ovqt::Settings().setValue("toolBarPosition", "top");
        ovqt::QtOvinta window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto* tool = window.menuToolBar()->toolBar()->findChild<QToolButton*>(button);
        // The command returns while its menu is still open, so the menu does not run a loop of its
        // own inside the command.
        QVERIFY(QMetaObject::invokeMethod(&window, slot.constData(), Qt::DirectConnection));
        // Returned while the menu is still open.
        QMenu* menu = tool->menu();
        QVERIFY(menu->isVisible());
        QCOMPARE(QApplication::activePopupWidget(), menu);
        // The menu's top-left is the button's bottom-left in screen coordinates.
        QCOMPARE(menu->pos(), tool->mapToGlobal(QPoint(0, tool->height())));
        // Closed here, so that no menu is left open for the next case.
        menu->close();
    }

    void closing_data() {
        QTest::addColumn<bool>("modified");
        QTest::addColumn<bool>("confirmQuit");
        // For instance, "saved, then quit no": the changes are saved with Yes, the quit is
        // answered No, so the window stays open and the file holds the edit.
        QTest::addColumn<QString>("saveAnswer");  // "" when no "Save Changes" box is expected
        QTest::addColumn<QString>("quitAnswer");  // "" when no "Quit" box is expected
        QTest::addColumn<bool>("tick");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<bool>("saved");
        // "cancel to save" stops at the first box, and so no Quit box is expected.
        QTest::newRow("cancel to save") << true << true << "Cancel"
                                        << "" << false << false << false;
        QTest::newRow("quit ticked, yes") << false << true << ""
                                          << "Yes" << true << true << false;
        QTest::newRow("quit no") << false << true << ""
                                 << "No" << false << false << false;
        // With confirmQuit off, only the save question is asked; answered No, the window closes
        // and nothing is saved.
        QTest::newRow("quit not asked") << true << false << "No"
                                        << "" << false << true << false;
        QTest::newRow("saved, then quit no") << true << true << "Yes"
                                             << "No" << false << false << true;
        QTest::newRow("saved, then quit yes") << true << true << "Yes"
                                              << "Yes" << false << true << true;
    }
    void closing() {
        QFETCH(bool, modified);
        QFETCH(bool, confirmQuit);
        QFETCH(QString, saveAnswer);
        QFETCH(QString, quitAnswer);
        QFETCH(bool, tick);
        QFETCH(bool, closed);
        QFETCH(bool, saved);
        // A copy in the case's folder, so a save writes there and not to the fixture.
        const QString path = _folder->filePath("heater.ovl");
        QVERIFY(QFile::copy(ovqt::test::fixture("heater.ovl"), path));
        ovqt::Settings().setValue("confirmQuit", confirmQuit);
        ovqt::QtOvinta window;
        window.openFile(path);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        if (modified) {
            // A new input variable changes the engine, and updateDecoration marks the window as
            // modified.
            window.engineController()->engine()->addInputVariable(new ov::InputVariable("edited", 0.0, 1.0));
            window.updateDecoration();
        }
        // Taken before closing, to prove afterwards that a refused close without a save wrote no
        // setting.
        const QString settingsBefore = ovqt::test::settingsText();

        // Any name other than Yes and No stands for Cancel.
        const auto button = [](const QString& name) {
            return name == "Yes" ? Button::Yes : name == "No" ? Button::No : Button::Cancel;
        };
        ModalResponder responder;
        if (!saveAnswer.isEmpty()) responder.answer("Save Changes", button(saveAnswer));
        if (!quitAnswer.isEmpty()) {
            // The Quit box must offer an unticked "Do not ask me again". It is ticked as the row
            // asks before the row's button is clicked.
            responder.answer("Quit", [&](QWidget* box) {
                auto* dontAsk = box->findChild<QCheckBox*>();
                QCOMPARE(dontAsk->text(), QString("Do not ask me again"));
                QVERIFY(!dontAsk->isChecked());
                dontAsk->setChecked(tick);
                ovqt::test::saveScreenshot(box, "Quit");
                qobject_cast<ovqt::MessageBox*>(box)->button(button(quitAnswer))->click();
            });
        }
        // close returns whether the window accepted being closed.
        QCOMPARE(window.close(), closed);
        QCOMPARE(responder.pending(), 0);
        // Exactly the boxes the row expects are seen: zero, one or two.
        QCOMPARE(responder.seen().size(), int(!saveAnswer.isEmpty()) + int(!quitAnswer.isEmpty()));
        if (!quitAnswer.isEmpty()) {
            QCOMPARE(responder.seen().last().header,
                     QString("<p style='white-space:pre;'>Do you want to quit <b>QtOvinta</b>?</p>"));
        }
        QCOMPARE(window.isVisible(), !closed);
        // The edit reaches the file only when the save was answered Yes.
        QCOMPARE(bytesOf(path).contains("InputVariable: edited"), saved);
        if (saved) QVERIFY(!window.isWindowModified());
        if (closed) {
            // Only an accepted close stores its settings. A ticked box turns confirmQuit off, and
            // with the settings reset by init the tool bar is stored as "left".
            QCOMPARE(ovqt::Settings().value("confirmQuit").toBool(), confirmQuit && !tick);
            QCOMPARE(ovqt::Settings().value("windowWidth").toInt(), window.geometry().width());
            QCOMPARE(ovqt::Settings().value("toolBarPosition").toString(), QString("left"));
        } else if (!saved) {
            // A refused close that saved nothing leaves every setting as it was.
            QCOMPARE(ovqt::test::settingsText(), settingsBefore);
        }
    }

    void geometryIsStoredOnlyWhenAsked_data() {
        QTest::addColumn<bool>("saveGeometry");
        QTest::newRow("kept") << true;
        QTest::newRow("not kept") << false;
    }
    void geometryIsStoredOnlyWhenAsked() {
        QFETCH(bool, saveGeometry);
        // No question at close, and no stored geometry taken at start, so only the saving setting
        // decides what is written.
        ovqt::Settings().setValue("confirmQuit", false);
        ovqt::Settings().setValue("windowRestoreGeometry", false);
        ovqt::Settings().setValue("windowSaveGeometry", saveGeometry);
        ovqt::QtOvinta window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(30, 40, 720, 540);
        QVERIFY(window.close());
        ovqt::Settings settings;
        // Either all five geometry keys are written or none of them is.
        for (const char* key : {"windowX", "windowY", "windowWidth", "windowHeight", "windowState"}) {
            QCOMPARE(settings.contains(key), saveGeometry);
        }
        if (saveGeometry) {
            QCOMPARE(QRect(settings.value("windowX").toInt(), settings.value("windowY").toInt(),
                           settings.value("windowWidth").toInt(), settings.value("windowHeight").toInt()),
                     QRect(30, 40, 720, 540));
            // 8 is Qt::WindowActive, the bit stored for the shown, active window.
            QVERIFY(settings.value("windowState").toInt() & Qt::WindowActive);
        }
        // The tool bar position is stored whether or not the geometry is kept.
        QVERIFY(settings.contains("toolBarPosition"));
    }

    // The tool bar starts on the right as stored and is moved to the top after showing. The close
    // must store the new position.
    void toolBarMovedIsStoredAtClose() {
        ovqt::Settings().setValue("confirmQuit", false);
        ovqt::Settings().setValue("toolBarPosition", "right");
        ovqt::QtOvinta window;
        QToolBar* bar = window.menuToolBar()->toolBar();
        QCOMPARE(window.toolBarArea(bar), Qt::RightToolBarArea);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.addToolBar(Qt::TopToolBarArea, bar);
        // On a horizontal bar the spacer stretches across and gives up its height.
        QCOMPARE(window.menuToolBar()->spacer()->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
        QCOMPARE(window.menuToolBar()->spacer()->sizePolicy().verticalPolicy(), QSizePolicy::Ignored);
        QVERIFY(window.close());
        QCOMPARE(ovqt::Settings().value("toolBarPosition").toString(), QString("top"));
    }

    // The offscreen screen is 800 by 600; the window cannot be smaller than its layout allows, 692 by 506 or so.
    void geometryIsRestored_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QRect>("expected");
        QTest::addColumn<bool>("maximized");
        // With nothing stored, the window fills the 800 by 600 screen from the origin.
        QTest::newRow("first start") << QVariantMap() << QRect(0, 0, 800, 600) << false;
        QTest::newRow("stored") << QVariantMap{{"windowX", 10},
                                               {"windowY", 20},
                                               {"windowWidth", 720},
                                               {"windowHeight", 540},
                                               {"windowState", 8}}
                                << QRect(10, 20, 720, 540) << false;
        // 2000 by 2000 is cut to the screen's 800 by 600 and keeps its corner at (10, 20).
        QTest::newRow("larger than the screen")
            << QVariantMap{{"windowX", 10}, {"windowY", 20}, {"windowWidth", 2000}, {"windowHeight", 2000}}
            << QRect(10, 20, 800, 600) << false;
        QTest::newRow("maximised") << QVariantMap{{"windowX", 10},
                                                  {"windowY", 20},
                                                  {"windowWidth", 640},
                                                  {"windowHeight", 480},
                                                  {"windowState", 2}}
                                   << QRect() << true;
        // A stored place that meets no screen, once cut to the screen, counts as none: the centred default.
        const QRect centred(-112, -100, 800, 600);
        // Builds a stored place with no state and no other key.
        const auto place = [](int x, int y, int width, int height) {
            return QVariantMap{{"windowX", x}, {"windowY", y}, {"windowWidth", width}, {"windowHeight", height}};
        };
        // x = 3000 lies wholly right of the 800-pixel screen.
        QTest::newRow("on a monitor since removed") << place(3000, 20, 720, 540) << centred << false;
        QTest::newRow("left of the screen") << place(-1000, 20, 720, 540) << centred << false;
        QTest::newRow("above the screen") << place(10, -2000, 720, 540) << centred << false;
        // (800, 600) starts just past the last pixel of the screen, so the rectangle touches no
        // screen.
        QTest::newRow("beyond the corner") << place(800, 600, 720, 540) << centred << false;
        // Spanning -1500 to 499 it meets the screen, but cut to a width of 800 it spans -1500 to
        // -701 and meets nothing.
        QTest::newRow("cut away from the screen") << place(-1500, 20, 2000, 540) << centred << false;
        // Partly on the screen, a place is kept as stored, even at full size.
        QTest::newRow("partly on the screen") << place(700, 500, 720, 540) << QRect(700, 500, 720, 540) << false;
        // From -710 to 9 across and from -530 to 9 down, a 10 by 10 corner lies on the screen,
        // which is enough to keep the place.
        QTest::newRow("a corner on the screen") << place(-710, -530, 720, 540) << QRect(-710, -530, 720, 540) << false;
        // 1024 by 800 centred on the screen is (-112, -100); cut to the screen, it keeps that corner.
        QTest::newRow("not restored") << QVariantMap{{"windowRestoreGeometry", false},
                                                     {"windowX", 10},
                                                     {"windowY", 20},
                                                     {"windowWidth", 640},
                                                     {"windowHeight", 480},
                                                     {"windowState", 2}}
                                      << QRect(-112, -100, 800, 600) << false;
    }
    void geometryIsRestored() {
        QFETCH(QVariantMap, stored);
        QFETCH(QRect, expected);
        QFETCH(bool, maximized);
        // Written before the window is made, so the window starts from these values.
        for (auto it = stored.cbegin(); it != stored.cend(); ++it) ovqt::Settings().setValue(it.key(), it.value());
        ovqt::QtOvinta window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.isMaximized(), maximized);
        // The expected rectangle is shifted as the platform moves a frame that would be hidden.
        if (!maximized) QCOMPARE(window.geometry(), placedByPlatform(expected));
        // At first start the stored values are the default 1024 by 800 at the origin with the
        // active state, not the 800 by 600 the window shows.
        if (stored.isEmpty()) {
            ovqt::Settings settings;
            QCOMPARE(settings.value("windowX").toInt(), 0);
            QCOMPARE(settings.value("windowY").toInt(), 0);
            QCOMPARE(settings.value("windowWidth").toInt(), 1024);
            QCOMPARE(settings.value("windowHeight").toInt(), 800);
            QCOMPARE(settings.value("windowState").toInt(), 8);
        }
    }

    void help() {
        // The recorder keeps each URL the window opens, and the responder answers the boxes.
        UrlRecorder recorder;
        ModalResponder responder;
        ovqt::QtOvinta window;
        // Help opens the documentation without asking.
        window.onHelp();
        QCOMPARE(recorder.urls(), QList<QUrl>{QUrl(ovqt::links::documentation)});

        // With confirmDocumentation off, the documentation opens without a box.
        ovqt::Settings().setValue("confirmDocumentation", false);
        window.onDocumentation();
        QCOMPARE(recorder.urls().size(), 2);
        QCOMPARE(recorder.urls().last(), QUrl(ovqt::links::documentation));
        QVERIFY(responder.seen().isEmpty());

        ovqt::Settings().setValue("confirmDocumentation", true);
        // Answered No, no URL is opened and the setting stays on.
        responder.answer("Online Documentation", Button::No, "Never ask again");
        window.onDocumentation();
        QCOMPARE(recorder.urls().size(), 2);
        QCOMPARE(ovqt::Settings().value("confirmDocumentation").toBool(), true);
        // With "Never ask again" ticked and Yes clicked, the documentation opens and the setting
        // turns off.
        responder.answer("Online Documentation", [](QWidget* box) {
            auto* never = box->findChild<QCheckBox*>();
            QCOMPARE(never->text(), QString("Never ask again"));
            QVERIFY(!never->isChecked());
            never->setChecked(true);
            ovqt::test::saveScreenshot(box, "OnlineDocumentation");
            qobject_cast<ovqt::MessageBox*>(box)->button(Button::Yes)->click();
        });
        window.onDocumentation();
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(recorder.urls().size(), 3);
        QCOMPARE(ovqt::Settings().value("confirmDocumentation").toBool(), false);
        // The documentation box also links the forum in its header.
        QVERIFY(responder.seen().last().header.contains(QString("<a href='%1'>%1</a>").arg(ovqt::links::forum)));

        // Yes opens the forum; the box also offers the mail address. Answered No, the URL count
        // stays at 4.
        responder.answer("Online Forums", Button::Yes);
        window.onAskForHelp();
        QCOMPARE(recorder.urls().last(), QUrl(ovqt::links::forum));
        QVERIFY(responder.seen().last().header.contains(QString("mailto:") + ovqt::links::mail));
        responder.answer("Online Forums", Button::No);
        window.onAskForHelp();
        QCOMPARE(recorder.urls().size(), 4);
    }

    void acknowledgments() {
        ovqt::QtOvinta window;
        ModalResponder responder;
        // The box is pictured before it is closed with Ok.
        responder.answer("Acknowledgments", [](QWidget* box) {
            ovqt::test::saveScreenshot(box, "Acknowledgments");
            qobject_cast<ovqt::MessageBox*>(box)->button(Button::Ok)->click();
        });
        window.onAcknowledgments();
        QCOMPARE(responder.pending(), 0);
        // The exact header of the box, with the library's site filled in.
        const QString expected =
            QString(
                "<p style='white-space:pre;'><b>QtOvinta 6</b> utilizes the following open-source projects:"
                "<br><br><a href='%1'><b>ovinta</b></a> &ndash; fuzzy logic control library<br><br>"
                "<a href='https://www.qt.io'>Qt</a> &ndash; user interface\n"
                "<a href='https://qwt.sourceforge.io'>Qwt</a> &ndash; surface contours\n"
                "<a href='https://github.com/google/diff-match-patch'>Diff, match and patch</a> &ndash; code "
                "diff\n"
                "<a href='https://zlib.net'>zlib</a> &ndash; compression\n"
                "<a href='https://www.openssl.org'>openssl</a> &ndash; encryption</p>")
                .arg(ovqt::links::site);
        QCOMPARE(responder.seen().first().header, expected);
        QCOMPARE(responder.seen().first().windowTitle, QString("Information"));
    }

    void aboutAndPreferencesRefreshTheTitle() {
        ovqt::QtOvinta window;
        window.setEngine(heater());
        ModalResponder responder;
        // The About box is modal to the window only, and Return closes it.
        responder.answer("About QtOvinta", [](QWidget* box) {
            QVERIFY(box->windowModality() == Qt::WindowModal);
            QTest::keyClick(box, Qt::Key_Return);
        });
        // A stale title is set before each command. Each command must restore the title, which
        // ends with "QtOvinta 6".
        window.setWindowTitle("stale");
        window.onAbout();
        QVERIFY(window.windowTitle().endsWith("QtOvinta 6"));
        responder.answer("Preferences", Button::Cancel);
        window.setWindowTitle("stale");
        window.onPreferences();
        QCOMPARE(responder.pending(), 0);
        QVERIFY(window.windowTitle().endsWith("QtOvinta 6"));
    }

    // Shows the heater file in the main window and saves a picture of it.
    void picture() {
        ovqt::QtOvinta window;
        window.openFile(ovqt::test::fixture("heater.ovl"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ovqt::test::saveScreenshot(&window, "MainWindow-heater");
    }

private:
    // A fresh folder for each case, made by init. The closing case and the exporting rows write
    // their files in it.
    std::unique_ptr<QTemporaryDir> _folder;
};

OVQT_TEST_MAIN(MainWindowCommandsTest)
#include "MainWindowCommandsTest.moc"
