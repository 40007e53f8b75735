// The term editor inside the variable editor: the type combo, the parameter boxes and how a change of type or
// value reaches the term, flipping edge terms, the view that follows the terms, discrete points typed as text,
// and removing and sorting terms.
#include "GraphicTerm.h"
#include "GraphicVariable.h"
#include "ItemBox.h"
#include "Operation.h"

#include "support/TermEditorKit.h"
#include "support/TestMain.h"

#include "ov/imex/OvlImporter.h"
#include "ov/term/Discrete.h"
#include "ov/variable/OutputVariable.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using ovqt::TermEditor;
using ovqt::VariableController;
using ovqt::test::TermFixture;

namespace {

// Builds the tooltip expected for an error: the message is HTML-escaped and then preformatted, the
// form in which the editors show messages.
QString redTip(const QString& text) { return ovqt::Operation::preformatted(ovqt::Operation::escapeHtml(text)); }

// True only when all three parts of the error look are present: a filled background, a base colour
// of red.lighter(178) and a text colour of red.darker(229).
bool isRed(const QWidget* editor) {
    const QColor red = ovqt::Operation::redColor();
    return editor->autoFillBackground() && editor->palette().color(QPalette::Base) == red.lighter(178) &&
           editor->palette().color(QPalette::Text) == red.darker(229);
}

}  // namespace

class TermEditorTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void typeModel() {
        TermFixture fixture({});
        auto* combo = fixture.child<QComboBox>("cbx_term");
        // 28 rows: four headings, three separators and 21 term types.
        QCOMPARE(combo->count(), 28);
        // No type is selected until a term is edited or chosen.
        QCOMPARE(combo->currentIndex(), -1);
        // A limit of 50 exceeds the 28 rows, so the whole list opens without scrolling.
        QCOMPARE(combo->maxVisibleItems(), 50);
        QStringList rows;
        auto* model = qobject_cast<QStandardItemModel*>(combo->model());
        for (int i = 0; i < combo->count(); ++i) {
            // Separators are recognised by the "separator" text that QComboBox::insertSeparator
            // stores under AccessibleDescriptionRole.
            const bool separator = combo->itemData(i, Qt::AccessibleDescriptionRole).toString() == "separator";
            const QStandardItem* item = model->item(i);
            if (separator) {
                rows << "---";
            } else if (!item->isEnabled()) {
                QVERIFY(!item->isSelectable());
                QVERIFY(item->icon().isNull());
                rows << "[" + item->text() + "]";
            } else {
                QVERIFY2(!item->icon().isNull(), qPrintable(item->text()));
                rows << item->text();
            }
        }
        QCOMPARE(rows.join(' '),
                 QString("[Basic] Triangle Trapezoid Rectangle Discrete --- [Extended] Bell Cosine Gaussian "
                         "GaussianProduct PiShape SigmoidDifference SigmoidProduct Spike --- [Edges] Binary Concave "
                         "Ramp Sigmoid SShape ZShape --- [Functions] Constant Linear Function"));

