// The rule block editor: loading a copy, parsing the rules text, the block's operators, the keys that must not
// close it, and the bar that writes rules (progressively, a whole rule at once, or every combination of terms).
#include "MessageBox.h"
#include "Operation.h"
#include "RuleBlockEditor.h"
#include "Settings.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/imex/OvlExporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/rule/Rule.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QToolTip>
#include <QWheelEvent>

#include <limits>
#include <memory>
#include <string>

using ovqt::RuleBlockEditor;
using ovqt::test::ModalResponder;

namespace {

// Two inputs, one output and a block whose activation line is filled in by each test.
const QString tipper = R"(Engine: tipper
InputVariable: service
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: poor Triangle 0.000 2.500 5.000
  term: good Triangle 2.500 5.000 7.500
  term: excellent Triangle 5.000 7.500 10.000
InputVariable: food
  enabled: true
  range: 0.000 10.000
  lock-range: false
  term: rancid Ramp 5.000 0.000
  term: delicious Ramp 5.000 10.000
OutputVariable: tip
  enabled: true
  range: 0.000 30.000
  lock-range: false
  aggregation: Maximum
  defuzzifier: Centroid 100
  default: nan
  lock-previous: false
  term: cheap Triangle 0.000 5.000 10.000
  term: average Triangle 10.000 15.000 20.000
  term: generous Triangle 20.000 25.000 30.000
RuleBlock: service
  description: how the service pays
  enabled: true
  conjunction: Minimum
  disjunction: Maximum
  implication: AlgebraicProduct
  activation: %1
  rule: if service is poor then tip is cheap
  rule: if service is good then tip is average with 0.500
)";

std::unique_ptr<ov::Engine> engineFrom(const QString& text) {
    return std::unique_ptr<ov::Engine>(ov::OvlImporter("\n").fromString(text.toStdString()));
}

// Fills the %1 placeholder of the block's activation line, so the default gives "activation:
// General" and a call such as tipperEngine("Last 2 0.750") gives "activation: Last 2 0.750".
std::unique_ptr<ov::Engine> tipperEngine(const QString& activation = "General") {
    return engineFrom(tipper.arg(activation));
}

// Tests compare this exported text as a whole, or search it for single lines such as "activation:
// Last 2 0.400", so any change in an exported field shows up as a mismatch.
QString ovl(const ov::RuleBlock* block) { return QString::fromStdString(ov::OvlExporter("  ", "\n").toString(block)); }

// An engine of inputs with the given numbers of terms (named after the input and counted from 1), and outputs.
std::unique_ptr<ov::Engine> engineOf(const QList<QPair<QString, int>>& inputs, const QStringList& outputs) {
    // Every input spans 0 to 1 and all its terms are the same triangle; only the term names
    // differ, so {"a", 2} gives terms a1 and a2. Outputs get a range but no terms.
    auto engine = std::make_unique<ov::Engine>("grid");
    for (const auto& input : inputs) {
        auto* variable = new ov::InputVariable(input.first.toStdString(), 0.0, 1.0);
        // Counting starts at 1 and includes the given number, and a count of 0 leaves the input
        // without terms, which the combinations tests rely on.
        for (int i = 1; i <= input.second; ++i) {
            variable->addTerm(new ov::Triangle(input.first.toStdString() + std::to_string(i), 0.0, 0.5, 1.0));
        }
        engine->addInputVariable(variable);
    }
    for (const QString& output : outputs) engine->addOutputVariable(new ov::OutputVariable(output.toStdString(), 0, 1));
    return engine;
}

QList<QPair<QString, int>> inputsOf(int count, int terms) {
    QList<QPair<QString, int>> inputs;
    // Names carry a trailing underscore, so inputsOf(2, 3) gives i0_ with terms i0_1 to i0_3 and
    // i1_ with i1_1 to i1_3.
    for (int i = 0; i < count; ++i) inputs.append({QString("i%1_").arg(i), terms});
    return inputs;
}

