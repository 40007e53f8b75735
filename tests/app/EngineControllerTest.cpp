// The engine controller: loading an engine between its two signals, the order of evaluation, rebuilding the
// variable views, the header with its tool tips and general menu, and a clean end while views are bound.
#include "EngineController.h"
#include "Operation.h"
#include "QtOvinta.h"
#include "RuleBlockController.h"
#include "RuleBlocks.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"
#include "Variables.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QApplication>
#include <QFrame>
#include <QHash>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QSignalSpy>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <cmath>
#include <functional>
#include <memory>

using ovqt::EngineController;
using ovqt::RuleBlockController;
using ovqt::VariableController;
using ovqt::Variables;
using ovqt::test::child;
using ovqt::test::chooseEntry;

namespace {

// Reads the named fixture through OvlImporter with "\n" as the line separator and hands the
// resulting engine to the caller as the sole owner.
std::unique_ptr<ov::Engine> load(const QString& name) {
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromFile(ovqt::test::fixture(name).toStdString()));
}

// A controller as the main window makes it.
struct Controller : EngineController {
    // Builds the child widgets at construction, so the panels, header labels and actions button
    // that the tests look up by object name exist before any engine is set.
    Controller() { createWidgets(); }
};

// Counts the tables that every rule-block view writes: one per evaluation of its block. Views are counted
// from the moment the panel puts them into its container.
class TableCounter : public QObject {
public:
    // The filter goes on the container first and the views already present are watched right
    // after; because watch ignores a view it has seen, a view caught both ways is still connected
    // only once.
    explicit TableCounter(ovqt::RuleBlocks* panel) {
        child<QFrame>(*panel, "container")->installEventFilter(this);
        for (RuleBlockController* view : panel->controllers()) watch(view);
    }
    // Only ChildAdded events whose child casts to a rule-block view are acted on; the base result
    // is always returned, so no event is ever swallowed.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::ChildAdded) {
            if (auto* view = qobject_cast<RuleBlockController*>(static_cast<QChildEvent*>(event)->child())) {
                watch(view);
            }
        }
        return QObject::eventFilter(watched, event);
    }
    // A view that is watched but has written no table yet reads as 0, the default given to
    // value().
    int of(RuleBlockController* view) const { return _counts.value(view, 0); }
    // The count every view has, or -1 when they differ.
    int each(const std::vector<RuleBlockController*>& views) const {
        // Counts {A:1, B:1} give 1 and {A:1, B:2} give -1; an empty list gives 0, as does a list
        // whose views all wrote nothing.
        int common = views.empty() ? 0 : of(views.front());
        for (RuleBlockController* view : views) {
            if (of(view) != common) return -1;
        }
        return common;
    }
    // Only the counts are cleared; the set of watched views and their connections stay, so every
    // view starts again from zero.
    void reset() { _counts.clear(); }

private:
    // The set guards against a second connection to the same view, which would count each table
    // twice.
    void watch(RuleBlockController* view) {
        if (_watched.contains(view)) return;
        _watched.insert(view);
        // The connection's context is the counter, so it ends when the counter is destroyed; each
        // textChanged of the view's ted_rules editor is one table.
        connect(child<QTextEdit>(*view, "ted_rules"), &QTextEdit::textChanged, this, [this, view] { ++_counts[view]; });
    }
    QSet<RuleBlockController*> _watched;
    QHash<RuleBlockController*, int> _counts;
};

// Runs the controller's general menu and hands it, once open, to the action, which must close it.
void withActionsMenu(EngineController& controller, const std::function<void(QMenu*)>& action) {
    // The menu handed to the action is the one popped from the btn_engineActions tool button.
    ovqt::test::withPopupMenu(child<QToolButton>(controller, "btn_engineActions"), action);
}

// The tool tip shown after a tool-tip request over the label.
QString toolTipOver(QLabel* label) {
    // Hides any tip still showing, so one left over from an earlier label cannot be read back as
    // this label's.
    QToolTip::hideText();
    // The local point (2, 2) and its global mapping both fall inside the label.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    // sendEvent delivers synchronously, so the label's tool-tip handling has run before text() is
    // read.
    QApplication::sendEvent(label, &event);
    return QToolTip::text();
}

