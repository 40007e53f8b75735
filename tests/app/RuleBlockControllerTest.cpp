// The view of one rule block: binding without side effects, the parameter boxes of each activation method, the
// table of rules and the count of fired rules with their colours, the title-row handlers, and the actions menu.
#include "ImEx.h"
#include "Operation.h"
#include "RuleBlockController.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Engine.h"
#include "ov/activation/First.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Threshold.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <limits>
#include <memory>

namespace {

using ovqt::RuleBlockController;

// Builds a fresh engine from the rule_blocks fixture on every call, so edits one test makes to a
// block never reach another test. The caller owns the engine and every block in it.
std::unique_ptr<ov::Engine> ruleBlocksEngine() {
    std::unique_ptr<ov::Engine> engine(
        ov::OvlImporter("\n").fromFile(ovqt::test::fixture("rule_blocks.ovl").toStdString()));
    // Reading gives every block a method; only the first evaluation should give "bare" one.
    engine->getRuleBlock("bare")->setActivation(nullptr);
    return engine;
}

// Writes the block out as OVL text with two-space indents and newline line ends. Tests compare
// this text before and after an action to prove the action left every setting of the block
// unchanged.
std::string ovl(const ov::RuleBlock* block) { return ov::OvlExporter("  ", "\n").toString(block); }

// Looks a widget up by object name among all descendants, not only direct children. A missing name
// stops the whole run through qFatal instead of handing a null pointer to the checks, so a renamed
// widget fails at once.
template <typename T>
T* child(const QWidget& view, const char* name) {
    T* widget = view.findChild<T*>(name);
    if (widget == nullptr) qFatal("no child %s", name);
    return widget;
}

// The object names below tie these tests to the controller's widgets; renaming a widget in the
// controller means renaming it here too.
QTextEdit* table(const RuleBlockController& view) { return child<QTextEdit>(view, "ted_rules"); }
QLabel* countLabel(const RuleBlockController& view) { return child<QLabel>(view, "lbl_activation"); }
QComboBox* combo(const RuleBlockController& view, const char* name) { return child<QComboBox>(view, name); }

// Reads the Window role of the widget's palette, which is the background that the count label and
// the title frame are tinted through.
QColor windowOf(const QWidget* widget) { return widget->palette().color(QPalette::Window); }

// The three colours in the order ruleTableHtml takes them: selected, grey(204), red. They come
// from the same Operation helpers the controller uses, so the HTML built here can be compared with
// what the view draws.
ovqt::RuleTableColors appColors() {
    return {ovqt::Operation::selectedColor(), ovqt::Operation::greyColor(204), ovqt::Operation::redColor()};
}

// One row as the table writes it.
QString row(const QString& color, int number, const QString& text, const QString& degree) {
    // Any change to the table markup, such as the column widths or the padding, has to be copied
    // here, because tests match whole rows with contains.
    return "<tr bgcolor='" + color + "'><td align='center' width='5%'>" + QString::number(number) +
           "</td><td width='85%' style='padding-left:10px'>" + text + "</td><td align='center' width='10%'>" + degree +
           "</td></tr>";
}

// A view bound to the block of that name, as the panel makes it.
struct Bound {
    // Declaration order matters. The engine is built first because the block initialiser reads
    // from it. The view is declared last, so it is destroyed first, before the engine deletes the
    // block the view still points to.
    std::unique_ptr<ov::Engine> engine = ruleBlocksEngine();
    ov::RuleBlock* block;
    RuleBlockController view;

    // x is set before binding, so every later update evaluates the block at 0.5. Tests that need
    // another input, such as stateRows, build their own engine and view.
    explicit Bound(const char* name) : block(engine->getRuleBlock(name)) {
        engine->getInputVariable("x")->setValue(0.5);
        view.setRuleBlock(block, engine.get());
    }
};

// Picks the action whose submenu has this title. Plain entries with the same text are skipped.
QMenu* submenu(QMenu* menu, const QString& title) {
    for (QAction* action : menu->actions()) {
        if (action->menu() && action->text() == title) return action->menu();
    }
    qFatal("no submenu %s", qPrintable(title));
    return nullptr;
}

// Separators are skipped because a norm submenu also holds an entry whose text is empty (see
// menuCheckMarksFollowBlock). A lookup for "" must find that entry and not a separator.
QAction* entry(QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator() && action->text() == text) return action;
    }
    qFatal("no entry %s", qPrintable(text));
    return nullptr;
}

// An empty result means no entry is checked. A result of [""] means the empty norm entry is the
// one checked.
QStringList checkedEntries(QMenu* menu) {
    QStringList result;
    for (QAction* action : menu->actions()) {
        if (action->isChecked()) result << action->text();
    }
    return result;
}

}  // namespace

class RuleBlockControllerTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs init before each test slot and each data row, so stored settings cannot carry
    // from one test into the next.
    void init() { ovqt::test::resetSettings(); }

    // Each _data slot fills a table; QtTest then runs the test of the same name once per row, and
    // QFETCH and QTEST read that row's columns.
    void bindingWritesNothing_data();
    void bindingWritesNothing();
    void bindingKeepsOneUpdateConnection();
    void activationWidgets_data();
    void activationWidgets();

    void emptyBlockTable();
    void firedRulesTable();
    void stateRows_data();
    void stateRows();
    void disabledBlockTintsTowardGrey();
    void activationErrorTurnsTableRed();
    void ruleTextsAreEscaped();

    void thresholdStartsAtGreaterOrEqual();
    void firstFixesComparisonAndLimitsCount();
    void wheelOverNormsLeavesThem();
    void enableAndMaximize();
    void headerAndToolTip();

    void menuCheckMarksFollowBlock();
    void menuActions();
    void menuOperators();
    void popupRunsChosenEntry();

    void editorAcceptedOrRejected();

    void screenshot();
};