// One editor on one engine, with a block loaded from it (or a new block when the engine has none).
struct Editor {
    // The engine member is declared before the dialog, so it is initialised first; the body must
    // use this->engine because the parameter of the same name has already been moved from.
    explicit Editor(std::unique_ptr<ov::Engine> engine, QWidget* parent = nullptr)
        : engine(std::move(engine)), dialog(std::make_unique<RuleBlockEditor>(parent)) {
        // A default block stands in when the engine holds none; it lives only for the constructor,
        // and the tests afterwards read the dialog's own ruleBlock member.
        const ov::RuleBlock none;
        dialog->loadRuleBlock(this->engine->numberOfRuleBlocks() > 0 ? this->engine->getRuleBlock(0) : &none,
                              this->engine.get());
        // Waiting for the window to be exposed makes later visibility checks and mouse clicks
        // reach a shown dialog; if that fails, qFatal stops the whole run rather than only this
        // test.
        dialog->show();
        if (!QTest::qWaitForWindowExposed(dialog.get())) qFatal("the editor is not shown");
    }
    template <typename T>
    T* widget(const char* name) const {
        // Lookup is by object name over all descendants, and a missing name aborts at once, so no
        // test goes on with a null widget.
        T* found = dialog->findChild<T*>(name);
        if (!found) qFatal("no widget %s", name);
        return found;
    }
    QPlainTextEdit* rules() const { return widget<QPlainTextEdit>("pte_rules"); }
    QString text() const { return rules()->toPlainText(); }
    void clearText() const { rules()->setPlainText(QString()); }
    void click(const char* button) const { QTest::mouseClick(widget<QAbstractButton>(button), Qt::LeftButton); }
    // Picks the entry from the box's list as the user does, so the box reports the choice even when the entry
    // was already the current one.
    void choose(const char* box, const QString& text) const {
        auto* combo = widget<QComboBox>(box);
        const int index = combo->findText(text);
        // QVERIFY2 returns from this helper only: a missing entry records the failure, but the
        // calling test keeps running.
        QVERIFY2(index >= 0, qPrintable(text));
        // Opening the list and pressing Return on its view activates the entry, so the editor's
        // slots run even when the choice equals the current index.
        combo->showPopup();
        combo->view()->setCurrentIndex(combo->model()->index(index, combo->modelColumn()));
        QTest::keyClick(combo->view(), Qt::Key_Return);
    }
    void setEnterMode(bool on) const {
        auto* box = widget<QCheckBox>("ckx_enter_rule");
        // A click both toggles the box and emits its signals; it is made only when the state
        // differs, so asking twice for the same mode does nothing the second time.
        if (box->isChecked() != on) box->click();
    }
    QStringList comboTexts(const char* box) const {
        QStringList texts;
        auto* combo = widget<QComboBox>(box);
        for (int i = 0; i < combo->count(); ++i) texts.append(combo->itemText(i));
        return texts;
    }

    std::unique_ptr<ov::Engine> engine;
    // Members are destroyed in reverse order, so the dialog goes before the engine it was loaded
    // from.
    std::unique_ptr<RuleBlockEditor> dialog;
};

}  // namespace

