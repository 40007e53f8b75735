// The panels of input and output variables: views in engine order, relayed signals, the title tool tip, the
// actions on all variables, and adding, sorting and removing variables.
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"
#include "Variables.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/SNorm.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QApplication>
#include <QDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>

using Button = QDialogButtonBox::StandardButton;
using ovqt::VariableController;
using ovqt::Variables;
using ovqt::test::child;
using ovqt::test::chooseEntry;
using ovqt::test::menuEntry;
using ovqt::test::ModalResponder;

namespace {

// The setEngine test expects the fixture's input beta to hold the negative of this, since binding
// moves each input to its minimum and beta's minimum is unbounded below.
const double kInf = std::numeric_limits<double>::infinity();

// Parses the all_features.ovl fixture into a new engine that the caller owns. Its inputs are
// alpha, beta and gamma in that order, and its seven outputs run from o_centroid to o_wsum; the
// sort and edit tests rely on those orders.
std::unique_ptr<ov::Engine> allFeatures() {
    return std::unique_ptr<ov::Engine>(
        ov::OvlImporter("\n").fromFile(ovqt::test::fixture("all_features.ovl").toStdString()));
}

// Counts its deletions, so a test sees when a removed variable is gone without touching it.
class CountedInput : public ov::InputVariable {
public:
    // Gives the variable one Triangle term named t that spans the whole range and peaks at its
    // midpoint. For example, the range 0..4 gives the triangle 0, 2, 4.
    CountedInput(const std::string& name, double minimum, double maximum, int* deleted)
        : ov::InputVariable(name, minimum, maximum), _deleted(deleted) {
        addTerm(new ov::Triangle("t", minimum, (minimum + maximum) / 2, maximum));
    }
    // Each destruction adds one to the shared counter. For example, removing a and c in
    // removeSeveral must bring it to exactly 2 once deferred deletions are flushed.
    ~CountedInput() override { ++*_deleted; }

private:
    // Not owned. Every test declares its counter before the engine, so the engine, and with it any
    // variable still in it, is destroyed while the counter is still alive.
    int* _deleted;
};

// Inputs over the ranges, named a, b, c... in order.
std::unique_ptr<ov::Engine> inputsOver(const std::vector<std::pair<double, double>>& ranges, int* deleted) {
    // Every variable receives the same counter, so the count covers all inputs of the engine
    // together.
    auto engine = std::make_unique<ov::Engine>("ranges");
    // The name is incremented after each use, so the first range gets a, the second b, and so on.
    char name = 'a';
    for (const auto& range : ranges) {
        engine->addInputVariable(new CountedInput(std::string(1, name++), range.first, range.second, deleted));
    }
    return engine;
}

// Keeps the order of the vector, so an engine's order and a panel's order can be compared as plain
// string lists.
std::vector<std::string> namesOf(const std::vector<ov::Variable*>& variables) {
    std::vector<std::string> names;
    for (const ov::Variable* variable : variables) names.push_back(variable->getName());
    return names;
}

// Reads the panel's views in their own order and maps each to the variable it shows. A reorder in
// the engine that the views missed therefore shows up as a mismatch.
std::vector<std::string> viewedNames(const Variables& panel) {
    std::vector<ov::Variable*> variables;
    for (const VariableController* view : panel.controllers()) variables.push_back(view->variable());
    return namesOf(variables);
}

// Anything other than Variables::Input is treated as the output kind. The result is a copy of the
// pointers at the moment of the call, so tests call this again after adding, sorting or removing.
std::vector<ov::Variable*> engineVariables(ov::Engine& engine, int kind) {
    if (kind == Variables::Input) return {engine.inputVariables().begin(), engine.inputVariables().end()};
    return {engine.outputVariables().begin(), engine.outputVariables().end()};
}

// Both panels wired as the engine controller wires them: each signal evaluates the engine, then every view
// redraws.
struct Panels {
    // The lambdas capture this, so Panels must stay at one address while its panels live. Both
    // panels are members, so their connections end with it.
    explicit Panels(ov::Engine* engine) : engine(engine), inputs(Variables::Input), outputs(Variables::Output) {
        outputs.setEngine(engine);
        inputs.setEngine(engine);
        for (Variables* panel : {&inputs, &outputs}) {
            // Every relayed valueChanged and every changedVariable evaluates exactly once. This is
            // why tests can assert exact evaluation counts.
            QObject::connect(panel, &Variables::valueChanged, [this] { evaluate(); });
            QObject::connect(panel, &Variables::changedVariable, [this] { evaluate(); });
        }
    }
    // Counts first, so a failed process still counts. A process failure is only logged, so the
    // views still update and the test goes on. onEvaluate runs last, after both panels have
    // redrawn from the new state.
    void evaluate() {
        ++evaluations;
        ovqt::Operation::refreshEngine(engine);
        try {
            engine->process();
        } catch (const std::exception& error) {
            qWarning("evaluation failed: %s", error.what());
        }
        inputs.updateVariables();
        outputs.updateVariables();
        if (onEvaluate) onEvaluate();
    }
    // Same rule as engineVariables: only Variables::Input selects the input panel.
    Variables& panel(int kind) { return kind == Variables::Input ? inputs : outputs; }