// Columns give the state every widget must show right after binding, whether the widget is visible
// or not. The threshold is compared as displayed text, so the spin box's two decimals count.
void RuleBlockControllerTest::bindingWritesNothing_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("conjunction");
    QTest::addColumn<QString>("activation");
    QTest::addColumn<bool>("numberShown");
    QTest::addColumn<int>("number");
    QTest::addColumn<bool>("thresholdShown");
    QTest::addColumn<QString>("threshold");
    QTest::addColumn<bool>("comparisonShown");
    QTest::addColumn<bool>("comparisonEnabled");
    QTest::addColumn<QString>("comparison");

    QTest::newRow("Highest 2") << "highest"
                               << "Minimum"
                               << "Highest" << true << 2 << false << "0.00" << false << true << ">=";
    // The fixture's threshold of 0.123 shows as "0.12" in the two-decimal box. For First the
    // comparison box is shown but disabled, and it holds ">=".
    QTest::newRow("First 1 at 0.123") << "first"
                                      << "Minimum"
                                      << "First" << true << 1 << true << "0.12" << true << false << ">=";
    QTest::newRow("Threshold <") << "threshold"
                                 << "Minimum"
                                 << "Threshold" << false << 1 << true << "0.30" << true << true << "<";
    // "bare" has no activation because ruleBlocksEngine clears it, and it has no norms either. The
    // norm boxes must then sit on their empty item and the activation box on no item.
    QTest::newRow("no activation, no norms") << "bare"
                                             << ""
                                             << "" << false << 1 << false << "0.00" << false << true << ">=";
}

// Binds twice to show that rebinding, like the first binding, neither writes to the block nor
// emits changedRuleBlock. If filling a widget fired its change handler and wrote a value back, the
// OVL text or the spy count would differ.
void RuleBlockControllerTest::bindingWritesNothing() {
    QFETCH(QString, block);
    auto engine = ruleBlocksEngine();
    ov::RuleBlock* ruleBlock = engine->getRuleBlock(block.toStdString());
    const std::string before = ovl(ruleBlock);

    RuleBlockController view;
    QSignalSpy changed(&view, &RuleBlockController::changedRuleBlock);
    view.setRuleBlock(ruleBlock, engine.get());
    view.setRuleBlock(ruleBlock, engine.get());

    QCOMPARE(ovl(ruleBlock), before);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(view.ruleBlock(), ruleBlock);

    QFETCH(QString, conjunction);
    QFETCH(QString, activation);
    // findText("") finds the empty item, so for "bare" this requires the conjunction box to sit on
    // that item.
    QCOMPARE(combo(view, "cbx_conjunction")->currentIndex(), combo(view, "cbx_conjunction")->findText(conjunction));
    QCOMPARE(combo(view, "cbx_activation")->currentText(), activation);
    // currentText alone would also be empty for an empty item; index -1 proves no item is selected
    // at all.
    if (activation.isEmpty()) QCOMPARE(combo(view, "cbx_activation")->currentIndex(), -1);

    auto* number = child<QSpinBox>(view, "sbx_numberOfRules");
    auto* threshold = child<QDoubleSpinBox>(view, "sbx_threshold");
    QComboBox* comparison = combo(view, "cbx_comparison");
    QTEST(number->isVisibleTo(&view), "numberShown");
    QTEST(number->value(), "number");
    // The range 1 to 9 is expected for every row here, whichever method is bound and whether the
    // box is visible.
    QCOMPARE(number->minimum(), 1);
    QCOMPARE(number->maximum(), 9);
    QTEST(threshold->isVisibleTo(&view), "thresholdShown");
    QTEST(threshold->text(), "threshold");
    QTEST(comparison->isVisibleTo(&view), "comparisonShown");
    QTEST(comparison->isEnabled(), "comparisonEnabled");
    QTEST(comparison->currentText(), "comparison");
    // Binding does not evaluate the block, so the label shows zero fired out of the block's rule
    // count, padded with one space on each side.
    QCOMPARE(countLabel(view)->text(), " 0/" + QString::number(ruleBlock->numberOfRules()) + " ");
}

// The first emission measures how many textChanged signals one redraw causes, which may be more
// than one. If each setRuleBlock added another connection, three rebinds would make the second
// count four times the first.
void RuleBlockControllerTest::bindingKeepsOneUpdateConnection() {
    Bound bound("fired");
    QSignalSpy redrawn(table(bound.view), &QTextEdit::textChanged);
    emit bound.view.changedRuleBlock();
    const int once = redrawn.count();
    QVERIFY(once > 0);
    QCOMPARE(countLabel(bound.view)->text(), QString(" 3/5 "));

    for (int i = 0; i < 3; ++i) bound.view.setRuleBlock(bound.block, bound.engine.get());
    redrawn.clear();
    emit bound.view.changedRuleBlock();
    QCOMPARE(redrawn.count(), once);
}

