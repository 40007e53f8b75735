// The simulation window: rows applied to the input views, playing them, and rows read from a watched file.
#include "EngineController.h"
#include "Operation.h"
#include "Random.h"
#include "Settings.h"
#include "Simulation.h"
#include "SocketTranslator.h"

#include "support/LongWork.h"
#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using ovqt::Simulation;
using ovqt::test::ModalResponder;
using ovqt::test::ScriptedFileDialogs;

namespace {

// An engine with three inputs, a, b and c, each ranged 0 to 10, and one output. The tests read
// only the inputs' values, in this order, so rows of up to three numbers map onto a, b and c.
const char* const threeInputs = R"(Engine: three
InputVariable: a
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: low Triangle 0.000 2.500 5.000
InputVariable: b
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: low Triangle 0.000 2.500 5.000
InputVariable: c
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: low Triangle 0.000 2.500 5.000
OutputVariable: y
  enabled: true
  range: 0.000 1.000
  lock-range: false
  aggregation: Maximum
  defuzzifier: Centroid 100
  default: nan
  lock-previous: false
  term: low Triangle 0.000 0.250 0.500
RuleBlock: 
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: Minimum
  activation: General
  rule: if a is low and b is low and c is low then y is low
)";

// Imports the engine from the text above, with "\n" as the importer's separator, and hands
// ownership of the result to the returned pointer.
std::unique_ptr<ov::Engine> threeInputEngine() {
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(threeInputs));
}

// Counts evaluations, so that a row is seen to evaluate the engine exactly once.
class CountingController : public ovqt::EngineController {
public:
    // Counts each call before passing it on to the base class, so the engine is still evaluated
    // and the inputs' values stay real.
    void processEngine() override {
        ++evaluations;
        EngineController::processEngine();
    }
    // Tests set this to 0 just before the step they measure, because loading text or moving the
    // cursor may already have evaluated the engine.
    int evaluations = 0;
};

// A controller with the three-input engine and a simulation window bound to it.
struct Bench {
    // The widgets are created before the engine is set, and the simulation is bound after both.
    // The count is zeroed last, so evaluations made while binding are never counted by a test.
    Bench() {
        controller.createWidgets();
        const std::unique_ptr<ov::Engine> engine = threeInputEngine();
        controller.setEngine(engine.get());
        simulation.setEngineController(&controller);
        controller.evaluations = 0;
    }
    template <class T>
    T* child(const char* name) {
        // Widgets are found by object name. qFatal stops the run at once, so a renamed widget
        // fails here and not later as a null pointer.
        T* found = simulation.findChild<T*>(name);
        if (!found) qFatal("no %s", name);
        return found;
    }
    // The editor whose lines are the simulation's rows; its blocks are the rows.
    QPlainTextEdit* editor() { return child<QPlainTextEdit>("pteInputs"); }
    QToolButton* button(const char* name) { return child<QToolButton>(name); }
    // Reads the current value of the input at this index, 0 for a, 1 for b and 2 for c.
    double value(std::size_t input) { return controller.engine()->getInputVariable(input)->getValue(); }
    QList<double> values() { return {value(0), value(1), value(2)}; }
    // The current row is the 0-based block number of the editor's cursor.
    int row() { return editor()->textCursor().blockNumber(); }
    // Rate, repeat and shuffle are set before the click, so playing starts with them in effect.
    // The click toggles the play/pause button, and a second click pauses again, as several tests
    // rely on.
    void play(int frameRate, bool repeat, bool shuffle) {
        child<QSpinBox>("sbx_frameRate")->setValue(frameRate);
        button("btn_repeat")->setChecked(repeat);
        button("btn_shuffle")->setChecked(shuffle);
        button("btn_playPause")->click();
    }

    // Declared before the simulation, so it is built first and destroyed last, because members are
    // destroyed in reverse order and the simulation holds a pointer to it.
    CountingController controller;
    Simulation simulation;
};

// How a row is expected to be treated. Applied and Erroneous rows evaluate the engine once;
// Comment and Empty rows do not evaluate it.
enum RowKind { Applied, Erroneous, Comment, Empty };

// Truncates before writing, so the file holds only this content. A failing check ends this helper
// only; it records the failure and the caller goes on.
void writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// Writes after the current end, growing the file the way a watcher sees it grow, without touching
// the bytes already read.
void appendToFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::Append));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The numbers from 0, as many as asked, joined by the separator.
QString joined(int count, const QString& separator) {
    QStringList numbers;
    for (int number = 0; number < count; ++number) numbers << QString::number(number);
    return numbers.join(separator);
}

// Opens the pipe for writing and closes it again once the bound of a hang has passed, should a reader wait for a
// writer by then: a window that blocks on the pipe goes on, and its test fails instead of hanging.
class PipeRescue {
public:
    // The thread starts as soon as the object is made. _thread is the last field declared, so
    // every other field is initialised before run() touches it.
    explicit PipeRescue(const QString& path) : _path(QFile::encodeName(path)), _thread([this]() { run(); }) {}
    // _done is set under the mutex, and then the thread is woken, so a run() that is still waiting
    // returns without opening anything; join waits for it to finish.
    ~PipeRescue() {
        {
            const std::lock_guard<std::mutex> lock(_mutex);
            _done = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    // Whether a reader was waiting and was let go.
    bool rescued() const { return _rescued; }

private:
    // Waits for the bound or for destruction, whichever comes first. If the predicate is true, the
    // object is being destroyed in time and nothing is opened.
    void run() {
        std::unique_lock<std::mutex> lock(_mutex);
        const std::chrono::milliseconds bound(ovqt::test::kFrozenMilliseconds);
        if (_wake.wait_for(lock, bound, [this]() { return _done; })) return;
        // Without a reader, opening without blocking fails.
        const int writer = ::open(_path.constData(), O_WRONLY | O_NONBLOCK);
        // Fails when no reader has the pipe open, and also for an empty path, so rows that are not
        // pipes never count as rescued.
        if (writer < 0) return;
        // Set before closing. Opening the write end releases a reader blocked in open, and closing
        // it gives that reader end of file.
        _rescued = true;
        ::close(writer);
    }

    const QByteArray _path;
    std::mutex _mutex;
    std::condition_variable _wake;
    bool _done = false;
    // Atomic because the test thread reads it while this thread may write it, without holding the
    // mutex.
    std::atomic<bool> _rescued{false};
    std::thread _thread;
};

}  // namespace

// Each private slot is a test that QTest runs in order of declaration. A slot with a _data twin
// runs once for each of its rows.
class SimulationTest : public QObject {
    Q_OBJECT

private:
    // Building the controller's views is the slow part: the tables of rows and skips share one bench.
    Bench& sharedBench() {
        // Built on first use and kept across the tests and rows that share it. Editor text, limits
        // and source therefore carry over, and each user sets the ones it depends on.
        if (!_shared) _shared.reset(new Bench);
        return *_shared;
    }
    std::unique_ptr<Bench> _shared;

private slots:
    // Runs before every test and row, so settings stored by one test cannot change the defaults
    // another test expects.
    void init() { ovqt::test::resetSettings(); }
    // Destroys the shared bench at the end of the run, after the last test.
    void cleanupTestCase() { _shared.reset(); }