// Each private slot is a test function run by Qt Test; a slot ending in _data supplies the rows
// that the slot of the same name reads with QFETCH.
class RuleBlockEditorTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every test function, so a mode remembered in the settings by one test does not
    // carry into the next.
    void init() { ovqt::test::resetSettings(); }

    // In the loaded column, each character stands for one rule in order, y for parsed and n for
    // failed. The failures column holds prefixes of the tooltip lines.
    void parse_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rules");
        QTest::addColumn<QString>("loaded");
        QTest::addColumn<QStringList>("failures");
        QTest::newRow("empty text") << "" << QStringList() << "" << QStringList();
        QTest::newRow("blank lines only") << "\n   \n\t\n\n" << QStringList() << "" << QStringList();
        // The leading blank line is skipped, so the failing rule is numbered 1, not 2.
        QTest::newRow("counted among non-empty lines")
            << "\nif service is bad then tip is cheap\n"
            << QStringList{"if service is bad then tip is cheap"} << "n"
            << QStringList{"rule 1: [syntax error] antecedent expected hedge or term, but found <bad>"};
        QTest::newRow("trimmed") << "   if service is good then tip is generous \t\n"
                                 << QStringList{"if service is good then tip is generous"} << "y" << QStringList();
        // A comment line is still kept as a rule; it is reported as ignored and counted as not
        // loaded.
        QTest::newRow("comment only") << "# only a note" << QStringList{"# only a note"} << "n"
                                      << QStringList{"rule 1: [syntax error] ignored rule: # only a note"};
        // The blank third line is not counted: "if food is then" is rule 2, the with-0.25 line is
        // rule 3 and "then" is rule 4, which matches "ynyn".
        QTest::newRow("failures kept in order")
            << "if service is poor then tip is cheap\nif food is then\n\nif food is delicious then tip is generous "
               "with 0.25\nthen"
            << QStringList{"if service is poor then tip is cheap", "if food is then",
                           "if food is delicious then tip is generous with 0.25", "then"}
            << "ynyn" << QStringList{"rule 2: [syntax error]", "rule 4: [syntax error]"};
    }
    void parse() {
        QFETCH(QString, text);
        QFETCH(QStringList, rules);
        QFETCH(QString, loaded);
        QFETCH(QStringList, failures);
        // The activation takes a number of rules, whose box's maximum must follow the number of
        // parsed rules.
        Editor editor(tipperEngine("First 1 0.000"));
        editor.rules()->setPlainText(text);

        // Setting the text parses it at once, so the copy can be checked without waiting for the
        // event loop.
        const ov::RuleBlock& block = editor.dialog->ruleBlock;
        QCOMPARE(int(block.numberOfRules()), rules.size());
        for (int i = 0; i < rules.size(); ++i) {
            QCOMPARE(QString::fromStdString(block.getRule(i)->getText()), rules[i]);
            QCOMPARE(block.getRule(i)->isLoaded(), loaded[i] == 'y');
        }
        // The maximum equals the number of kept rules: 0 for empty or blank text, and 4 in the
        // last row.
        QCOMPARE(editor.widget<QSpinBox>("sbx_numberOfRules")->maximum(), rules.size());

        const QString toolTip = ovqt::test::shownText(editor.rules()->toolTip());
        // The library's messages carry their place on a line of its own.
        const QStringList lines = toolTip.split('\n').filter(QRegularExpression("^rule \\d+: "));
        QCOMPARE(lines.size(), failures.size());
        for (int i = 0; i < failures.size(); ++i) QVERIFY2(lines[i].startsWith(failures[i]), qPrintable(lines[i]));
        const QColor base = editor.rules()->palette().color(QPalette::Base);
        // The background is the dialog's own base colour when every rule parses, and a lightened
        // red as soon as one rule fails.
        QCOMPARE(base, failures.isEmpty() ? editor.dialog->palette().color(QPalette::Base)
                                          : ovqt::Operation::redColor().lighter(178));
    }

    void coloursFollowTheParseAndTheEnabledFlag() {
        Editor editor(tipperEngine());
        const QPalette normal = editor.dialog->palette();
        const QColor red = ovqt::Operation::redColor();
        const auto colours = [&editor] {
            const QPalette palette = editor.rules()->palette();
            return qMakePair(palette.color(QPalette::Base), palette.color(QPalette::Text));
        };

        // "bad" is not a term of service, so the parse fails and the text turns red on a light red
        // background.
        editor.rules()->setPlainText("if service is bad then tip is cheap");
        QCOMPARE(colours(), qMakePair(red.lighter(178), red.darker(229)));
        QVERIFY(editor.rules()->autoFillBackground());
        editor.rules()->setPlainText("if service is poor then tip is cheap");
        QCOMPARE(colours(), qMakePair(normal.color(QPalette::Base), normal.color(QPalette::Text)));
        QVERIFY(editor.rules()->toolTip().isEmpty());

        // Disabling the block greys the text whatever the parse gave. Choosing an operator keeps
        // the grey, but typing re-parses and brings back the normal colours while the block stays
        // disabled. The order of these steps is what the checks rely on.
        editor.click("ckx_enabled");
        QVERIFY(!editor.dialog->ruleBlock.isEnabled());
        const QColor grey = ovqt::Operation::greyColor(204);
        QCOMPARE(colours(), qMakePair(grey, grey.lighter(178)));
        editor.choose("cbx_implication", "Minimum");
        QCOMPARE(colours(), qMakePair(grey, grey.lighter(178)));
        QTest::keyClicks(editor.rules(), " ");
        QCOMPARE(colours(), qMakePair(normal.color(QPalette::Base), normal.color(QPalette::Text)));
        QVERIFY(!editor.dialog->ruleBlock.isEnabled());
    }

    // Loading runs the boxes' slots: the copy matches the block except where the boxes cannot show its values.
    void loadingKeepsTheBlock_data() {
        QTest::addColumn<QString>("activation");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("shown");
        struct Row {
            const char* name;
            const char* activation;
            const char* expected;
            const char* shown;  // n: number of rules, t: threshold, c: comparison
        };
        // Expected values are what the boxes can hold. 0.456 comes back as 0.460 from the
        // threshold box. Highest 3 is cut to 2 because the block has only two rules. A threshold
        // of 1.500 is clamped to 1.000.
        const Row rows[] = {
            {"general", "General", "General", ""},
            {"first", "First 2 0.250", "First 2 0.250", "nt"},
            {"first, threshold rounded", "First 1 0.456", "First 1 0.460", "nt"},
            {"last", "Last 2 0.750", "Last 2 0.750", "nt"},
            {"highest beyond the rules", "Highest 3", "Highest 2", "n"},
            {"lowest", "Lowest 1", "Lowest 1", "n"},
            {"threshold", "Threshold < 0.300", "Threshold < 0.300", "ct"},
            {"threshold clamped", "Threshold != 1.500", "Threshold != 1.000", "ct"},
            {"proportional", "Proportional", "Proportional", ""},
        };
        for (const Row& row : rows) {
            QTest::newRow(row.name) << QString(row.activation) << QString(row.expected) << QString(row.shown);
        }
    }
    void loadingKeepsTheBlock() {
        QFETCH(QString, activation);
        QFETCH(QString, expected);
        QFETCH(QString, shown);
        auto engine = tipperEngine(activation);
        const QString original = ovl(engine->getRuleBlock(0));
        Editor editor(std::move(engine));

        QString copy = original;
        // The copy must equal the engine's block line for line, apart from the activation line the
        // boxes changed, while the engine's block stays byte for byte as it was.
        copy.replace("activation: " + activation, "activation: " + expected);
        QCOMPARE(ovl(&editor.dialog->ruleBlock), copy);
        QCOMPARE(ovl(editor.engine->getRuleBlock(0)), original);
        QCOMPARE(editor.widget<QSpinBox>("sbx_numberOfRules")->isVisibleTo(editor.dialog.get()), shown.contains('n'));
        QCOMPARE(editor.widget<QDoubleSpinBox>("sbx_threshold")->isVisibleTo(editor.dialog.get()), shown.contains('t'));
        QCOMPARE(editor.widget<QComboBox>("cbx_comparison")->isVisibleTo(editor.dialog.get()), shown.contains('c'));
        // Only the method name is shown in the box: the first word, so "First 2 0.250" gives
        // "First".
        QCOMPARE(editor.widget<QComboBox>("cbx_activation")->currentText(), expected.section(' ', 0, 0));
        QCOMPARE(ovqt::test::shownText(editor.widget<QLineEdit>("led_name")->toolTip()), QString("service"));
        QCOMPARE(editor.text(), QString("if service is poor then tip is cheap\n"
                                        "if service is good then tip is average with 0.500\n"));
        for (const ov::Rule* rule : editor.dialog->ruleBlock.rules()) QVERIFY(rule->isLoaded());
    }

    void newBlockHasNoOperators() {
        // This engine has no rule block, so the editor loads a default block with nothing set.
        Editor editor(engineOf({{"a", 2}}, {"y"}));
        for (const char* box : {"cbx_conjunction", "cbx_disjunction", "cbx_implication"}) {
            QCOMPARE(editor.widget<QComboBox>(box)->currentText(), QString());
        }
        QCOMPARE(editor.widget<QComboBox>("cbx_activation")->currentIndex(), -1);
        QVERIFY(editor.widget<QSpinBox>("sbx_numberOfRules")->isHidden());
        QVERIFY(editor.widget<QDoubleSpinBox>("sbx_threshold")->isHidden());
        QVERIFY(editor.widget<QComboBox>("cbx_comparison")->isHidden());
        // The loaded text is a single newline, and blank lines give no rules, which is why the
        // block still has zero rules at the end.
        QCOMPARE(editor.text(), QString("\n"));

        // The zero-delay timer fires inside exec's own event loop, so the dialog is accepted
        // without any user input and exec returns.
        QTimer::singleShot(0, editor.dialog.get(), [&editor] { editor.dialog->accept(); });
        QCOMPARE(editor.dialog->exec(), int(QDialog::Accepted));
        const ov::RuleBlock& block = editor.dialog->ruleBlock;
        QVERIFY(!block.getConjunction() && !block.getDisjunction() && !block.getImplication());
        QVERIFY(!block.getActivation());
        QCOMPARE(int(block.numberOfRules()), 0);
    }

    // A method chosen in the box starts with the parameters the boxes show, not with its own defaults.
    void choosingOperators() {
        Editor editor(tipperEngine("First 2 0.400"));
        editor.choose("cbx_activation", "Last");
        editor.choose("cbx_conjunction", "");
        editor.choose("cbx_disjunction", "AlgebraicSum");
        const QString text = ovl(&editor.dialog->ruleBlock);
        QVERIFY2(text.contains("activation: Last 2 0.400\n"), qPrintable(text));
        QVERIFY2(text.contains("conjunction: none\n"), qPrintable(text));
        QVERIFY2(text.contains("disjunction: AlgebraicSum\n"), qPrintable(text));
        QVERIFY2(text.contains("implication: AlgebraicProduct\n"), qPrintable(text));

        // Threshold swaps the rule-count box for the comparison box and keeps the threshold of
        // 0.400 for the "==" comparison.
        editor.choose("cbx_activation", "Threshold");
        QVERIFY(editor.widget<QComboBox>("cbx_comparison")->isVisible());
        QVERIFY(!editor.widget<QSpinBox>("sbx_numberOfRules")->isVisible());
        editor.choose("cbx_comparison", "==");
        QVERIFY2(ovl(&editor.dialog->ruleBlock).contains("activation: Threshold == 0.400\n"),
                 qPrintable(ovl(&editor.dialog->ruleBlock)));
    }

    void labelsShowTheCopyAsOvl() {
        Editor editor(tipperEngine());
        QTest::keyClick(editor.widget<QLineEdit>("led_name"), Qt::Key_End);
        // Typing "<b>" into the name must come back escaped in the labels' tooltips, so the name
        // is shown as text and not read as markup.
        QTest::keyClicks(editor.widget<QLineEdit>("led_name"), "<b>");
        for (const char* label : {"lbl_name", "lbl_description"}) {
            // Hiding any earlier tooltip first keeps one label's text from passing the check for
            // the next.
            QToolTip::hideText();
            auto* widget = editor.widget<QLabel>(label);
            QHelpEvent event(QEvent::ToolTip, QPoint(2, 2), widget->mapToGlobal(QPoint(2, 2)));
            QApplication::sendEvent(widget, &event);
            QVERIFY2(QToolTip::text().contains("RuleBlock: service&lt;b&gt;"), qPrintable(QToolTip::text()));
        }
    }

    void returnNeverCloses_data() {
        QTest::addColumn<QString>("widget");
        QTest::addColumn<int>("key");
        // Both Return and Enter are tried on a line edit, two spin boxes and two combo boxes.
        for (const char* name : {"led_name", "sbx_weight", "sbx_threshold", "cbx_conjunction", "cbx_iv"}) {
            QTest::newRow(QByteArray(name) + " return") << name << int(Qt::Key_Return);
            QTest::newRow(QByteArray(name) + " enter") << name << int(Qt::Key_Enter);
        }
    }
    void returnNeverCloses() {
        QFETCH(QString, widget);
        QFETCH(int, key);
        Editor editor(tipperEngine("First 1 0.000"));
        // No finished signal means the key neither accepted nor rejected the dialog.
        QSignalSpy finished(editor.dialog.get(), &QDialog::finished);
        auto* target = editor.dialog->findChild<QWidget*>(widget);
        target->setFocus();
        QTest::keyClick(target, Qt::Key(key));
        QVERIFY(editor.dialog->isVisible());
        QCOMPARE(finished.count(), 0);
    }

    void cancelLeavesTheEngine() {
        Editor editor(tipperEngine("Highest 2"));
        const QString before = ovl(editor.engine->getRuleBlock(0));
        QTest::keyClick(editor.widget<QLineEdit>("led_name"), Qt::Key_End);
        QTest::keyClicks(editor.widget<QLineEdit>("led_name"), "X");
        editor.choose("cbx_activation", "General");
        // The second line does not parse, so the copy holds a failed rule when Cancel is clicked.
        editor.rules()->setPlainText("if food is rancid then tip is cheap\nnonsense");
        QTest::mouseClick(editor.widget<QDialogButtonBox>("buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
        QCOMPARE(editor.dialog->result(), int(QDialog::Rejected));
        // Rejecting leaves the engine's block exactly as exported before the edits, with all its
        // rules still parsed.
        QCOMPARE(ovl(editor.engine->getRuleBlock(0)), before);
        for (const ov::Rule* rule : editor.engine->getRuleBlock(0)->rules()) QVERIFY(rule->isLoaded());
        // The copy keeps everything typed, failed rules included, for a caller that would accept it.
        QCOMPARE(QString::fromStdString(editor.dialog->ruleBlock.getName()), QString("serviceX"));
        QCOMPARE(int(editor.dialog->ruleBlock.numberOfRules()), 2);
        QVERIFY(!editor.dialog->ruleBlock.getRule(1)->isLoaded());
    }

    // Clicking "if", choosing service, clicking "is", the empty hedge and the term good.
    void progressiveWriting() {
        Editor editor(tipperEngine());
        editor.clearText();
        editor.click("btn_if");
        editor.choose("cbx_iv", "service");
        editor.click("btn_iv_is");
        editor.choose("cbx_iv_hedge", "");
        editor.choose("cbx_iv_term", "good");
        // Each component is written with a trailing space; the empty hedge writes only that space,
        // which gives the double space after "is".
        QCOMPARE(editor.text(), QString("if service is  good "));
        editor.click("btn_then");
        // Releasing the right button on a box writes its current entry without opening the list:
        // "tip" here, and "cheap", the first output term, below.
        QTest::mouseRelease(editor.widget<QComboBox>("cbx_ov"), Qt::RightButton);
        editor.click("btn_ov_is");
        editor.choose("cbx_ov_hedge", "very");
        QTest::mouseRelease(editor.widget<QComboBox>("cbx_ov_term"), Qt::RightButton);
        editor.click("btn_with");
        editor.widget<QDoubleSpinBox>("sbx_weight")->setValue(0.5);
        // Releasing a key in the weight box writes its value after the "with" clicked before, as
        // "0.500 ".
        QTest::keyRelease(editor.widget<QDoubleSpinBox>("sbx_weight"), Qt::Key_Space);
        const QString rule = "if service is  good then tip is very cheap with 0.500 ";
        QCOMPARE(editor.text(), rule);
        // The partly written line is parsed as it grows, so the finished rule is already loaded
        // before enter is pressed.
        QVERIFY(editor.dialog->ruleBlock.getRule(0)->isLoaded());
        editor.click("btn_enter");
        QCOMPARE(editor.text(), rule + "\n");
        QCOMPARE(editor.widget<QLabel>("lbl_cursor")->text(), QString("2/2"));

        // The context menu of the weight writes it instead of opening; a selection is replaced.
        QTextCursor cursor = editor.rules()->textCursor();
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        editor.rules()->setTextCursor(cursor);
        QContextMenuEvent menu(QContextMenuEvent::Mouse, QPoint(3, 3));
        QApplication::sendEvent(editor.widget<QDoubleSpinBox>("sbx_weight"), &menu);
        QVERIFY(menu.isAccepted());
        // The selected "if" is replaced, so the text is the weight followed by the rule without
        // its first two characters.
        QCOMPARE(editor.text(), "0.500 " + rule.mid(2) + "\n");

        // The first undo takes back the weight written over the selection, and the second takes
        // back the newline from enter.
        editor.click("btn_undo");
        editor.click("btn_undo");
        QCOMPARE(editor.text(), rule);
    }

    void chosenVariableFillsItsTerms() {
        Editor editor(tipperEngine());
        editor.clearText();
        // The input box also accepts the output variable: choosing tip lists tip's terms, and each
        // choice is written into the text.
        editor.choose("cbx_iv", "tip");
        QCOMPARE(editor.comboTexts("cbx_iv_term"), (QStringList{"cheap", "average", "generous"}));
        editor.choose("cbx_iv", "food");
        QCOMPARE(editor.comboTexts("cbx_iv_term"), (QStringList{"rancid", "delicious"}));
        QCOMPARE(editor.text(), QString("tip food "));

        // A name the engine does not hold refills every box from the engine and is still written.
        editor.widget<QComboBox>("cbx_iv_hedge")->clear();
        editor.dialog->onActivateOutputVariable("ghost");
        QCOMPARE(editor.comboTexts("cbx_ov_term"), (QStringList{"cheap", "average", "generous"}));
        QCOMPARE(editor.comboTexts("cbx_iv_term"), (QStringList{"poor", "good", "excellent"}));
        QCOMPARE(editor.widget<QComboBox>("cbx_iv_hedge")->itemText(0), QString());
        QVERIFY(editor.comboTexts("cbx_iv_hedge").contains("very"));
        QCOMPARE(editor.text(), QString("tip food ghost "));
    }

    void comboBoxesIgnoreTheWheel() {
        Editor editor(tipperEngine());
        auto* box = editor.widget<QComboBox>("cbx_iv_term");
        // A downward wheel step over the term box. The index stays 0 and the event is left
        // unaccepted, so Qt passes it on to the parent widgets.
        QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(box, &wheel);
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!wheel.isAccepted());
    }

    // In the "enter writes rule" mode the components only choose; "enter" writes the whole rule.
    void enterWritesRule_data() {
        QTest::addColumn<QString>("hedge");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("expected");
        QTest::newRow("hedge and weight")
            << "very" << 0.5 << "if service is very good then tip is generous with 0.500\n";
        // A weight of 1 writes no "with" clause, while 0.999 is kept, with three decimals.
        QTest::newRow("weight 1") << "" << 1.0 << "if service is good then tip is generous \n";
        QTest::newRow("weight 0.999") << "" << 0.999 << "if service is good then tip is generous with 0.999\n";
    }
    void enterWritesRule() {
        QFETCH(QString, hedge);
        QFETCH(double, weight);
        QFETCH(QString, expected);
        Editor editor(tipperEngine());
        editor.clearText();
        editor.setEnterMode(true);
        editor.click("btn_if");
        // Choosing food and then service shows that the term box follows the latest variable
        // chosen.
        editor.choose("cbx_iv", "food");
        QCOMPARE(editor.comboTexts("cbx_iv_term"), (QStringList{"rancid", "delicious"}));
        editor.choose("cbx_iv", "service");
        editor.click("btn_iv_is");
        editor.choose("cbx_iv_hedge", hedge);
        editor.choose("cbx_iv_term", "good");
        // "or" is chosen with no second proposition, and the expected rule has no connective.
        editor.choose("cbx_iv_andor", "or");
        // No output is chosen, so the rule uses tip, the first output, with the chosen term.
        editor.choose("cbx_ov_term", "generous");
        QTest::mouseRelease(editor.widget<QComboBox>("cbx_iv_term"), Qt::RightButton);
        editor.widget<QDoubleSpinBox>("sbx_weight")->setValue(weight);
        QTest::keyRelease(editor.widget<QDoubleSpinBox>("sbx_weight"), Qt::Key_Return);
        // In this mode, clicks, choices, the right-button release and Return in the weight box
        // write nothing.
        QCOMPARE(editor.text(), QString());

        editor.click("btn_enter");
        QCOMPARE(editor.text(), expected);
        // The rule is written only by the final enter, and it is the only rule and parses.
        QCOMPARE(int(editor.dialog->ruleBlock.numberOfRules()), 1);
        QVERIFY(editor.dialog->ruleBlock.getRule(0)->isLoaded());
    }

    void enterModeIsRemembered() {
        {
            Editor editor(tipperEngine());
            QVERIFY(!editor.widget<QCheckBox>("ckx_enter_rule")->isChecked());
            // The settings already hold false right after the first editor is created.
            QVERIFY(ovqt::test::settingsText().contains("enterWritesRule=false"));
            editor.setEnterMode(true);
        }
        // By the time the first editor is destroyed, the setting holds true, and the next editor
        // starts checked.
        QCOMPARE(ovqt::Settings().value("RuleBlock/enterWritesRule").toBool(), true);
        Editor editor(tipperEngine());
        QVERIFY(editor.widget<QCheckBox>("ckx_enter_rule")->isChecked());
        editor.clearText();
        editor.click("btn_enter");
        // With nothing chosen, enter writes a rule from the first entry of each box: service,
        // poor, tip, cheap.
        QCOMPARE(editor.text(), QString("if service is poor then tip is cheap \n"));
        editor.setEnterMode(false);
        editor.click("btn_enter");
        // Outside the mode, enter only adds a newline.
        QCOMPARE(editor.text(), QString("if service is poor then tip is cheap \n\n"));
    }

    void combinations_data() {
        // In the engine column, the letters before '>' are inputs and those after are outputs.
        // Each letter's term count comes from the map in combinations().
        QTest::addColumn<QString>("engine");
        QTest::addColumn<bool>("enterMode");
        QTest::addColumn<QStringList>("lines");
        // The last input varies fastest: a1 with b1, b2, b3, then a2. Outputs have no terms, so
        // each is written "is ?".
        QTest::newRow("two inputs, two outputs")
            << "ab>yz" << false
            << QStringList{
                   "if a is a1 and b is b1 then y is ? and z is ? ", "if a is a1 and b is b2 then y is ? and z is ? ",
                   "if a is a1 and b is b3 then y is ? and z is ? ", "if a is a2 and b is b1 then y is ? and z is ? ",
                   "if a is a2 and b is b2 then y is ? and z is ? ", "if a is a2 and b is b3 then y is ? and z is ? "};
        QTest::newRow("written in the enter mode too")
            << "a>y" << true << QStringList{"if a is a1 then y is ? ", "if a is a2 then y is ? "};
        // An input without terms is written "is any", so it does not multiply the number of rules.
        QTest::newRow("input without terms")
            << "xb>y" << false
            << QStringList{"if x is any and b is b1 then y is ? ", "if x is any and b is b2 then y is ? ",
                           "if x is any and b is b3 then y is ? "};
        QTest::newRow("no outputs") << "a>" << false << QStringList{"if a is a1 then ", "if a is a2 then "};
    }
    void combinations() {
        QFETCH(QString, engine);
        QFETCH(bool, enterMode);
        QFETCH(QStringList, lines);
        const QMap<QChar, int> terms{{'a', 2}, {'b', 3}, {'x', 0}};
        QList<QPair<QString, int>> inputs;
        // section('>', 1) takes everything after the separator, and nothing when no output follows
        // it.
        for (const QChar name : engine.section('>', 0, 0)) inputs.append({name, terms.value(name)});
        QStringList outputs;
        for (const QChar name : engine.section('>', 1)) outputs.append(name);
        Editor editor(engineOf(inputs, outputs));
        editor.setEnterMode(enterMode);
        editor.rules()->setPlainText("first\nsecond");
        QTextCursor cursor = editor.rules()->textCursor();
        // The selection covers "rs" of "first". The combinations replace it and end with a
        // newline, leaving "fi", the rules, then "t" on its own line.
        cursor.setPosition(2);
        cursor.setPosition(4, QTextCursor::KeepAnchor);
        editor.rules()->setTextCursor(cursor);

        editor.click("btn_combinations");
        QCOMPARE(editor.text(), "fi" + lines.join('\n') + "\nt\nsecond");
        // One undo restores the text from before the combinations were written.
        editor.click("btn_undo");
        QCOMPARE(editor.text(), QString("first\nsecond"));
    }

    void combinationsRefused_data() {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("terms");
        QTest::addColumn<QString>("header");
        QTest::newRow("no inputs") << 0 << 0 << "The engine has no input variables to derive rules from.";
        // 7 inputs of 6 terms make 6^7 = 279936 combinations, which is reported as too many.
        QTest::newRow("7 inputs of 6 terms") << 7 << 6 << "Too many combinations of rules: 279936.";
        // 2^64 does not fit in qint64, so the count is reported at its largest value.
        QTest::newRow("64 inputs of 2 terms") << 64 << 2 << "Too many combinations of rules: 9223372036854775807.";
    }
    void combinationsRefused() {
        QFETCH(int, inputs);
        QFETCH(int, terms);
        QFETCH(QString, header);
        Editor editor(engineOf(inputsOf(inputs, terms), {"y"}));
        editor.rules()->setPlainText("kept");
        // The responder answers the "Combinations error" box with Ok. No pending answer afterwards
        // means the box did appear.
        ModalResponder responder;
        responder.answer("Combinations error", QDialogButtonBox::Ok);
        editor.click("btn_combinations");
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().constFirst().header, ovqt::Operation::preformatted(header));
        QCOMPARE(responder.seen().constFirst().body, QString());
        // The text is left as it was when the combinations are refused.
        QCOMPARE(editor.text(), QString("kept"));
    }

    void numberOfCombinations_data() {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<int>("terms");
        QTest::addColumn<qint64>("count");
        constexpr qint64 largest = std::numeric_limits<qint64>::max();
        // Zero inputs give 1, the empty product, even though writing combinations refuses an
        // engine without inputs.
        QTest::newRow("none") << 0 << 0 << qint64(1);
        // Inputs without terms count as one each, so three of them still give 1.
        QTest::newRow("without terms count one") << 3 << 0 << qint64(1);
        QTest::newRow("5 of 5") << 5 << 5 << qint64(3125);
        // 2^62 still fits in qint64. Doubling again would pass the largest value, so 63 inputs
        // saturate there, and so do 200 inputs of 9 terms.
        QTest::newRow("2^62") << 62 << 2 << (qint64(1) << 62);
        QTest::newRow("2^63 saturates") << 63 << 2 << largest;
        QTest::newRow("far beyond") << 200 << 9 << largest;
    }
    void numberOfCombinations() {
        QFETCH(int, inputs);
        QFETCH(int, terms);
        QFETCH(qint64, count);
        const auto engine = engineOf(inputsOf(inputs, terms), {});
        QCOMPARE(RuleBlockEditor::numberOfCombinations(engine.get()), count);
    }

    void cursorLabel() {
        Editor editor(tipperEngine());
        RuleBlockEditor fresh;
        // A dialog with nothing loaded shows "0:0", with a colon, unlike the line/lines form of a
        // loaded one.
        QCOMPARE(fresh.findChild<QLabel*>("lbl_cursor")->text(), QString("0:0"));
        editor.rules()->setPlainText("one\ntwo\nthree\nfour\nfive");
        QTextCursor cursor = editor.rules()->textCursor();
        cursor.setPosition(9);
        editor.rules()->setTextCursor(cursor);
        QCOMPARE(editor.widget<QLabel>("lbl_cursor")->text(), QString("3/5"));
    }

    // Shown over a main window: sized to its contents and centred on the window.
    void screenshot() {
        QMainWindow window;
        window.resize(800, 600);
        window.show();
        Editor editor(tipperEngine(), &window);
        editor.rules()->moveCursor(QTextCursor::End);
        editor.rules()->insertPlainText("if food is delicious then tip is generous\n");
        // The dialog must be centred on the window and no wider than its 800 pixels.
        QCOMPARE(editor.dialog->frameGeometry().center(), window.mapToGlobal(window.rect().center()));
        QVERIFY(editor.dialog->width() <= 800);
        ovqt::test::saveScreenshot(editor.dialog.get(), "RuleBlockEditor");
        // stale is not a term of food, so the second screenshot shows the colours of a failed
        // parse.
        editor.rules()->insertPlainText("if food is stale then tip is cheap");
        ovqt::test::saveScreenshot(editor.dialog.get(), "RuleBlockEditor-error");
    }
};

OVQT_TEST_MAIN(RuleBlockEditorTest)
#include "RuleBlockEditorTest.moc"