// Exports with a two-space indent and "\n" line ends; the header test relies on the first line
// being "Engine: " followed by the name.
QString ovlOf(const ov::Engine* engine) { return QString::fromStdString(ov::OvlExporter("  ", "\n").toString(engine)); }

}  // namespace

class EngineControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Each test function starts from the same stored settings.
    void init() { ovqt::test::resetSettings(); }
    // Flushes views scheduled with deleteLater, so they are gone before the next test function
    // starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void loadingEvaluatesOnceBetweenTheSignals() {
        Controller controller;
        TableCounter tables(controller.ruleBlockPanel());
        auto engine = load("all_features.ovl");
        // These values go on the loaded engine; the checks further down find the working copy's
        // inputs at their minimums, so they are not carried over.
        for (ov::InputVariable* input : engine->inputVariables()) input->setValue(0.75);

        QStringList log;
        connect(&controller, &EngineController::beforeChangeEngine, [&] { log << "before"; });
        // Connected after the controller's own evaluation, as the main window's title refresh is.
        QStringList defuzzified;
        connect(&controller, &EngineController::afterChangeEngine, [&] {
            log << "after";
            for (const ov::OutputVariable* output : controller.engine()->outputVariables()) {
                if (std::isfinite(output->getValue())) defuzzified << QString::fromStdString(output->getName());
            }
        });
        // The controller works on its own copy (checked below), while the test keeps ownership of
        // the loaded engine.
        controller.setEngine(engine.get());

        QCOMPARE(log, (QStringList{"before", "after"}));
        const std::vector<RuleBlockController*> rules = controller.ruleBlockPanel()->controllers();
        QCOMPARE(rules.size(), engine->numberOfRuleBlocks());
        // Exactly one table per view means the whole load caused a single evaluation.
        QCOMPARE(tables.each(rules), 1);
        // What the library's own evaluation gives with every variable at its minimum, as its view left it.
        ov::Engine expected(*engine);
        for (ov::InputVariable* input : expected.inputVariables()) input->setValue(input->getMinimum());
        for (ov::OutputVariable* output : expected.outputVariables()) output->setValue(output->getMinimum());
        expected.process();
        QStringList finite;
        for (const ov::OutputVariable* output : expected.outputVariables()) {
            if (std::isfinite(output->getValue())) finite << QString::fromStdString(output->getName());
        }
        // At least three finite outputs keep the comparisons that follow from passing vacuously.
        QVERIFY(finite.size() >= 3);
        // Equal lists show that the controller's evaluation had already finished by the time this
        // later-connected slot ran.
        QCOMPARE(defuzzified, finite);
        for (std::size_t i = 0; i < expected.numberOfOutputVariables(); ++i) {
            const double value = expected.getOutputVariable(i)->getValue();
            // Only finite outputs are compared value by value; which outputs are finite was
            // already compared as names.
            if (std::isfinite(value)) QCOMPARE(controller.engine()->getOutputVariable(i)->getValue(), value);
        }

        ov::Engine* working = controller.engine();
        QVERIFY(working != engine.get());
        for (const ov::InputVariable* input : working->inputVariables()) {
            QCOMPARE(input->getValue(), input->getMinimum());
        }
        const std::vector<VariableController*> inputs = controller.inputPanel()->controllers();
        const std::vector<VariableController*> outputs = controller.outputPanel()->controllers();
        QCOMPARE(inputs.size(), working->numberOfInputVariables());
        QCOMPARE(outputs.size(), working->numberOfOutputVariables());
        // Views follow the engine's order and point at the working copy's variables, not at the
        // loaded engine's.
        for (std::size_t i = 0; i < inputs.size(); ++i) QCOMPARE(inputs[i]->variable(), working->getInputVariable(i));
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            QCOMPARE(outputs[i]->variable(), working->getOutputVariable(i));
        }
        for (std::size_t i = 0; i < rules.size(); ++i) QCOMPARE(rules[i]->ruleBlock(), working->getRuleBlock(i));

        // A second load replaces every view.
        auto heater = load("heater.ovl");
        log.clear();
        tables.reset();
        // The log and the counts were cleared, so both checks below concern the second load only.
        controller.setEngine(heater.get());
        QCOMPARE(log, (QStringList{"before", "after"}));
        // The heater fixture yields a single rule-block view.
        QCOMPARE(controller.ruleBlockPanel()->controllers().size(), std::size_t(1));
        QCOMPARE(tables.each(controller.ruleBlockPanel()->controllers()), 1);
        QCOMPARE(controller.inputPanel()->controllers().front()->variable(), controller.engine()->getInputVariable(0));
    }

    void changesEvaluate_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("evaluations");
        QTest::addColumn<int>("announced");
        // A structural change evaluates itself and once more through its announcement; a value only once.
        QTest::newRow("variable changed") << "structure" << 2 << 1;
        QTest::newRow("input value changed") << "value" << 1 << 0;
        QTest::newRow("name typed") << "name" << 1 << 1;
    }
    void changesEvaluate() {
        QFETCH(QString, change);
        QFETCH(int, evaluations);
        QFETCH(int, announced);
        Controller controller;
        auto engine = load("all_features.ovl");
        controller.setEngine(engine.get());
        // The counter is created after the load, so the table written by setEngine is not counted.
        TableCounter tables(controller.ruleBlockPanel());
        QSignalSpy after(&controller, &EngineController::afterChangeEngine);
        const QString type = child<QLabel>(controller, "lbl_engineType")->text();

        VariableController* input = controller.inputPanel()->controllers().front();
        if (change == "structure") {
            // Re-enabling the first input counts as a structural change.
            input->enableVariable(true);
        } else if (change == "value") {
            // The box writes to the working engine at once, and no afterChangeEngine follows (row
            // "value" expects 0).
            input->valueBox()->setValue(5.0);
            QCOMPARE(controller.engine()->getInputVariable(0)->getValue(), 5.0);
        } else {
            auto* name = child<QLineEdit>(controller, "led_engineName");
            name->setText("renamed");
            // Typing the name renames the engine, sets the name field's tool tip to the
            // preformatted name, and leaves the inference type label unchanged.
            QCOMPARE(QString::fromStdString(controller.engine()->getName()), QString("renamed"));
            QCOMPARE(name->toolTip(), ovqt::Operation::preformatted("renamed"));
            QCOMPARE(child<QLabel>(controller, "lbl_engineType")->text(), type);
        }
        QCOMPARE(tables.each(controller.ruleBlockPanel()->controllers()), evaluations);
        QCOMPARE(after.count(), announced);
    }

    void repaintKeepsValuesAndViews() {
        Controller controller;
        auto engine = load("all_features.ovl");
        controller.setEngine(engine.get());
        const std::vector<VariableController*> inputs = controller.inputPanel()->controllers();
        const std::vector<VariableController*> outputs = controller.outputPanel()->controllers();
        const std::size_t n = inputs.size();
        const std::size_t m = outputs.size();

        // Another view type wherever one is offered, and inputs away from their minimum.
        QVector<int> types;
        QVector<double> values;
        for (VariableController* view : inputs) {
            if (view->availableViews() & VariableController::OverTime) view->setView(VariableController::OverTime);
            types << view->view();
            // Every input moves 0.5 above its minimum; the value is read back from the variable,
            // so the later check uses what was actually stored.
            view->valueBox()->setValue(view->variable()->getMinimum() + 0.5);
            values << view->variable()->getValue();
        }
        for (VariableController* view : outputs) {
            if (view->availableViews() & VariableController::Ordinal) view->setView(VariableController::Ordinal);
            types << view->view();
        }
        // The fixture must offer both alternative view types, or the check on kept views proves
        // nothing.
        QVERIFY(types.contains(VariableController::OverTime) && types.contains(VariableController::Ordinal));

        // Created after the setup above, so only the tables written by the repaint are counted.
        TableCounter tables(controller.ruleBlockPanel());
        const std::vector<RuleBlockController*> rules = controller.ruleBlockPanel()->controllers();
        controller.repaintEngine();

        // Each output costs two tables and each input three; with three inputs and, say, two
        // outputs, every rule-block view writes 2·2 + 3·3 = 13.
        QCOMPARE(tables.each(rules), static_cast<int>(2 * m + 3 * n));
        // The rule blocks keep their views; the variables get new ones.
        QVERIFY(controller.ruleBlockPanel()->controllers() == rules);
        const std::vector<VariableController*> newInputs = controller.inputPanel()->controllers();
        const std::vector<VariableController*> newOutputs = controller.outputPanel()->controllers();
        QCOMPARE(newInputs.size(), n);
        QCOMPARE(newOutputs.size(), m);
        QVector<int> newTypes;
        for (std::size_t i = 0; i < n; ++i) {
            // Each input gets a new view object, yet it keeps the variable's value, and its box
            // shows that value.
            QVERIFY(newInputs[i] != inputs[i]);
            newTypes << newInputs[i]->view();
            QCOMPARE(controller.engine()->getInputVariable(i)->getValue(), values[static_cast<int>(i)]);
            QCOMPARE(newInputs[i]->valueBox()->value(), values[static_cast<int>(i)]);
        }
        for (VariableController* view : newOutputs) newTypes << view->view();
        // Types are compared in the order they were collected, inputs first and then outputs.
        QCOMPARE(newTypes, types);
    }

    void emptyEngineHeader() {
        Controller controller;
        // An engine with an empty name and no variables or rule blocks.
        const ov::Engine empty("");
        controller.setEngine(&empty);
        auto* type = child<QLabel>(controller, "lbl_engineType");
        QCOMPARE(type->text(), QString("unknown"));
        QCOMPARE(type->toolTip(), QString("The inference is unknown because:\n- Engine has no output variables"));

        QStringList enabled;
        withActionsMenu(controller, [&](QMenu* menu) {
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isEnabled()) enabled << action->text();
            }
            // The count includes separators, because actions() lists them alongside the entries.
            QCOMPARE(menu->actions().size(), 7);
            menu->close();
        });
        // With nothing loaded, only the entry for the Ovinta Language is enabled; separators were
        // left out of this list.
        QCOMPARE(enabled, QStringList{"Ovinta Language..."});
    }

    void headerShowsTheEngine() {
        Controller controller;
        auto engine = load("heater.ovl");
        // The ampersand checks that the description reaches the header field as plain text.
        engine->setDescription("warm & cosy");
        controller.setEngine(engine.get());
        QCOMPARE(child<QLineEdit>(controller, "led_engineName")->text(), QString("heater"));
        QCOMPARE(child<QLineEdit>(controller, "led_engineDescription")->text(), QString("warm & cosy"));
        QCOMPARE(child<QLabel>(controller, "lbl_engineType")->text(), QString("Mamdani"));

        // Typed into the header, a name with markup characters reaches the tool tip as plain text.
        child<QLineEdit>(controller, "led_engineName")->setText("a<b> & c");
        // Exported from the working copy, so it carries the name just typed into the header.
        const QString ovl = ovlOf(controller.engine());
        QVERIFY(ovl.startsWith("Engine: a<b> & c\n"));
        // The window is shown before tips are requested, so mapToGlobal gives each label a real
        // screen point.
        controller.show();
        for (const char* label : {"lbl_engineName", "lbl_engineDescription"}) {
            const QString tip = toolTipOver(child<QLabel>(controller, label));
            // Both labels show the same tip: the engine's full OVL text, HTML-escaped and then
            // preformatted.
            QCOMPARE(tip, ovqt::Operation::preformatted(ovqt::Operation::escapeHtml(ovl)));
            QTextDocument shown;
            // Rendering the tip as HTML undoes the escaping, so the plain text must begin with the
            // typed name unchanged.
            shown.setHtml(tip);
            QVERIFY2(shown.toPlainText().startsWith("Engine: a<b> & c\n"), qPrintable(shown.toPlainText()));
        }
        // No tip may linger into the next test.
        QToolTip::hideText();
    }

    void disableGreysEveryView() {
        Controller controller;
        auto engine = load("all_features.ovl");
        controller.setEngine(engine.get());
        // One view per input variable, output variable and rule block.
        const std::size_t views =
            engine->numberOfInputVariables() + engine->numberOfOutputVariables() + engine->numberOfRuleBlocks();
        QSignalSpy after(&controller, &EngineController::afterChangeEngine);
        // A single menu entry disables the engine's every variable and rule block.
        withActionsMenu(controller, [](QMenu* menu) { chooseEntry(menu, "disable"); });

        // Each view's report is a structural change of its own.
        QCOMPARE(static_cast<std::size_t>(after.count()), views);
        // Each disabled view fills its title frame with the palette's Window colour, set to this
        // grey.
        const QColor grey = ovqt::Operation::greyColor(204);
        std::vector<QWidget*> all;
        for (VariableController* view : controller.inputPanel()->controllers()) all.push_back(view);
        for (VariableController* view : controller.outputPanel()->controllers()) all.push_back(view);
        for (RuleBlockController* view : controller.ruleBlockPanel()->controllers()) all.push_back(view);
        QCOMPARE(all.size(), views);
        for (QWidget* view : all) {
            auto* title = child<QFrame>(*view, "frm_title");
            // Without autoFillBackground the palette colour would not be painted, so both checks
            // are needed.
            QVERIFY(title->autoFillBackground());
            QCOMPARE(title->palette().color(QPalette::Window), grey);
        }
        const ov::Engine* working = controller.engine();
        for (const ov::InputVariable* input : working->inputVariables()) QVERIFY(!input->isEnabled());
        for (const ov::OutputVariable* output : working->outputVariables()) QVERIFY(!output->isEnabled());
        for (const ov::RuleBlock* block : working->ruleBlocks()) QVERIFY(!block->isEnabled());
    }

    void destroyingWhileTextIsTyped_data() {
        QTest::addColumn<bool>("mainWindow");
        QTest::addColumn<bool>("reload");
        // The three rows: the controller alone, the controller inside the main window, and the
        // controller after a second engine has been loaded.
        QTest::newRow("controller") << false << false;
        QTest::newRow("main window") << true << false;
        QTest::newRow("controller, another engine loaded first") << false << true;
    }
    void destroyingWhileTextIsTyped() {
        QFETCH(bool, mainWindow);
        QFETCH(bool, reload);
        auto engine = load("heater.ovl");
        QPointer<QWidget> window;
        EngineController* controller = nullptr;
        if (mainWindow) {
            auto* main = new ovqt::QtOvinta;
            // The main window receives a heap copy of the loaded engine, so the test's own engine
            // stays separate.
            main->setEngine(new ov::Engine(*engine));
            controller = main->engineController();
            // QPointer is used because in the main-window row the window is not the controller
            // itself.
            window = main;
        } else {
            controller = new Controller;
            controller->setEngine(engine.get());
            window = controller;
        }
        window->show();
        QApplication::setActiveWindow(window);
        // The window must be active before the value box can take keyboard focus.
        QVERIFY(QTest::qWaitForWindowActive(window));

        VariableController* view = controller->inputPanel()->controllers().front();
        QSignalSpy committed(view, &VariableController::valueChanged);
        ovqt::ScalarSpinBox* box = view->valueBox();
        box->setFocus();
        OVQT_TRY_VERIFY(box->hasFocus());
        // Selecting all first makes the typed "12.5" replace the box's text instead of joining it.
        box->selectAll();
        QTest::keyClicks(box, "12.5");
        // Not committed yet: the value box takes typed text only when it loses the focus.
        QCOMPARE(controller->engine()->getInputVariable(0)->getValue(), 0.0);
        if (reload) {
            // The old views commit and go before the engine they show is replaced.
            auto other = load("all_features.ovl");
            controller->setEngine(other.get());
            // The controller now shows the three inputs of the second fixture.
            QCOMPARE(controller->inputPanel()->controllers().size(), std::size_t(3));
            // The new engine's first input reads 0.0, so the typed 12.5 did not land on the
            // replacement engine.
            QCOMPARE(controller->engine()->getInputVariable(0)->getValue(), 0.0);
            // Destroys the old views now, ahead of the window, since they were scheduled with
            // deleteLater.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // Deleting the window destroys the controller and whatever views it still holds.
        delete window;
        // The typed text was taken on the way out, while its variable still existed.
        QCOMPARE(committed.count(), 1);
    }

    void screenshot() {
        ovqt::QtOvinta window;
        window.resize(800, 600);
        // release hands the raw engine to the window; the unique_ptr no longer owns it.
        window.setEngine(load("heater.ovl").release());
        window.show();
        // The screenshot is taken only once the window is actually on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        VariableController* input = window.engineController()->inputPanel()->controllers().front();
        input->valueBox()->setValue(12.0);
        // A finite first output means the picture shows an evaluated result.
        QVERIFY(std::isfinite(window.engineController()->engine()->getOutputVariable(0)->getValue()));
        ovqt::test::saveScreenshot(&window, "main_window_heater");
    }
};

// The macro supplies the test program's entry point for this class.
OVQT_TEST_MAIN(EngineControllerTest)
#include "EngineControllerTest.moc"