    // Checks the defaults of a window built with settings reset: size, title, tool-window flag,
    // sources, tooltips, controls and timers.
    void form() {
        Bench bench;
        QCOMPARE(bench.simulation.size(), QSize(353, 500));
        QCOMPARE(bench.simulation.windowTitle(), QString("Simulation"));
        QVERIFY(bench.simulation.windowFlags() & Qt::Tool);
        auto* sources = bench.child<QComboBox>("cbx_datasource");
        QStringList texts;
        for (int i = 0; i < sources->count(); ++i) texts << sources->itemText(i);
        QCOMPARE(texts, QStringList({"editor", "file", "client", "server"}));
        QCOMPARE(sources->currentText(), QString("editor"));
        QCOMPARE(bench.button("btn_action")->toolTip(), QString("load simulation data from file..."));
        QVERIFY(!bench.child<QFrame>("frm_datasource")->isVisibleTo(&bench.simulation));
        QVERIFY(!bench.button("btn_send")->isVisibleTo(&bench.simulation));
        QVERIFY(bench.button("btn_repeat")->isChecked());
        QVERIFY(!bench.button("btn_shuffle")->isChecked());
        QCOMPARE(bench.child<QSpinBox>("sbx_frameRate")->value(), 24);
        // 1000 ms divided by the default 24 fps, truncated: 1000 / 24 = 41.
        QCOMPARE(bench.child<QTimer>("frameTimer")->interval(), 41);
        QVERIFY(!bench.child<QTimer>("frameTimer")->isActive());
        // The second timer runs from construction, while the frame timer runs only during playing.
        QVERIFY(bench.child<QTimer>("secondTimer")->isActive());

        // A stored source is chosen again; a server or client source shows its port and address.
        ovqt::Settings().setValue("Simulation/dataSource", "client");
        ovqt::Settings().setValue("Simulation/client.port", 60000);
        // Built without a controller, so it shows only what it reads from the stored settings.
        Simulation client;
        QCOMPARE(client.findChild<QComboBox*>("cbx_datasource")->currentText(), QString("client"));
        QVERIFY(client.findChild<QFrame*>("frm_serverClient")->isVisibleTo(&client));
        QVERIFY(!client.findChild<QLabel*>("lbl_connections")->isVisibleTo(&client));
        QCOMPARE(client.findChild<QLineEdit*>("led_address")->text(), QString("localhost"));
        // The test expects 50000 here, not the 60000 stored under the key above.
        QCOMPARE(client.findChild<QSpinBox*>("sbx_port")->value(), 50000);
        QCOMPARE(client.findChild<QToolButton*>("btn_action")->toolTip(), QString("start client"));
        // Changing the source must update the tooltip and the visible fields, and store the new
        // source (checked below).
        client.findChild<QComboBox*>("cbx_datasource")->setCurrentText("server");
        QCOMPARE(client.findChild<QToolButton*>("btn_action")->toolTip(), QString("start server"));
        QVERIFY(client.findChild<QLabel*>("lbl_connections")->isVisibleTo(&client));
        QVERIFY(!client.findChild<QLineEdit*>("led_address")->isVisibleTo(&client));
        QCOMPARE(ovqt::Settings().value("Simulation/dataSource").toString(), QString("server"));
        ovqt::test::saveScreenshot(&client, "simulation-server");
    }

    // Each row follows "7 8 9". For example, "1 . 3" sets a and c and keeps b at 8, "1 x 3"
    // applies 1 and 3 but marks the row erroneous, "1e" changes nothing and is still erroneous,
    // and ",;," is applied without changing anything.
    void rows_data() {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<int>("kind");
        // The inputs stand at 7, 8 and 9 before the row.
        QTest::newRow("dot keeps") << "1 . 3" << QList<double>{1, 8, 3} << int(Applied);
        QTest::newRow("commas and semicolons") << "1,2;3" << QList<double>{1, 2, 3} << int(Applied);
        QTest::newRow("runs of separators") << "1  ,  2 ; 3" << QList<double>{1, 2, 3} << int(Applied);
        QTest::newRow("fewer pieces") << "1" << QList<double>{1, 8, 9} << int(Applied);
        QTest::newRow("surplus piece") << "1 2 3 4" << QList<double>{1, 2, 3} << int(Applied);
        QTest::newRow("trailing comment") << "1 2 # note" << QList<double>{1, 2, 9} << int(Applied);
        QTest::newRow("indented comment") << "   # note" << QList<double>{7, 8, 9} << int(Comment);
        QTest::newRow("comment of values") << "#1 2" << QList<double>{7, 8, 9} << int(Comment);
        QTest::newRow("not a number") << "1 x 3" << QList<double>{1, 8, 3} << int(Erroneous);
        QTest::newRow("half typed") << "1e" << QList<double>{7, 8, 9} << int(Erroneous);
        QTest::newRow("separators only") << ",;," << QList<double>{7, 8, 9} << int(Applied);
        QTest::newRow("empty") << "" << QList<double>{7, 8, 9} << int(Empty);
    }

    // Runs on the shared bench: each row replaces the editor's text, and the count is reset after
    // loading, so only the step to row 1 is measured.
    void rows() {
        QFETCH(QString, row);
        QFETCH(QList<double>, values);
        QFETCH(int, kind);
        Bench& bench = sharedBench();
        QPlainTextEdit* editor = bench.editor();
        // The first line is applied on loading, as the next check expects, which gives the known
        // starting values 7, 8 and 9.
        editor->setPlainText("7 8 9\n" + row);
        QCOMPARE(bench.values(), QList<double>({7, 8, 9}));
        bench.controller.evaluations = 0;

        bench.button("btn_next")->click();

        QCOMPARE(bench.row(), 1);
        QCOMPARE(bench.values(), values);
        // Comments and empty rows must not evaluate the engine; erroneous rows still do, with the
        // pieces that parsed.
        const bool evaluated = kind == Applied || kind == Erroneous;
        QCOMPARE(bench.controller.evaluations, evaluated ? 1 : 0);

        const QColor window = bench.simulation.palette().color(QPalette::Window);
        // Defaults: a white row background, a fully transparent highlight and a label in the
        // window's colour. Each kind then overrides some of them; an empty row keeps all three.
        QColor background = Qt::white, highlight(0, 0, 0, 0), label = window;
        if (kind == Applied) highlight = label = ovqt::Operation::selectedColor();
        if (kind == Erroneous) background = highlight = label = ovqt::Operation::redColor();
        if (kind == Comment) background = ovqt::Operation::greyColor(178);
        QCOMPARE(bench.simulation.rowBackground(1), background);
        // Exactly one extra selection is expected: the highlight of the current row.
        QCOMPARE(editor->extraSelections().size(), 1);
        QCOMPARE(editor->extraSelections().first().format.background().color(), highlight);
        auto* position = bench.child<QLabel>("lbl_position");
        // A 1-based position over the row count: row 1 of the two rows gives "2/2".
        QCOMPARE(position->text(), QString("2/2"));
        // Checked in all three colour groups, so the label looks the same whether the window is
        // active, inactive or disabled.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
            QCOMPARE(position->palette().color(group, QPalette::Window), label);
    }

    // Row 0 is erroneous and the cursor moves to row 1; the error colour must stay on row 0 after
    // the cursor leaves it.
    void errorColourStaysUntilTheRowIsAppliedAgain() {
        Bench bench;
        QPlainTextEdit* editor = bench.editor();
        editor->setPlainText("1 x 3\n4 5 6");
        bench.button("btn_next")->click();
        QCOMPARE(bench.simulation.rowBackground(0), ovqt::Operation::redColor());
        QCOMPARE(editor->extraSelections().first().cursor.blockNumber(), 1);
        QCOMPARE(editor->extraSelections().first().format.background().color(), ovqt::Operation::selectedColor());

        // Typing applies the row at every keystroke; mended, it loses the error colour.
        editor->setTextCursor(editor->document()->find("x"));
        // Moving onto row 0 applies it again: a = 1 and c = 3, while b keeps 5 from row 1, because
        // "x" parses to nothing.
        QCOMPARE(bench.values(), QList<double>({1, 5, 3}));
        // The cursor from find selects "x", so the typed text replaces it and row 0 becomes "1 2
        // 3".
        editor->insertPlainText("2");
        QCOMPARE(bench.values(), QList<double>({1, 2, 3}));
        QCOMPARE(bench.simulation.rowBackground(0), QColor(Qt::white));
        QCOMPARE(editor->extraSelections().first().format.background().color(), ovqt::Operation::selectedColor());
    }