void RuleBlockControllerTest::activationWidgets_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("numberShown");
    QTest::addColumn<bool>("thresholdShown");
    QTest::addColumn<bool>("comparisonShown");
    QTest::addColumn<bool>("comparisonEnabled");

    QTest::newRow("First") << "First" << true << true << true << false;
    QTest::newRow("Last") << "Last" << true << true << true << false;
    QTest::newRow("Highest") << "Highest" << true << false << false << true;
    QTest::newRow("Lowest") << "Lowest" << true << false << false << true;
    QTest::newRow("Threshold") << "Threshold" << false << true << true << true;
    QTest::newRow("General") << "General" << false << false << false << true;
    QTest::newRow("Proportional") << "Proportional" << false << false << false << true;
}

void RuleBlockControllerTest::activationWidgets() {
    QFETCH(QString, method);
    // From none through First, so that every row changes the method and finds a disabled comparison box.
    Bound bound("bare");
    QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);
    QComboBox* activation = combo(bound.view, "cbx_activation");
    activation->setCurrentIndex(activation->findText("First"));
    // First disables the comparison box, so each row then shows whether its method enables the box
    // again.
    QVERIFY(!combo(bound.view, "cbx_comparison")->isEnabled());
    activation->setCurrentIndex(activation->findText(method));

    QCOMPARE(QString::fromStdString(bound.block->getActivation()->className()), method);
    // At least one emission comes from the step to First. The row "First" selects the same index
    // again and may add none.
    QVERIFY(changed.count() >= 1);
    QTEST(child<QSpinBox>(bound.view, "sbx_numberOfRules")->isVisibleTo(&bound.view), "numberShown");
    QTEST(child<QDoubleSpinBox>(bound.view, "sbx_threshold")->isVisibleTo(&bound.view), "thresholdShown");
    QTEST(combo(bound.view, "cbx_comparison")->isVisibleTo(&bound.view), "comparisonShown");
    QTEST(combo(bound.view, "cbx_comparison")->isEnabled(), "comparisonEnabled");
}

void RuleBlockControllerTest::emptyBlockTable() {
    auto engine = ruleBlocksEngine();
    ov::RuleBlock* block = engine->getRuleBlock("bare");
    // With no rules, the HTML is an empty table element.
    QCOMPARE(ovqt::ruleTableHtml(*block, false, appColors()), QString("<table></table>"));

    RuleBlockController view;
    view.setRuleBlock(block, engine.get());
    // The colour is read before the update, so the comparison below shows that a block with zero
    // rules leaves the label untinted.
    const QColor before = windowOf(countLabel(view));
    view.updateRuleBlock();
    QCOMPARE(countLabel(view)->text(), QString(" 0/0 "));
    QCOMPARE(windowOf(countLabel(view)), before);
    QCOMPARE(table(view)->toPlainText(), QString());
}

void RuleBlockControllerTest::firedRulesTable() {
    Bound bound("fired");
    bound.view.updateRuleBlock();

    // Default selected colour rgb(0, 191, 0): degree 1 is the colour itself, lower degrees lie toward white.
    const QString expected = "<table>" + row("#00bf00", 1, "if x is all then y is a", "1.000") +
                             row("#80df80", 2, "if x is all then y is a with 0.500", "0.500") +
                             row("#ccf2cc", 3, "if x is all then y is a with 0.200", "0.200") +
                             row("#ffffff", 4, "if x is far then y is a", "0.000") +
                             row("#ffffff", 5, "if x is far then y is a with 0.500", "0.000") + "</table>";
    // Each row mixes white and the selected colour by its degree. For degree 0.5: red 0+0.5*255 ≈
    // 128 = 0x80 and green 191+0.5*64 ≈ 223 = 0xdf, giving #80df80. For degree 0.2: 0.8*255 = 204
    // = 0xcc and 191+0.8*64 ≈ 242 = 0xf2, giving #ccf2cc. Rules of degree 0 stay white.
    QCOMPARE(ovqt::ruleTableHtml(*bound.block, false, appColors()), expected);
    QCOMPARE(ovqt::Operation::selectedColor().name(), QString("#00bf00"));
    // Only the three rules with a degree above zero count as fired; the two "far" rules at 0.000
    // do not.
    QCOMPARE(ovqt::firedRules(*bound.block), 3);

    QCOMPARE(countLabel(bound.view)->text(), QString(" 3/5 "));
    // The label background is mixed between the main frame's window colour and the selected colour
    // through interpolateColor, with the factor given here.
    const QColor window = windowOf(child<QFrame>(bound.view, "mainframe"));
    QCOMPARE(windowOf(countLabel(bound.view)),
             ovqt::Operation::interpolateColor(153, window, ovqt::Operation::selectedColor()));
    // An empty tooltip on the table means the update raised no activation error.
    QVERIFY(table(bound.view)->toolTip().isEmpty());
}

void RuleBlockControllerTest::stateRows_data() {
    QTest::addColumn<QString>("block");
    QTest::addColumn<double>("x");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QString>("color");
    QTest::addColumn<QString>("degree");
    QTest::addColumn<int>("fired");

    // Unloaded and erroneous rows use lightened forms of the grey and red colours. They are
    // computed here rather than written out, so the expected rows follow the Operation colours.
    const QString grey = ovqt::Operation::greyColor(204).lighter(150).name();
    const QString red = ovqt::Operation::redColor().lighter(150).name();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // "unloaded" has rule 2 drawn grey with degree 0.000, and the label still counts one fired
    // rule.
    QTest::newRow("not loaded") << "unloaded" << 0.5 << 2 << grey << "0.000" << 1;
    // A NaN input gives the rule a nan degree and a light red row, and a NaN degree is not counted
    // as fired.
    QTest::newRow("NaN degree") << "fired" << nan << 1 << red << "nan" << 0;
    // A degree of 2 is drawn in the full selected colour, the same as degree 1, so the colour
    // stays within range while the text keeps 2.000.
    QTest::newRow("weight 2 stays in range") << "weighted" << 0.5 << 1 << "#00bf00"
                                             << "2.000" << 3;
    QTest::newRow("infinite weight stays in range") << "weighted" << 0.5 << 2 << "#00bf00"
                                                    << "inf" << 3;
    // A negative degree is drawn white like zero and is not counted. The three fired rules are
    // those with weights 2 and inf and the plain fourth rule.
    QTest::newRow("negative weight") << "weighted" << 0.5 << 3 << "#ffffff"
                                     << "-1.000" << 3;
}