    ov::Engine* engine;
    Variables inputs;
    Variables outputs;
    // The number of relayed signals so far. For example, "values to mean" over two inputs that
    // both move gives 2.
    int evaluations = 0;
    // Optional hook run at the end of each evaluation. removeSeveral uses it to inspect the engine
    // and views while the evaluation that follows a removal is running.
    std::function<void()> onEvaluate;
};

// Runs the panel's actions menu and hands it, once open, to the action, which must close it.
void withActionsMenu(Variables& panel, const std::function<void(QMenu*)>& action) {
    // Looks up the panel's btn_actions button by object name and lets the helper open its popup.
    ovqt::test::withPopupMenu(child<QToolButton>(panel, "btn_actions"), action);
}

// The entries as a user reads them: "-" for a separator, "[x] " before a checked entry.
QStringList entries(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        // A checked entry named Maximum reads "[x] Maximum", and an unchecked entry with empty
        // text reads "", which is how the removing entry of the aggregation submenu appears.
        texts << (action->isSeparator() ? "-" : (action->isChecked() ? "[x] " : "") + action->text());
    }
    return texts;
}

// Chooses an entry of a submenu: its own trigger acts, then the menu closes.
void chooseIn(QMenu* menu, const QString& submenu, const QString& text) {
    // The entry is found by the submenu's text, then by its own text. The menu is closed before
    // the verification, because a failing QVERIFY returns at once and would otherwise leave the
    // popup open.
    QAction* action = menuEntry(menuEntry(menu, submenu)->menu(), text);
    if (action != nullptr) action->trigger();
    menu->close();
    QVERIFY(action != nullptr);
}

// Flushes deferred deletions in three rounds, since a deletion can post another one. cleanup runs
// it after every test, so nothing scheduled for deletion outlives its test.
void deleteLaterObjects() {
    // A removed view goes first, then the variable it showed.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The panel's tool tip after a tool-tip request over its title label.
QString titleToolTip(Variables& panel) {
    // Only lbl_name is hit with the event. Its own tool tip stays empty, and the answer is read
    // from the panel.
    auto* label = child<QLabel>(panel, "lbl_name");
    // The point is given both in label coordinates and in screen coordinates, as QHelpEvent needs
    // both.
    QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), label->mapToGlobal(QPoint(2, 2)));
    QApplication::sendEvent(label, &event);
    return panel.toolTip();
}

QString ovlOf(ov::Engine& engine, int kind) {
    // Two-space indentation and "\n" line ends. The tool-tip expectation and the removal question
    // are both built from this same text.
    const ov::OvlExporter exporter("  ", "\n");
    return QString::fromStdString(kind == Variables::Input ? exporter.toString(engine.inputVariables())
                                                           : exporter.toString(engine.outputVariables()));
}

}  // namespace

