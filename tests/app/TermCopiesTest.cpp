// The term editor's copies of a term spread over the range, the extent it remembers of a term, and the formula
// editor of a Function term with its insert menus.
#include "GraphicVariable.h"
#include "Operation.h"
#include "Settings.h"

#include "support/TermEditorKit.h"
#include "support/TestMain.h"

#include "ov/term/Function.h"
#include "ov/term/Gaussian.h"
#include "ov/term/Ramp.h"
#include "ov/term/Triangle.h"
#include "ov/variable/OutputVariable.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using ovqt::TermEditor;
using ovqt::test::TermFixture;

namespace {

// The entries of a menu: "---" for a separator, "[title]" for a disabled entry, else the text; a submenu is
// its title followed by its entries in braces.
QStringList entries(const QMenu* menu) {
    // Walks the actions in menu order and recurses into each submenu, so a whole menu tree
    // flattens into one list that a single QCOMPARE can check. The separator test comes first and
    // the submenu test before the enabled test, so a separator is never read as text and a submenu
    // title is never bracketed as disabled.
    QStringList result;
    for (const QAction* action : menu->actions()) {
        if (action->isSeparator()) {
            result << "---";
        } else if (action->menu() != nullptr) {
            // A submenu's entries are joined with " | " inside braces, and deeper submenus nest
            // their braces the same way.
            result << action->text() + " {" + entries(action->menu()).join(" | ") + "}";
        } else if (!action->isEnabled()) {
            result << "[" + action->text() + "]";
        } else {
            result << action->text();
        }
    }
    return result;
}

// Depth-first search for a leaf action whose text matches exactly, tab and description included.
// Submenu titles themselves are never matched, the first hit in menu order wins, and null comes
// back when nothing matches.
QAction* findEntry(const QMenu* menu, const QString& text) {
    for (QAction* action : menu->actions()) {
        if (action->menu() != nullptr) {
            if (QAction* inner = findEntry(action->menu(), text)) return inner;
        } else if (action->text() == text) {
            return action;
        }
    }
    return nullptr;
}

// The middle vertex of every Triangle after the first, as the library writes numbers.
QStringList copyCenters(const ov::Variable* variable) {
    // Starts at index 1, so the first term is skipped and every later term is included. In the
    // tests that is the neighbour followed by the copies. Terms that are not Triangles are passed
    // over, and numbers are formatted by ov::Operation::str, so expectations read like "0.600".
    QStringList result;
    for (std::size_t i = 1; i < variable->numberOfTerms(); ++i) {
        if (const auto* triangle = dynamic_cast<const ov::Triangle*>(variable->getTerm(i))) {
            result << QString::fromStdString(ov::Operation::str(triangle->getVertexB()));
        }
    }
    return result;
}

}  // namespace

class TermCopiesTest : public QObject {
    Q_OBJECT
private slots:
    // Each test starts from default settings, so a value one test writes, such as the name suffix
    // or the sort box, cannot leak into the next.
    void init() { ovqt::test::resetSettings(); }