void RuleBlockControllerTest::stateRows() {
    QFETCH(QString, block);
    QFETCH(double, x);
    QFETCH(int, rule);
    auto engine = ruleBlocksEngine();
    if (block == "weighted") {
        // Built in code rather than in the fixture. addRuleBlock hands ownership to the engine,
        // and parsing against the engine binds the rules to its variables x and y.
        auto* weighted = new ov::RuleBlock("weighted");
        weighted->setImplication(new ov::Minimum);
        for (const char* text : {"if x is all then y is a with 2.0", "if x is all then y is a with inf",
                                 "if x is all then y is a with -1.0", "if x is all then y is a"}) {
            weighted->addRule(ov::Rule::parse(text, engine.get()));
        }
        engine->addRuleBlock(weighted);
    }
    ov::RuleBlock* ruleBlock = engine->getRuleBlock(block.toStdString());
    engine->getInputVariable("x")->setValue(x);
    RuleBlockController view;
    view.setRuleBlock(ruleBlock, engine.get());
    view.updateRuleBlock();

    const QString html = ovqt::ruleTableHtml(*ruleBlock, false, appColors());
    QFETCH(QString, color);
    QFETCH(QString, degree);
    // Data rows number rules from 1, like the table, so the index is shifted back by one. The text
    // is escaped the same way the table escapes it.
    const QString text = QString::fromStdString(ruleBlock->getRule(rule - 1)->getText()).toHtmlEscaped();
    QVERIFY2(html.contains(row(color, rule, text, degree)), qPrintable(html));
    QFETCH(int, fired);
    QCOMPARE(countLabel(view)->text(),
             " " + QString::number(fired) + "/" + QString::number(ruleBlock->numberOfRules()) + " ");
}

void RuleBlockControllerTest::disabledBlockTintsTowardGrey() {
    Bound bound("switched off");
    // Every rule is turned on first, so the checks below show that the update of a disabled block
    // turns them all off again.
    for (ov::Rule* rule : bound.block->rules()) rule->setEnabled(true);
    bound.view.updateRuleBlock();

    for (const ov::Rule* rule : bound.block->rules()) QVERIFY(!rule->isEnabled());
    QCOMPARE(ovqt::firedRules(*bound.block), 0);
    const QString html = ovqt::ruleTableHtml(*bound.block, false, appColors());
    // Rows of a disabled block are mixed toward grey rather than the selected colour, and degree 0
    // still stays white.
    QVERIFY2(html.contains(row("#808080", 1, "if x is all then y is a", "1.000")), qPrintable(html));
    QVERIFY2(html.contains(row("#bfbfbf", 2, "if x is all then y is a with 0.500", "0.500")), qPrintable(html));
    QVERIFY2(html.contains(row("#ffffff", 3, "if x is far then y is a", "0.000")), qPrintable(html));
    QCOMPARE(countLabel(bound.view)->text(), QString(" 0/3 "));
    // With nothing fired, the label keeps the main frame's window colour.
    QCOMPARE(windowOf(countLabel(bound.view)), windowOf(child<QFrame>(bound.view, "mainframe")));
}

void RuleBlockControllerTest::activationErrorTurnsTableRed() {
    Bound bound("broken");
    bound.view.updateRuleBlock();

    std::string message;
    try {
        // Activates the block directly to get the exact exception text that the view must show in
        // the table tooltip. This block fails for want of a conjunction.
        bound.block->activate();
    } catch (const std::exception& ex) {
        message = ex.what();
    }
    QVERIFY(message.find("conjunction") != std::string::npos);
    // shownText strips the tooltip's formatting, so the comparison sees only the message.
    QCOMPARE(ovqt::test::shownText(table(bound.view)->toolTip()), QString::fromStdString(message));
    const QString html = ovqt::ruleTableHtml(*bound.block, true, appColors());
    // In error mode the whole table is red with white text, and no row gets its own bgcolor.
    QVERIFY(html.startsWith("<table style='background-color: #ff0000; color: white'><tr><td align='center'"));
    QVERIFY(!html.contains("bgcolor"));

    // Given a conjunction, the next update draws the ordinary table and drops the message.
    QComboBox* conjunction = combo(bound.view, "cbx_conjunction");
    // Choosing a conjunction emits changedRuleBlock, and the view's own connection redraws the
    // table at once, without a call to updateRuleBlock here.
    conjunction->setCurrentIndex(conjunction->findText("Minimum"));
    QVERIFY(table(bound.view)->toolTip().isEmpty());
    QCOMPARE(countLabel(bound.view)->text(), QString(" 1/2 "));
}