// Qt Test runs each private slot as a test. A slot ending in _data adds the rows that QFETCH reads
// in the slot of the same name, which then runs once per row.
class VariablesTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test, so values saved by one test cannot change the next.
    void init() { ovqt::test::resetSettings(); }
    void cleanup() { deleteLaterObjects(); }

    // The rows use 0 for the input panel and 1 for the output panel; this file's other _data slots
    // do the same.
    void construction_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("kindText");
        QTest::newRow("inputs") << 0 << "input variables"
                                << "input";
        QTest::newRow("outputs") << 1 << "output variables"
                                 << "output";
    }
    void construction() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, kindText);
        Variables panel(kind);
        QCOMPARE(panel.objectName(), QString("ElementContainer"));
        QCOMPARE(panel.kind(), kind);
        QCOMPARE(child<QLabel>(panel, "lbl_name")->text(), name);
        auto* actions = child<QToolButton>(panel, "btn_actions");
        QCOMPARE(actions->toolTip(), QString("actions..."));
        QVERIFY(!actions->icon().isNull());
        QCOMPARE(child<QToolButton>(panel, "btn_add")->toolTip(), "add " + kindText + " variable...");
        QCOMPARE(child<QToolButton>(panel, "btn_edit")->toolTip(), "edit " + kindText + " variables...");
        QCOMPARE(child<QToolButton>(panel, "btn_remove")->toolTip(), "remove " + kindText + " variables...");
        // With no engine there is nothing to edit or remove, so only adding is offered.
        QVERIFY(child<QToolButton>(panel, "btn_add")->isEnabled());
        QVERIFY(!child<QToolButton>(panel, "btn_edit")->isEnabled());
        QVERIFY(!child<QToolButton>(panel, "btn_remove")->isEnabled());
        QVERIFY(panel.engine() == nullptr);
        QVERIFY(panel.controllers().empty());
    }

    void setEngine_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("inputs") << 0;
        QTest::newRow("outputs") << 1;
    }
    void setEngine() {
        QFETCH(int, kind);
        auto engine = allFeatures();
        Variables panel(kind);
        panel.setEngine(engine.get());

        const std::vector<ov::Variable*> variables = engineVariables(*engine, kind);
        const std::vector<VariableController*> views = panel.controllers();
        QCOMPARE(views.size(), variables.size());
        // The views sit in the container frame's vertical layout. Each view's index in that layout
        // must match the variable's position in the engine.
        auto* layout = qobject_cast<QVBoxLayout*>(child<QFrame>(panel, "container")->layout());
        QVERIFY(layout != nullptr);
        QCOMPARE(layout->alignment(), Qt::Alignment(Qt::AlignTop));
        QCOMPARE(layout->contentsMargins(), QMargins(0, 1, 0, 1));
        QCOMPARE(layout->spacing(), 3);
        for (std::size_t i = 0; i < views.size(); ++i) {
            QCOMPARE(views[i]->variable(), variables[i]);
            QCOMPARE(views[i]->engine(), engine.get());
            QCOMPARE(layout->indexOf(views[i]), static_cast<int>(i));
            QVERIFY(!views[i]->isPreview());
            // At the minimum, also where the minimum is -inf (beta). An output's value is only a placeholder
            // until the next evaluation: the view's own refresh while binding already defuzzifies it.
            if (kind == Variables::Input) QCOMPARE(variables[i]->getValue(), variables[i]->getMinimum());
        }
        if (kind == Variables::Input) QCOMPARE(engine->getInputVariable("beta")->getValue(), -kInf);
        QVERIFY(child<QToolButton>(panel, "btn_add")->isEnabled());
        QVERIFY(child<QToolButton>(panel, "btn_edit")->isEnabled());
        QVERIFY(child<QToolButton>(panel, "btn_remove")->isEnabled());

        // Rebinding to an engine without variables of the kind leaves nothing behind.
        QPointer<VariableController> first = views.front();
        ov::Engine empty("empty");
        // Clearing comes before rebinding, as in rebindingAShownPanel.
        panel.clear();
        panel.setEngine(&empty);
        QVERIFY(panel.controllers().empty());
        // The old view is checked only after deferred deletions are flushed.
        deleteLaterObjects();
        QVERIFY(first.isNull());
        QVERIFY(!child<QToolButton>(panel, "btn_edit")->isEnabled());
        QVERIFY(!child<QToolButton>(panel, "btn_remove")->isEnabled());
        QVERIFY(child<QToolButton>(panel, "btn_add")->isEnabled());
        // An engine with no variables of this kind gives an empty title tool tip.
        QCOMPARE(titleToolTip(panel), QString());
    }

    // Rebinding a shown panel: the old views are gone at once, and every new one is shown and laid out in order.
    void rebindingAShownPanel() {
        auto engine = allFeatures();
        Variables panel(Variables::Input);
        // Tall enough for every view of the fixture to be laid out.
        panel.resize(400, 1600);
        panel.setEngine(engine.get());
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        QPointer<VariableController> old = panel.controllers().front();
        panel.clear();
        // No deferred deletions are flushed here, unlike in setEngine.
        QVERIFY(old.isNull());
        panel.setEngine(engine.get());
        const std::vector<VariableController*> views = panel.controllers();
        QCOMPARE(views.size(), engine->numberOfInputVariables());
        // Starts below any valid y, so the first view passes. Each later view must then start
        // below the previous view's bottom edge, which proves both their order and that none
        // overlap.
        int bottom = -1;
        for (VariableController* view : views) {
            QVERIFY(view->isVisible());
            QVERIFY2(view->y() > bottom, qPrintable(QString::number(view->y())));
            bottom = view->geometry().bottom();
        }
    }

    void relaysSignals_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("valueChanges");
        // Only an input's value box relays valueChanged. An output view changes through its menus
        // instead.
        QTest::newRow("inputs relay values") << 0 << 1;
        QTest::newRow("outputs never do") << 1 << 0;
    }
    void relaysSignals() {
        QFETCH(int, kind);
        QFETCH(int, valueChanges);
        auto engine = allFeatures();
        Variables panel(kind);
        panel.setEngine(engine.get());
        QSignalSpy values(&panel, &Variables::valueChanged);
        QSignalSpy changes(&panel, &Variables::changedVariable);

        // The second view of the panel, which is o_bisector for the output panel.
        VariableController* view = panel.controllers().at(1);
        if (kind == Variables::Input) {
            view->valueBox()->setValue(0.5);
        } else {
            // An output view says valueChanged too when its aggregation changes (o_bisector: AlgebraicSum).
            view->onMenuChangeAggregation("Maximum");
        }
        QCOMPARE(values.count(), valueChanges);
        // An input whose value changes reports no changedVariable. The aggregation change of an
        // output reports one.
        QCOMPARE(changes.count(), kind == Variables::Input ? 0 : 1);

        // Disabling counts as a change for both kinds: the input count goes from 0 to 1, and the
        // output count from 1 to 2.
        view->enableVariable(false);
        QCOMPARE(changes.count(), kind == Variables::Input ? 1 : 2);
        QVERIFY(!view->variable()->isEnabled());
    }

    void titleToolTipIsEscapedOvl_data() {
        QTest::addColumn<int>("kind");
        QTest::newRow("inputs") << 0;
        QTest::newRow("outputs") << 1;
    }
    void titleToolTipIsEscapedOvl() {
        QFETCH(int, kind);
        auto engine = allFeatures();
        // Uses characters that are special in HTML, so the test can see that they arrive escaped.
        engineVariables(*engine, kind).front()->setDescription("a < b & c");
        Variables panel(kind);
        panel.resize(400, 300);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Bound after showing, so the tool tip must come from the engine as it is when requested,
        // not as it was at construction.
        panel.setEngine(engine.get());

        // The expected text is the OVL export of every variable of the kind, HTML-escaped and then
        // preformatted.
        const QString expected = ovqt::Operation::preformatted(ovqt::Operation::escapeHtml(ovlOf(*engine, kind)));
        QCOMPARE(titleToolTip(panel), expected);
        QVERIFY(expected.contains("a &lt; b &amp; c"));
        QVERIFY(child<QLabel>(panel, "lbl_name")->toolTip().isEmpty());
        // The tool tip appears asynchronously, so the check polls until it is visible.
        OVQT_TRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), expected);
        // Hidden so that a lingering tool tip cannot affect the request that follows or later
        // tests.
        QToolTip::hideText();

        // Computed at every request, from the engine as it is then.
        engineVariables(*engine, kind).front()->setDescription("changed");
        QVERIFY(titleToolTip(panel).contains("description: changed"));
    }

    void valuesTo_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<double>("first");
        QTest::addColumn<double>("second");
        QTest::addColumn<int>("evaluations");
        // Over the ranges 10..20 and -1..1, the mean is 15 and 0, and the maximum is 20 and 1.
        // Both inputs move, so each relays one valueChanged, which gives 2 evaluations.
        QTest::newRow("mean") << "values to mean" << 15.0 << 0.0 << 2;
        QTest::newRow("maximum") << "values to maximum" << 20.0 << 1.0 << 2;
        // Binding already set every input to its minimum, so choosing the minimum moves nothing
        // and relays no signal.
        QTest::newRow("minimum, already there") << "values to minimum" << 10.0 << -1.0 << 0;
    }
    void valuesTo() {
        QFETCH(QString, entry);
        QFETCH(double, first);
        QFETCH(double, second);
        QFETCH(int, evaluations);
        int deleted = 0;
        auto engine = inputsOver({{10, 20}, {-1, 1}}, &deleted);
        Panels panels(engine.get());
        QSignalSpy values(&panels.inputs, &Variables::valueChanged);

        withActionsMenu(panels.inputs, [&](QMenu* menu) { chooseEntry(menu, entry); });
        QCOMPARE(engine->getInputVariable(0)->getValue(), first);
        QCOMPARE(engine->getInputVariable(1)->getValue(), second);
        QCOMPARE(values.count(), evaluations);
        // One evaluation per relayed value shows that the Panels wiring evaluates nothing else.
        QCOMPARE(panels.evaluations, evaluations);
    }

    void enableAndMaximizeAll() {
        auto engine = allFeatures();
        Panels panels(engine.get());
        const std::size_t outputs = engine->numberOfOutputVariables();

        // Every output view reports its own change. With the fixture's seven outputs, that gives
        // seven evaluations.
        withActionsMenu(panels.outputs, [](QMenu* menu) { chooseEntry(menu, "disable"); });
        for (const ov::OutputVariable* output : engine->outputVariables()) QVERIFY(!output->isEnabled());
        // Every view says it changed, and each change evaluates.
        QCOMPARE(panels.evaluations, static_cast<int>(outputs));

        // After minimizing, each view's min/max button offers to maximize. The unchanged count
        // shows that minimizing does not evaluate.
        withActionsMenu(panels.outputs, [](QMenu* menu) { chooseEntry(menu, "minimize"); });
        for (const VariableController* view : panels.outputs.controllers()) {
            QCOMPARE(child<QToolButton>(*view, "btn_minmax")->toolTip(), QString("maximize"));
        }
        QCOMPARE(panels.evaluations, static_cast<int>(outputs));
    }

    void menuEntries_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("bound");
        QTest::addColumn<QStringList>("texts");
        // The first part is shared by both kinds. Inputs add the three value entries, outputs the
        // two submenus, and both end with the OVL window entry.
        const QStringList head{"minimize", "maximize", "-", "enable", "disable", "-"};
        const QStringList inputs{"values to minimum", "values to mean", "values to maximum"};
        const QStringList outputs{"aggregation", "defuzzifier"};
        const QStringList tail{"-", "Ovinta Language..."};
        QTest::newRow("inputs") << 0 << true << head + inputs + tail;
        QTest::newRow("outputs") << 1 << true << head + outputs + tail;
        // A panel with no engine still lists every entry, but none of them may be enabled.
        QTest::newRow("no views") << 1 << false << head + outputs + tail;
    }
    void menuEntries() {
        QFETCH(int, kind);
        QFETCH(bool, bound);
        QFETCH(QStringList, texts);
        auto engine = allFeatures();
        Variables panel(kind);
        panel.setEngine(bound ? engine.get() : nullptr);
        QStringList shown;
        // Starts at the expected value. Any non-separator entry whose enabled state differs from
        // bound flips it, so it only stays equal to bound when every entry matches.
        bool enabled = bound;
        withActionsMenu(panel, [&](QMenu* menu) {
            shown = entries(menu);
            for (const QAction* action : menu->actions()) {
                if (!action->isSeparator() && action->isEnabled() != bound) enabled = !bound;
            }
            menu->close();
        });
        QCOMPARE(shown, texts);
        QCOMPARE(enabled, bound);
    }

    void aggregationToAll() {
        auto engine = allFeatures();
        Panels panels(engine.get());
        // Kept so the test can later see that an output already using the chosen aggregation keeps
        // its own object.
        const ov::SNorm* firstAggregation = engine->getOutputVariable(0)->getAggregation();

        // Mixed aggregations check nothing; choosing one gives it to every output.
        QStringList shown;
        withActionsMenu(panels.outputs, [&](QMenu* menu) {
            shown = entries(menuEntry(menu, "aggregation")->menu());
            chooseIn(menu, "aggregation", "Maximum");
        });
        // The empty removing entry comes first, then a separator and the aggregation names.
        // Nothing is checked while the outputs use different aggregations.
        QCOMPARE(shown, (QStringList{"", "-", "AlgebraicSum", "BoundedSum", "DrasticSum", "EinsteinSum", "HamacherSum",
                                     "Maximum", "NilpotentMaximum", "NormalizedSum", "UnboundedSum"}));
        for (const ov::OutputVariable* output : engine->outputVariables()) {
            QVERIFY(output->getAggregation() != nullptr);
            QCOMPARE(output->getAggregation()->className(), std::string("Maximum"));
        }
        // o_centroid already had Maximum and kept its own.
        QCOMPARE(engine->getOutputVariable(0)->getAggregation(), firstAggregation);
        // Only the outputs whose aggregation actually changed report it. With seven outputs and
        // o_centroid already on Maximum, that is six evaluations.
        QCOMPARE(panels.evaluations, static_cast<int>(engine->numberOfOutputVariables()) - 1);

        // One name in use is checked; the empty entry removes every aggregation.
        withActionsMenu(panels.outputs, [&](QMenu* menu) {
            shown = entries(menuEntry(menu, "aggregation")->menu());
            // The entry with empty text sets every output's aggregation to null.
            chooseIn(menu, "aggregation", "");
        });
        QVERIFY(shown.contains("[x] Maximum"));
        // Exactly one entry is checked once all outputs share one aggregation.
        QCOMPARE(shown.filter("[x]").size(), 1);
        for (const ov::OutputVariable* output : engine->outputVariables()) QVERIFY(output->getAggregation() == nullptr);
    }

    void defuzzifierToAll() {
        auto engine = allFeatures();
        Panels panels(engine.get());
        QStringList shown;
        withActionsMenu(panels.outputs, [&](QMenu* menu) {
            shown = entries(menuEntry(menu, "defuzzifier")->menu());
            chooseIn(menu, "defuzzifier", "Centroid");
        });
        // The defuzzifier names form two groups divided by a separator, after the empty entry and
        // its separator.
        QCOMPARE(shown, (QStringList{"", "-", "Bisector", "Centroid", "LargestOfMaximum", "MeanOfMaximum",
                                     "SmallestOfMaximum", "-", "WeightedAverage", "WeightedSum"}));
        for (const ov::OutputVariable* output : engine->outputVariables()) {
            QCOMPARE(output->getDefuzzifier()->className(), std::string("Centroid"));
        }
        // Reopened only to read the check marks, then closed without choosing anything.
        withActionsMenu(panels.outputs, [&](QMenu* menu) {
            shown = entries(menuEntry(menu, "defuzzifier")->menu());
            menu->close();
        });
        QCOMPARE(shown.filter("[x]"), QStringList{"[x] Centroid"});

        // The input panel has no outputs to change.
        panels.inputs.onMenuChangedDefuzzifier("Bisector");
        panels.inputs.onMenuChangedAggregation("");
        QCOMPARE(engine->getOutputVariable(1)->getDefuzzifier()->className(), std::string("Centroid"));
        QVERIFY(engine->getOutputVariable(1)->getAggregation() != nullptr);
    }

    void ovlWindow() {
        auto engine = allFeatures();
        Variables panel(Variables::Output);
        panel.setEngine(engine.get());
        withActionsMenu(panel, [](QMenu* menu) { chooseEntry(menu, "Ovinta Language..."); });
        // The OVL window is parented to the panel, which is how it can be found.
        const QList<QDialog*> windows = panel.findChildren<QDialog*>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(windows.front()->isVisible());
        // Non-modal, so the click returns without a responder having to close it.
        QVERIFY(!windows.front()->isModal());
    }

    void add_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("input, accepted") << 0 << true;
        QTest::newRow("input, cancelled") << 0 << false;
        QTest::newRow("output, accepted") << 1 << true;
        QTest::newRow("output, cancelled") << 1 << false;
    }
    void add() {
        QFETCH(int, kind);
        QFETCH(bool, accepted);
        auto engine = allFeatures();
        Panels panels(engine.get());
        Variables& panel = panels.panel(kind);
        const std::vector<std::string> before = namesOf(engineVariables(*engine, kind));
        QSignalSpy changes(&panel, &Variables::changedVariable);

        // Answers to modal dialogs are queued by window title before the click that opens them. A
        // pending count of zero means that each queued answer was used.
        ModalResponder responder;
        const QString title = kind == Variables::Input ? "Editor: Input Variable" : "Editor: Output Variable";
        if (accepted) {
            // Names the new variable "added" and accepts the editor.
            responder.answer(title, [](QWidget* editor) {
                child<QLineEdit>(*editor, "led_name")->setText("added");
                child<QDialogButtonBox>(*editor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
            });
        } else {
            responder.answer(title, Button::Cancel);
        }
        QTest::mouseClick(child<QToolButton>(panel, "btn_add"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        const std::vector<ov::Variable*> variables = engineVariables(*engine, kind);
        // Cancelling must leave the engine and the views unchanged, relay nothing and not
        // evaluate.
        if (!accepted) {
            QCOMPARE(namesOf(variables), before);
            QCOMPARE(viewedNames(panel), before);
            QCOMPARE(changes.count(), 0);
            QCOMPARE(panels.evaluations, 0);
            return;
        }
        std::vector<std::string> after = before;
        after.push_back("added");
        QCOMPARE(namesOf(variables), after);
        QCOMPARE(viewedNames(panel), after);
        // The new variable is appended at the end of the engine, and its view is added last.
        const ov::Variable* added = variables.back();
        QCOMPARE(panel.controllers().back()->variable(), added);
        // The editor's defaults for a new variable are the range 0..1. An input's value starts at
        // that minimum, 0.
        QCOMPARE(added->getMinimum(), 0.0);
        QCOMPARE(added->getMaximum(), 1.0);
        if (kind == Variables::Input) QCOMPARE(added->getValue(), 0.0);
        // Exactly one change is relayed, so exactly one evaluation follows.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(panels.evaluations, 1);
    }

    void sort_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("button");
        QTest::addColumn<QStringList>("order");
        // The responder drags gamma, the last line, to the top, so Sort gives gamma, alpha, beta.
        QTest::newRow("inputs sorted") << 0 << int(Button::YesToAll) << QStringList{"gamma", "alpha", "beta"};
        QTest::newRow("inputs dragged, then cancelled")
            << 0 << int(Button::Cancel) << QStringList{"alpha", "beta", "gamma"};
        // For outputs the drag moves o_wsum, the last of the seven, to the front.
        QTest::newRow("outputs sorted") << 1 << int(Button::YesToAll)
                                        << QStringList{"o_wsum", "o_centroid", "o_bisector", "o_som",
                                                       "o_lom",  "o_mom",      "o_wavg"};
    }
    void sort() {
        QFETCH(int, kind);
        QFETCH(int, button);
        QFETCH(QStringList, order);
        auto engine = allFeatures();
        Panels panels(engine.get());
        Variables& panel = panels.panel(kind);
        // Kept to show afterwards that sorting reuses the same view objects.
        const std::vector<VariableController*> views = panel.controllers();
        QSignalSpy changes(&panel, &Variables::changedVariable);

        ModalResponder responder;
        const QString title = kind == Variables::Input ? "Edit Input Variables" : "Edit Output Variables";
        responder.answer(title, [button](QWidget* box) {
            // The user drags the last line to the top.
            auto* list = box->findChild<QListWidget*>();
            QCOMPARE(list->dragDropMode(), QAbstractItemView::InternalMove);
            QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            auto* buttons = box->findChild<QDialogButtonBox*>();
            QCOMPARE(buttons->button(Button::YesToAll)->text(), QString("&Sort"));
            QCOMPARE(buttons->button(Button::Yes)->text(), QString("&Edit..."));
            // Edit stays disabled until a line is selected.
            QVERIFY(!buttons->button(Button::Yes)->isEnabled());
            list->insertItem(0, list->takeItem(list->count() - 1));
            list->item(0)->setSelected(true);
            QVERIFY(buttons->button(Button::Yes)->isEnabled());
            // The screenshot is named after the first word of the data tag, so the rows give
            // variables_sort_inputs and variables_sort_outputs.
            ovqt::test::saveScreenshot(box, "variables_sort_" + QString(QTest::currentDataTag()).section(' ', 0, 0));
            buttons->button(static_cast<Button>(button))->click();
        });
        QTest::mouseClick(child<QToolButton>(panel, "btn_edit"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        std::vector<std::string> expected;
        for (const QString& name : order) expected.push_back(name.toStdString());
        QCOMPARE(namesOf(engineVariables(*engine, kind)), expected);
        QCOMPARE(viewedNames(panel), expected);
        // The views stay where they were; only what they show moved.
        QVERIFY(panel.controllers() == views);
        if (button == Button::Cancel) {
            QCOMPARE(changes.count(), 0);
            return;
        }
        // Each rebound view says so, then the command once more.
        QCOMPARE(changes.count(), static_cast<int>(views.size()) + 1);
        const QString tip = titleToolTip(panel);
        const QString head = kind == Variables::Input ? "InputVariable: " : "OutputVariable: ";
        // The tool tip lists the variables in their new order: the first name in the order comes
        // before the second.
        QVERIFY(tip.indexOf(head + order[0]) < tip.indexOf(head + order[1]));
    }

    void editOpensEditors_data() {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<QStringList>("edited");
        QTest::addColumn<int>("changes");
        // Lines are opened from top to bottom, whatever the order they were selected in.
        QTest::newRow("several, the 1st and 3rd selected") << 3 << QStringList{"a", "c"} << 4;
        // With a single variable there is no list dialog. Its editor opens directly, and
        // cancelling it relays nothing.
        QTest::newRow("one view opens its editor at once") << 1 << QStringList{"a"} << 0;
    }
    void editOpensEditors() {
        QFETCH(int, inputs);
        QFETCH(QStringList, edited);
        QFETCH(int, changes);
        int deleted = 0;
        // Every input spans 0..1, named a, b, c... in order.
        auto engine =
            inputsOver(std::vector<std::pair<double, double>>(static_cast<std::size_t>(inputs), {0, 1}), &deleted);
        Panels panels(engine.get());
        QSignalSpy changed(&panels.inputs, &Variables::changedVariable);

        ModalResponder responder;
        // The list dialog only appears when there is more than one input, so its answer is only
        // queued then.
        if (inputs > 1) {
            responder.answer("Edit Input Variables", [](QWidget* box) {
                auto* list = box->findChild<QListWidget*>();
                list->item(2)->setSelected(true);
                list->item(0)->setSelected(true);
                box->findChild<QDialogButtonBox*>()->button(Button::Yes)->click();
            });
        }
        QStringList opened;
        // One answer is queued per expected editor. Each records the name shown, then cancels, so
        // no variable changes.
        for (int i = 0; i < edited.size(); ++i) {
            responder.answer("Editor: Input Variable", [&opened](QWidget* editor) {
                opened << child<QLineEdit>(*editor, "led_name")->text();
                child<QDialogButtonBox>(*editor, "buttonBox")->button(Button::Cancel)->click();
            });
        }
        QTest::mouseClick(child<QToolButton>(panels.inputs, "btn_edit"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(opened, edited);
        QCOMPARE(changed.count(), changes);
        QCOMPARE(engine->numberOfInputVariables(), static_cast<std::size_t>(inputs));
    }

    void removeSeveral() {
        int deleted = 0;
        // Four inputs a..d over 0..1 through 0..4. The responder selects a and c for removal.
        auto engine = inputsOver({{0, 1}, {0, 2}, {0, 3}, {0, 4}}, &deleted);
        Panels panels(engine.get());
        const std::vector<VariableController*> views = panels.inputs.controllers();
        QPointer<VariableController> first = views[0];
        QPointer<VariableController> third = views[2];
        // Shown, so that a removed view is seen to leave the screen at once.
        panels.inputs.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panels.inputs));
        QVERIFY(first->isVisible());

        // The evaluation that follows the removal already runs without them, before anything is deleted.
        int evaluatedWith = -1;
        // Runs inside the one evaluation that follows the removal. The engine already has 2
        // inputs, yet nothing has been deleted and both removed views still exist.
        panels.onEvaluate = [&] {
            evaluatedWith = static_cast<int>(engine->numberOfInputVariables());
            QCOMPARE(deleted, 0);
            QVERIFY(!first.isNull() && !third.isNull());
        };

        ModalResponder responder;
        responder.answer("Remove Input Variables", [](QWidget* box) {
            auto* list = box->findChild<QListWidget*>();
            QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
            // Unlike the edit dialog, this list cannot be reordered.
            QCOMPARE(list->dragDropMode(), QAbstractItemView::NoDragDrop);
            list->item(0)->setSelected(true);
            list->item(2)->setSelected(true);
            ovqt::test::saveScreenshot(box, "variables_remove");
            box->findChild<QDialogButtonBox*>()->button(Button::Ok)->click();
        });
        QTest::mouseClick(child<QToolButton>(panels.inputs, "btn_remove"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);

        QCOMPARE(namesOf(engineVariables(*engine, 0)), (std::vector<std::string>{"b", "d"}));
        QCOMPARE(viewedNames(panels.inputs), (std::vector<std::string>{"b", "d"}));
        // A single evaluation follows removing several variables at once.
        QCOMPARE(panels.evaluations, 1);
        QCOMPARE(evaluatedWith, 2);
        // Only the two remaining views are still in the layout.
        QCOMPARE(child<QFrame>(panels.inputs, "container")->layout()->count(), 2);
        // The removed view is hidden at once, though its object still exists.
        QVERIFY(!first->isVisible());

        // Only once deferred deletions are flushed are both views and both variables gone.
        deleteLaterObjects();
        QVERIFY(first.isNull());
        QVERIFY(third.isNull());
        QCOMPARE(deleted, 2);
    }

    void removeCancelled() {
        int deleted = 0;
        auto engine = inputsOver({{0, 1}, {0, 2}}, &deleted);
        Panels panels(engine.get());
        ModalResponder responder;
        responder.answer("Remove Input Variables", [](QWidget* box) {
            box->findChild<QListWidget*>()->item(0)->setSelected(true);
            box->findChild<QDialogButtonBox*>()->button(Button::Cancel)->click();
        });
        QTest::mouseClick(child<QToolButton>(panels.inputs, "btn_remove"), Qt::LeftButton);
        QCOMPARE(viewedNames(panels.inputs), (std::vector<std::string>{"a", "b"}));
        QCOMPARE(engine->numberOfInputVariables(), std::size_t(2));
        // Cancelling removes nothing and does not evaluate.
        QCOMPARE(panels.evaluations, 0);
    }

    void removeTheOnly_data() {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Button::Yes);
        QTest::newRow("no") << int(Button::No);
    }
    void removeTheOnly() {
        QFETCH(int, answer);
        int deleted = 0;
        auto engine = inputsOver({{0, 1}}, &deleted);
        // Exported before the click, since a removal with Yes leaves no variable to export
        // afterwards.
        const std::string text = ov::OvlExporter("  ", "\n").toString(engine->getInputVariable(0));
        Panels panels(engine.get());
        ModalResponder responder;
        // A lone variable gets a yes/no question instead of the list dialog.
        responder.answer("Remove Input Variable", static_cast<Button>(answer));
        QTest::mouseClick(child<QToolButton>(panels.inputs, "btn_remove"), Qt::LeftButton);
        // Exactly one dialog was shown. Its body is the variable's OVL text, and its header is the
        // preformatted question.
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().front().body, QString::fromStdString(text));
        QCOMPARE(responder.seen().front().header,
                 ovqt::Operation::preformatted("Do you want to remove the following variable?"));

        const bool removed = answer == Button::Yes;
        QCOMPARE(panels.inputs.controllers().size(), removed ? std::size_t(0) : std::size_t(1));
        QCOMPARE(engine->numberOfInputVariables(), removed ? std::size_t(0) : std::size_t(1));
        // An empty panel offers only adding again.
        QCOMPARE(child<QToolButton>(panels.inputs, "btn_edit")->isEnabled(), !removed);
        QCOMPARE(child<QToolButton>(panels.inputs, "btn_remove")->isEnabled(), !removed);
        QCOMPARE(panels.evaluations, removed ? 1 : 0);
        deleteLaterObjects();
        // Only after the flush is the removed variable destroyed; answering No destroys nothing.
        QCOMPARE(deleted, removed ? 1 : 0);
    }

    void screenshots_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::newRow("inputs") << 0 << "variables_inputs";
        QTest::newRow("outputs") << 1 << "variables_outputs";
    }
    void screenshots() {
        QFETCH(int, kind);
        QFETCH(QString, name);
        auto engine = allFeatures();
        Panels panels(engine.get());
        Variables& panel = panels.panel(kind);
        panel.resize(400, 590);
        panel.show();
        QVERIFY(QTest::qWaitForWindowExposed(&panel));
        // Some values away from the minimum, as a user would have them.
        panels.inputs.controllers().at(0)->valueBox()->setValue(3.0);
        panels.inputs.controllers().at(1)->valueBox()->setValue(0.5);
        // Lets pending paint events run before the panel is captured.
        QCoreApplication::processEvents();
        const QString path = ovqt::test::saveScreenshot(&panel, name);
        QVERIFY(QFile::exists(path));
    }
};

OVQT_TEST_MAIN(VariablesTest)
#include "VariablesTest.moc"
