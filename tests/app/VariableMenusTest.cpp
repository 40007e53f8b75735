// The two menus of a variable view: their entries, the actions on the variable, the aggregation and
// defuzzifier choices, the display options, saving the view as an image, the time frame and editing a copy of
// the variable.
#include "GraphicGuide.h"
#include "GraphicVariable.h"
#include "ImEx.h"
#include "ItemBox.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "TimeView.h"
#include "VariableController.h"
#include "VariableEditor.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/SNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

using ovqt::VariableController;

// Infinite bound used by the valueTo rows that test the mean of unbounded and half-bounded ranges.
const double kInf = std::numeric_limits<double>::infinity();

// Each test loads its own engine from the fixture file, so changes made by one test never reach
// another. The caller owns the result; since each test declares the view after the engine, the
// view is destroyed first.
std::unique_ptr<ov::Engine> allFeatures() {
    return std::unique_ptr<ov::Engine>(
        ov::OvlImporter("\n").fromFile(ovqt::test::fixture("all_features.ovl").toStdString()));
}

// Looks the name up among the inputs first and falls back to the outputs, so an input wins if both
// kinds share the name.
ov::Variable* variableOf(ov::Engine* engine, const QString& name) {
    const std::string text = name.toStdString();
    if (engine->hasInputVariable(text)) return engine->getInputVariable(text);
    return engine->getOutputVariable(text);
}

// The entries as text: "-" for a separator, a submenu's title followed by ">".
QStringList entries(const QMenu& menu) {
    // Built in menu order, so a comparison also checks the position of every separator and
    // submenu.
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            texts << "-";
        } else if (action->menu() != nullptr) {
            texts << action->text() + ">";
        } else {
            texts << action->text();
        }
    }
    return texts;
}

// Only actions that are both checkable and checked are listed, in menu order; an unchecked or
// plain action is left out.
QStringList checkedEntries(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions()) {
        if (action->isCheckable() && action->isChecked()) texts << action->text();
    }
    return texts;
}

// Separators are skipped because their text is empty too: without the check, entry(menu, "") would
// return the first separator instead of the empty "none" entry of the aggregation and defuzzifier
// submenus. A missing entry stops the whole run through qFatal, so the trailing return is never
// reached.
QAction* entry(const QMenu& menu, const QString& text) {
    for (QAction* action : menu.actions()) {
        if (!action->isSeparator() && action->text() == text) return action;
    }
    qFatal("no entry %s", qPrintable(text));
    return nullptr;
}

// Goes through entry, so the title must be the action's text exactly, e.g. "aggregation" and not
// the "aggregation>" form that entries() produces.
QMenu* submenu(const QMenu& menu, const QString& title) {
    QMenu* found = entry(menu, title)->menu();
    if (found == nullptr) qFatal("no submenu %s", qPrintable(title));
    return found;
}

// Finds a descendant by object name at any depth and stops the run if none exists, so callers can
// use the pointer without a null check.
template <typename T>
T* child(const QWidget& parent, const char* name) {
    T* widget = parent.findChild<T*>(name);
    if (widget == nullptr) qFatal("no child %s", name);
    return widget;
}

// The exact test covers infinities, since kInf - kInf is NaN and would fail the tolerance; the NaN
// test covers the unbounded mean, where NaN == NaN is false; the 1e-9 tolerance covers rounding,
// e.g. 1.0 against 0.9999999999.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9; }

// Serialises the variable to text so a test can prove that nothing about it changed. Anything that
// is not an InputVariable is cast to OutputVariable.
QString ovl(const ov::Variable* variable) {
    const ov::OvlExporter exporter("  ", "\n");
    if (const auto* input = dynamic_cast<const ov::InputVariable*>(variable)) {
        return QString::fromStdString(exporter.toString(input));
    }
    return QString::fromStdString(exporter.toString(dynamic_cast<const ov::OutputVariable*>(variable)));
}

}  // namespace