void RuleBlockControllerTest::ruleTextsAreEscaped() {
    Bound bound("fired");
    // The text carries <, >, & and a <b> tag. Unescaped, the tag would become bold markup and
    // leave the plain text, so the containment check below would fail.
    const char* text = "if x is all then y is a # x < 3 & y > <b>1</b>";
    bound.block->addRule(ov::Rule::parse(text, bound.engine.get()));
    bound.view.updateRuleBlock();
    QVERIFY2(table(bound.view)->toPlainText().contains(QString(text)), qPrintable(table(bound.view)->toPlainText()));
    // The added row still shows degree 1.000 after the update.
    QVERIFY(table(bound.view)->toPlainText().contains("1.000"));
}

void RuleBlockControllerTest::thresholdStartsAtGreaterOrEqual() {
    Bound bound("highest");
    QComboBox* comparison = combo(bound.view, "cbx_comparison");
    // The comparison is set while Highest hides the box, before Threshold is chosen.
    comparison->setCurrentIndex(comparison->findText("<"));
    QComboBox* activation = combo(bound.view, "cbx_activation");
    activation->setCurrentIndex(activation->findText("Threshold"));

    auto* threshold = dynamic_cast<ov::Threshold*>(bound.block->getActivation());
    QVERIFY(threshold != nullptr);
    // The new Threshold starts at >= whatever the hidden box held, and the box text is left as it
    // was.
    QCOMPARE(threshold->getComparison(), ov::Threshold::GreaterThanOrEqualTo);
    QCOMPARE(comparison->currentText(), QString("<"));

    // The spy starts after the switch, so it counts only the comparison change: exactly one
    // emission.
    QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);
    comparison->setCurrentIndex(comparison->findText(">"));
    QCOMPARE(threshold->getComparison(), ov::Threshold::GreaterThan);
    // The tooltip spells out the comparison chosen in the box.
    QCOMPARE(comparison->toolTip(), QString("is greater than"));
    QCOMPARE(changed.count(), 1);

    child<QDoubleSpinBox>(bound.view, "sbx_threshold")->setValue(0.7);
    // The threshold spin box writes its value straight into the active Threshold.
    QCOMPARE(threshold->getThreshold(), 0.7);
}

void RuleBlockControllerTest::firstFixesComparisonAndLimitsCount() {
    {
        Bound bound("threshold");
        QComboBox* comparison = combo(bound.view, "cbx_comparison");
        QCOMPARE(comparison->currentText(), QString("<"));
        auto* number = child<QSpinBox>(bound.view, "sbx_numberOfRules");
        // The count is raised while Threshold hides the box, to show that switching to First
        // clamps it.
        number->setValue(5);
        QComboBox* activation = combo(bound.view, "cbx_activation");
        activation->setCurrentIndex(activation->findText("First"));

        QVERIFY(comparison->isVisibleTo(&bound.view));
        QVERIFY(!comparison->isEnabled());
        // First forces ">=" and disables the box; the earlier "<" is dropped.
        QCOMPARE(comparison->currentText(), QString(">="));
        QCOMPARE(comparison->toolTip(), QString("is greater than or equal to"));
        QCOMPARE(number->maximum(), 1);
        QCOMPARE(number->value(), 1);
        auto* first = dynamic_cast<ov::First*>(bound.block->getActivation());
        QVERIFY(first != nullptr);
        QCOMPARE(first->getNumberOfRules(), 1);
        // The count is clamped to the new maximum of 1, while the threshold of 0.3 carries over
        // from the Threshold method into First.
        QCOMPARE(first->getThreshold(), 0.3);
    }
    {
        Bound bound("bare");
        QComboBox* activation = combo(bound.view, "cbx_activation");
        activation->setCurrentIndex(activation->findText("First"));
        auto* number = child<QSpinBox>(bound.view, "sbx_numberOfRules");
        // With no rules, First's count box shrinks to 0..0, and the method gets 0 rules.
        QCOMPARE(number->minimum(), 0);
        QCOMPARE(number->maximum(), 0);
        QCOMPARE(dynamic_cast<ov::First*>(bound.block->getActivation())->getNumberOfRules(), 0);
    }
}

void RuleBlockControllerTest::wheelOverNormsLeavesThem() {
    Bound bound("highest");
    // Shown and exposed so the wheel events below have real geometry to hit.
    bound.view.resize(800, 200);
    bound.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bound.view));

    // The parents see what the norm boxes refuse.
    int reachedTitle = 0;
    // Counts the wheel events that reach the title frame and returns false, so they still go on to
    // the frame itself.
    class Counter : public QObject {
    public:
        explicit Counter(int& count) : _count(count) {}
        bool eventFilter(QObject*, QEvent* event) override {
            if (event->type() == QEvent::Wheel) ++_count;
            return false;
        }

    private:
        int& _count;
    } counter(reachedTitle);
    child<QFrame>(bound.view, "frm_title")->installEventFilter(&counter);

    // A delta of -120 is one notch downward.
    const auto wheel = [](QComboBox* box) {
        const QPoint inside = box->rect().center();
        QWheelEvent event(inside, box->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // As from the window system (sendEvent would clear the mark): only such wheel events travel on to the
        // parents.
        QSpontaneKeyEvent::setSpontaneous(&event);
        // notify keeps the spontaneous mark, so a wheel event the box ignores travels on to its
        // parents.
        qApp->notify(box, &event);
    };
    QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);
    for (const char* name : {"cbx_conjunction", "cbx_disjunction", "cbx_implication"}) {
        QComboBox* box = combo(bound.view, name);
        const int index = box->currentIndex();
        wheel(box);
        // Each norm box keeps its index, and its wheel event reaches the title: three boxes, three
        // events.
        QCOMPARE(box->currentIndex(), index);
    }
    QCOMPARE(changed.count(), 0);
    QCOMPARE(reachedTitle, 3);

    // The activation box takes the wheel.
    QComboBox* activation = combo(bound.view, "cbx_activation");
    const int index = activation->currentIndex();
    wheel(activation);
    // The activation box, unlike the norm boxes, changes on the wheel and emits a change.
    QVERIFY(activation->currentIndex() != index);
    QVERIFY(changed.count() > 0);
}

