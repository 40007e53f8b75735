// Every number the application reads from its settings, at the values that a typo or a hostile file puts there:
// each reader keeps to its range, and with all of them at once the application opens an engine and every tool
// window works in the usual time.
#include "Application.h"
#include "Benchmark.h"
#include "BenchmarkThread.h"
#include "Colors.h"
#include "EngineController.h"
#include "ExportControls.h"
#include "GraphicVariable.h"
#include "ImEx.h"
#include "IntegralItem.h"
#include "MenuToolBar.h"
#include "Operation.h"
#include "OvdExporter.h"
#include "QtOvinta.h"
#include "RScriptExporter.h"
#include "Settings.h"
#include "Simulation.h"
#include "Surface.h"
#include "TimeView.h"
#include "VariableController.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/ov.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

using ovqt::test::child;
using ovqt::test::ModalResponder;

namespace {

// The most processor time, in milliseconds of a plain build, that the program may take for a row of every number at
// once: 0.3 to 0.7 s seen. A number taken unbounded froze the window for minutes.
constexpr qint64 kEveryNumberMilliseconds = 5000;

// What a typo or a hostile file puts where a number belongs, in the order of the expectations below.
struct Extreme {
    const char* name;
    QVariant stored;
};
const std::array<Extreme, 5> extremes{{{"INT_MAX", std::numeric_limits<int>::max()},
                                       {"INT_MIN", std::numeric_limits<int>::min()},
                                       {"1e300", "1e300"},
                                       {"nan", "nan"},
                                       {"text", "many"}}};

// Every numeric key the application reads; "toolBarSize" is a text that may hold a number.
const char* const numericKeys[] = {"decimals",
                                   "macheps",
                                   "defuzzifierResolution",
                                   "maxRecentFiles",
                                   "windowX",
                                   "windowY",
                                   "windowWidth",
                                   "windowHeight",
                                   "windowState",
                                   "toolBarSize",
                                   "GraphicVariable/opacity",
                                   "GraphicVariable/toolTipDuration",
                                   "GraphicVariable/termResolution",
                                   "GraphicVariable/sliderResolution",
                                   "GraphicVariable/timeFrame",
                                   "ImEx/defaultWindowWidth",
                                   "ImEx/defaultWindowHeight",
                                   "ImEx/OvdExporter.warningThreshold",
                                   "ImEx/RScriptExporter.warningThreshold",
                                   "Benchmark/runs",
                                   "Benchmark/tolerance",
                                   "Surface/contours",
                                   "Surface/contourSize",
                                   "Surface/width",
                                   "Surface/height",
                                   "Simulation/control.frameRate",
                                   "Simulation/clientConnectionWait",
                                   "Simulation/client.port",
                                   "Simulation/server.port"};

const double intMax = std::numeric_limits<int>::max();

// The value a reader takes for INT_MAX, INT_MIN, 1e300, nan and text. A text and NaN read as the default; the
// time frame and the slider resolution take their default for anything that is no whole number.
struct Bounded {
    const char* key;
    std::array<double, 5> taken;
};

// Keys whose readers are cheap to build alone.
const Bounded readAlone[] = {
    {"decimals", {323, 3, 323, 3, 3}},
    {"macheps", {intMax, 1e-6, 1e300, 1e-6, 1e-6}},
    {"defuzzifierResolution", {1e7, 10, 1e7, 100, 100}},
    {"GraphicVariable/opacity", {255, 0, 255, 200, 200}},
    {"GraphicVariable/toolTipDuration", {intMax, -1, intMax, 60000, 60000}},
    {"GraphicVariable/termResolution", {100000, 2, 100000, 500, 500}},
    {"GraphicVariable/sliderResolution", {1000000, 1, 1000, 1000, 1000}},
    {"GraphicVariable/timeFrame", {10000, 10, 200, 200, 200}},
    {"ImEx/OvdExporter.warningThreshold", {intMax, 0, 1e18, 1e6, 1e6}},
    {"ImEx/RScriptExporter.warningThreshold", {intMax, 0, 1e18, 1e6, 1e6}},
    {"Benchmark/runs", {1000000, 1, 1000000, 10, 10}},
    {"Simulation/control.frameRate", {1024, 1, 1024, 24, 24}},
    {"Simulation/client.port", {50000, 3550, 50000, 3550, 3550}},
    {"Simulation/server.port", {50000, 3550, 50000, 3550, 3550}},
};

// Keys read by the surface window (its boxes, in this order) and by a running benchmark, checked in the
// application as a whole.
const Bounded surfaceKeys[] = {
    {"Surface/contours", {99, 0, 99, 3, 3}},
    {"Surface/contourSize", {99, 1, 99, 1, 1}},
    {"Surface/width", {4096, 8, 4096, 256, 256}},
    {"Surface/height", {4096, 8, 4096, 256, 256}},
};
const char* const surfaceBoxes[] = {"sbx_contours", "sbx_contour_size", "sbx_width", "sbx_height"};
const Bounded tolerance{"Benchmark/tolerance", {intMax, 0, 1e300, 1e-6, 1e-6}};

// The main window's keys: the four of its geometry and its state all hold the value, and so does
// "maxRecentFiles" (INT_MIN reads as -1, which keeps every file; a text as the default 10).
struct MainWindowTaken {
    bool maximized;
    bool centred;  // a stored place that meets no screen counts as none
    int left;      // and top, where the window is neither maximised nor centred
    int recentFiles;
    bool imExFillsTheScreen;
};
const std::array<MainWindowTaken, 5> mainWindowTaken{{{true, false, 0, 1, true},
                                                      {false, true, 0, 1, false},
                                                      {true, false, 0, 1, true},
                                                      {false, false, 0, 1, false},
                                                      {false, false, 0, 1, false}}};

bool same(double value, double expected) {
    // The benchmark's summary writes the tolerance with six significant digits.
    return value == expected || std::abs(value - expected) <= 1e-5 * std::abs(expected);
}

// The benchmark's summary line "tolerance: " as a number; NaN when there is none.
double summaryTolerance(const QString& summary) {
    for (const QString& line : summary.split('\n')) {
        if (line.startsWith("tolerance: ")) return line.mid(11).toDouble();
    }
    return std::nan("");
}

// Runs the window's benchmark once over rows with expected outputs, so that the summary tells the tolerance.
QString runBenchmarkOnce(ovqt::Benchmark& window) {
    QTemporaryDir folder;
    const QString path = folder.filePath("rows.ovd");
    ovqt::test::writeBytes(path, "a b y\n0.2 0.8 0.5\n0.5 0.5 0.5\n");
    child<QSpinBox>(window, "sbx_runs")->setValue(1);
    child<QLineEdit>(window, "led_from_file")->setText(path);
    bool finished = false;
    QObject context;
    QObject::connect(window.thread(), &QThread::finished, &context, [&finished] { finished = true; });
    child<QPushButton>(window, "btn_start")->click();
    if (!ovqt::test::waitFor([&finished] { return finished; })) return QString();
    return child<QPlainTextEdit>(window, "pte_summary")->toPlainText();
}

// Whether the dataset windows' question comes for that count of combinations.
bool asksAt(qint64 count, const QString& thresholdKey) {
    QWidget window;
    QSpinBox total;
    total.setRange(0, 999999999);
    QCheckBox saveFile;
    ModalResponder responder;
    responder.answer("Excessive Memory Required", QDialogButtonBox::No);
    ovqt::ExportControls::showCombinations(&window, count, &total, &saveFile, thresholdKey, QString());
    return responder.pending() == 0;
}

// The threshold a dataset window keeps to: none asked at it, one just above it.
double threshold(const QString& key, double expected) {
    const qint64 at = static_cast<qint64>(expected);
    const qint64 above = at + std::max<qint64>(1, static_cast<qint64>(expected * 1e-12));
    if (asksAt(at, key) || !asksAt(above, key)) return std::nan("");
    return expected;
}

// Builds what reads the key, as the application does, and returns the value it took.
double valueTaken(const QString& key, double expected) {
    if (key == "decimals" || key == "macheps" || key == "defuzzifierResolution") {
        ovqt::Application::applyLibrarySettings();
        if (key == "decimals") return ov::decimals();
        if (key == "macheps") return ov::macheps();
        return ov::IntegralDefuzzifier::defaultResolution();
    }
    if (key == "GraphicVariable/opacity") return ovqt::Operation::opacity();
    if (key == "GraphicVariable/toolTipDuration") return ovqt::GraphicVariable(nullptr).toolTipDuration();
    if (key == "GraphicVariable/termResolution") {
        ov::InputVariable variable("x", 0.0, 1.0);
        variable.addTerm(new ov::Triangle("t", 0.0, 0.5, 1.0));
        return ovqt::IntegralItem(variable.getTerm(0), &variable, Qt::red, 0).resolution();
    }
    if (key == "GraphicVariable/sliderResolution") {
        return child<QSlider>(ovqt::VariableController(), "sld_horizontal")->maximum();
    }
    if (key == "GraphicVariable/timeFrame") return ovqt::TimeView::storedTimeFrame();
    if (key.endsWith("warningThreshold")) return threshold(key, expected);
    if (key == "Benchmark/runs") return child<QSpinBox>(ovqt::Benchmark(), "sbx_runs")->value();
    if (key.startsWith("Simulation/")) {
        ovqt::Simulation simulation;
        if (key.endsWith(".port")) {
            child<QComboBox>(simulation, "cbx_datasource")->setCurrentText(key.mid(11).section('.', 0, 0));
            return child<QSpinBox>(simulation, "sbx_port")->value();
        }
        return child<QSpinBox>(simulation, "sbx_frameRate")->value();
    }
    qFatal("no reader for %s", qPrintable(key));
    return 0.0;
}

// Listens on loopback at a port that the simulation's port box allows.
bool listenInTheWindowsRange(QTcpServer& server) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!server.listen(QHostAddress::LocalHost, 0)) continue;
        if (server.serverPort() >= 3550 && server.serverPort() <= 50000) return true;
        server.close();
    }
    return false;
}