    // Each row gives a term in the fixture's text form and the extent expected back: the start and
    // end of the term's span and its height. Ramp 5 1 0.5 comes back ordered as 1 to 5. A Gaussian
    // of zero width yields 0 to 1, and Bell and Cosine about 0.5 both give 0.3 to 0.7.
    void storeExtent_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("end");
        QTest::addColumn<double>("height");
        QTest::newRow("Ramp backwards") << "r Ramp 5 1 0.5" << 1.0 << 5.0 << 0.5;
        QTest::newRow("Gaussian of no width") << "g Gaussian 0.3 0 0.7" << 0.0 << 1.0 << 0.7;
        QTest::newRow("Bell") << "b Bell 0.5 0.1 2" << 0.3 << 0.7 << 1.0;
        QTest::newRow("Cosine") << "c Cosine 0.5 0.4" << 0.3 << 0.7 << 1.0;
        QTest::newRow("SigmoidDifference") << "s SigmoidDifference 0.4 10 10 0.6" << 0.3 << 0.7 << 1.0;
        QTest::newRow("Discrete") << "d Discrete 0.2 0 0.9 1" << 0.2 << 0.9 << 1.0;
        // A single Discrete point has no width, so start and end stay at the default middle half.
        // The trailing 0.5, an odd value after the pair, is the height and is taken.
        QTest::newRow("Discrete of one point keeps the extent") << "d Discrete 0.2 0 0.5" << 0.25 << 0.75 << 0.5;
        // The open-ended kinds have no extent to give, but their height shows in the height box.
        QTest::newRow("Binary keeps the extent, takes the height") << "b Binary 0.3 inf 0.4" << 0.25 << 0.75 << 0.4;
        // Concave and Sigmoid, like Binary, leave start and end at the 0.25 to 0.75 default; only
        // their trailing parameter shows up as the height.
        QTest::newRow("Concave keeps the extent, takes the height") << "c Concave 0.3 0.5 0.6" << 0.25 << 0.75 << 0.6;
        QTest::newRow("Sigmoid keeps the extent, takes the height") << "s Sigmoid 0.3 10 0.2" << 0.25 << 0.75 << 0.2;
        // An empty string builds a variable without terms; the expected extent is then the middle
        // half of [0, 1], 0.25 to 0.75, at height 1.
        QTest::newRow("no term: the middle half") << "" << 0.25 << 0.75 << 1.0;
    }
    void storeExtent() {
        QFETCH(QString, term);
        QFETCH(double, start);
        QFETCH(double, end);
        QFETCH(double, height);
        // An empty term string must give an empty list rather than a list holding one empty
        // string, which the fixture would try to read as a term.
        TermFixture fixture(term.isEmpty() ? QStringList() : QStringList({term}));
        TermEditor* terms = fixture.terms();
        // The call with null runs first and sets the default that the rows without an extent
        // expect. The second call then stores term 0 over it, or null again when there is no term.
        terms->storeExtent(nullptr);
        terms->storeExtent(term.isEmpty() ? nullptr : fixture.variable()->getTerm(0));
        // Start and end are computed from the term's parameters, so they are compared within the
        // library's tolerance rather than bit for bit.
        QVERIFY(ov::Operation::isEq(terms->extent().start, start));
        QVERIFY(ov::Operation::isEq(terms->extent().end, end));
        QCOMPARE(terms->extent().height, height);
    }

    // Triangle 0.1 0.2 0.3 on [0, 1] with a neighbour at 0.6 behind it.
    void separation_data() {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("copies");
        QTest::addColumn<int>("edited");
        QTest::addColumn<bool>("flipped");
        QTest::addColumn<double>("separation");
        QTest::addColumn<QStringList>("centers");
        QTest::addColumn<bool>("flipEnabled");
        QTest::newRow("range") << "rbt_range" << 3 << 0 << false << 0.267
                               << QStringList({"0.600", "0.467", "0.734", "1.001"}) << true;
        // Flipped, the step runs towards the start instead: (0 - 0.2) / 3 gives -0.067, and 0.2 -
        // 3 * 0.067 ends at -0.001.
        QTest::newRow("range flipped") << "rbt_range" << 3 << 0 << true << -0.067
                                       << QStringList({"0.600", "0.133", "0.066", "-0.001"}) << true;
        // The symmetric step reaches the mirror of 0.2 on [0, 1]: (0.8 - 0.2) / 2 = 0.3 for two
        // copies, placing them at 0.5 and 0.8. Flip is expected to be disabled in this mode.
        QTest::newRow("symmetric") << "rbt_symmetric" << 2 << 0 << false << 0.3
                                   << QStringList({"0.600", "0.500", "0.800"}) << false;
        // Towards the next term, the gap 0.6 - 0.2 is split into copies plus one parts: 0.4 / 4 =
        // 0.1. The last copy at 0.5 therefore stays short of the neighbour at 0.6.
        QTest::newRow("next term") << "rbt_next_term" << 3 << 0 << false << 0.1
                                   << QStringList({"0.600", "0.300", "0.400", "0.500"}) << true;
        // Term 1 is the last, so there is no next term and the range step applies instead: (1 -
        // 0.6) / 1 = 0.4, which puts the single copy at 1.0.
        QTest::newRow("next term from the last is range")
            << "rbt_next_term" << 1 << 1 << false << 0.4 << QStringList({"0.600", "1.000"}) << true;
        // With zero copies the range is divided by one rather than by zero. The step is the whole
        // 1 - 0.2 = 0.8, and no copy is made, so only the neighbour's 0.600 is listed.
        QTest::newRow("no copies divide by one")
            << "rbt_range" << 0 << 0 << false << 0.8 << QStringList({"0.600"}) << true;
        // In manual mode the step stays at its starting 0.1, giving centres 0.3 and 0.4.
        QTest::newRow("manual") << "rbt_manual" << 2 << 0 << false << 0.1 << QStringList({"0.600", "0.300", "0.400"})
                                << true;
    }
    void separation() {
        QFETCH(QString, mode);
        QFETCH(int, copies);
        QFETCH(int, edited);
        QFETCH(bool, flipped);
        QFETCH(double, separation);
        QFETCH(QStringList, centers);
        QFETCH(bool, flipEnabled);
        // low has its middle vertex at 0.2 and high at 0.6; the computed steps in the rows are
        // measured from these centres and from the range [0, 1].
        TermFixture fixture({"low Triangle 0.1 0.2 0.3", "high Triangle 0.5 0.6 0.7"});
        TermEditor* terms = fixture.terms();
        // Duplicate is disabled while no term is edited, so a term is picked before the button is
        // clicked.
        terms->editTerm(edited);
        QTest::mouseClick(fixture.child<QToolButton>("btn_duplicate"), Qt::LeftButton);
        QVERIFY(!fixture.child<QFrame>("frm_copies")->isHidden());
        auto* box = fixture.child<QDoubleSpinBox>("sbx_separation");
        // A manual separation starts at a tenth of the range.
        QCOMPARE(box->value(), 0.1);
        // The mode is clicked before the count is set, so the copies are made under that mode. The
        // box must then show the step computed for that mode and count.
        QTest::mouseClick(fixture.child<QRadioButton>(mode.toLatin1().constData()), Qt::LeftButton);
        fixture.child<QSpinBox>("sbx_copies")->setValue(copies);
        // Flip is pressed after the copies exist, so the expected centres show that flipping
        // reworks both the step and the copies already placed.
        if (flipped) QTest::mouseClick(fixture.child<QToolButton>("btn_flip"), Qt::LeftButton);
        QCOMPARE(box->value(), separation);
        // Only manual mode lets the step be typed; in every other mode the box is expected to be
        // disabled.
        QCOMPARE(box->isEnabled(), mode == "rbt_manual");
        QCOMPARE(fixture.child<QToolButton>("btn_flip")->isEnabled(), flipEnabled);
        // The editor's list of copies must hold exactly as many entries as the spin box asks for,
        // zero included.
        QCOMPARE(int(terms->copies().size()), copies);
        // The first term, whichever is edited, stays first; the copies follow the others.
        if (edited == 0) QCOMPARE(copyCenters(fixture.variable()), centers);
        // When the last term is edited, its single copy is appended at index 2, after both
        // originals, and its centre is the last expected value.
        if (edited == 1) {
            QCOMPARE(fixture.variable()->numberOfTerms(), std::size_t(3));
            QCOMPARE(QString::fromStdString(
                         ov::Operation::str(dynamic_cast<ov::Triangle*>(fixture.variable()->getTerm(2))->getVertexB())),
                     centers.last());
        }
        // Making copies must leave the graph's selection on the edited term rather than moving it
        // to a copy.
        QCOMPARE(fixture.view()->graphicVariable()->selectedIndex(), edited);
    }

    // Without a finite range the separation starts at 0.1 and still takes any distance.
    void unboundedRange() {
        // With a range of -inf to inf no step can be derived from the range, so the box is
        // expected to start at the manual default of 0.1.
        TermFixture fixture({"g Gaussian 0 1"}, -ov::inf, ov::inf);
        fixture.terms()->editTerm(0);
        QTest::mouseClick(fixture.child<QToolButton>("btn_duplicate"), Qt::LeftButton);
        auto* box = fixture.child<QDoubleSpinBox>("sbx_separation");
        QCOMPARE(box->value(), 0.1);
        // A large negative step must be accepted as typed: the copy's mean becomes 0 +
        // (-2500000.5).
        box->setValue(-2500000.5);
        fixture.child<QSpinBox>("sbx_copies")->setValue(1);
        // After the settings reset the copy is named g1, the base name with a number appended.
        QCOMPARE(fixture.term(1), QString("term: g1 Gaussian -2500000.500 1.000"));
    }

    void copiesOfAFunction() {
        // With no terms, choosing Function builds a Gaussian-shaped formula from the default
        // extent 0.25 to 0.75. It is centred at 0.5, and its 0.125 is a quarter of that width.
        TermFixture fixture({});
        fixture.choose("Function");
        TermEditor* terms = fixture.terms();
        QCOMPARE(fixture.term(0), QString("term: unnamed Function exp(~((x-0.500)^2)/(2*pow(0.125,2)))"));
        // Copies of a Function are shifted by rewriting x as (x - offset) in the formula: a step
        // of 0.2 gives x-0.200 for the first copy and x-0.400 for the second.
        QTest::mouseClick(fixture.child<QToolButton>("btn_duplicate"), Qt::LeftButton);
        fixture.child<QDoubleSpinBox>("sbx_separation")->setValue(0.2);
        fixture.child<QSpinBox>("sbx_copies")->setValue(2);
        QCOMPARE(fixture.term(1), QString("term: 1 Function exp(~(((x-0.200)-0.500)^2)/(2*pow(0.125,2)))"));
        QCOMPARE(fixture.term(2), QString("term: 2 Function exp(~(((x-0.400)-0.500)^2)/(2*pow(0.125,2)))"));
        // The rewritten formula must also be loaded so that it evaluates. The first copy's peak
        // has moved from 0.5 to 0.7, where its membership is 1.
        const auto* copy = dynamic_cast<ov::Function*>(fixture.variable()->getTerm(1));
        QVERIFY(copy->isLoaded());
        QVERIFY(ov::Operation::isEq(copy->membership(0.7), 1.0));
        QCOMPARE(int(terms->copies().size()), 2);
    }

    void names_data() {
        // The pattern is stored under TermEditor/duplicate.nameSuffix: "#" numbers the copies, "@"
        // letters them, and any other text is appended as it stands, so copies can share a name.
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("numbered") << "#" << 3 << QStringList({"low1", "low2", "low3"});
        // With 27 copies the letters run from A to Z and the 27th starts again at A. The test
        // keeps copies 1, 2, 25, 26 and 27 to show the wrap.
        QTest::newRow("lettered, wrapping") << "@" << 27 << QStringList({"lowA", "lowB", "lowY", "lowZ", "lowA"});
        QTest::newRow("fixed") << "_copy" << 2 << QStringList({"low_copy", "low_copy"});
    }
    void names() {
        QFETCH(QString, pattern);
        QFETCH(int, copies);
        QFETCH(QStringList, expected);
        // The suffix is written after init() has reset the settings and before the fixture is
        // built, so the editor finds it in place.
        ovqt::Settings().setValue("TermEditor/duplicate.nameSuffix", pattern);
        TermFixture fixture({"low Triangle 0 0.1 0.2"});
        fixture.terms()->editTerm(0);
        QTest::mouseClick(fixture.child<QToolButton>("btn_duplicate"), Qt::LeftButton);
        fixture.child<QSpinBox>("sbx_copies")->setValue(copies);
        // mid(1) drops low, leaving only the copies in the order they were appended.
        QStringList made = fixture.names().mid(1);
        if (copies > 5) made = QStringList({made[0], made[1], made[24], made[25], made[26]});
        QCOMPARE(made, expected);
        // The names line lists the generated names separated by two spaces.
        if (pattern == "#") {
            QCOMPARE(fixture.child<QLineEdit>("led_duplicate_names")->text(), QString("low1  low2  low3"));
        }

        // Typed names win while automatic names are off.
        fixture.child<QCheckBox>("cbx_auto_names")->setChecked(false);
        // With automatic names off, each blank-separated word names one copy in order; the two
        // words land on the first two copies.
        fixture.child<QLineEdit>("led_duplicate_names")->setText("left right");
        QCOMPARE(fixture.names().mid(1, 2), QStringList({"left", "right"}));
    }

    // Done keeps the copies as terms and sorts them in; another term, or the Remove of a sort, drops them.
    void endOfCopies_data() {
        // Rows give how the copying ends and the names expected afterwards.
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("Done, sorted in") << "Done" << QStringList({"low", "low1", "low2", "high"});
        QTest::newRow("another term") << "another term" << QStringList({"low", "high"});
        QTest::newRow("sorted away") << "sort" << QStringList({"low", "high"});
        QTest::newRow("unchecked") << "uncheck" << QStringList({"low", "high"});
    }
    void endOfCopies() {
        QFETCH(QString, end);
        QFETCH(QStringList, names);
        // low peaks at 0.1 and high at 0.9, so in next-term mode both copies fall between them,
        // and a sort by centroid places them before high.
        TermFixture fixture({"low Triangle 0 0.1 0.2", "high Triangle 0.8 0.9 1"});
        fixture.terms()->editTerm(0);
        auto* duplicate = fixture.child<QToolButton>("btn_duplicate");
        QTest::mouseClick(duplicate, Qt::LeftButton);
        QTest::mouseClick(fixture.child<QRadioButton>("rbt_next_term"), Qt::LeftButton);
        fixture.child<QSpinBox>("sbx_copies")->setValue(2);
        // Appended after high, between low and high by centroid.
        QCOMPARE(fixture.names(), QStringList({"low", "high", "low1", "low2"}));
        if (end == "Done") {
            QTest::mouseClick(fixture.child<QPushButton>("btn_done"), Qt::LeftButton);
            // Done also writes the chosen separation mode into the settings, here the next-term
            // mode clicked above.
            QVERIFY(ovqt::test::settingsText().contains("duplicate.separation=nextTerm"));
        } else if (end == "another term") {
            fixture.terms()->editTerm(1);
        } else if (end == "sort") {
            // The responder answers the modal box titled Sort Terms in Variable with Yes to all.
            // The expected names show that the copies are gone afterwards.
            ovqt::test::ModalResponder responder;
            responder.answer("Sort Terms in Variable", QDialogButtonBox::YesToAll);
            QTest::mouseClick(fixture.child<QToolButton>("btn_sort"), Qt::LeftButton);
        } else {
            // A second click on the checked Duplicate button unchecks it, and that ends the
            // copying.
            QTest::mouseClick(duplicate, Qt::LeftButton);
        }
        QCOMPARE(fixture.names(), names);
        // However the copying ends, the editor's list of copies must be empty and the frame
        // hidden, so the next Duplicate starts afresh.
        QVERIFY(fixture.terms()->copies().empty());
        QVERIFY(fixture.child<QFrame>("frm_copies")->isHidden());
        // The frame opens again with the next click.
        QVERIFY(!duplicate->isChecked());
    }

    void okWithoutDoneKeepsCopies() {
        TermFixture fixture({"low Triangle 0 0.1 0.2"});
        fixture.terms()->editTerm(0);
        QTest::mouseClick(fixture.child<QToolButton>("btn_duplicate"), Qt::LeftButton);
        fixture.child<QSpinBox>("sbx_copies")->setValue(3);
        // OK is clicked while the copies are still pending and Done was never pressed.
        fixture.editor.findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok)->click();
        // The variable taken from the editor is held by a unique_ptr, which deletes it when the
        // test ends.
        std::unique_ptr<ov::Variable> taken(fixture.editor.takeVariable());
        // One original plus three copies makes four terms, the last named low3, so OK keeps
        // pending copies as terms.
        QCOMPARE(taken->numberOfTerms(), std::size_t(4));
        QCOMPARE(QString::fromStdString(taken->getTerm(3)->getName()), QString("low3"));
    }

    void formulaErrors() {
        TermFixture fixture({"f Function x"});
        fixture.terms()->editTerm(0);
        // A Function's only parameter editor is a QPlainTextEdit. Its tooltip shows the formula in
        // postfix form, wrapped by preformatted.
        auto* editor = qobject_cast<QPlainTextEdit*>(fixture.terms()->parameterEditors().value(0));
        QVERIFY(editor != nullptr);
        QCOMPARE(editor->toolTip(), ovqt::Operation::preformatted("postfix: x"));
        QVERIFY(!editor->autoFillBackground());

        // An unbalanced bracket must turn the editor red: autoFillBackground on, with base and
        // text colours derived from redColor by lighter(178) and darker(229). The error must also
        // appear at once in a visible tooltip.
        editor->setPlainText("(x+1");
        QVERIFY(editor->autoFillBackground());
        const QColor red = ovqt::Operation::redColor();
        QCOMPARE(editor->palette().color(QPalette::Base), red.lighter(178));
        QCOMPARE(editor->palette().color(QPalette::Text), red.darker(229));
        QVERIFY(editor->toolTip().contains("error"));
        QVERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), editor->toolTip());

        // Correcting the formula restores the plain look and the postfix tooltip, and the term
        // takes the new text.
        editor->setPlainText("(x+1)*2");
        QCOMPARE(editor->toolTip(), ovqt::Operation::preformatted("postfix: x 1 + 2 *"));
        QVERIFY(!editor->autoFillBackground());
        QCOMPARE(fixture.term(0), QString("term: f Function (x+1)*2"));
    }

    void functionsMenu() {
        TermFixture fixture({});
        // The menu is created without a parent, so the caller owns it and the unique_ptr deletes
        // it.
        const std::unique_ptr<QMenu> menu = fixture.terms()->createFunctionsMenu();
        QCOMPARE(menu->parent(), nullptr);
        // Entries read "name\tdescription" and are grouped into three submenus, sorted by name
        // within each.
        const QStringList expected = {
            "Trigonometric {acos\tInverse cosine | asin\tInverse sine | atan\tInverse tangent | atan2\tInverse "
            "tangent (y,x) | cos\tCosine | cosh\tHyperbolic cosine | sin\tSine | sinh\tHyperbolic sine | "
            "tan\tTangent | tanh\tHyperbolic tangent}",
            "Relational {eq\tEqual to (==) | ge\tGreater than or equal to (>=) | gt\tGreater than (>) | "
            "le\tLess than or equal to (<=) | lt\tLess than (<) | neq\tNot equal to (!=)}",
            "Others {abs\tAbsolute | ceil\tCeiling | exp\tExponential | fabs\tAbsolute | floor\tFloor | "
            "fmod\tFloating-point remainder | log\tNatural logarithm | log10\tCommon logarithm | max\tMaximum | "
            "min\tMinimum | pow\tPower | round\tRound | sqrt\tSquare root}"};
        QCOMPARE(entries(menu.get()), expected);
        // Each entry's data is the text inserted into the formula as it stands, for example
        // atan2(X,Y) or sqrt(X).
        QCOMPARE(findEntry(menu.get(), "atan2\tInverse tangent (y,x)")->data().toString(), QString("atan2(X,Y)"));
        QCOMPARE(findEntry(menu.get(), "sqrt\tSquare root")->data().toString(), QString("sqrt(X)"));
    }

    void operatorsMenu() {
        TermFixture fixture({});
        const std::unique_ptr<QMenu> menu = fixture.terms()->createOperatorsMenu();
        // Separators split the operators into groups: the two unary ones, power, the
        // multiplicative ones, the additive ones, then and, then or.
        QCOMPARE(entries(menu.get()),
                 QStringList({"!\tLogical NOT", "~\tNegation", "---", "^\tPower", "---", "/\tDivision", "%\tModulo",
                              "*\tMultiplication", "---", "+\tAddition", "-\tSubtraction", "---", "and\tLogical AND",
                              "---", "or\tLogical OR"}));
        // For a word operator the inserted text is the bare word, with no argument template.
        QCOMPARE(findEntry(menu.get(), "and\tLogical AND")->data().toString(), QString("and"));
    }

    void variablesMenu_data() {
        // Rows give the input variables' names and the expected menu. The menu lists x under a
        // disabled Variables heading, then each input and the output by name under their own
        // headings. An empty group keeps its heading and separators.
        QTest::addColumn<QStringList>("inputs");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("inputs and an output") << QStringList({"speed"})
                                              << QStringList({"[Variables]", "x", "---", "[Input Variables]", "speed",
                                                              "---", "[Output Variables]", "power"});
        QTest::newRow("no inputs") << QStringList()
                                   << QStringList({"[Variables]", "x", "---", "[Input Variables]", "---",
                                                   "[Output Variables]", "power"});
    }
    void variablesMenu() {
        QFETCH(QStringList, inputs);
        QFETCH(QStringList, expected);
        // Inputs and the output are added to a local engine, and the output is edited with that
        // engine passed along, which gives the term editor the variable names it lists.
        ov::Engine engine;
        for (const QString& name : inputs) engine.addInputVariable(new ov::InputVariable(name.toStdString()));
        engine.addOutputVariable(new ov::OutputVariable("power", 0.0, 1.0));
        ovqt::VariableEditor editor;
        editor.edit(engine.getOutputVariable(0), &engine);
        auto* terms = qobject_cast<TermEditor*>(editor.termEditor());
        const std::unique_ptr<QMenu> menu = terms->createVariablesMenu();
        QCOMPARE(entries(menu.get()), expected);
        // The first entry, the Variables heading, is bold: 75 is the Qt 5 weight of QFont::Bold.
        QCOMPARE(menu->actions().first()->font().weight(), 75);
    }

    // Picking an entry inserts at the cursor, over a selection, and focuses the formula; dismissing changes
    // nothing.
    void insert_data() {
        // selectFrom -1 means no selection, with the cursor at the end. A value of 2 selects from
        // the end back to position 2, the x of 1+x, which the insertion replaces.
        QTest::addColumn<QString>("formula");
        QTest::addColumn<int>("selectFrom");
        QTest::addColumn<QString>("inserted");
        QTest::addColumn<QString>("result");
        QTest::newRow("after 1+") << "1+" << -1 << "pow(X,Y)"
                                  << "1+pow(X,Y)";
        QTest::newRow("over a selection") << "1+x" << 2 << "sin(X)"
                                          << "1+sin(X)";
    }
    void insert() {
        QFETCH(QString, formula);
        QFETCH(int, selectFrom);
        QFETCH(QString, inserted);
        QFETCH(QString, result);
        TermFixture fixture({"f Function x"});
        // The window is made active so that focus changes take effect and hasFocus can be checked.
        QApplication::setActiveWindow(&fixture.editor);
        fixture.terms()->editTerm(0);
        auto* editor = qobject_cast<QPlainTextEdit*>(fixture.terms()->parameterEditors().value(0));
        editor->setPlainText(formula);
        QTextCursor cursor = editor->textCursor();
        // The cursor goes to the end first. With KeepAnchor the anchor stays at the end while the
        // position moves back to selectFrom, which selects the text in between.
        cursor.movePosition(QTextCursor::End);
        if (selectFrom >= 0) cursor.setPosition(selectFrom, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
        // Focus is moved to the name field first, so the final hasFocus check shows that
        // insertIntoFormula gives focus back to the formula.
        fixture.child<QLineEdit>("led_name")->setFocus();
        QVERIFY(!editor->hasFocus());
        fixture.terms()->insertIntoFormula(inserted);
        QCOMPARE(editor->toPlainText(), result);
        // The insertion also reaches the term, which takes the new formula text.
        QCOMPARE(fixture.term(0), "term: f Function " + result);
        QVERIFY(editor->hasFocus());
    }

    // The buttons run the menus; the first entry is picked with the keyboard, or the menu dismissed.
    void menuButtons_data() {
        // Down then Return picks the first enabled entry. For operators that is !. For variables
        // it is x, since the disabled Variables heading is passed over, as the expected xx shows.
        QTest::addColumn<QString>("button");
        QTest::addColumn<bool>("pick");
        QTest::addColumn<QString>("result");
        QTest::newRow("operators") << "btn_operators" << true << "x!";
        QTest::newRow("variables") << "btn_variables" << true << "xx";
        QTest::newRow("dismissed") << "btn_operators" << false << "x";
    }
    void menuButtons() {
        QFETCH(QString, button);
        QFETCH(bool, pick);
        QFETCH(QString, result);
        TermFixture fixture({"f Function x"});
        fixture.terms()->editTerm(0);
        auto* editor = qobject_cast<QPlainTextEdit*>(fixture.terms()->parameterEditors().value(0));
        // The cursor is placed at the end so that the picked entry is appended to x.
        editor->moveCursor(QTextCursor::End);
        bool seen = false;
        // The driving code is queued on a zero timer so that it runs from the event loop while the
        // popup is open. It acts on whatever popup is active, and seen records that a menu was
        // found.
        QTimer::singleShot(0, [&seen, pick]() {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr) return;
            seen = true;
            if (pick) {
                QTest::keyClick(menu, Qt::Key_Down);
                QTest::keyClick(menu, Qt::Key_Return);
            } else {
                QTest::keyClick(menu, Qt::Key_Escape);
            }
        });
        QTest::mouseClick(fixture.child<QToolButton>(button.toLatin1().constData()), Qt::LeftButton);
        // Without this check the dismissed row would pass even if no menu had opened, because
        // dismissing leaves the text unchanged.
        QVERIFY(seen);
        QCOMPARE(editor->toPlainText(), result);
    }

    void screenshot() {
        TermFixture fixture({"low Triangle 0 0.15 0.3", "high Triangle 0.7 0.85 1"});
        // A fixed size keeps the saved image the same between runs.
        fixture.editor.resize(640, 480);
        fixture.terms()->editTerm(0);
        QTest::mouseClick(fixture.child<QToolButton>("btn_duplicate"), Qt::LeftButton);
        QTest::mouseClick(fixture.child<QRadioButton>("rbt_next_term"), Qt::LeftButton);
        fixture.child<QSpinBox>("sbx_copies")->setValue(3);
        // Pending layout and paint events run before the capture, so the copies frame and graph
        // appear filled in.
        QCoreApplication::processEvents();
        ovqt::test::saveScreenshot(&fixture.editor, "TermEditor-copies");
    }
};

OVQT_TEST_MAIN(TermCopiesTest)
#include "TermCopiesTest.moc"