void RuleBlockControllerTest::enableAndMaximize() {
    Bound bound("fired");
    auto* title = child<QFrame>(bound.view, "frm_title");
    auto* mainframe = child<QFrame>(bound.view, "mainframe");
    QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);

    // Disabling emits once. The title frame fills with grey(204) in the active, inactive and
    // disabled palette groups, so it stays grey when the window loses focus.
    bound.view.enableRuleBlock(false);
    QVERIFY(!bound.block->isEnabled());
    QCOMPARE(changed.count(), 1);
    QVERIFY(title->autoFillBackground());
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        QCOMPARE(title->palette().color(group, QPalette::Window), ovqt::Operation::greyColor(204));
    }
    // The view's own connection has redrawn the block as disabled.
    QCOMPARE(countLabel(bound.view)->text(), QString(" 0/5 "));

    // Enabling turns the fill off again, so the title shows the main frame's window colour, and
    // the redraw brings back 3 of 5.
    bound.view.enableRuleBlock(true);
    QVERIFY(bound.block->isEnabled());
    QVERIFY(!title->autoFillBackground());
    QCOMPARE(windowOf(title), windowOf(mainframe));
    QCOMPARE(countLabel(bound.view)->text(), QString(" 3/5 "));

    changed.clear();
    auto* button = child<QToolButton>(bound.view, "btn_minmax");
    QCOMPARE(button->toolTip(), QString("minimize"));
    // Minimizing hides the table and sets the vertical policy to Maximum, so the layout gives the
    // view no extra height. It only changes the view, so no change is emitted.
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(table(bound.view)->isHidden());
    QCOMPARE(button->toolTip(), QString("maximize"));
    QCOMPARE(bound.view.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!table(bound.view)->isHidden());
    QCOMPARE(button->toolTip(), QString("minimize"));
    QCOMPARE(bound.view.sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(changed.count(), 0);
}

void RuleBlockControllerTest::headerAndToolTip() {
    Bound bound("switched off");
    auto* name = child<QLabel>(bound.view, "lbl_name");
    // The number is the block's index in the engine plus one; editorAcceptedOrRejected shows index
    // 4 as "rule block 5".
    QCOMPARE(name->text(), QString("rule block 6: switched off"));
    // The name is the user's text: markup in it shows as typed.
    QCOMPARE(name->textFormat(), Qt::PlainText);

    bound.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bound.view));
    const QPoint inside = name->rect().center();
    // A ToolTip help event sent at the label's centre makes the label show its tooltip. The macro
    // waits because the tooltip may appear only after the event returns.
    QHelpEvent event(QEvent::ToolTip, inside, name->mapToGlobal(inside));
    QApplication::sendEvent(name, &event);
    OVQT_TRY_VERIFY(QToolTip::isVisible());
    // The tooltip is the block's OVL text, HTML-escaped and wrapped by preformatted.
    QCOMPARE(QToolTip::text(), ovqt::Operation::preformatted(QString::fromStdString(ovl(bound.block)).toHtmlEscaped()));
    QToolTip::hideText();
}

void RuleBlockControllerTest::menuCheckMarksFollowBlock() {
    Bound bound("highest");
    std::unique_ptr<QMenu> menu(bound.view.createActionsMenu());
    QStringList entries;
    for (QAction* action : menu->actions()) entries << (action->isSeparator() ? "-" : action->text());
    // Entries come in this order, with separators shown as "-".
    QCOMPARE(entries, QStringList({"enable", "-", "edit rule block...", "-", "conjunction", "disjunction",
                                   "implication", "activation", "-", "Ovinta Language..."}));
    QVERIFY(entry(menu.get(), "enable")->isChecked());
    QCOMPARE(checkedEntries(submenu(menu.get(), "conjunction")), QStringList({"Minimum"}));
    QCOMPARE(checkedEntries(submenu(menu.get(), "disjunction")), QStringList({"Maximum"}));
    QCOMPARE(checkedEntries(submenu(menu.get(), "implication")), QStringList({"Minimum"}));
    QCOMPARE(checkedEntries(submenu(menu.get(), "activation")), QStringList({"Highest"}));

    // The same names as the boxes, the empty one set apart in the norm lists.
    QMenu* conjunctions = submenu(menu.get(), "conjunction");
    QComboBox* box = combo(bound.view, "cbx_conjunction");
    // One action more than the box has items: after the empty entry the menu inserts a separator,
    // and then come the box's other items in the same order.
    QCOMPARE(conjunctions->actions().size(), box->count() + 1);
    QCOMPARE(conjunctions->actions().at(0)->text(), QString());
    QVERIFY(conjunctions->actions().at(1)->isSeparator());
    for (int i = 1; i < box->count(); ++i) QCOMPARE(conjunctions->actions().at(i + 1)->text(), box->itemText(i));
    QMenu* activations = submenu(menu.get(), "activation");
    // The activation list has no empty entry and no separator, so it matches the box item for
    // item.
    QCOMPARE(activations->actions().size(), combo(bound.view, "cbx_activation")->count());

    Bound bare("bare");
    bare.block->setEnabled(false);
    std::unique_ptr<QMenu> bareMenu(bare.view.createActionsMenu());
    QVERIFY(!entry(bareMenu.get(), "enable")->isChecked());
    // With no conjunction the empty entry is the checked one. With no activation, no entry is
    // checked.
    QCOMPARE(checkedEntries(submenu(bareMenu.get(), "conjunction")), QStringList({""}));
    QCOMPARE(checkedEntries(submenu(bareMenu.get(), "activation")), QStringList());
}