    // The rows' colours are painted under their text across the editor; the current row is highlighted.
    void rowColoursArePainted() {
        Bench bench;
        bench.simulation.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bench.simulation));
        QPlainTextEdit* editor = bench.editor();
        // The trailing line end makes a fifth, empty block, row 4, whose pixel must stay the plain
        // base colour.
        editor->setPlainText("1 x 3\n# note\n4 5 6\n7 8 9\n");
        // Three steps from row 0 pass the erroneous row 0, the comment row 1 and the applied row
        // 2, and end on row 3. Only the current row carries the selected colour; the applied row 2
        // stays white.
        for (int i = 0; i < 3; ++i) bench.button("btn_next")->click();
        const QImage image = editor->viewport()->grab().toImage();
        // Far right of each row, where no text is.
        const auto pixel = [&](int row) {
            const QRect line = editor->cursorRect(QTextCursor(editor->document()->findBlockByNumber(row)));
            return image.pixelColor(image.width() - 8, line.center().y());
        };
        // Composes a translucent colour over white: each channel is (c * a + 255 * (255 - a)) /
        // 255. For example, with a = 128, a channel of 0 becomes 127 and a channel of 255 stays
        // 255.
        const auto overWhite = [](const QColor& colour) {
            const auto channel = [&colour](int c) { return (c * colour.alpha() + 255 * (255 - colour.alpha())) / 255; };
            return QColor(channel(colour.red()), channel(colour.green()), channel(colour.blue()));
        };
        // Allows 2 units per channel for rounding differences when the painting blends colours.
        const auto near = [](const QColor& a, const QColor& b) {
            return qAbs(a.red() - b.red()) <= 2 && qAbs(a.green() - b.green()) <= 2 && qAbs(a.blue() - b.blue()) <= 2;
        };
        QVERIFY(near(pixel(0), overWhite(ovqt::Operation::redColor())));
        QVERIFY(near(pixel(1), overWhite(ovqt::Operation::greyColor(178))));
        QVERIFY(near(pixel(2), QColor(Qt::white)));
        QVERIFY(near(pixel(3), overWhite(ovqt::Operation::selectedColor())));
        QCOMPARE(pixel(4), editor->palette().color(QPalette::Base));
    }

    // The rows' colours are display state: whatever the frames, the undo history holds the typing alone.
    void rowColoursStayOutOfTheUndoHistory() {
        Bench bench;
        QPlainTextEdit* editor = bench.editor();
        QPlainTextEdit typedAlone;
        for (QPlainTextEdit* typed : {editor, &typedAlone}) {
            QTest::keyClicks(typed, "10 x");
            QTest::keyClick(typed, Qt::Key_Return);
            QTest::keyClicks(typed, "# 20");
            QTest::keyClick(typed, Qt::Key_Return);
            QTest::keyClicks(typed, "30");
        }
        // The reference must record at least one step; otherwise the comparisons below would prove
        // nothing.
        const int steps = typedAlone.document()->availableUndoSteps();
        QVERIFY(steps > 0);
        // The simulation colours rows on every keystroke; equal counts show that the colouring
        // added no undo step.
        QCOMPARE(editor->document()->availableUndoSteps(), steps);

        // Cursor moves, the play controls, a thousand frames of the timer and a short play.
        QTest::keyClick(editor, Qt::Key_Up);
        QTest::keyClick(editor, Qt::Key_Down);
        for (const char* control : {"btn_first", "btn_next", "btn_last", "btn_previous"})
            bench.button(control)->click();
        bench.button("btn_repeat")->setChecked(true);
        bench.button("btn_shuffle")->setChecked(false);
        bench.controller.evaluations = 0;
        // Frames are driven by hand. Repeating over three rows, of which only the comment row is
        // not evaluated, gives about two evaluations every three frames, some 667 of 1000.
        for (int frame = 0; frame < 1000; ++frame) bench.simulation.onTimerTimeout();
        QVERIFY(bench.controller.evaluations >= 600);
        QCOMPARE(bench.simulation.rowBackground(0), ovqt::Operation::redColor());
        QCOMPARE(bench.simulation.rowBackground(1), ovqt::Operation::greyColor(178));
        // Real playing at 1024 fps, until more than 20 further evaluations are seen, and then
        // paused.
        bench.play(1024, true, false);
        const int evaluations = bench.controller.evaluations;
        OVQT_TRY_VERIFY(bench.controller.evaluations > evaluations + 20);
        bench.button("btn_playPause")->click();
        QCOMPARE(editor->document()->availableUndoSteps(), steps);

        // One undo takes back the last typed edit, as in an editor that never played.
        QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(&typedAlone, Qt::Key_Z, Qt::ControlModifier);
        // Guards that the undo took something back, so equal texts are not just two untouched
        // texts.
        QVERIFY(typedAlone.toPlainText() != "10 x\n# 20\n30");
        QCOMPARE(editor->toPlainText(), typedAlone.toPlainText());
        QCOMPARE(editor->document()->availableUndoSteps(), steps - 1);
    }

    // Four rows, numbered 0 to 3. "frames" is the expected number of evaluations: moving onto the
    // row the cursor already stands on evaluates nothing.
    void skips_data() {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("frames");
        QTest::newRow("first") << "btn_first" << 2 << 0 << 1;
        QTest::newRow("first on first") << "btn_first" << 0 << 0 << 0;
        QTest::newRow("previous") << "btn_previous" << 2 << 1 << 1;
        QTest::newRow("previous on first") << "btn_previous" << 0 << 0 << 0;
        QTest::newRow("next") << "btn_next" << 1 << 2 << 1;
        QTest::newRow("next on last") << "btn_next" << 3 << 3 << 0;
        QTest::newRow("last") << "btn_last" << 0 << 3 << 1;
        QTest::newRow("last on last") << "btn_last" << 3 << 3 << 0;
    }

    void skips() {
        QFETCH(QString, control);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, frames);
        // Shared bench: the text is replaced and the count reset for each row of the table.
        Bench& bench = sharedBench();
        bench.editor()->setPlainText("1 1 1\n2 2 2\n3 3 3\n4 4 4");
        // Puts the cursor at the start of the starting row. Placing the cursor may apply that row,
        // so the count is reset after it.
        QTextCursor cursor(bench.editor()->document()->findBlockByNumber(from));
        bench.editor()->setTextCursor(cursor);
        bench.controller.evaluations = 0;
        bench.button(control.toLatin1().constData())->click();
        QCOMPARE(bench.row(), to);
        QCOMPARE(bench.controller.evaluations, frames);
        // After any skip the cursor must stand at the start of its row.
        QCOMPARE(bench.editor()->textCursor().positionInBlock(), 0);
    }

    void randomRowComesFromTheApplicationsGenerator() {
        Bench bench;
        bench.editor()->setPlainText("1 1 1\n2 2 2\n3 3 3\n4 4 4\n5 5 5\n6 6 6\n7 7 7");
        // The application's generator is seeded and drawn once with bound 7, the row count, and
        // then seeded again with the same value, so the skip must draw the same number and land on
        // that row.
        for (quint32 seed : {1u, 2u, 3u, 4u, 5u}) {
            ovqt::Random::seed(seed);
            const int expected = static_cast<int>(ovqt::Random::bounded(7));
            ovqt::Random::seed(seed);
            bench.simulation.onSkipToRandom();
            QCOMPARE(bench.row(), expected);
        }
    }

    void play_data() {
        QTest::addColumn<bool>("repeat");
        QTest::addColumn<bool>("shuffle");
        QTest::addColumn<bool>("stopsAtLast");
        QTest::newRow("stops at the last row") << false << false << true;
        QTest::newRow("repeat goes on") << true << false << false;
        QTest::newRow("shuffle never stops") << false << true << false;
        QTest::newRow("shuffle before repeat") << true << true << false;
    }

    // Three rows at 1000 fps. Without repeat or shuffle, playing applies rows 0, 1 and 2 once
    // each, which gives 3 evaluations, then stops on row 2 with the rate shown as "0 fps".
    void play() {
        QFETCH(bool, repeat);
        QFETCH(bool, shuffle);
        QFETCH(bool, stopsAtLast);
        Bench bench;
        bench.editor()->setPlainText("1 1 1\n2 2 2\n3 3 3");
        bench.controller.evaluations = 0;
        bench.play(1000, repeat, shuffle);
        QVERIFY(bench.child<QTimer>("frameTimer")->isActive());
        QToolButton* playPause = bench.button("btn_playPause");
        if (stopsAtLast) {
            OVQT_TRY_VERIFY(!playPause->isChecked());
            QCOMPARE(bench.row(), 2);
            QCOMPARE(bench.controller.evaluations, 3);
            QVERIFY(!bench.child<QTimer>("frameTimer")->isActive());
            QCOMPARE(bench.child<QLabel>("lbl_frameRate")->text(), QString("0 fps"));
        } else {
            // Far more frames than rows, and still playing.
            OVQT_TRY_VERIFY(bench.controller.evaluations > 30);
            QVERIFY(playPause->isChecked());
            playPause->click();
            QVERIFY(!bench.child<QTimer>("frameTimer")->isActive());
        }
    }

    // A single row played with repeat: it is evaluated once when playing starts, and each later
    // frame lands on the same row and counts as no frame.
    void oneRepeatedRowShowsNoFrames() {
        Bench bench;
        bench.editor()->setPlainText("5 5 5");
        bench.controller.evaluations = 0;
        bench.play(1000, true, false);
        auto* frameRate = bench.child<QLabel>("lbl_frameRate");
        // The row is applied when playing starts; skipping to where the cursor stands is no frame.
        OVQT_TRY_COMPARE(frameRate->text(), QString("1 fps"));
        // After a second with no new frames the label falls back to 0 fps, while the play button
        // stays checked.
        OVQT_TRY_COMPARE(frameRate->text(), QString("0 fps"));
        QVERIFY(bench.button("btn_playPause")->isChecked());
        QCOMPARE(bench.controller.evaluations, 1);
    }

    // The data follow 1000 divided by the rate, truncated: 24 gives 41, 1000 gives 1, and 1001 or
    // 1024 give 0.
    void frameInterval_data() {
        QTest::addColumn<int>("frameRate");
        QTest::addColumn<int>("interval");
        QTest::newRow("24") << 24 << 41;
        QTest::newRow("1000") << 1000 << 1;
        QTest::newRow("1001") << 1001 << 0;
        QTest::newRow("1024") << 1024 << 0;
    }

    void frameInterval() {
        QFETCH(int, frameRate);
        QFETCH(int, interval);
        Bench bench;
        bench.editor()->setPlainText("1 1 1\n2 2 2");
        // Playing starts at 1 fps first, so the new rate must reach a timer that is already
        // running and keep it active.
        bench.play(1, true, false);
        bench.child<QSpinBox>("sbx_frameRate")->setValue(frameRate);
        QCOMPARE(bench.child<QTimer>("frameTimer")->interval(), interval);
        QVERIFY(bench.child<QTimer>("frameTimer")->isActive());
        // The rate is stored, and a fresh window reads it back into its own timer's interval.
        QCOMPARE(ovqt::Settings().value("Simulation/control.frameRate").toInt(), frameRate);
        QCOMPARE(Simulation().findChild<QTimer*>("frameTimer")->interval(), interval);
    }

    // Giving the controller another engine while playing must stop playing, stop the frame timer
    // and reset the shown rate.
    void replacingTheEngineStopsPlaying() {
        Bench bench;
        bench.editor()->setPlainText("1 1 1\n2 2 2");
        bench.play(24, true, false);
        QVERIFY(bench.button("btn_playPause")->isChecked());
        const std::unique_ptr<ov::Engine> engine = threeInputEngine();
        bench.controller.setEngine(engine.get());
        QVERIFY(!bench.button("btn_playPause")->isChecked());
        QVERIFY(!bench.child<QTimer>("frameTimer")->isActive());
        QCOMPARE(bench.child<QLabel>("lbl_frameRate")->text(), QString("0 fps"));
    }

    void settingsOfTheControls() {
        Bench bench;
        // Each click toggles: repeat goes from its checked default to off, and shuffle goes from
        // off to on, and both are stored.
        bench.button("btn_repeat")->click();
        bench.button("btn_shuffle")->click();
        QCOMPARE(ovqt::Settings().value("Simulation/control.repeat").toBool(), false);
        QCOMPARE(ovqt::Settings().value("Simulation/control.shuffle").toBool(), true);
        // A second window reads the stored states of the two buttons when it is built.
        Simulation again;
        QVERIFY(!again.findChild<QToolButton*>("btn_repeat")->isChecked());
        QVERIFY(again.findChild<QToolButton*>("btn_shuffle")->isChecked());
        bench.button("btn_clear")->click();
        QCOMPARE(bench.editor()->toPlainText(), QString());
    }

    // The dialog is answered twice: the first click is expected to change nothing, and the second
    // loads the file.
    void loadIntoEditor() {
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, "1 2 3\n4 5 6\n");
        Bench bench;
        bench.editor()->setPlainText("9 9 9");
        ScriptedFileDialogs dialogs;
        dialogs.push("");
        dialogs.push(path);
        ModalResponder responder;

        bench.button("btn_action")->click();  // cancelled
        QCOMPARE(bench.editor()->toPlainText(), QString("9 9 9"));
        // Each click records one request, holding the caption, starting directory and filter that
        // the dialog was given.
        QCOMPARE(dialogs.requests().size(), 1);
        QCOMPARE(dialogs.requests().first().caption, QString("Open"));
        // Settings were reset by init, and with them any stored location, so the dialog starts in
        // ".".
        QCOMPARE(dialogs.requests().first().directory, QString("."));
        QCOMPARE(dialogs.requests().first().filter,
                 QString("Ovinta Dataset (*.ovd);;Text file (*.txt *.csv *.tsv);;All files (*.*)"));

        bench.controller.evaluations = 0;
        bench.button("btn_action")->click();
        // The file's last line end is not kept as an empty row, and loading applies the first row
        // once: a = 1, b = 2, c = 3.
        QCOMPARE(bench.editor()->toPlainText(), QString("1 2 3\n4 5 6"));
        QCOMPARE(bench.values(), QList<double>({1, 2, 3}));
        QCOMPARE(bench.controller.evaluations, 1);
        // The folder of the loaded file is stored as the place where the next dialog starts.
        QCOMPARE(ovqt::Settings().value("Simulation/recentLocation").toString(), folder.path());
        // The editor source watches nothing.
        QVERIFY(!bench.child<QFrame>("frm_watchingFile")->isVisibleTo(&bench.simulation));
    }

    void fileThatCannotBeLoaded_data() {
        QTest::addColumn<QString>("source");
        QTest::newRow("editor") << "editor";
        QTest::newRow("file") << "file";
    }

    // The path points into a fresh temporary folder and is never created, so reading it fails for
    // both sources.
    void fileThatCannotBeLoaded() {
        QFETCH(QString, source);
        QTemporaryDir folder;
        const QString path = folder.filePath("missing.txt");
        Bench bench;
        bench.child<QComboBox>("cbx_datasource")->setCurrentText(source);
        bench.editor()->setPlainText("9 9 9");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ModalResponder responder;
        // The expected box is answered with Ok, so the modal box does not stop the test.
        responder.answer("File Error", QDialogButtonBox::Ok);
        bench.button("btn_action")->click();
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header, ovqt::Operation::preformatted("File could not be read."));
        QCOMPARE(responder.seen().first().body, path);
        // A failed load leaves the editor's rows as they were and starts no watching, even for the
        // file source.
        QCOMPARE(bench.editor()->toPlainText(), QString("9 9 9"));
        QVERIFY(!bench.child<QFrame>("frm_watchingFile")->isVisibleTo(&bench.simulation));
    }

    void fileBeyondTheLimits_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<qint64>("characters");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<bool>("loaded");
        // A file is written with the content, then grown to the size, if one is given, without writing it: the
        // rest is a hole of zero bytes. Characters and rows other than 0 lower those limits.
        const Simulation::Limits limits;
        // Exactly rowCharacters ones, a row of the greatest length allowed; one more character
        // makes it too long.
        const QByteArray row(limits.rowCharacters, '1');
        QTest::newRow("larger than the text")
            << "editor" << QByteArray("1 2\n3 4\n") << limits.characters + 1 << qint64(0) << qint64(0) << false;
        QTest::newRow("larger than the text, watched")
            << "file" << QByteArray("1 2\n3 4\n") << limits.characters + 1 << qint64(0) << qint64(0) << false;
        // With 11 characters allowed, "1 2\n3 4\n5 6" counts 3 + 1 + 3 + 1 + 3 = 11 and loads; "5
        // 67" makes 12 and is refused.
        QTest::newRow("as much text as the limit")
            << "editor" << QByteArray("1 2\n3 4\n5 6") << qint64(0) << qint64(11) << qint64(0) << true;
        QTest::newRow("one character more")
            << "editor" << QByteArray("1 2\n3 4\n5 67") << qint64(0) << qint64(11) << qint64(0) << false;
        QTest::newRow("a row as long as the limit") << "editor"
                                                    << "1 2\n" + row + "\n3 4\n"
                                                    << qint64(0) << qint64(0) << qint64(0) << true;
        QTest::newRow("a row longer") << "file"
                                      << "1 2\n" + row + "1\n3 4\n"
                                      << qint64(0) << qint64(0) << qint64(0) << false;
        // With 3 rows allowed, "1\n2\n3\n" loads, because the final line end adds no fourth row;
        // "1\n2\n3\n4" has four and is refused.
        QTest::newRow("as many rows as the limit")
            << "editor" << QByteArray("1\n2\n3\n") << qint64(0) << qint64(0) << qint64(3) << true;
        QTest::newRow("one row more") << "editor" << QByteArray("1\n2\n3\n4") << qint64(0) << qint64(0) << qint64(3)
                                      << false;
    }

    // Shared bench, so the limits are always set anew: defaults, lowered where the row gives a
    // value.
    void fileBeyondTheLimits() {
        QFETCH(QString, source);
        QFETCH(QByteArray, content);
        QFETCH(qint64, size);
        QFETCH(qint64, characters);
        QFETCH(qint64, rows);
        QFETCH(bool, loaded);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, content);
        if (size > 0) QVERIFY(QFile::resize(path, size));
        Bench& bench = sharedBench();
        // Limits start from their defaults for every row, so a lowered limit from an earlier test
        // or row never carries over.
        Simulation::Limits limits;
        if (characters > 0) limits.characters = characters;
        if (rows > 0) limits.rows = rows;
        bench.simulation.setLimits(limits);
        bench.child<QComboBox>("cbx_datasource")->setCurrentText(source);
        bench.editor()->setPlainText("9 9 9");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ModalResponder responder;
        if (!loaded) responder.answer("File Error", QDialogButtonBox::Ok);
        // Only resized files are timed: the refusal must come without reading the hole, within a
        // bound scaled by the sanitizer's slowdown.
        const ovqt::test::ThreadTime before = ovqt::test::ThreadTime::now();
        bench.button("btn_action")->click();
        // A file larger than the text is refused before it is read.
        const QString heldTooLong =
            size > 0 ? ovqt::test::beyondBound(ovqt::test::ThreadTime::now() - before,
                                               3000 * ovqt::test::sanitizerSlowdown(), "the load held the window")
                     : QString();
        QVERIFY2(heldTooLong.isEmpty(), qPrintable(heldTooLong));
        if (loaded) {
            // Loaded text equals the file's content with its outer whitespace trimmed, such as the
            // final line end.
            QCOMPARE(bench.editor()->toPlainText(), QString::fromLatin1(content).trimmed());
            QVERIFY(responder.seen().isEmpty());
            return;
        }
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header,
                 ovqt::Operation::preformatted("File exceeds the limits of the simulation."));
        // The body names the limits in force, so with 11 characters allowed it says "at most 11
        // characters of text".
        QCOMPARE(responder.seen().first().body,
                 path + QString("\n\nThe simulation holds at most %1 characters of text, %2 rows and %3 characters "
                                "in a row.")
                            .arg(limits.characters)
                            .arg(limits.rows)
                            .arg(limits.rowCharacters));
        QCOMPARE(bench.editor()->toPlainText(), QString("9 9 9"));
        QVERIFY(!bench.child<QFrame>("frm_watchingFile")->isVisibleTo(&bench.simulation));
    }

    void watchedFileAppends() {
        QTemporaryDir folder;
        // A long name so that the label must elide it, with HTML-like characters so the tooltip
        // must show the name as plain text.
        const QString path = folder.filePath("a rather long name for a file of rows <b>&amp;.txt");
        writeFile(path, "1 2 3\n");
        Bench bench;
        bench.simulation.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bench.simulation));
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        QVERIFY(!bench.child<QFrame>("frm_datasource")->isVisible());
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        bench.button("btn_action")->click();
        QVERIFY(bench.child<QFrame>("frm_watchingFile")->isVisible());
        QVERIFY(bench.child<QCheckBox>("ckx_watchingFile")->isChecked());
        auto* name = bench.child<QLabel>("lbl_watchingFile");
        QTextDocument toolTip;
        toolTip.setHtml(name->toolTip());
        // Parsed as HTML, the tooltip must give back the path as written, so its special
        // characters are escaped.
        QCOMPARE(toolTip.toPlainText(), path);
        // The name is elided to the label, and again when the window's width changes.
        QVERIFY(name->text().contains(QChar(0x2026)));
        QVERIFY(name->fontMetrics().horizontalAdvance(name->text()) <= name->width());
        ovqt::test::saveScreenshot(&bench.simulation, "simulation-file");
        const int shown = name->text().size();
        bench.simulation.resize(800, 500);
        // A wider window leaves room for more of the name, so more characters are shown.
        OVQT_TRY_VERIFY(name->text().size() > shown);

        // Playing waits on the last row while the file may grow, and moves on to what it appends.
        bench.play(1000, false, false);
        QTest::qWait(50);
        QVERIFY(bench.button("btn_playPause")->isChecked());
        QFile file(path);
        QVERIFY(file.open(QIODevice::Append));
        file.write("3 4\n");
        file.close();
        OVQT_TRY_COMPARE(bench.editor()->blockCount(), 2);
        QCOMPARE(bench.editor()->toPlainText(), QString("1 2 3\n3 4"));
        OVQT_TRY_COMPARE(bench.row(), 1);
        // The new row sets a = 3 and b = 4, while c keeps 3 from "1 2 3", since the row has only
        // two numbers.
        QCOMPARE(bench.values(), QList<double>({3, 4, 3}));

        // Closing ends the watching and both timers: playing on the last row now stops.
        bench.simulation.close();
        QVERIFY(!bench.button("btn_playPause")->isChecked());
        QVERIFY(!bench.child<QTimer>("secondTimer")->isActive());
        // Started again, playing on the last row of a file no longer watched must stop on its own.
        bench.simulation.start();
        OVQT_TRY_VERIFY(!bench.child<QTimer>("frameTimer")->isActive());
    }

    // After switching to the editor and back, the file loaded earlier is no longer watched.
    void changingTheSourceEndsWatching() {
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, "1 2 3\n");
        Bench bench;
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        bench.button("btn_action")->click();
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("editor");
        QVERIFY(!bench.child<QFrame>("frm_watchingFile")->isVisibleTo(&bench.simulation));
        // Back on "file", nothing is watched any more: playing ends on the last row.
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        bench.play(1000, false, false);
        OVQT_TRY_VERIFY(!bench.button("btn_playPause")->isChecked());
    }

    // Each change rewrites the whole file. For example, a file of 8 bytes shrunk to "5\n" adds an
    // empty row, and later only "6 7" appears: reading goes on from the end of the shorter file,
    // not from its start.
    void watchedFileChanges_data() {
        QTest::addColumn<QByteArray>("loaded");
        QTest::addColumn<QList<QByteArray>>("changes");
        QTest::addColumn<QString>("rows");
        QTest::newRow("line appended") << QByteArray("1 2\n") << QList<QByteArray>{"1 2\n3 4\n"} << "1 2\n3 4";
        QTest::newRow("nothing added") << QByteArray("1 2\n") << QList<QByteArray>{"1 2\n"} << "1 2\n";
        QTest::newRow("truncated, then appended")
            << QByteArray("1 2\n3 4\n") << QList<QByteArray>{"5\n", "5\n6 7\n"} << "1 2\n3 4\n\n6 7";
        // The loaded row "1 2" had no line end. The line end written after it ends that row, and
        // "3 4" follows as a new row.
        QTest::newRow("last line without line end")
            << QByteArray("1 2") << QList<QByteArray>{"1 2\n3 4\n"} << "1 2\n3 4";
        QTest::newRow("two lines appended")
            << QByteArray("1 2\n") << QList<QByteArray>{"1 2\n3 4\n5 6"} << "1 2\n3 4\n5 6";
    }

    // With monitoring off, the checkbox starts unchecked, and onChangeFile is called after each
    // write, once per change.
    void watchedFileChanges() {
        QFETCH(QByteArray, loaded);
        QFETCH(QList<QByteArray>, changes);
        QFETCH(QString, rows);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, loaded);
        // Changes are reported by hand here, one at a time.
        ovqt::Settings().setValue("Simulation/file.monitor", false);
        Bench bench;
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        bench.button("btn_action")->click();
        QVERIFY(!bench.child<QCheckBox>("ckx_watchingFile")->isChecked());
        for (const QByteArray& content : changes) {
            writeFile(path, content);
            bench.simulation.onChangeFile(path);
        }
        QCOMPARE(bench.editor()->toPlainText(), rows);
    }

    // Monitoring is switched off by clicking the checkbox, and the choice is stored, as the next
    // check shows.
    void watchedFileNoLongerReadable() {
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, "1 2\n");
        Bench bench;
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        bench.button("btn_action")->click();
        // Switched off by hand, so that the removal below is reported only once, by this test.
        bench.child<QCheckBox>("ckx_watchingFile")->click();
        QCOMPARE(ovqt::Settings().value("Simulation/file.monitor").toBool(), false);
        QVERIFY(QFile::remove(path));

        ModalResponder responder;
        responder.answer("File Error", QDialogButtonBox::Ok);
        // A removed file gives one box, and the rows read before stay in the editor.
        bench.simulation.onChangeFile(path);
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header, ovqt::Operation::preformatted("File could no longer be read."));
        QCOMPARE(responder.seen().first().body, path);
        QCOMPARE(bench.editor()->toPlainText(), QString("1 2"));

        // The read position was kept.
        writeFile(path, "1 2\n5 6\n");
        bench.simulation.onChangeFile(path);
        QCOMPARE(bench.editor()->toPlainText(), QString("1 2\n5 6"));
    }

    // A disk that fails partway through the file, in a child process that stands for it: the read ends with the box
    // of a file that cannot be read, rather than waiting for an end that never comes.
    void fileReadFailingPartway_data() {
        QTest::addColumn<bool>("watched");
        QTest::newRow("loaded") << false;
        QTest::newRow("watched") << true;
    }
    // The parent process runs this row in a child process with failing reads set up, skips when
    // that cannot be done, and takes its outcome from the child. The body below runs only in the
    // child.
    void fileReadFailingPartway() {
        QFETCH(bool, watched);
        if (!ovqt::test::inRowChild()) {
            const QString skipped = ovqt::test::runRowInChild(ovqt::test::failingReadsVariables(OVQT_READ_FAILURE));
            if (!skipped.isEmpty()) QSKIP(qPrintable(skipped));
            return;
        }
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        QByteArray rows;
        // 100 rows of "1 2 3\n", 600 bytes in all, so the failure can strike partway through the
        // file.
        for (int row = 0; row < 100; ++row) rows += "1 2 3\n";
        Bench bench;
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        bench.editor()->setPlainText("9 9 9");
        ScriptedFileDialogs dialogs;
        if (watched) {
            writeFile(path, "1 2\n");
            dialogs.push(path);
            bench.button("btn_action")->click();
            // Watched case: the file is loaded small first, and then grown while automatic
            // monitoring is off.
            QCOMPARE(bench.editor()->toPlainText(), QString("1 2"));
            // Changes are reported by hand here.
            bench.child<QCheckBox>("ckx_watchingFile")->click();
            writeFile(path, "1 2\n" + rows);
        } else {
            writeFile(path, rows);
            dialogs.push(path);
        }
        ModalResponder responder;
        responder.answer("File Error", QDialogButtonBox::Ok);
        {
            // Reads of the file fail only while this object lives, that is, just for the load or
            // the reported change.
            const ovqt::test::FailingReads failing(path, 200);
            if (watched) {
                bench.simulation.onChangeFile(path);
            } else {
                bench.button("btn_action")->click();
            }
        }
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header,
                 ovqt::Operation::preformatted(watched ? "File could no longer be read." : "File could not be read."));
        QCOMPARE(responder.seen().first().body, path);
        // Nothing of a failed read reaches the editor: the watched file keeps "1 2" and the load
        // keeps "9 9 9".
        QCOMPARE(bench.editor()->toPlainText(), QString(watched ? "1 2" : "9 9 9"));
    }

    // Limits of 20 characters, 4 rows and 8 characters a row. "3 4 5 6" and "7 8 9 10" bring the
    // text to 3 + 1 + 7 + 1 + 8 = 20, so "11 12" is dropped. The row "5 6 7 8 9" has 9 characters
    // and is dropped, and with it "10".
    void watchedFileGrowingBeyondTheLimits_data() {
        QTest::addColumn<QByteArray>("growth");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<QString>("rows");
        // The file holds "1 2" and its line end when loaded; it grows by the bytes, then to the size if one is
        // given, the rest a hole of zero bytes that reads as one line.
        QTest::newRow("text") << QByteArray("3 4 5 6\n7 8 9 10\n11 12\n") << qint64(0) << "1 2\n3 4 5 6\n7 8 9 10";
        QTest::newRow("rows") << QByteArray("3\n4\n5\n6\n") << qint64(0) << "1 2\n3\n4\n5";
        QTest::newRow("a row too long") << QByteArray("3 4\n5 6 7 8 9\n10\n") << qint64(0) << "1 2\n3 4";
        QTest::newRow("grown by a gigabyte") << QByteArray("3 4\n") << (qint64(1) << 30) << "1 2\n3 4";
    }

    // Shared bench with its limits set explicitly, and changes reported by hand, once each.
    void watchedFileGrowingBeyondTheLimits() {
        QFETCH(QByteArray, growth);
        QFETCH(qint64, size);
        QFETCH(QString, rows);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, "1 2\n");
        // Changes are reported by hand here, one at a time.
        ovqt::Settings().setValue("Simulation/file.monitor", false);
        Bench& bench = sharedBench();
        Simulation::Limits limits;
        limits.characters = 20;
        limits.rows = 4;
        limits.rowCharacters = 8;
        bench.simulation.setLimits(limits);
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        bench.button("btn_action")->click();
        ModalResponder responder;
        // The box may come in a later turn of the event loop, so it is answered by a callback that
        // saves its screenshot and clicks Ok.
        responder.answer("Simulation Error", [](QWidget* box) {
            ovqt::test::saveScreenshot(box, "simulation-rows-dropped");
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });

        appendToFile(path, growth);
        if (size > 0) QVERIFY(QFile::resize(path, size));
        // Growth of a gigabyte must not be read into the window: the handling of the change is
        // bounded in time.
        const ovqt::test::ThreadTime before = ovqt::test::ThreadTime::now();
        bench.simulation.onChangeFile(path);
        const QString heldTooLong =
            ovqt::test::beyondBound(ovqt::test::ThreadTime::now() - before, 3000 * ovqt::test::sanitizerSlowdown(),
                                    "the grown file held the window");
        QVERIFY2(heldTooLong.isEmpty(), qPrintable(heldTooLong));
        QCOMPARE(bench.editor()->toPlainText(), rows);
        // Waited for, since the box may appear after onChangeFile returns.
        OVQT_TRY_COMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header,
                 ovqt::Operation::preformatted(
                     "Simulation data reached its limits: further rows are dropped until the editor is emptied."));
        QCOMPARE(responder.seen().first().body,
                 QString("The simulation holds at most 20 characters of text, 4 rows and 8 characters in a row."));

        // Said once: what the file adds meanwhile is dropped without a word.
        appendToFile(path, "20 21\n");
        // "20 21" arrives after the limit was reached: it is dropped with no second box, even
        // after pending events have run.
        bench.simulation.onChangeFile(path);
        QCoreApplication::processEvents();
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(bench.editor()->toPlainText(), rows);

        // Emptied, the editor takes rows again: those the file adds from then on.
        bench.button("btn_clear")->click();
        appendToFile(path, "30\n");
        bench.simulation.onChangeFile(path);
        QCOMPARE(bench.editor()->toPlainText(), QString("30"));
        QCoreApplication::processEvents();
        QCOMPARE(responder.seen().size(), 1);
    }

    // rowCharacters caps each row, and rows is the expected block count. The box column names the
    // box to expect, if any: "File Error" for a refused load, "Simulation Error" when rows start
    // being dropped.
    void rowsAsTheEditorMakesThem_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("rowCharacters");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("lastRow");
        QTest::addColumn<QString>("box");
        // At most 100 rows, and at most as many characters in a row as given. "editor" loads the text from a file
        // into an editor that holds "9 9 9"; "file" appends it to a watched file loaded with "1 2" and its line end;
        // "peer" receives it from a peer through the translator, and "received" as it stands, into an empty editor.
        const int anyRow = Simulation::Limits().rowCharacters;
        // U+2029 is the Unicode paragraph separator. U+FDD0 and U+FDD1 are the marks QTextDocument
        // uses for the start and end of a frame.
        const QString paragraph(QChar(0x2029)), frameStart(QChar(0xfdd0)), frameEnd(QChar(0xfdd1));
        // Joined by paragraph separators, 1000 numbers form 1000 rows, beyond the 100 allowed, so
        // the load is refused and "9 9 9" stays.
        QTest::newRow("editor, paragraph separators") << "editor" << joined(1000, paragraph) + "\n"
                                                      << anyRow << 1 << "9 9 9"
                                                      << "File Error";
        QTest::newRow("editor, frame marks") << "editor" << joined(1000, frameStart) << anyRow << 1 << "9 9 9"
                                             << "File Error";
        // Exactly 100 rows, from "0" to "99", are accepted whole.
        QTest::newRow("editor, as many rows as the limit") << "editor" << joined(100, paragraph) + "\n"
                                                           << anyRow << 100 << "99"
                                                           << "";
        // One line of 17 characters made of two rows of 8: each row fits the limit of 8 because
        // the separator ends a row.
        QTest::newRow("editor, short rows of a long line") << "editor"
                                                           << "12345678" + paragraph + "12345678\n"
                                                           << 8 << 2 << "12345678"
                                                           << "";
        // CR LF ends a row like LF does: two rows, with "3 4" last.
        QTest::newRow("editor, CR LF") << "editor"
                                       << "1 2\r\n3 4\r\n"
                                       << anyRow << 2 << "3 4"
                                       << "";
        // Appended after "1 2", only 99 numbers fit in the 100 rows, so the last kept row is "98".
        QTest::newRow("file, paragraph separators") << "file" << joined(1000, paragraph) + "\n"
                                                    << anyRow << 100 << "98"
                                                    << "Simulation Error";
        QTest::newRow("file, frame marks") << "file" << joined(1000, frameEnd) + "\n"
                                           << anyRow << 100 << "98"
                                           << "Simulation Error";
        QTest::newRow("file, short rows of a long line") << "file"
                                                         << "12345678" + paragraph + "12345678\n"
                                                         << 8 << 3 << "12345678"
                                                         << "";
        // The 9-character row passes the limit of 8. It is dropped, and so is "4" after it,
        // leaving "1 2" and "3".
        QTest::newRow("file, a row too long between separators") << "file"
                                                                 << "3" + paragraph + "123456789" + paragraph + "4\n"
                                                                 << 8 << 2 << "3"
                                                                 << "Simulation Error";
        QTest::newRow("file, CR LF") << "file"
                                     << "3 4\r\n5 6\r\n"
                                     << anyRow << 3 << "5 6"
                                     << "";
        QTest::newRow("peer, paragraph separators") << "peer" << joined(1000, paragraph) << anyRow << 100 << "99"
                                                    << "Simulation Error";
        QTest::newRow("peer, frame marks") << "peer" << joined(1000, frameStart) << anyRow << 100 << "99"
                                           << "Simulation Error";
        // A lone CR also ends a row: 1000 pieces give 100 kept rows, ending in "99".
        QTest::newRow("received, CR") << "received" << joined(1000, "\r") << anyRow << 100 << "99"
                                      << "Simulation Error";
        QTest::newRow("received, CR LF") << "received" << joined(1000, "\r\n") << anyRow << 100 << "99"
                                         << "Simulation Error";
        QTest::newRow("received, short rows of a long line")
            << "received"
            << "12345678" + paragraph + "12345678" << 8 << 2 << "12345678"
            << "";
    }

    // Rows end where the editor ends them, so that no file or peer gives it more rows or longer rows than the
    // limits allow.
    void rowsAsTheEditorMakesThem() {
        QFETCH(QString, source);
        QFETCH(QString, text);
        QFETCH(int, rowCharacters);
        QFETCH(int, rows);
        QFETCH(QString, lastRow);
        QFETCH(QString, box);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        // For "file", the file starts with "1 2\n" and the text is appended later; every other
        // source reads the text itself.
        writeFile(path, source == "file" ? QByteArray("1 2\n") : text.toUtf8());
        // Changes are reported by hand here.
        ovqt::Settings().setValue("Simulation/file.monitor", false);
        Bench& bench = sharedBench();
        Simulation::Limits limits;
        limits.rows = 100;
        limits.rowCharacters = rowCharacters;
        bench.simulation.setLimits(limits);
        // Peer and received rows go to the editor source, whose editor starts empty for them.
        bench.child<QComboBox>("cbx_datasource")->setCurrentText(source == "file" ? "file" : "editor");
        bench.editor()->setPlainText(source == "editor" ? "9 9 9" : "");
        ModalResponder responder;
        if (!box.isEmpty()) responder.answer(box, QDialogButtonBox::Ok);
        ScriptedFileDialogs dialogs;
        if (source == "editor" || source == "file") {
            dialogs.push(path);
            bench.button("btn_action")->click();
        }
        if (source == "file") {
            QCOMPARE(bench.editor()->toPlainText(), QString("1 2"));
            appendToFile(path, text.toUtf8());
            bench.simulation.onChangeFile(path);
        }
        if (source == "peer") bench.simulation.onReceiveMessage(ovqt::PlainTextTranslator().translate(text));
        if (source == "received") bench.simulation.onReceiveMessage(text);

        // Received rows reach the editor in a later turn of the event loop.
        OVQT_TRY_COMPARE(bench.editor()->blockCount(), rows);
        QCoreApplication::processEvents();
        QCOMPARE(bench.editor()->blockCount(), rows);
        QCOMPARE(bench.editor()->document()->lastBlock().text(), lastRow);
        OVQT_TRY_COMPARE(responder.seen().size(), box.isEmpty() ? 0 : 1);
        QCoreApplication::processEvents();
        // Every expected box was answered, and no other box appeared.
        QCOMPARE(responder.pending(), 0);
        QVERIFY(responder.unexpected().isEmpty());
    }

    // A change that adds no line appends an empty row, which counts like any other.
    void changesThatAddNoLineStayWithinTheLimits() {
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, "1 2\n");
        // Changes are reported by hand here.
        ovqt::Settings().setValue("Simulation/file.monitor", false);
        Bench& bench = sharedBench();
        Simulation::Limits limits;
        limits.rows = 100;
        bench.simulation.setLimits(limits);
        bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        bench.button("btn_action")->click();
        ModalResponder responder;
        responder.answer("Simulation Error", QDialogButtonBox::Ok);
        for (int report = 0; report < 300; ++report) bench.simulation.onChangeFile(path);
        QCOMPARE(bench.editor()->blockCount(), 100);
        QCOMPARE(bench.editor()->document()->firstBlock().text(), QString("1 2"));
        QCOMPARE(bench.editor()->document()->lastBlock().text(), QString());
        OVQT_TRY_COMPARE(responder.seen().size(), 1);
    }

    // The rows expected in the editor after two received rows and then the action: only "none" and
    // "pause" let them arrive.
    void receivedRowsEndWithTheWork_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("rows");
        const QString before = "9 9 9";
        const QString received = "1 2 3\n4 5 6";
        QTest::newRow("nothing ends it") << "none" << before + "\n" + received;
        QTest::newRow("playing paused") << "pause" << before + "\n" + received;
        QTest::newRow("clear") << "clear" << QString();
        QTest::newRow("file loaded") << "load"
                                     << "1 1 1\n2 2 2";
        QTest::newRow("engine replaced") << "engine" << before;
        QTest::newRow("controller bound anew") << "controller" << QString();
        QTest::newRow("source changed") << "source" << before;
        QTest::newRow("window closed") << "close" << before;
    }

    // Received rows still waiting for the editor when the work ends never reach it afterwards.
    void receivedRowsEndWithTheWork() {
        QFETCH(QString, action);
        QFETCH(QString, rows);
        QTemporaryDir folder;
        const QString path = folder.filePath("rows.txt");
        writeFile(path, "1 1 1\n2 2 2\n");
        ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ModalResponder responder;
        Bench bench;
        bench.editor()->setPlainText("9 9 9");
        // Playing with repeat, so that the received rows arrive while work is going on.
        bench.play(24, true, false);
        // Taken in by the editor in a later turn of the event loop.
        bench.simulation.onReceiveMessage("1 2 3");
        bench.simulation.onReceiveMessage("4 5 6");
        // Measured right after receiving, before the editor has taken the rows in.
        const qint64 backlog = bench.simulation.receivedBacklog();

        if (action == "pause") bench.button("btn_playPause")->click();
        if (action == "clear") bench.button("btn_clear")->click();
        if (action == "load") bench.button("btn_action")->click();
        if (action == "engine") bench.controller.setEngine(threeInputEngine().get());
        if (action == "controller") bench.simulation.setEngineController(&bench.controller);
        if (action == "source") bench.child<QComboBox>("cbx_datasource")->setCurrentText("file");
        if (action == "close") bench.simulation.close();
        // Ending the work must empty the backlog at once; when nothing ends the work, the backlog
        // stays as it was until the editor takes it in.
        const qint64 backlogAfter = bench.simulation.receivedBacklog();
        // Gives the event loop time to deliver any rows still queued, before playing is stopped.
        QTest::qWait(200);
        bench.simulation.stop();

        QCOMPARE(bench.editor()->toPlainText(), rows);
        QVERIFY(backlog > 0);
        QCOMPARE(backlogAfter, rows.contains("4 5 6") ? backlog : qint64(0));
        QCOMPARE(bench.simulation.receivedBacklog(), qint64(0));
        QVERIFY(responder.seen().isEmpty());
    }

    void specialFilesAreRefused_data() {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("special");
        // A pipe is made in a temporary folder; nothing ever writes to it.
        QTest::newRow("editor, pipe") << "editor"
                                      << "pipe";
        QTest::newRow("editor, device") << "editor"
                                        << "/dev/urandom";
        QTest::newRow("file, pipe") << "file"
                                    << "pipe";
        QTest::newRow("file, device") << "file"
                                      << "/dev/urandom";
        QTest::newRow("watched file replaced by a pipe") << "watched"
                                                         << "pipe";
    }

    // Only regular files are read: a pipe without a writer would hold the window up for good, a device would never
    // end. The box comes at once and the editor keeps its rows.
    void specialFilesAreRefused() {
        QFETCH(QString, source);
        QFETCH(QString, special);
        QTemporaryDir folder;
        const QString path = special == "pipe" ? folder.filePath("rows") : special;
        // Changes are reported by hand here.
        ovqt::Settings().setValue("Simulation/file.monitor", false);
        Bench& bench = sharedBench();
        bench.simulation.setLimits(Simulation::Limits());
        bench.child<QComboBox>("cbx_datasource")->setCurrentText(source == "editor" ? "editor" : "file");
        bench.editor()->setPlainText("9 9 9");
        ScriptedFileDialogs dialogs;
        if (source == "watched") {
            // The watched case loads a regular file and then removes it, so the pipe can take its
            // place at the same path.
            writeFile(path, "1 2\n");
            dialogs.push(path);
            bench.button("btn_action")->click();
            QCOMPARE(bench.editor()->toPlainText(), QString("1 2"));
            QVERIFY(QFile::remove(path));
        }
        // The pipe allows reading and writing by the owner only, and must be made successfully.
        if (special == "pipe") QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        // Armed for pipes only. An empty path never opens, so for devices it never reports a
        // rescue.
        const PipeRescue rescue(special == "pipe" ? path : QString());
        ModalResponder responder;
        responder.answer("File Error", [source](QWidget* box) {
            ovqt::test::saveScreenshot(box, "simulation-special-file-" + source);
            box->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });

        if (source == "watched") {
            bench.simulation.onChangeFile(path);
        } else {
            dialogs.push(path);
            bench.button("btn_action")->click();
        }

        // A rescue would mean the window blocked on opening the pipe until the bound passed.
        QVERIFY(!rescue.rescued());
        QCOMPARE(responder.seen().size(), 1);
        if (source == "watched") {
            // A watched file replaced by a pipe is reported as no longer readable, and its rows
            // stay.
            QCOMPARE(responder.seen().first().header, ovqt::Operation::preformatted("File could no longer be read."));
            QCOMPARE(responder.seen().first().body, path);
            QCOMPARE(bench.editor()->toPlainText(), QString("1 2"));
            return;
        }
        // Loads are refused before reading, with the text naming the kinds of files that are not
        // read.
        QCOMPARE(responder.seen().first().header, ovqt::Operation::preformatted("File is not a regular file."));
        QCOMPARE(responder.seen().first().body,
                 path + "\n\nThe simulation reads regular files only, not folders, pipes, sockets or devices.");
        QCOMPARE(bench.editor()->toPlainText(), QString("9 9 9"));
        QVERIFY(!bench.child<QFrame>("frm_watchingFile")->isVisibleTo(&bench.simulation));
    }

    void screenshotPlaying() {
        Bench bench;
        bench.simulation.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bench.simulation));
        // Rows of every kind, with a comment, a dot, an error, commas, semicolons and a trailing
        // comment, so that playing shows each of their colours.
        bench.editor()->setPlainText(
            "# a heater warming up\n0 0 0\n1 . 2\n2.5 2.5 2.5\n4 x 4\n5,5,5\n6;6;6\n7 7 7 # warm\n8 8 8\n9 9 9");
        bench.play(24, true, false);
        auto* frameRate = bench.child<QLabel>("lbl_frameRate");
        // Waits until frames are counted, so the screenshot shows the window playing.
        OVQT_TRY_VERIFY(frameRate->text() != "0 fps");
        ovqt::test::saveScreenshot(&bench.simulation, "simulation-playing");
    }
};

OVQT_TEST_MAIN(SimulationTest)
#include "SimulationTest.moc"