template <typename T>
T* onlyChild(QWidget& parent) {
    const QList<T*> found = parent.findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    if (found.size() != 1) qFatal("%d windows where one was due", int(found.size()));
    return found.first();
}

// The one of the parent's windows of that type opened last.
template <typename T>
T* newestChild(QWidget& parent) {
    const QList<T*> found = parent.findChildren<T*>(QString(), Qt::FindDirectChildrenOnly);
    if (found.isEmpty()) qFatal("no window where one was due");
    return found.last();
}

}  // namespace

class SettingsBoundsTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void cleanup() {
        ov::setDecimals(3);
        ov::setMacheps(1e-6);
        ov::IntegralDefuzzifier::setDefaultResolution(100);
    }

    void eachReaderKeepsToItsRange_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("taken");
        for (const Bounded& bounded : readAlone) {
            for (std::size_t i = 0; i < extremes.size(); ++i) {
                QTest::addRow("%s %s", bounded.key, extremes[i].name)
                    << QString(bounded.key) << extremes[i].stored << bounded.taken[i];
            }
        }
    }
    void eachReaderKeepsToItsRange() {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(double, taken);
        ovqt::Settings().setValue(key, stored);
        const double value = valueTaken(key, taken);
        QVERIFY2(same(value, taken), qPrintable(QString::number(value, 'g', 17)));
        // The stored text stays for the user to mend.
        QCOMPARE(ovqt::Settings().value(key).toString(), stored.toString());
    }

    // Values a user may mean, kept as set; a value that Qt cannot decode reads as the default.
    void chosenAndDamagedValues_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<double>("taken");
        const auto row = [](const char* key, const QByteArray& stored, double taken) {
            QTest::addRow("%s=%s", key, stored.constData()) << QString(key) << stored << taken;
        };
        row("decimals", "20", 20);
        row("decimals", "323", 323);
        row("decimals", "-7xyz", 3);
        row("decimals", "-7", 3);
        row("macheps", "0", 0.0);
        row("macheps", "0.5", 0.5);
        row("macheps", "-1e-6", 1e-6);
        row("GraphicVariable/toolTipDuration", "7200000", 7200000);
        // A list that claims 2^28 entries: decoding it, Qt throws std::bad_alloc.
        for (const Bounded& bounded : readAlone)
            row(bounded.key, "@Variant(\\0\\0\\0\\t\\x10\\0\\0\\0)", bounded.taken[3]);
    }
    void chosenAndDamagedValues() {
        QFETCH(QString, key);
        QFETCH(QByteArray, stored);
        QFETCH(double, taken);
        const QString section = key.contains('/') ? key.section('/', 0, 0) : QString("General");
        const QByteArray line = key.section('/', -1).toUtf8() + "=" + stored;
        ovqt::test::writeBytes(ovqt::test::settingsPath(), "[" + section.toUtf8() + "]\n" + line + "\n");
        const double value = valueTaken(key, taken);
        QVERIFY2(same(value, taken), qPrintable(QString::number(value, 'g', 17)));
        // A text stays for the user to mend; a value that Qt cannot decode goes.
        const QByteArray text = ovqt::test::settingsText().toUtf8();
        QVERIFY2(stored.startsWith('@') ? !text.contains(stored) : text.contains(line), text.constData());
    }

    // Every number at once: the start's library step, the main window placed, an engine opened, and every tool
    // window at work, each having read its keys within their ranges.
    void applicationWorksWithEveryNumberAt_data() {
        QTest::addColumn<int>("extreme");
        for (std::size_t i = 0; i < extremes.size(); ++i) QTest::newRow(extremes[i].name) << int(i);
    }
    void applicationWorksWithEveryNumberAt() {
        QFETCH(int, extreme);
        const std::size_t index = std::size_t(extreme);
        for (const char* key : numericKeys) ovqt::Settings().setValue(key, extremes[index].stored);
        ovqt::Settings().setValue("confirmQuit", false);
        const QString path = ovqt::test::fixture("later_variables.ovl");
        ModalResponder responder;
        // A threshold of 0 asks at every count of the dataset windows.
        for (int i = 0; i < 8; ++i) responder.answer("Excessive Memory Required", QDialogButtonBox::No);
        // In the processor time of every thread of the program: the benchmark and the simulation work beside the
        // window's.
        const auto now = ovqt::test::ThreadTime::nowForProcess;
        const ovqt::test::ThreadTime started = now();

        ovqt::Application::applyLibrarySettings();
        ovqt::QtOvinta window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const MainWindowTaken& placed = mainWindowTaken[index];
        const QRect screen = window.screen()->geometry();
        QCOMPARE(window.isMaximized(), placed.maximized);
        if (!placed.maximized) {
            QRect centred(0, 0, 1024, 800);
            centred.moveCenter(screen.center());
            const QPoint expected = placed.centred ? centred.topLeft() : QPoint(placed.left, placed.left);
            // The offscreen platform moves a window whose frame would stand left of or above the screen.
            QCOMPARE(window.geometry().topLeft(), expected + QPoint(2, 2));
            QVERIFY(window.width() <= screen.width() && window.height() <= screen.height());
        }

        window.openFile(path);
        QCOMPARE(window.filePath(), path);
        QCOMPARE(window.engineController()->engine()->numberOfInputVariables(), std::size_t(2));
        window.onAboutToShowRecentFiles();
        int recentFiles = 0;
        for (QAction* action : window.menuToolBar()->openRecentMenu()->actions())
            recentFiles += !action->data().isNull();
        QCOMPARE(recentFiles, placed.recentFiles);
        QVERIFY(!window.grab().isNull());

        // The views: their sliders move the inputs, one shows its values over time.
        const QList<ovqt::VariableController*> views =
            window.engineController()->findChildren<ovqt::VariableController*>();
        QVERIFY(views.size() >= 3);
        for (ovqt::VariableController* view : views) {
            QSlider* slider = child<QSlider>(*view, "sld_horizontal");
            slider->setValue(slider->maximum() / 2);
        }
        views.first()->setView(ovqt::VariableController::OverTime);
        QVERIFY(views.first()->timeView()->timeFrame() <= 10000);

        window.onCode();
        const QSize room = QGuiApplication::primaryScreen()->availableSize();
        const QSize code = window.codeWindow()->size();
        QVERIFY(code.width() <= room.width() && code.height() <= room.height());
        if (placed.imExFillsTheScreen) QCOMPARE(code, room);
        window.onExportToOvl();
        window.onTerms();
        window.onColors();
        QVERIFY(window.colorsWindow()->isVisible());

        window.onSurface();
        ovqt::Surface* surface = onlyChild<ovqt::Surface>(window);
        for (std::size_t i = 0; i < std::size(surfaceKeys); ++i) {
            QCOMPARE(child<QSpinBox>(*surface, surfaceBoxes[i])->value(), int(surfaceKeys[i].taken[index]));
        }
        // Any size the boxes allow is the user's to choose; a small one keeps this quick.
        child<QSpinBox>(*surface, "sbx_width")->setValue(16);
        child<QSpinBox>(*surface, "sbx_height")->setValue(16);
        child<QPushButton>(*surface, "btn_generate")->click();
        QCOMPARE(child<QLabel>(*surface, "canvas")->pixmap(Qt::ReturnByValue).size(), QSize(16, 16));

        window.onBenchmark();
        const QString summary = runBenchmarkOnce(*onlyChild<ovqt::Benchmark>(window));
        QVERIFY2(same(summaryTolerance(summary), tolerance.taken[index]), qPrintable(summary));

        window.onExportToOvd();
        auto* dataset = onlyChild<ovqt::OvdExporter>(window);
        child<QSpinBox>(*dataset, "sbx_input_values")->setValue(3);
        child<QPushButton>(*dataset, "btnExport")->click();
        // Shown beside the main window, so it stays when the dataset window goes.
        QVERIFY(newestChild<ovqt::ImEx>(window)->text().count('\n') >= 9);

        window.onExportToRScript();
        auto* script = onlyChild<ovqt::RScriptExporter>(window);
        child<QSpinBox>(*script, "sbx_input_values")->setValue(3);
        child<QPushButton>(*script, "btn_export")->click();
        QVERIFY(newestChild<ovqt::ImEx>(window)->text().contains("library(ggplot2);"));

        // The simulation plays a row, then connects as a client, within its bounded wait.
        window.onSimulation();
        ovqt::Simulation* simulation = window.simulationWindow();
        child<QPlainTextEdit>(*simulation, "pteInputs")->setPlainText("0 0\n1 1");
        child<QToolButton>(*simulation, "btn_next")->click();
        QCOMPARE(window.engineController()->engine()->getInputVariable(1)->getValue(), 1.0);
        auto* sources = child<QComboBox>(*simulation, "cbx_datasource");
        sources->setCurrentText("server");
        sources->setCurrentText("client");
        QTcpServer peer;
        QVERIFY(listenInTheWindowsRange(peer));
        child<QSpinBox>(*simulation, "sbx_port")->setValue(peer.serverPort());
        child<QToolButton>(*simulation, "btn_action")->click();
        QCOMPARE(child<QToolButton>(*simulation, "btn_action")->toolTip(), QString("stop client"));
        sources->setCurrentText("editor");

        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (top->isVisible()) QVERIFY(!top->grab().isNull());
        }
        QVERIFY(window.close());
        // A second or so; the faults froze for minutes or took all the memory.
        const QString late =
            ovqt::test::beyondBound(now() - started, kEveryNumberMilliseconds * ovqt::test::sanitizerSlowdown(),
                                    "the application's work with every number");
        QVERIFY2(late.isEmpty(), qPrintable(late));
    }
};

OVQT_TEST_MAIN(SettingsBoundsTest)
#include "SettingsBoundsTest.moc"