void RuleBlockControllerTest::menuActions() {
    Bound bound("fired");
    QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);
    // onChooseAction matches by entry text; "enable" flips the block's state each time, and the
    // view redraws at once.
    bound.view.onChooseAction("enable");
    QVERIFY(!bound.block->isEnabled());
    QCOMPARE(countLabel(bound.view)->text(), QString(" 0/5 "));
    std::unique_ptr<QMenu> menu(bound.view.createActionsMenu());
    QVERIFY(!entry(menu.get(), "enable")->isChecked());
    bound.view.onChooseAction("enable");
    QVERIFY(bound.block->isEnabled());
    QCOMPARE(changed.count(), 2);

    // Texts of submenu entries reach the chooser too, and must do nothing there.
    changed.clear();
    const std::string before = ovl(bound.block);
    // Entry texts from the submenus, including the empty one, and submenu titles also reach this
    // chooser and must leave the block unchanged.
    for (const char* text : {"Minimum", "", "General", "conjunction"}) bound.view.onChooseAction(text);
    QCOMPARE(changed.count(), 0);

    // Opens an ImEx window as a child of the view, showing the block's OVL text. Opening it
    // changes nothing.
    bound.view.onChooseAction("Ovinta Language...");
    const QList<ovqt::ImEx*> windows = bound.view.findChildren<ovqt::ImEx*>();
    QCOMPARE(windows.size(), 1);
    QCOMPARE(windows.first()->text(), QString::fromStdString(before));
    QCOMPARE(ovl(bound.block), before);
    QCOMPARE(changed.count(), 0);
}

void RuleBlockControllerTest::menuOperators() {
    {
        Bound bound("broken");
        bound.view.updateRuleBlock();
        QVERIFY(!table(bound.view)->toolTip().isEmpty());

        std::unique_ptr<QMenu> menu(bound.view.createActionsMenu());
        // Choosing a conjunction from the menu repairs the broken block, and the redraw clears the
        // error tooltip.
        entry(submenu(menu.get(), "conjunction"), "Minimum")->trigger();
        QCOMPARE(QString::fromStdString(bound.block->getConjunction()->className()), QString("Minimum"));
        QVERIFY(table(bound.view)->toolTip().isEmpty());

        menu.reset(bound.view.createActionsMenu());
        // The empty entry removes the conjunction, so the error returns and the box moves to its
        // empty item at index 0.
        entry(submenu(menu.get(), "conjunction"), "")->trigger();
        QVERIFY(bound.block->getConjunction() == nullptr);
        QVERIFY(!table(bound.view)->toolTip().isEmpty());
        QCOMPARE(combo(bound.view, "cbx_conjunction")->currentIndex(), 0);
    }
    {
        Bound bound("highest");
        const std::string before = ovl(bound.block);
        QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);
        std::unique_ptr<QMenu> menu(bound.view.createActionsMenu());
        for (const char* title : {"conjunction", "disjunction", "implication", "activation"}) {
            QMenu* operators = submenu(menu.get(), title);
            // Triggering the entry that is already checked, in each submenu, must emit nothing and
            // leave the OVL text unchanged.
            entry(operators, checkedEntries(operators).value(0))->trigger();
        }
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ovl(bound.block), before);

        entry(submenu(menu.get(), "disjunction"), "AlgebraicSum")->trigger();
        entry(submenu(menu.get(), "implication"), "AlgebraicProduct")->trigger();
        QCOMPARE(QString::fromStdString(bound.block->getDisjunction()->className()), QString("AlgebraicSum"));
        QCOMPARE(QString::fromStdString(bound.block->getImplication()->className()), QString("AlgebraicProduct"));
        // Two real changes give exactly two emissions.
        QCOMPARE(changed.count(), 2);
    }
    {
        // Two separate engines get the same change, one through the menu and one through the box;
        // their OVL texts must then match.
        Bound byMenu("fired");
        Bound byBox("fired");
        std::unique_ptr<QMenu> menu(byMenu.view.createActionsMenu());
        entry(submenu(menu.get(), "activation"), "Highest")->trigger();
        QComboBox* activation = combo(byBox.view, "cbx_activation");
        activation->setCurrentIndex(activation->findText("Highest"));

        QCOMPARE(combo(byMenu.view, "cbx_activation")->currentText(), QString("Highest"));
        QVERIFY(dynamic_cast<ov::Highest*>(byMenu.block->getActivation()) != nullptr);
        QCOMPARE(ovl(byMenu.block), ovl(byBox.block));
    }
}