// Each private slot is a Qt Test case; a slot ending in _data supplies the rows that the slot of
// the same name reads with QFETCH.
class VariableMenusTest : public QObject {
    Q_OBJECT

private slots:
    // Runs before every test, so guides, autoscale, time frame and recentLocation start from their
    // defaults; several tests compare against those defaults.
    void init() { ovqt::test::resetSettings(); }
    // Deletes objects queued with deleteLater, such as closed dialogs, before the next test
    // begins.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Rows give the variable, the full entry list and the checked entries; the checked column
    // reflects the lock and enable flags that variable has in the fixture.
    void actionsEntries_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("checked");
        // Inputs offer the three "value to" moves; outputs offer "lock previous value" and the two
        // operator submenus in their place.
        const QStringList input{"enable",
                                "-",
                                "edit variable...",
                                "-",
                                "lock value in range",
                                "-",
                                "value to minimum",
                                "value to mean",
                                "value to maximum",
                                "-",
                                "Ovinta Language..."};
        const QStringList output{"enable",
                                 "-",
                                 "edit variable...",
                                 "-",
                                 "lock value in range",
                                 "lock previous value",
                                 "-",
                                 "aggregation>",
                                 "defuzzifier>",
                                 "-",
                                 "Ovinta Language..."};
        // The input rows differ only in the checked column: gamma comes out with nothing checked,
        // not even "enable".
        QTest::newRow("input locked in range") << "alpha" << input << QStringList{"enable", "lock value in range"};
        QTest::newRow("disabled input") << "gamma" << input << QStringList{};
        QTest::newRow("output locking its previous value")
            << "o_som" << output << QStringList{"enable", "lock previous value"};
        QTest::newRow("output locked in range")
            << "o_bisector" << output << QStringList{"enable", "lock value in range"};
    }
    // Reads one row of actionsEntries_data and compares the menu built for that variable with it.
    void actionsEntries() {
        QFETCH(QString, variable);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, checked);
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(variableOf(engine.get(), variable), engine.get());
        const std::unique_ptr<QMenu> menu = view.createActionsMenu();
        // The menu has no parent, so the unique_ptr is its only owner and deletes it when the test
        // ends.
        QVERIFY(menu->parent() == nullptr);
        QCOMPARE(entries(*menu), expected);
        QCOMPARE(checkedEntries(*menu), checked);
    }

    // The aggregation and defuzzifier submenus list an empty "none" entry and a separator before
    // the operators; the defuzzifier submenu has a second separator between the integral and the
    // weighted defuzzifiers.
    void operatorSubmenus() {
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getOutputVariable("o_bisector"), engine.get());
        const std::unique_ptr<QMenu> menu = view.createActionsMenu();
        QCOMPARE(entries(*submenu(*menu, "aggregation")),
                 (QStringList{"", "-", "AlgebraicSum", "BoundedSum", "DrasticSum", "EinsteinSum", "HamacherSum",
                              "Maximum", "NilpotentMaximum", "NormalizedSum", "UnboundedSum"}));
        QCOMPARE(checkedEntries(*submenu(*menu, "aggregation")), QStringList{"AlgebraicSum"});
        QCOMPARE(entries(*submenu(*menu, "defuzzifier")),
                 (QStringList{"", "-", "Bisector", "Centroid", "LargestOfMaximum", "MeanOfMaximum", "SmallestOfMaximum",
                              "-", "WeightedAverage", "WeightedSum"}));
        QCOMPARE(checkedEntries(*submenu(*menu, "defuzzifier")), QStringList{"Bisector"});

        // Without an aggregation the empty entry is the checked one.
        VariableController weighted;
        // o_wavg is the variable without an aggregation, so the check below relies on the "" entry
        // standing for none.
        weighted.setVariable(engine->getOutputVariable("o_wavg"), engine.get());
        const std::unique_ptr<QMenu> other = weighted.createActionsMenu();
        QCOMPARE(checkedEntries(*submenu(*other, "aggregation")), QStringList{""});
    }

    // Triggering an aggregation entry must update the variable, the view's combo box and the two
    // signals together.
    void aggregationFromMenu() {
        auto engine = allFeatures();
        ov::OutputVariable* output = engine->getOutputVariable("o_centroid");
        VariableController view;
        view.setVariable(output, engine.get());
        // The combo box mirrors the menu choice, so both are checked after each trigger.
        QComboBox* combo = child<QComboBox>(view, "cbx_aggregation");
        QSignalSpy values(&view, &VariableController::valueChanged);
        QSignalSpy changes(&view, &VariableController::changedVariable);

        // The entry already chosen changes nothing.
        entry(*submenu(*view.createActionsMenu(), "aggregation"), "Maximum")->trigger();
        QCOMPARE(values.count(), 0);
        QCOMPARE(changes.count(), 0);

        // The empty entry removes the aggregation; index 0 of the combo box is its empty item.
        entry(*submenu(*view.createActionsMenu(), "aggregation"), "")->trigger();
        QVERIFY(output->fuzzyOutput()->getAggregation() == nullptr);
        QCOMPARE(combo->currentIndex(), 0);
        QCOMPARE(values.count(), 1);
        QCOMPARE(changes.count(), 1);

        // A real operator after none: the variable gets a new object of that class and
        // valueChanged counts a second time.
        entry(*submenu(*view.createActionsMenu(), "aggregation"), "EinsteinSum")->trigger();
        QVERIFY(output->fuzzyOutput()->getAggregation() != nullptr);
        QCOMPARE(QString::fromStdString(output->fuzzyOutput()->getAggregation()->className()), QString("EinsteinSum"));
        QCOMPARE(combo->currentText(), QString("EinsteinSum"));
        QCOMPARE(values.count(), 2);
    }

    // A positive resolutionBefore swaps in a Centroid with that resolution; zero keeps the
    // fixture's defuzzifier. The resolution column is checked only when the result is integral, so
    // 0 in the weighted and none rows is never read.
    void defuzzifierFromMenu_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("resolutionBefore");
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<int>("resolution");
        QTest::newRow("integral keeps its resolution") << "o_centroid" << 500 << "Bisector" << 500;
        // Going from a weighted to an integral defuzzifier takes the default resolution, which the
        // test sets to 321 so it differs from the library's own.
        QTest::newRow("weighted to integral takes the default") << "o_wavg" << 0 << "Centroid" << 321;
        QTest::newRow("integral to weighted") << "o_centroid" << 500 << "WeightedSum" << 0;
        QTest::newRow("none") << "o_centroid" << 500 << "" << 0;
    }
    // Choosing any defuzzifier emits each signal once and keeps the current view.
    void defuzzifierFromMenu() {
        QFETCH(QString, variable);
        QFETCH(int, resolutionBefore);
        QFETCH(QString, chosen);
        QFETCH(int, resolution);
        // The default resolution is global state, so the old value is saved here and put back
        // right after the trigger, before any QCOMPARE can return early and leave 321 for later
        // tests.
        const int defaultResolution = ov::IntegralDefuzzifier::defaultResolution();
        ov::IntegralDefuzzifier::setDefaultResolution(321);
        auto engine = allFeatures();
        auto* output = engine->getOutputVariable(variable.toStdString());
        if (resolutionBefore > 0) output->setDefuzzifier(new ov::Centroid(resolutionBefore));
        VariableController view;
        view.setVariable(output, engine.get());
        // Saved so the test can show that changing the defuzzifier does not switch the view.
        const int viewType = view.view();
        QSignalSpy values(&view, &VariableController::valueChanged);
        QSignalSpy changes(&view, &VariableController::changedVariable);

        entry(*submenu(*view.createActionsMenu(), "defuzzifier"), chosen)->trigger();
        ov::IntegralDefuzzifier::setDefaultResolution(defaultResolution);

        const ov::Defuzzifier* now = output->getDefuzzifier();
        // A null defuzzifier maps to an empty string, matching the "" row.
        QCOMPARE(now != nullptr ? QString::fromStdString(now->className()) : QString(), chosen);
        QCOMPARE(child<QComboBox>(view, "cbx_defuzzifier")->currentText(), chosen);
        // An integral defuzzifier keeps 500 when the old one was integral and takes 321 when it
        // was weighted.
        if (const auto* integral = dynamic_cast<const ov::IntegralDefuzzifier*>(now)) {
            QCOMPARE(integral->getResolution(), resolution);
        }
        // Any weighted defuzzifier chosen from the menu is created with the Automatic type.
        if (const auto* weighted = dynamic_cast<const ov::WeightedDefuzzifier*>(now)) {
            QCOMPARE(weighted->getType(), ov::WeightedDefuzzifier::Automatic);
        }
        QCOMPARE(values.count(), 1);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(view.view(), viewType);
    }

    // Rows name the two operator combo boxes by object name.
    void wheelLeavesOperators_data() {
        QTest::addColumn<QByteArray>("combo");
        QTest::newRow("aggregation") << QByteArray("cbx_aggregation");
        QTest::newRow("defuzzifier") << QByteArray("cbx_defuzzifier");
    }
    // Sends one notch up and two down over a combo box. If the wheel reached the box, its index
    // would move and the operator would change.
    void wheelLeavesOperators() {
        QFETCH(QByteArray, combo);
        auto engine = allFeatures();
        ov::OutputVariable* output = engine->getOutputVariable("o_centroid");
        VariableController view;
        view.setVariable(output, engine.get());
        QComboBox* box = child<QComboBox>(view, combo.constData());
        const ov::SNorm* aggregation = output->fuzzyOutput()->getAggregation();
        const ov::Defuzzifier* defuzzifier = output->getDefuzzifier();
        QSignalSpy changes(&view, &VariableController::changedVariable);
        // 120 is one wheel notch in angle delta; the sign gives the direction.
        for (int delta : {120, -120, -120}) {
            QWheelEvent wheel(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
        }
        // The check is by pointer, so even replacing the operator with an equal one would fail it.
        QVERIFY(output->fuzzyOutput()->getAggregation() == aggregation);
        QVERIFY(output->getDefuzzifier() == defuzzifier);
        QCOMPARE(changes.count(), 0);
    }

    // Rows give a value outside alpha's range and the bound locking must clamp it to: 12 goes to
    // 10 (the maximum), -3 goes to 0 (the minimum).
    void lockValueInRange_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("limit");
        QTest::addColumn<bool>("atMaximum");
        QTest::newRow("above") << 12.0 << 10.0 << true;
        QTest::newRow("below") << -3.0 << 0.0 << false;
    }
    // Locking in range clamps the current value at once and updates the slider, while the value
    // box keeps the raw value.
    void lockValueInRange() {
        QFETCH(double, value);
        QFETCH(double, limit);
        QFETCH(bool, atMaximum);
        auto engine = allFeatures();
        ov::InputVariable* alpha = engine->getInputVariable("alpha");
        alpha->setLockValueInRange(false);
        VariableController view;
        view.setVariable(alpha, engine.get());
        view.valueBox()->setValue(value);
        QCOMPARE(alpha->getValue(), value);
        QSignalSpy values(&view, &VariableController::valueChanged);
        QSignalSpy changes(&view, &VariableController::changedVariable);

        // onChooseAction takes the entry's text, the same string the menu shows.
        view.onChooseAction("lock value in range");
        QVERIFY(alpha->isLockValueInRange());
        QCOMPARE(alpha->getValue(), limit);
        QCOMPARE(values.count(), 1);
        QCOMPARE(changes.count(), 1);
        const QSlider* slider = child<QSlider>(view, "sld_horizontal");
        // The slider sits at whichever end the value was clamped to.
        QCOMPARE(slider->value(), atMaximum ? slider->maximum() : slider->minimum());
        QCOMPARE(checkedEntries(*view.createActionsMenu()), (QStringList{"enable", "lock value in range"}));

        // The box keeps the value chosen, which the variable takes again once unlocked.
        QCOMPARE(view.valueBox()->value(), value);
        // Unlocking gives back the value still in the box, e.g. 12 rather than 10, and emits
        // valueChanged again.
        view.onChooseAction("lock value in range");
        QVERIFY(!alpha->isLockValueInRange());
        QCOMPARE(alpha->getValue(), value);
        QCOMPARE(values.count(), 2);
    }

    // Locking the previous value changes no current value, so only changedVariable fires; enable
    // toggles on each call.
    void lockPreviousAndEnable() {
        auto engine = allFeatures();
        ov::OutputVariable* output = engine->getOutputVariable("o_centroid");
        VariableController view;
        view.setVariable(output, engine.get());
        QSignalSpy values(&view, &VariableController::valueChanged);
        QSignalSpy changes(&view, &VariableController::changedVariable);
        view.onChooseAction("lock previous value");
        QVERIFY(output->isLockPreviousValue());
        QCOMPARE(values.count(), 0);
        QCOMPARE(changes.count(), 1);

        // The first call disables the output and the second enables it again.
        view.onChooseAction("enable");
        QVERIFY(!output->isEnabled());
        QCOMPARE(changes.count(), 2);
        view.onChooseAction("enable");
        QVERIFY(output->isEnabled());

        // Entries of the other kind of variable, and texts of no entry, do nothing.
        const QString before = ovl(output);
        // An input-only entry on an output, unknown text, wrong case, an empty string and a
        // submenu title: none match an action, so nothing changes.
        for (const char* text : {"value to minimum", "value to nowhere", "Enable", "", "aggregation"}) {
            view.onChooseAction(text);
        }
        QCOMPARE(ovl(output), before);
        // Three: lock previous value plus the two enable toggles; the loop added none.
        QCOMPARE(changes.count(), 3);
    }

    // Rows move the value to the minimum, mean or maximum of [minimum, maximum]. The exact mean of
    // 0 and 0.001 is 0.0005, yet 0.001 is expected, so the value is rounded on its way in. (-inf +
    // inf) / 2 is NaN and (0 + inf) / 2 is inf.
    void valueTo_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        QTest::newRow("minimum") << -1.0 << 3.0 << "value to minimum" << -1.0;
        QTest::newRow("mean") << -1.0 << 3.0 << "value to mean" << 1.0;
        QTest::newRow("maximum") << -1.0 << 3.0 << "value to maximum" << 3.0;
        QTest::newRow("mean rounded") << 0.0 << 0.001 << "value to mean" << 0.001;
        QTest::newRow("mean of an unbounded range") << -kInf << kInf << "value to mean" << std::nan("");
        QTest::newRow("mean of a half-bounded range") << 0.0 << kInf << "value to mean" << kInf;
    }
    void valueTo() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, text);
        QFETCH(double, expected);
        auto engine = allFeatures();
        // A new variable is built so each row can choose its own range; the triangle term and the
        // value 0.5 give it a state that differs from every expected result.
        auto* input = new ov::InputVariable("x", minimum, maximum);
        input->addTerm(new ov::Triangle("t", 0, 1, 2));
        input->setValue(0.5);
        engine->addInputVariable(input);
        VariableController view;
        view.setVariable(input, engine.get());
        QSignalSpy values(&view, &VariableController::valueChanged);
        view.onChooseAction(text);
        // On failure, prints the value the variable actually took.
        QVERIFY2(same(input->getValue(), expected), qPrintable(QString::number(input->getValue())));
        // The value box shows the same value, NaN and inf included, which is why same() is used
        // here too.
        QVERIFY(same(view.valueBox()->value(), expected));
        QCOMPARE(values.count(), 1);
    }

    // The language entry opens one non-modal window as a child of the view, holding the variable's
    // text.
    void ovlWindow() {
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getOutputVariable("o_wsum"), engine.get());
        view.onChooseAction("Ovinta Language...");
        const QList<ovqt::ImEx*> windows = view.findChildren<ovqt::ImEx*>();
        QCOMPARE(windows.size(), 1);
        QVERIFY(!windows.first()->isModal());
        QVERIFY(windows.first()->text().startsWith("OutputVariable: o_wsum\n"));
    }

    // Rows give the variable, the view to set, the full entry list, the checked entries and the
    // disabled ones. The three graph views share one list; the over-time view trades the guides
    // for its time-plot entries.
    void optionsEntries_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("viewType");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QStringList>("checked");
        QTest::addColumn<QStringList>("disabled");
        const QStringList views{"view: integral", "view: ordinal", "view: cardinal", "view: over time"};
        const QStringList graph =
            views + QStringList{"-", "save view as...", "-", "vertical guide", "horizontal guide"};
        // In the integral view both guides are offered and checked by default.
        QTest::newRow("integral") << "beta" << int(VariableController::Integral) << graph
                                  << QStringList{"view: integral", "vertical guide", "horizontal guide"}
                                  << QStringList{};
        // Ordinal and cardinal views keep the horizontal guide in the menu but disabled and
        // unchecked.
        QTest::newRow("ordinal") << "beta" << int(VariableController::Ordinal) << graph
                                 << QStringList{"view: ordinal", "vertical guide"} << QStringList{"horizontal guide"};
        QTest::newRow("cardinal") << "o_wsum" << int(VariableController::Cardinal) << graph
                                  << QStringList{"view: cardinal", "vertical guide"} << QStringList{"horizontal guide"};
        QTest::newRow("over time") << "beta" << int(VariableController::OverTime)
                                   << views + QStringList{"-", "time frame...",  "autoscale", "clear",
                                                          "-", "save view as..."}
                                   << QStringList{"view: over time", "autoscale"} << QStringList{};
        // alpha has triangle terms, so the cardinal view is listed but disabled.
        QTest::newRow("triangles offer no cardinal view")
            << "alpha" << int(VariableController::Integral) << graph
            << QStringList{"view: integral", "vertical guide", "horizontal guide"} << QStringList{"view: cardinal"};
    }
    // Builds the options menu for one row and checks entries, checked entries and disabled
    // entries.
    void optionsEntries() {
        QFETCH(QString, variable);
        QFETCH(int, viewType);
        QFETCH(QStringList, expected);
        QFETCH(QStringList, checked);
        QFETCH(QStringList, disabled);
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(variableOf(engine.get(), variable), engine.get());
        view.setView(viewType);
        const std::unique_ptr<QMenu> menu = view.createOptionsMenu();
        // As with the actions menu, the caller alone owns the options menu.
        QVERIFY(menu->parent() == nullptr);
        QCOMPARE(entries(*menu), expected);
        QCOMPARE(checkedEntries(*menu), checked);
        // Disabled entries are gathered in menu order, skipping separators, which are never
        // compared.
        QStringList off;
        for (const QAction* action : menu->actions()) {
            if (!action->isSeparator() && !action->isEnabled()) off << action->text();
        }
        QCOMPARE(off, disabled);
    }

    // Each choice differs from the view before it, starting from integral and ending on it again,
    // so changedView fires once per choice: four in all.
    void chooseView() {
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getInputVariable("beta"), engine.get());
        QSignalSpy views(&view, &VariableController::changedView);
        const struct {
            const char* text;
            int view;
        } choices[] = {{"view: ordinal", VariableController::Ordinal},
                       {"view: cardinal", VariableController::Cardinal},
                       {"view: over time", VariableController::OverTime},
                       {"view: integral", VariableController::Integral}};
        for (const auto& choice : choices) {
            view.onChooseOption(choice.text);
            QCOMPARE(view.view(), choice.view);
        }
        QCOMPARE(views.count(), 4);
    }

    // Inputs and outputs keep their guides under separate settings keys, so turning one off leaves
    // the other kind alone.
    void guides_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("input vertical") << "alpha"
                                        << "vertical guide"
                                        << "GraphicVariable/inputVerticalGuide";
        QTest::newRow("input horizontal") << "alpha"
                                          << "horizontal guide"
                                          << "GraphicVariable/inputHorizontalGuide";
        QTest::newRow("output vertical") << "o_centroid"
                                         << "vertical guide"
                                         << "GraphicVariable/outputVerticalGuide";
        QTest::newRow("output horizontal") << "o_centroid"
                                           << "horizontal guide"
                                           << "GraphicVariable/outputHorizontalGuide";
    }
    // Toggles a guide off and on through the options menu, checking the drawing, the scene signal,
    // the menu and the stored setting.
    void guides() {
        QFETCH(QString, variable);
        QFETCH(QString, text);
        QFETCH(QString, key);
        const bool vertical = text.startsWith("vertical");
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(variableOf(engine.get(), variable), engine.get());
        // Reads the guide through graphicVariable() on each call, so it also sees a graph built
        // again by setView.
        const auto drawn = [&view, vertical] {
            const ovqt::GraphicGuide* guide = view.graphicVariable()->guide();
            return vertical ? guide->isVertical() : guide->isHorizontal();
        };
        // Both guides start drawn after resetSettings.
        QVERIFY(drawn());
        QSignalSpy scene(&view, &VariableController::updateScene);

        // Turning the guide off redraws the scene once and writes false under the row's key.
        view.onChooseOption(text);
        QVERIFY(!drawn());
        QCOMPARE(scene.count(), 1);
        QCOMPARE(ovqt::Settings().value(key).toBool(), false);
        QVERIFY(!checkedEntries(*view.createOptionsMenu()).contains(text));
        // The choice outlives the graph: a new one reads it.
        view.setView(VariableController::Integral);
        QVERIFY(!drawn());

        // Turning it on again restores the drawing and writes true.
        view.onChooseOption(text);
        QVERIFY(drawn());
        QCOMPARE(ovqt::Settings().value(key).toBool(), true);
    }

    // Autoscale toggles and is stored under timeAutoscale; clear drops what the plot has recorded.
    void timePlotOptions() {
        auto engine = allFeatures();
        VariableController view;
        ov::InputVariable* alpha = engine->getInputVariable("alpha");
        // Unlocked so 30, beyond alpha's range, reaches the plot unchanged.
        alpha->setLockValueInRange(false);
        view.setVariable(alpha, engine.get());
        view.setView(VariableController::OverTime);
        ovqt::TimeView* plot = view.timeView();
        QVERIFY(plot->isAutoscale());
        view.onChooseOption("autoscale");
        QVERIFY(!plot->isAutoscale());
        QCOMPARE(ovqt::Settings().value("GraphicVariable/timeAutoscale").toBool(), false);
        view.onChooseOption("autoscale");
        QVERIFY(plot->isAutoscale());
        QCOMPARE(ovqt::Settings().value("GraphicVariable/timeAutoscale").toBool(), true);

        // With autoscale on, the maximum follows the largest value seen, 30. After clear it is
        // back to 10, the same upper bound alpha was clamped to in lockValueInRange.
        view.valueBox()->setValue(7);
        view.valueBox()->setValue(30);
        QCOMPARE(plot->maximum(), 30.0);
        view.onChooseOption("clear");
        QCOMPARE(plot->maximum(), 10.0);
    }

    // The dialog is always set to 500; accepting keeps it, cancelling leaves the frame at the 200
    // the dialog opened with.
    void timeFrame_data() {
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("frame");
        QTest::newRow("accepted") << true << 500;
        QTest::newRow("cancelled") << false << 200;
    }
    // Checks the range and step the time-frame dialog offers, its parent, and that only an
    // accepted answer is applied and stored.
    void timeFrame() {
        QFETCH(bool, accept);
        QFETCH(int, frame);
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getInputVariable("alpha"), engine.get());
        view.setView(VariableController::OverTime);
        // The stored setting before the dialog, to show that cancelling writes nothing.
        const QString before = ovqt::Settings().value("GraphicVariable/timeFrame").toString();

        // The dialog is closed by the time the checks run, so its state is copied out while it is
        // open.
        struct Asked {
            QString label;
            int value = 0, minimum = 0, maximum = 0, step = 0;
            QWidget* parent = nullptr;
        } asked;
        // Registers a handler for the modal dialog titled "Time View"; it runs while the dialog is
        // open.
        ovqt::test::ModalResponder responder;
        responder.answer("Time View", [&asked, accept](QWidget* box) {
            auto* dialog = qobject_cast<QInputDialog*>(box);
            // A failing QVERIFY here returns from the lambda only; the pending and field checks
            // below still catch a missing dialog.
            QVERIFY(dialog != nullptr);
            asked = {dialog->labelText(),  dialog->intValue(), dialog->intMinimum(),
                     dialog->intMaximum(), dialog->intStep(),  dialog->parentWidget()};
            dialog->setIntValue(500);
            if (accept) {
                dialog->accept();
            } else {
                dialog->reject();
            }
        });
        view.onChooseOption("time frame...");
        // Zero pending means the dialog was shown and answered.
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(asked.label, QString("Select the size of the time frame"));
        QCOMPARE(asked.value, 200);
        QCOMPARE(asked.minimum, 10);
        QCOMPARE(asked.maximum, 10000);
        QCOMPARE(asked.step, 10);
        QVERIFY(asked.parent == &view);
        QCOMPARE(view.timeView()->timeFrame(), frame);
        // An accepted frame is stored as its decimal text, e.g. "500".
        QCOMPARE(ovqt::Settings().value("GraphicVariable/timeFrame").toString(),
                 accept ? QString::number(frame) : before);
    }

    void saveViewAs() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto engine = allFeatures();
        VariableController view;
        view.resize(507, 373);
        view.setVariable(engine->getInputVariable("alpha"), engine.get());
        QVERIFY(QTest::qWaitForWindowExposed(&view));

        const QString path = folder.filePath("view.png");
        // Scripted dialogs hand out the pushed paths in order instead of opening a file dialog,
        // and record each request.
        ovqt::test::ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ovqt::test::ModalResponder responder;
        // Closes the message box that reports the result.
        responder.answer("Save View As", QDialogButtonBox::Ok);
        view.onChooseOption("save view as...");
        QCOMPARE(responder.pending(), 0);

        QCOMPARE(dialogs.requests().size(), 1);
        const ovqt::FileDialogs::Request& request = dialogs.requests().first();
        QCOMPARE(request.kind, ovqt::FileDialogs::SaveFile);
        QVERIFY(request.parent == &view);
        QCOMPARE(request.caption, QString("Save view as"));
        QCOMPARE(request.directory, QString("."));
        // Qt separates filters with ";;"; three are offered.
        const QStringList filters = request.filter.split(";;");
        QCOMPARE(filters.size(), 3);
        QCOMPARE(filters.at(0), QString("All files (*.*)"));
        QCOMPARE(filters.at(1), QString("Common formats (*.png *.jpg *.jpeg *.bmp)"));
        // The last filter lists the formats the image writer supports, which can vary by platform,
        // so only its form and png are checked.
        QVERIFY2(filters.at(2).startsWith("Supported formats (*.") && filters.at(2).contains(" *.png") &&
                     filters.at(2).endsWith(")"),
                 qPrintable(filters.at(2)));

        const QImage image(path);
        QVERIFY(!image.isNull());
        QCOMPARE(image.size(), view.viewWidget()->size());
        QCOMPARE(responder.seen().size(), 1);
        QCOMPARE(responder.seen().first().header, QString("<p style='white-space:pre;'>View successfully saved.</p>"));
        QCOMPARE(responder.seen().first().body, path);
        // On success the folder of the saved file becomes recentLocation.
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), QFileInfo(path).absolutePath());
    }

    // A cancelled dialog writes nothing; a failed save reports the failure and still stores the
    // folder.
    void saveViewAsFailsOrIsCancelled() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getOutputVariable("o_centroid"), engine.get());

        // A cancelled dialog changes nothing.
        ovqt::test::ScriptedFileDialogs dialogs;
        // An empty path is how the scripted dialog reports a cancel.
        dialogs.push(QString());
        view.onChooseOption("save view as...");
        // Still the default "." from init, so the cancel stored nothing.
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), QString("."));

        // A folder that does not exist: the failure is told, and the folder still remembered.
        const QString missing = folder.filePath("missing/view.png");
        // The missing subfolder is not created, so the write fails and no file appears.
        dialogs.push(missing);
        ovqt::test::ModalResponder responder;
        responder.answer("Save View As", QDialogButtonBox::Ok);
        view.onChooseOption("save view as...");
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().first().header, QString("<p style='white-space:pre;'>View could not be saved.</p>"));
        QCOMPARE(responder.seen().first().body, missing);
        QVERIFY(!QFileInfo::exists(missing));
        // The folder is remembered even though nothing was saved in it.
        QCOMPARE(ovqt::Settings().value("recentLocation").toString(), folder.filePath("missing"));
        // The second dialog still opens in ".", not in the remembered folder.
        QCOMPARE(dialogs.requests().at(1).directory, QString("."));
    }

    // A name without an image suffix: the format picked afterwards completes the name the message shows.
    void saveViewAsPicksFormat() {
        // The path has no suffix, so the format box must open before the result message.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getInputVariable("beta"), engine.get());
        view.setView(VariableController::OverTime);
        const QString path = folder.filePath("plot");
        ovqt::test::ScriptedFileDialogs dialogs;
        dialogs.push(path);
        ovqt::test::ModalResponder responder;
        // Selects png in the format list and confirms; exactly one item must match.
        responder.answer("Image Format", [](QWidget* box) {
            auto* items = qobject_cast<ovqt::ItemBox*>(box);
            QVERIFY(items != nullptr);
            const QList<QListWidgetItem*> png = items->listWidget()->findItems("png", Qt::MatchExactly);
            QCOMPARE(png.size(), 1);
            png.first()->setSelected(true);
            items->button(QDialogButtonBox::Ok)->click();
        });
        // Then the result message is confirmed; pending 0 below proves both dialogs were answered
        // in turn.
        responder.answer("Save View As", QDialogButtonBox::Ok);
        view.onChooseOption("save view as...");
        QCOMPARE(responder.pending(), 0);
        // The message shows the name completed with the chosen suffix.
        QCOMPARE(responder.seen().last().body, path + ".png");
        QVERIFY(!QImage(path + ".png").isNull());
    }

    // Rows give the variable, the view before editing, whether to replace the terms with a
    // triangle, and the view expected after. k starts with constant terms only and the cardinal
    // view set; with a triangle in their place that view falls back to integral.
    void editAccepted_data() {
        QTest::addColumn<QString>("variable");
        QTest::addColumn<int>("viewBefore");
        QTest::addColumn<bool>("dropConstants");
        QTest::addColumn<int>("viewAfter");
        QTest::newRow("input keeps the ordinal view")
            << "alpha" << int(VariableController::Ordinal) << false << int(VariableController::Ordinal);
        QTest::newRow("output keeps the ordinal view")
            << "o_centroid" << int(VariableController::Ordinal) << false << int(VariableController::Ordinal);
        QTest::newRow("input keeps the over-time view")
            << "beta" << int(VariableController::OverTime) << false << int(VariableController::OverTime);
        QTest::newRow("cardinal no longer offered")
            << "k" << int(VariableController::Cardinal) << true << int(VariableController::Integral);
    }
    // Accepting the editor keeps the same variable object in the view and the engine, applies the
    // edit and reloads the rules.
    void editAccepted() {
        QFETCH(QString, variable);
        QFETCH(int, viewBefore);
        QFETCH(bool, dropConstants);
        QFETCH(int, viewAfter);
        auto engine = allFeatures();
        // A variable of constants only, added so the cardinal row has a variable that offers that
        // view.
        auto* constants = new ov::InputVariable("k", 0, 1);
        constants->addTerm(new ov::Constant("low", 0.2));
        constants->addTerm(new ov::Constant("high", 0.8));
        engine->addInputVariable(constants);
        ov::Variable* edited = variableOf(engine.get(), variable);
        // Counted so the test can show that accepting adds or removes no variable.
        const std::size_t inputs = engine->numberOfInputVariables();
        const std::size_t outputs = engine->numberOfOutputVariables();
        VariableController view;
        view.setVariable(edited, engine.get());
        view.setView(viewBefore);
        QSignalSpy changes(&view, &VariableController::changedVariable);

        // Takes the terms removed from the clone as unique_ptrs, so they are deleted when the test
        // ends.
        std::vector<std::unique_ptr<ov::Term>> dropped;
        ovqt::test::ModalResponder responder;
        // The editor's title names the kind of variable.
        const QString title =
            dynamic_cast<ov::InputVariable*>(edited) != nullptr ? "Editor: Input Variable" : "Editor: Output Variable";
        responder.answer(title, [&dropped, dropConstants](QWidget* box) {
            auto* editor = qobject_cast<ovqt::VariableEditor*>(box);
            QVERIFY(editor != nullptr);
            child<QLineEdit>(*editor, "led_description")->setText("edited");
            if (dropConstants) {
                // The editor works on its own variable; the original is checked after acceptance.
                ov::Variable* clone = editor->variable();
                while (clone->numberOfTerms() > 0) dropped.emplace_back(clone->removeTerm(0));
                clone->addTerm(new ov::Triangle("mid", 0, 0.5, 1));
            }
            editor->accept();
        });
        view.onChooseAction("edit variable...");
        QCOMPARE(responder.pending(), 0);

        // The view and the engine still point to the original object, now carrying the edit.
        QVERIFY(view.variable() == edited);
        QVERIFY(variableOf(engine.get(), variable) == edited);
        QCOMPARE(engine->numberOfInputVariables(), inputs);
        QCOMPARE(engine->numberOfOutputVariables(), outputs);
        QCOMPARE(QString::fromStdString(edited->getDescription()), QString("edited"));
        QCOMPARE(view.view(), viewAfter);
        // Accepting the edit emits changedVariable three times.
        QCOMPARE(changes.count(), 3);
        // Rules were loaded again against the new terms, so the engine evaluates.
        const ov::RuleBlock* straight = engine->getRuleBlock("straight");
        // Every rule of the "straight" block must be loaded again against the edited terms.
        for (std::size_t i = 0; i < straight->numberOfRules(); ++i) QVERIFY(straight->getRule(i)->isLoaded());
        // The engine must then process, and the view refresh, without error.
        engine->getInputVariable("alpha")->setValue(3);
        engine->process();
        view.updateVariable();
    }

    // Rejecting the editor after a rename leaves the variable's text, its first term object, the
    // view and the signals untouched.
    void editRejected() {
        auto engine = allFeatures();
        ov::OutputVariable* output = engine->getOutputVariable("o_som");
        VariableController view;
        view.setVariable(output, engine.get());
        view.setView(VariableController::Ordinal);
        const QString before = ovl(output);
        const ov::Term* term = output->getTerm(0);
        QSignalSpy changes(&view, &VariableController::changedVariable);
        ovqt::test::ModalResponder responder;
        responder.answer("Editor: Output Variable", [](QWidget* box) {
            child<QLineEdit>(*box, "led_name")->setText("renamed");
            qobject_cast<QDialog*>(box)->reject();
        });
        view.onChooseAction("edit variable...");
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(ovl(output), before);
        // Same pointer, so rejecting did not rebuild the terms.
        QVERIFY(output->getTerm(0) == term);
        QCOMPARE(view.view(), int(VariableController::Ordinal));
        QCOMPARE(changes.count(), 0);
    }

    // Shows each menu as a popup, waits until it is on screen, saves an image of it and hides it
    // before the next one.
    void screenshots() {
        auto engine = allFeatures();
        VariableController view;
        view.resize(507, 373);
        view.setVariable(engine->getOutputVariable("o_centroid"), engine.get());
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        const std::unique_ptr<QMenu> actions = view.createActionsMenu();
        const std::unique_ptr<QMenu> options = view.createOptionsMenu();
        const struct {
            QMenu* menu;
            const char* name;
        } shots[] = {{actions.get(), "VariableMenus-actions-output"},
                     {submenu(*actions, "defuzzifier"), "VariableMenus-defuzzifier"},
                     {options.get(), "VariableMenus-options-integral"}};
        for (const auto& shot : shots) {
            // A menu must be shown and exposed before it can be captured.
            shot.menu->popup(QPoint(10, 10));
            QVERIFY(QTest::qWaitForWindowExposed(shot.menu));
            QVERIFY(!ovqt::test::saveScreenshot(shot.menu, shot.name).isEmpty());
            shot.menu->hide();
        }
    }
};

OVQT_TEST_MAIN(VariableMenusTest)
#include "VariableMenusTest.moc"