        // Idle: nothing to edit, nothing to finish.
        QVERIFY(fixture.child<QFrame>("frm_container")->isHidden());
        QVERIFY(fixture.child<QPushButton>("btn_done")->isHidden());
        QVERIFY(fixture.child<QCheckBox>("cbx_sort")->isHidden());
        QVERIFY(!fixture.child<QLineEdit>("led_name")->isEnabled());
        QVERIFY(!fixture.child<QToolButton>("btn_duplicate")->isEnabled());
        QVERIFY(!fixture.child<QToolButton>("btn_remove")->isEnabled());
        QVERIFY(fixture.child<QFrame>("frm_copies")->isHidden());
    }

    // A new type keeps the name and, but for the function kinds, the height; its defaults come from the old
    // term's extent. The same type keeps the values, rounded through the parameter text.
    void changeType_data() {
        // Rows give the starting terms, the edited index (-1 for none), the type chosen, and the
        // expected term text and parameter boxes.
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QStringList>("boxes");
        const QStringList triangle = {"mid Triangle 0.2 0.4 0.6 0.5"};
        // Triangle 0.2 to 0.6 becomes a Gaussian centred at 0.4 whose 0.1 is a quarter of the
        // width 0.4, and it keeps the height 0.5.
        QTest::newRow("Triangle to Gaussian")
            << triangle << 0 << "Gaussian"
            << "term: mid Gaussian 0.400 0.100 0.500" << QStringList({"0.400", "0.100", "0.500"});
        // With nothing edited, the chosen type becomes a new term at the end, named unnamed and
        // built in the default middle half 0.25 to 0.75 at height 1.
        QTest::newRow("idle choice appends")
            << QStringList() << -1 << "Triangle"
            << "term: unnamed Triangle 0.250 0.500 0.750" << QStringList({"0.250", "0.500", "0.750", "1.000"});
        // Constant, Linear and Function take no height, so the 0.5 is absent; Constant takes the
        // centre 0.4.
        QTest::newRow("no height into Constant") << triangle << 0 << "Constant"
                                                 << "term: mid Constant 0.400" << QStringList({"0.400"});
        QTest::newRow("no height into Linear") << triangle << 0 << "Linear"
                                               << "term: mid Linear 0.000 0.000" << QStringList({"0.000", "0.000"});
        QTest::newRow("no height into Function")
            << triangle << 0 << "Function"
            << "term: mid Function exp(~((x-0.400)^2)/(2*pow(0.100,2)))" << QStringList();
        // The Trapezoid keeps the span 0.2 to 0.6 with its top from 0.3 to 0.5, a quarter of the
        // width in from each end, and keeps the height 0.5.
        QTest::newRow("height into Trapezoid") << triangle << 0 << "Trapezoid"
                                               << "term: mid Trapezoid 0.200 0.300 0.500 0.600 0.500"
                                               << QStringList({"0.200", "0.300", "0.500", "0.600", "0.500"});
        // Edge kinds face the nearer end of the range. A Triangle centred at 0.2 gives a Binary
        // towards -inf and one at 0.8 a Binary towards inf. Sigmoid uses a slope of -100 or 100,
        // and the third box shows height 1.
        QTest::newRow("Binary on the left faces left")
            << QStringList({"b Triangle 0.1 0.2 0.3"}) << 0 << "Binary"
            << "term: b Binary 0.200 -inf" << QStringList({"0.200", "-inf", "1.000"});
        QTest::newRow("Binary on the right faces right")
            << QStringList({"b Triangle 0.7 0.8 0.9"}) << 0 << "Binary"
            << "term: b Binary 0.800 inf" << QStringList({"0.800", "inf", "1.000"});
        QTest::newRow("Sigmoid on the left falls")
            << QStringList({"s Triangle 0.1 0.2 0.3"}) << 0 << "Sigmoid"
            << "term: s Sigmoid 0.200 -100.000" << QStringList({"0.200", "-100.000", "1.000"});
        QTest::newRow("Sigmoid on the right rises")
            << QStringList({"s Triangle 0.7 0.8 0.9"}) << 0 << "Sigmoid"
            << "term: s Sigmoid 0.800 100.000" << QStringList({"0.800", "100.000", "1.000"});
        // On the left a Ramp runs from 0.3 down to 0.1, the Triangle's outer vertices reversed.
        QTest::newRow("Ramp on the left falls")
            << QStringList({"r Triangle 0.1 0.2 0.3"}) << 0 << "Ramp"
            << "term: r Ramp 0.300 0.100" << QStringList({"0.300", "0.100", "1.000"});
        // Choosing the same type rebuilds the term from its parameter text, so 0.12345 comes back
        // as 0.123.
        QTest::newRow("same type keeps values")
            << QStringList({"t Triangle 0.12345 0.5 0.9 0.75"}) << 0 << "Triangle"
            << "term: t Triangle 0.123 0.500 0.900 0.750" << QStringList({"0.123", "0.500", "0.900", "0.750"});
    }
    void changeType() {
        QFETCH(QStringList, terms);
        QFETCH(int, edited);
        QFETCH(QString, type);
        QFETCH(QString, result);
        QFETCH(QStringList, boxes);
        TermFixture fixture(terms);
        // With -1 nothing is edited, so the choice creates a term instead of replacing one.
        if (edited >= 0) fixture.terms()->editTerm(edited);
        fixture.choose(type);
        // The edited index afterwards is either the replaced term's or, when appending, the new
        // last one.
        const int index = edited >= 0 ? edited : terms.size();
        QCOMPARE(fixture.terms()->editedTermIndex(), index);
        QCOMPARE(fixture.term(index), result);
        QCOMPARE(fixture.boxes(), boxes);
        QCOMPARE(fixture.variable()->numberOfTerms(), std::size_t(terms.size() + (edited >= 0 ? 0 : 1)));
        QVERIFY(!fixture.child<QFrame>("frm_container")->isHidden());
        QVERIFY(fixture.child<QLineEdit>("led_name")->isEnabled());
    }

    // Picked after a term of height 0.5, a term shows its own height; a parameter typed, or a new type, keeps it.
    void heightOfTerm_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("height");
        // Each edge kind is paired with a type to change to. The loops make one row at height 1
        // and one at 0.3, and the height is written into the term only when it is not 1, so the
        // default height is covered too.
        const struct {
            const char* kind;
            const char* parameters;
            const char* type;
        } kinds[] = {{"Binary", "0.7 inf", "Triangle"},
                     {"Concave", "0.7 0.9", "Triangle"},
                     {"Sigmoid", "0.7 20", "Triangle"},
                     {"Triangle", "0.6 0.7 0.9", "Gaussian"},
                     {"Ramp", "0.6 0.9", "Triangle"}};
        for (const auto& kind : kinds) {
            for (const double height : {1.0, 0.3}) {
                const QString name = QString("%1 of height %2").arg(kind.kind).arg(height);
                QString term = QString("e %1 %2").arg(kind.kind, kind.parameters);
                if (height != 1.0) term += QString(" %1").arg(height);
                QTest::newRow(qPrintable(name)) << term << kind.type << height;
            }
        }
    }
    void heightOfTerm() {
        QFETCH(QString, term);
        QFETCH(QString, type);
        QFETCH(double, height);
        // The first term has height 0.5 and is edited first, so the next check shows that the
        // later term displays its own height rather than the previous one.
        TermFixture fixture({"t Triangle 0 0.1 0.2 0.5", term});
        fixture.terms()->editTerm(0);
        QCOMPARE(fixture.boxes().last(), QString("0.500"));
        fixture.terms()->editTerm(1);
        const QString shown = QString::fromStdString(ov::Operation::str(height));
        QCOMPARE(fixture.boxes().last(), shown);

        // Moving the first parameter must leave the height unchanged in the term and in the last
        // box.
        fixture.box(0)->setValue(fixture.box(0)->value() - 0.05);
        QCOMPARE(fixture.variable()->getTerm(1)->getHeight(), height);
        QCOMPARE(fixture.boxes().last(), shown);

        // Changing type must keep this height as well.
        fixture.choose(type);
        QCOMPARE(fixture.variable()->getTerm(1)->className(), type.toStdString());
        QCOMPARE(fixture.variable()->getTerm(1)->getHeight(), height);
        QCOMPARE(fixture.boxes().last(), shown);
    }

    // Picking a term on the graph rebuilds it from its parameter text, so it takes the library's decimals.
    void pickingRoundsToDecimals() {
        TermFixture fixture({"a Triangle 0.12345 0.5 0.9", "b Rectangle 0.3 0.7"});
        fixture.terms()->editTerm(0);
        // Editing rebuilds the term from its text, so 0.12345 is already 0.123 before anything is
        // changed.
        QCOMPARE(fixture.term(0), QString("term: a Triangle 0.123 0.500 0.900"));
        QCOMPARE(fixture.child<QLineEdit>("led_name")->text(), QString("a"));
        QCOMPARE(fixture.child<QComboBox>("cbx_term")->currentText(), QString("Triangle"));
        QCOMPARE(fixture.labels(), QStringList({"vertex a", "vertex b", "vertex c", "height"}));

        fixture.child<QLineEdit>("led_name")->setText("left");
        QCOMPARE(fixture.term(0), QString("term: left Triangle 0.123 0.500 0.900"));
        fixture.box(1)->setValue(0.4);
        QCOMPARE(fixture.term(0), QString("term: left Triangle 0.123 0.400 0.900"));
        // A height of 7 leaves the term text unchanged, so it does not reach the term as 7.
        fixture.box(3)->setValue(7.0);
        QCOMPARE(fixture.term(0), QString("term: left Triangle 0.123 0.400 0.900"));

        // An index past the terms, or none, ends the editing.
        fixture.terms()->editTerm(2);
        QCOMPARE(fixture.terms()->editedTermIndex(), -1);
        QCOMPARE(fixture.child<QComboBox>("cbx_term")->currentIndex(), -1);
        QVERIFY(fixture.child<QLineEdit>("led_name")->text().isEmpty());
    }

    void linearShowsInputs() {
        // The second input, given as B, appears in the labels as b.
        TermFixture fixture({"lin Linear 1 2 3 4"}, 0.0, 1.0, {"a", "B"});
        fixture.terms()->editTerm(0);
        // Three inputs (x, a, b): the fourth coefficient is the constant.
        QCOMPARE(fixture.labels(),
                 QStringList({QString::fromUtf8("\u03bc="), "x", "+", "a", "+", "b", "+", "constant"}));
        QCOMPARE(fixture.boxes(), QStringList({"1.000", "2.000", "3.000", "4.000"}));

        // Linear 5 with one input has fewer coefficients than boxes. The missing ones show as
        // 0.000, giving boxes for x, a and the constant.
        TermFixture padded({"lin Linear 5"}, 0.0, 1.0, {"a"});
        padded.terms()->editTerm(0);
        QCOMPARE(padded.boxes(), QStringList({"5.000", "0.000", "0.000"}));
    }

    // An input named "height" labels a coefficient box, which must not take the height's limits.
    void regressionLinearCoefficientNamedHeight() {
        // Box 0 is x's coefficient and box 1 is the one labelled height. Setting box 1 to 4, a
        // value the height box would not pass on, must still reach the term.
        TermFixture fixture({"lin Linear 1 3 0.5"}, 0.0, 1.0, {"height"});
        fixture.terms()->editTerm(0);
        QCOMPARE(fixture.labels(), QStringList({QString::fromUtf8("\u03bc="), "x", "+", "height", "+", "constant"}));
        fixture.box(0)->setValue(2.0);
        QCOMPARE(fixture.term(0), QString("term: lin Linear 2.000 3.000 0.500"));
        fixture.box(1)->setValue(4.0);
        QCOMPARE(fixture.term(0), QString("term: lin Linear 2.000 4.000 0.500"));
    }

    void flip_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QString>("flipped");
        // Flip mirrors positions within the range, x becomes min + max - x: on [0, 1], Ramp 0.2
        // 0.6 becomes 0.8 0.4. Binary also reverses its direction, and Concave keeps its second
        // parameter.
        QTest::newRow("Ramp") << "e Ramp 0.2 0.6" << 0.0 << 1.0 << "term: e Ramp 0.800 0.400";
        QTest::newRow("Binary") << "e Binary 0.3 inf" << 0.0 << 1.0 << "term: e Binary 0.700 -inf";
        QTest::newRow("Binary back") << "e Binary 0.7 -inf" << 0.0 << 1.0 << "term: e Binary 0.300 inf";
        QTest::newRow("Concave") << "e Concave 0.3 0.5" << 0.0 << 1.0 << "term: e Concave 0.700 0.500";
        // On [2, 6] the Sigmoid's 3 maps to 2 + 6 - 3 = 5, and its slope changes sign.
        QTest::newRow("Sigmoid on [2, 6]") << "e Sigmoid 3 10" << 2.0 << 6.0 << "term: e Sigmoid 5.000 -10.000";
    }
    void flip() {
        QFETCH(QString, term);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QString, flipped);
        TermFixture fixture({term}, minimum, maximum);
        fixture.terms()->editTerm(0);
        // The flip button is found as a QToolButton inside the parameter container and identified
        // by its tooltip.
        auto* button = fixture.child<QWidget>("frm_container")->findChild<QToolButton*>();
        QVERIFY(button != nullptr);
        QCOMPARE(button->toolTip(), QString("flip"));
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(fixture.term(0), flipped);
    }

    // A Constant offers no integral view: the view switches and says so under the combo; a second term of
    // another kind keeps it.
    void viewFollowsTerms_data() {
        // Rows give the terms, the view expected after term 0 becomes a Constant, and the tooltip
        // expected, if any.
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("tip");
        QTest::newRow("single term") << QStringList({"t Triangle 0 0.5 1"}) << int(VariableController::Cardinal)
                                     << "view changed to: cardinal";
        QTest::newRow("with another kind")
            << QStringList({"t Triangle 0 0.5 1", "r Rectangle 0.2 0.4"}) << int(VariableController::Integral) << "";
    }
    void viewFollowsTerms() {
        QFETCH(QStringList, terms);
        QFETCH(int, view);
        QFETCH(QString, tip);
        TermFixture fixture(terms);
        // Both rows start in the integral view.
        QCOMPARE(fixture.view()->view(), int(VariableController::Integral));
        // Any earlier tooltip is hidden so that the later check reads only the message this change
        // shows.
        QToolTip::hideText();
        fixture.terms()->editTerm(0);
        fixture.choose("Constant");
        QCOMPARE(fixture.view()->view(), view);
        QVERIFY(fixture.view()->graphicVariable() != nullptr);
        // The over-time view is not offered for these terms.
        QCOMPARE(fixture.view()->availableViews() & VariableController::OverTime, 0);
        if (!tip.isEmpty()) QCOMPARE(QToolTip::text(), tip);
        // The new graph opens terms as the old one did.
        QVERIFY(fixture.view()->graphicVariable()->isSelectable());
    }

    // The weighted output of the fixture shows its terms as bars; a click on one opens it.
    void regressionClickOnBarOfWeightedOutput() {
        // The engine is read from the shared all_features.ovl fixture and held by a unique_ptr.
        std::unique_ptr<ov::Engine> engine(
            ov::OvlImporter("\n").fromFile(ovqt::test::fixture("all_features.ovl").toStdString()));
        ovqt::VariableEditor editor;
        editor.edit(engine->getOutputVariable("o_wavg"), engine.get());
        editor.resize(640, 480);
        QCoreApplication::processEvents();
        ovqt::GraphicVariable* graph = editor.variableController()->graphicVariable();
        QVERIFY(graph != nullptr);
        // The weighted output is expected to open in the cardinal view.
        QCOMPARE(editor.variableController()->view(), int(VariableController::Cardinal));

        // A point of c's bar that no other item covers.
        QPoint target(-1, -1);
        // For term c, points down the middle of its bar are tried at tenths of its height until
        // one lies inside the bar and under exactly one GraphicTerm. target stays at (-1, -1) if
        // none qualifies, and the QVERIFY below fails the test.
        for (QGraphicsItem* item : graph->scene()->items()) {
            const auto* term = dynamic_cast<ovqt::GraphicTerm*>(item);
            if (term == nullptr || term->term()->getName() != "c") continue;
            const QRectF box = item->mapToScene(item->shape().boundingRect()).boundingRect();
            for (double f = 0.1; f < 1.0 && target.x() < 0; f += 0.1) {
                const QPointF point(box.center().x(), box.top() + f * box.height());
                int terms = 0;
                // Counts only term items under the point; other scene items, such as axes, do not
                // matter.
                for (QGraphicsItem* under : graph->scene()->items(point)) {
                    if (dynamic_cast<ovqt::GraphicTerm*>(under) != nullptr) ++terms;
                }
                if (terms == 1 && item->contains(item->mapFromScene(point))) target = graph->mapFromScene(point);
            }
        }
        QVERIFY(target.x() >= 0);
        // The scene point was mapped to view coordinates, so the click goes to the viewport at
        // that spot.
        QTest::mouseClick(graph->viewport(), Qt::LeftButton, Qt::NoModifier, target);
        auto* terms = qobject_cast<TermEditor*>(editor.termEditor());
        // c is the fifth term, index 4, and it opens as a Concave.
        QCOMPARE(terms->editedTermIndex(), 4);
        QCOMPARE(terms->findChild<QComboBox*>("cbx_term")->currentText(), QString("Concave"));
        QCOMPARE(QString::fromStdString(editor.variable()->getTerm(4)->toString()),
                 QString("term: c Concave 0.500 1.000"));
        // Lets the rebuilt graph settle before editing another term and then none, which exercises
        // the new graph.
        QCoreApplication::processEvents();
        // And once more on the rebuilt graph: another term, then none.
        terms->editTerm(0);
        terms->editTerm(-1);
        QCoreApplication::processEvents();
        QCOMPARE(terms->editedTermIndex(), -1);
    }

    void discreteText_data() {
        // Rows give the typed text, the range minimum, the points expected and any error messages.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<QString>("points");
        QTest::addColumn<QStringList>("messages");
        const QString pairs = "(0.000,0.000) (0.500,1.000) (1.000,0.000)";
        // Blanks, parentheses, semicolons, brackets and new lines all act as separators and yield
        // the same three points.
        QTest::newRow("blanks") << "0 0 0.5 1 1 0" << 0.0 << pairs << QStringList();
        QTest::newRow("pairs") << "(0,0) (0.5,1) (1,0)" << 0.0 << pairs << QStringList();
        QTest::newRow("semicolons") << "0,0; 0.5,1; 1,0" << 0.0 << pairs << QStringList();
        QTest::newRow("brackets") << "[0 0] [0.5 1] [1 0]" << 0.0 << pairs << QStringList();
        QTest::newRow("lines") << "0 0\n0.5 1\n1 0" << 0.0 << pairs << QStringList();
        // An unreadable y is replaced with 0 and reported; the term keeps three points and the
        // editor turns red.
        QTest::newRow("bad y") << "0 0 0.5 x 1 0" << 0.0 << "(0.000,0.000) (0.500,0.000) (1.000,0.000)"
                               << QStringList({"[discrete error] invalid value <x> was replaced with <0.000>"});
        // The range here is [2, 5], and an unreadable x is replaced with its minimum, 2.
        QTest::newRow("bad x takes the minimum")
            << "a 1" << 2.0 << "(2.000,1.000)"
            << QStringList({"[discrete error] invalid value <a> was replaced with <2.000>"});
        // An odd count of values gets a filler that completes the last pair, and the message names
        // it.
        QTest::newRow("odd count") << "0 0 1" << 0.0 << "(0.000,0.000) (1.000,0.000)"
                                   << QStringList({"[discrete error] added value <0.000> to account for a missing "
                                                   "value to complete the set of pairs (x,y)"});
        // + acts as a separator, so 1e+3 splits into 1e and 3. 1e is invalid and becomes 0, which
        // leaves three values, so a filler of 3.000 completes the second pair.
        QTest::newRow("plus splits") << "1e+3 1" << 0.0 << "(0.000,3.000) (1.000,3.000)"
                                     << QStringList({"[discrete error] invalid value <1e> was replaced with <0.000>",
                                                     "[discrete error] added value <3.000> to account for a missing "
                                                     "value to complete the set of pairs (x,y)"});
        // Points keep the order they were typed in and are not sorted by x.
        QTest::newRow("order kept") << "1 0 0 1 0.5 0.5" << 0.0 << "(1.000,0.000) (0.000,1.000) (0.500,0.500)"
                                    << QStringList();
        // The bullet is not a separator, so 1•1 is one invalid token replaced by 0, leaving 0 0 0
        // 1 as two points.
        QTest::newRow("non-ASCII is no separator")
            << QString::fromUtf8("0 0 1\u20221 1") << 0.0 << "(0.000,0.000) (0.000,1.000)"
            << QStringList({QString::fromUtf8("[discrete error] invalid value <1\u20221> was replaced with <0.000>")});
    }
    void discreteText() {
        QFETCH(QString, text);
        QFETCH(double, minimum);
        QFETCH(QString, points);
        QFETCH(QStringList, messages);
        // The range runs from minimum to minimum + 3, giving [2, 5] for the bad-x row.
        TermFixture fixture({"d Discrete 0 0 1 1"}, minimum, minimum + 3.0);
        fixture.terms()->editTerm(0);
        auto* editor = qobject_cast<QPlainTextEdit*>(fixture.terms()->parameterEditors().value(0));
        QVERIFY(editor != nullptr);
        editor->setPlainText(text);
        auto* term = dynamic_cast<ov::Discrete*>(fixture.variable()->getTerm(0));
        // When parsing succeeds, the tooltip is the same formatXY text as the points.
        QCOMPARE(QString::fromStdString(ov::Discrete::formatXY(term->xy())), points);
        if (messages.isEmpty()) {
            QCOMPARE(editor->toolTip(), points);
            QVERIFY(!editor->autoFillBackground());
        } else {
            // On errors the tooltip holds each message on its own line, escaped and preformatted.
            QCOMPARE(editor->toolTip(), redTip(messages.join("\n")));
            QVERIFY(isRed(editor));
        }
    }

    void discreteBoxes_data() {
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("appended");
        // Append adds a point one step past the last, with y 0. A spacing of 0.25 continues to
        // 0.5, and a single point at 0.4 steps 0.01, a hundredth of [0, 1].
        QTest::newRow("continues the spacing") << "d Discrete 0 0 0.25 1"
                                               << "(0.000,0.000) (0.250,1.000) (0.500,0.000)";
        QTest::newRow("a lone point steps a hundredth of the range") << "d Discrete 0.4 0"
                                                                     << "(0.400,0.000) (0.410,0.000)";
    }
    void discreteBoxes() {
        QFETCH(QString, term);
        QFETCH(QString, appended);
        TermFixture fixture({term});
        fixture.terms()->editTerm(0);
        auto* discrete = dynamic_cast<ov::Discrete*>(fixture.variable()->getTerm(0));
        QTest::mouseClick(fixture.child<QToolButton>("btn_append"), Qt::LeftButton);
        QCOMPARE(QString::fromStdString(ov::Discrete::formatXY(discrete->xy())), appended);
        auto* editor = qobject_cast<QPlainTextEdit*>(fixture.terms()->parameterEditors().value(0));
        // Appending also rewrites the text editor with the new point list.
        QCOMPARE(editor->toPlainText(), appended);

        // The x box moves the last point and keeps its y.
        fixture.box(2)->setValue(1.0);
        // y is set to 1 first and x then moves the point to 0.9, keeping that y.
        fixture.box(1)->setValue(0.9);
        QVERIFY(editor->toPlainText().endsWith("(0.900,1.000)"));
        QCOMPARE(discrete->xy().back(), ov::Discrete::Pair(0.9, 1.0));
    }

    void discreteHeight() {
        // The odd count makes the trailing 1.5 the height.
        TermFixture fixture({"d Discrete 0 0 0.5 1 1 0 1.5"});
        fixture.terms()->editTerm(0);
        auto* height = fixture.child<QDoubleSpinBox>("sbx_height");
        // The box shows 1.0, not the 1.5 the term keeps. Setting 0.25 writes a new trailing height
        // into the term.
        QCOMPARE(height->value(), 1.0);
        QCOMPARE(fixture.variable()->getTerm(0)->getHeight(), 1.5);
        height->setValue(0.25);
        QCOMPARE(fixture.term(0), QString("term: d Discrete 0.000 0.000 0.500 1.000 1.000 0.000 0.250"));
    }

    void removeOne_data() {
        // Rows give the terms, the edited index (-1 for none), the answer to the question, and the
        // names left afterwards.
        QTest::addColumn<QStringList>("terms");
        QTest::addColumn<int>("edited");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("left");
        const QStringList three = {"a Triangle 0 0.1 0.2", "b Triangle 0.3 0.4 0.5", "c Triangle 0.6 0.7 0.8"};
        QTest::newRow("the only term, Yes")
            << QStringList({"a Triangle 0 0.1 0.2"}) << -1 << int(QDialogButtonBox::Yes) << QStringList();
        QTest::newRow("the only term, No")
            << QStringList({"a Triangle 0 0.1 0.2"}) << -1 << int(QDialogButtonBox::No) << QStringList({"a"});
        QTest::newRow("the edited term") << three << 1 << int(QDialogButtonBox::Yes) << QStringList({"a", "c"});
    }
    void removeOne() {
        QFETCH(QStringList, terms);
        QFETCH(int, edited);
        QFETCH(int, answer);
        QFETCH(QStringList, left);
        TermFixture fixture(terms);
        if (edited >= 0) fixture.terms()->editTerm(edited);
        // Remove asks about the edited term, or about term 0 when nothing is edited. The box's
        // body must be that term's text.
        const QString asked = fixture.term(edited >= 0 ? edited : 0);
        ovqt::test::ModalResponder responder;
        responder.answer("Remove Term", QDialogButtonBox::StandardButton(answer));
        QTest::mouseClick(fixture.child<QToolButton>("btn_remove"), Qt::LeftButton);
        // No pending answers means the responder's answer was used.
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(responder.seen().value(0).body, asked);
        QCOMPARE(fixture.names(), left);
        // After a Yes nothing is left edited.
        if (answer == QDialogButtonBox::Yes) QCOMPARE(fixture.terms()->editedTermIndex(), -1);
    }

    void removeSeveral() {
        TermFixture fixture(
            {"a Triangle 0 0.1 0.2", "b Triangle 0.3 0.4 0.5", "c Triangle 0.6 0.7 0.8", "d Triangle 0.8 0.9 1"});
        ovqt::test::ModalResponder responder;
        // With several terms and none edited, Remove opens a list titled Remove Terms. The handler
        // checks that all four terms are listed, selects a and c, and confirms.
        responder.answer("Remove Terms", [](QWidget* box) {
            auto* items = static_cast<ovqt::ItemBox*>(box);
            QCOMPARE(items->listWidget()->count(), 4);
            items->listWidget()->item(0)->setSelected(true);
            items->listWidget()->item(2)->setSelected(true);
            items->button(QDialogButtonBox::Yes)->click();
        });
        QTest::mouseClick(fixture.child<QToolButton>("btn_remove"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(fixture.names(), QStringList({"b", "d"}));
        // The graph must still refer to the same variable after the removal.
        QCOMPARE(fixture.view()->graphicVariable()->variable(), fixture.variable());
    }

    void sort_data() {
        // Rows give the button pressed in the sort dialog and the order expected. Manually keeps
        // the order dragged in the list, while Cancel keeps the original c, b, a.
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("by centroids") << "By Centroids" << QStringList({"a", "b", "c"});
        QTest::newRow("manually, last row first") << "Manually" << QStringList({"a", "c", "b"});
        QTest::newRow("cancelled") << "Cancel" << QStringList({"c", "b", "a"});
    }
    void sort() {
        QFETCH(QString, how);
        QFETCH(QStringList, names);
        TermFixture fixture({"c Triangle 0.6 0.7 0.8", "b Triangle 0.3 0.4 0.5", "a Triangle 0 0.1 0.2"});
        ovqt::test::ModalResponder responder;
        responder.answer("Sort Terms in Variable", [how](QWidget* box) {
            auto* items = static_cast<ovqt::ItemBox*>(box);
            // The list allows internal moves. Taking row 2 and inserting it at 0 stands in for
            // dragging a to the top, giving a, c, b.
            QCOMPARE(items->listWidget()->dragDropMode(), QAbstractItemView::InternalMove);
            QListWidgetItem* last = items->listWidget()->takeItem(2);
            items->listWidget()->insertItem(0, last);
            // Clicks the button whose text matches. If none does, the box is closed without an
            // answer.
            for (QPushButton* button : box->findChildren<QPushButton*>()) {
                if (button->text() == how) {
                    button->click();
                    return;
                }
            }
            box->close();
        });
        QTest::mouseClick(fixture.child<QToolButton>("btn_sort"), Qt::LeftButton);
        QCOMPARE(responder.pending(), 0);
        QCOMPARE(fixture.names(), names);
    }

    void sortSettingIsStoredAtOnce() {
        {
            // The fixture lives in its own block and is destroyed before the next editor is built,
            // so the value can reach it only through the stored settings. The write itself is
            // checked right after the toggle.
            TermFixture fixture({"a Triangle 0 0.1 0.2"});
            QVERIFY(fixture.child<QCheckBox>("cbx_sort")->isChecked());
            fixture.child<QCheckBox>("cbx_sort")->setChecked(false);
            QVERIFY(ovqt::test::settingsText().contains("sortTerms=false"));
        }
        TermEditor next;
        // A TermEditor built on its own reads the stored value.
        QVERIFY(!next.findChild<QCheckBox*>("cbx_sort")->isChecked());
    }

    // Done finishes the editing, and sorts the terms while the box says so.
    void doneSorts_data() {
        QTest::addColumn<bool>("sort");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("sorted") << true << QStringList({"b", "a"});
        QTest::newRow("as they were") << false << QStringList({"a", "b"});
    }
    void doneSorts() {
        QFETCH(bool, sort);
        QFETCH(QStringList, names);
        // a lies to the right of b, so a sort reverses them.
        TermFixture fixture({"a Triangle 0.6 0.7 0.8", "b Triangle 0 0.1 0.2"});
        // The box is set before editing, so the Done below sees it.
        fixture.child<QCheckBox>("cbx_sort")->setChecked(sort);
        fixture.terms()->editTerm(0);
        // A click beside the terms acts as Done.
        fixture.terms()->editTerm(-1);
        QCOMPARE(fixture.names(), names);
        QCOMPARE(fixture.terms()->editedTermIndex(), -1);
        // Once editing ends, Done hides itself.
        QVERIFY(fixture.child<QPushButton>("btn_done")->isHidden());
    }

    void screenshots() {
        // The Discrete term is edited to capture its point editor, and the Function term to
        // capture its formula editor.
        TermFixture discrete({"low Triangle 0 0.2 0.4", "points Discrete 0.3 0 0.5 1 0.6 0.4 0.8 1 0.9 0"});
        discrete.editor.resize(640, 480);
        discrete.terms()->editTerm(1);
        QCoreApplication::processEvents();
        ovqt::test::saveScreenshot(&discrete.editor, "TermEditor-discrete");

        TermFixture formula({"low Triangle 0 0.2 0.4", "wave Function 0.5+0.5*sin(8*x)"});
        formula.editor.resize(640, 480);
        formula.terms()->editTerm(1);
        QCoreApplication::processEvents();
        ovqt::test::saveScreenshot(&formula.editor, "TermEditor-formula");
    }
};

OVQT_TEST_MAIN(TermEditorTest)
#include "TermEditorTest.moc"