void RuleBlockControllerTest::popupRunsChosenEntry() {
    Bound bound("fired");
    bound.view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bound.view));
    bool seen = false;
    // The menu runs its own event loop inside mouseClick, so the timer fires while the popup is
    // open. It picks "enable" and presses Return. If no popup is active yet, seen stays false.
    QTimer::singleShot(50, [&seen] {
        auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (popup == nullptr) return;
        seen = true;
        popup->setActiveAction(entry(popup, "enable"));
        QTest::keyClick(popup, Qt::Key_Return);
    });
    QTest::mouseClick(child<QToolButton>(bound.view, "btn_actions"), Qt::LeftButton);
    QVERIFY(seen);
    QVERIFY(!bound.block->isEnabled());
    // The grey title fill shows that the popup entry went through the same path as
    // enableRuleBlock(false).
    QVERIFY(child<QFrame>(bound.view, "frm_title")->autoFillBackground());
}

void RuleBlockControllerTest::editorAcceptedOrRejected() {
    Bound bound("fired");
    QSignalSpy changed(&bound.view, &RuleBlockController::changedRuleBlock);
    const std::string before = ovl(bound.block);
    {
        // The responder closes the dialog titled "Editor: Rule Block" with Escape. A pending count
        // of 0 proves the dialog did open and was handled.
        ovqt::test::ModalResponder responder;
        responder.escape("Editor: Rule Block");
        bound.view.onRequestEdit();
        QCOMPARE(responder.pending(), 0);
    }
    // A rejected editor leaves the block and the spy untouched.
    QCOMPARE(ovl(bound.block), before);
    QCOMPARE(changed.count(), 0);

    {
        ovqt::test::ModalResponder responder;
        // Renames the copy in the editor, replaces its rules, switches it to Highest, and accepts.
        responder.answer("Editor: Rule Block", [](QWidget* editor) {
            child<QLineEdit>(*editor, "led_name")->setText("renamed");
            child<QPlainTextEdit>(*editor, "pte_rules")
                ->setPlainText("if x is far then y is a\nif x is all then y is a");
            QComboBox* activation = child<QComboBox>(*editor, "cbx_activation");
            activation->setCurrentIndex(activation->findText("Highest"));
            child<QDialogButtonBox>(*editor, "buttonBox")->button(QDialogButtonBox::Ok)->click();
        });
        bound.view.onRequestEdit();
        QCOMPARE(responder.pending(), 0);
    }
    // The same block, in its place, with the edited copy's contents and its rules loaded against the engine.
    QCOMPARE(bound.engine->getRuleBlock(4), bound.block);
    QCOMPARE(QString::fromStdString(bound.block->getName()), QString("renamed"));
    QCOMPARE(bound.block->numberOfRules(), std::size_t(2));
    for (const ov::Rule* rule : bound.block->rules()) QVERIFY(rule->isLoaded());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(child<QLabel>(bound.view, "lbl_name")->text(), QString("rule block 5: renamed"));
    QCOMPARE(combo(bound.view, "cbx_activation")->currentText(), QString("Highest"));
    QVERIFY(child<QSpinBox>(bound.view, "sbx_numberOfRules")->isVisibleTo(&bound.view));
    // At x 0.5 the "far" rule has degree 0 and the "all" rule fires, so 1 of 2 are fired.
    QCOMPARE(countLabel(bound.view)->text(), QString(" 1/2 "));
    QVERIFY(table(bound.view)->toPlainText().contains("if x is far then y is a"));
}

void RuleBlockControllerTest::screenshot() {
    auto engine = ruleBlocksEngine();
    engine->getInputVariable("x")->setValue(0.5);
    QWidget panel;
    auto* layout = new QVBoxLayout(&panel);
    layout->setContentsMargins(3, 3, 3, 3);
    // Three views in one layout, as the panel stacks them: a block with fired rules, a disabled
    // block and a broken block.
    for (const char* name : {"fired", "switched off", "broken"}) {
        auto* view = new RuleBlockController(&panel);
        view->setRuleBlock(engine->getRuleBlock(name), engine.get());
        layout->addWidget(view);
    }
    auto views = panel.findChildren<RuleBlockController*>();
    for (RuleBlockController* view : views) {
        // Binding does not style a disabled block's title, so the disabled look is applied through
        // enableRuleBlock(false) before the update.
        if (!view->ruleBlock()->isEnabled()) view->enableRuleBlock(false);
        view->updateRuleBlock();
    }
    panel.resize(800, 560);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // Pixels of the count labels: tinted toward the selected colour, the window colour, the window colour.
    const QImage image = panel.grab().toImage();
    QCOMPARE(countLabel(*views[0])->text(), QString(" 3/5 "));
    const QLabel* fired = countLabel(*views[0]);
    // Samples a pixel 3 pixels in from the label's left edge at half its height, mapped into the
    // panel's coordinates, where the background shows rather than text.
    const QColor pixel = image.pixelColor(fired->mapTo(&panel, QPoint(3, fired->height() / 2)));
    // The margin of 40 only requires green to dominate clearly, so small style and rendering
    // differences do not matter.
    QVERIFY2(pixel.green() > pixel.red() + 40 && pixel.green() > pixel.blue() + 40, qPrintable(pixel.name()));
    QVERIFY(!table(*views[2])->toolTip().isEmpty());
    // An empty result from saveScreenshot counts as a failure.
    QVERIFY(!ovqt::test::saveScreenshot(&panel, "rule_block_views").isEmpty());
}

// The moc output included after this line supplies the meta-object for the test class declared in
// this file, which QtTest needs to find its slots.
OVQT_TEST_MAIN(RuleBlockControllerTest)
#include "RuleBlockControllerTest.moc"
