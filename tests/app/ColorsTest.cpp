// The colour preferences window: colours stored on opening and on every change, the preview's ramp and its
// implication, what the preview offers, and opening and closing it again and again.
#include "Colors.h"
#include "GraphicVariable.h"
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "Skins.h"
#include "VariableController.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/TNormFactory.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/OutputVariable.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPointer>
#include <QSignalSpy>
#include <QToolButton>

#include <cmath>
#include <memory>

namespace {

// The preview engine's first output variable, the example that the preview shows.
ov::OutputVariable* example(const ovqt::Colors& window) { return window.previewEngine()->getOutputVariable(0); }

QComboBox* presetBox(const ovqt::Colors& window) { return window.findChild<QComboBox*>("cbx_skins"); }

// Colours are stored as "#rrggbb" strings, which is the form the checks compare.
QString stored(const QString& key) { return ovqt::Settings().value(key).toString(); }

// Pixels of the preview's graph within a small distance of the colour.
int pixelsNear(const ovqt::Colors& window, const QColor& color) {
    const QImage picture = window.previewController()->graphicVariable()->grab().toImage();
    int count = 0;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (qAbs(pixel.red() - color.red()) <= 6 && qAbs(pixel.green() - color.green()) <= 6 &&
                qAbs(pixel.blue() - color.blue()) <= 6) {
                ++count;
            }
        }
    }
    return count;
}

// The colour at the opacity over white, as the graph paints a term.
QColor overWhite(const QColor& color, int alpha) {
    // Source-over blending with integer division. Example: blue (0,0,255) at alpha 200 gives red
    // and green (0·200+255·55)/255 = 55 and blue 255, that is (55,55,255).
    const auto blend = [alpha](int channel) { return (channel * alpha + 255 * (255 - alpha)) / 255; };
    return QColor(blend(color.red()), blend(color.green()), blend(color.blue()));
}

}  // namespace

class ColorsTest : public QObject {
    Q_OBJECT
private slots:
    // The colours and the opacity are set through static Operation calls, so they are shared
    // across tests. Each test therefore starts from the same yellow-to-red ramp, a green selection
    // and opacity 200.
    void init() {
        ovqt::test::resetSettings();
        ovqt::Operation::setOpacity(200);
        ovqt::Operation::setMinimumColor(QColor(255, 255, 0));
        ovqt::Operation::setMaximumColor(QColor(255, 0, 0));
        ovqt::Operation::setSelectedColor(QColor(0, 191, 0));
    }

    void openingStoresTheCurrentColours() {
        // The maximum is changed and the settings cleared afterwards, so any stored value can only
        // come from the window writing the current colours when it opens.
        ovqt::Operation::setMaximumColor(QColor("#123456"));
        ovqt::test::resetSettings();
        ovqt::Colors window;
        QSignalSpy changed(&window, &ovqt::Colors::changedColors);
        QCOMPARE(stored("GraphicVariable/minimumColor"), QString("#ffff00"));
        QCOMPARE(stored("GraphicVariable/maximumColor"), QString("#123456"));
        // "#00bf00" is the (0,191,0) selection colour set in init.
        QCOMPARE(stored("GraphicVariable/selectedColor"), QString("#00bf00"));
        QCoreApplication::processEvents();
        // Storing on open must not emit changedColors, even once queued events have run.
        QCOMPARE(changed.count(), 0);
        QCOMPARE(window.windowTitle(), QString("Colors"));
        QCOMPARE(window.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
        QCOMPARE(window.size(), QSize(372, 409));
    }

    void preview() {
        ovqt::Colors window;
        const ovqt::VariableController* controller = window.previewController();
        // The test expects three available views for the preview.
        QCOMPARE(controller->availableViews(), 3);
        QCOMPARE(controller->variable(), static_cast<ov::Variable*>(example(window)));
        // The preview hides its defuzzifier box. The defuzzifier can still be changed through the
        // controller's menu, as a later test does.
        QVERIFY(controller->findChild<QComboBox*>("cbx_defuzzifier")->isHidden());

        // The implication box sits in the title row just before the operators' frame.
        QComboBox* box = window.implicationBox();
        auto* title = controller->findChild<QFrame*>("frm_title");
        QCOMPARE(box->parentWidget(), static_cast<QWidget*>(title));
        auto* row = qobject_cast<QBoxLayout*>(title->layout());
        const int operators = row->indexOf(controller->findChild<QFrame*>("frm_fuzzyOperators"));
        QCOMPARE(row->indexOf(box), operators - 1);
        QCOMPARE(box->toolTip(), QString("implication"));
        QStringList names;
        // The implication box must list exactly the names the T-norm factory offers, in the same
        // order, with empty names skipped. It starts on Minimum.
        for (const std::string& name : ov::FactoryManager::instance()->tnorm()->available()) {
            if (!name.empty()) names << QString::fromStdString(name);
        }
        QStringList items;
        for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
        QCOMPARE(items, names);
        QCOMPARE(box->currentText(), QString("Minimum"));

        const ov::OutputVariable* output = example(window);
        QCOMPARE(output->getName(), std::string("example"));
        QCOMPARE(output->numberOfTerms(), std::size_t(3));
        // Two of the three terms are activated, with degrees 0.68 for "high" and 0.32 for
        // "medium".
        QCOMPARE(output->fuzzyOutput()->numberOfTerms(), std::size_t(2));
        QCOMPARE(output->fuzzyOutput()->getTerm(0).getTerm()->getName(), std::string("high"));
        QCOMPARE(output->fuzzyOutput()->getTerm(0).getDegree(), 0.68);
        QCOMPARE(output->fuzzyOutput()->getTerm(1).getTerm()->getName(), std::string("medium"));
        QCOMPARE(output->fuzzyOutput()->getTerm(1).getDegree(), 0.32);
        QVERIFY(std::isfinite(output->getValue()));
    }

    void implicationChangesTheValue() {
        ovqt::Colors window;
        const double clipped = example(window)->getValue();
        // Switching to AlgebraicProduct must set the implication on the activated terms and move
        // the value by more than 1e-3.
        window.implicationBox()->setCurrentIndex(window.implicationBox()->findText("AlgebraicProduct"));
        const ov::OutputVariable* output = example(window);
        QCOMPARE(output->fuzzyOutput()->getTerm(0).getImplication()->className(), std::string("AlgebraicProduct"));
        const double scaled = output->getValue();
        QVERIFY(std::isfinite(scaled));
        QVERIFY2(std::fabs(scaled - clipped) > 1e-3, qPrintable(QString("%1 %2").arg(clipped).arg(scaled)));
        // Both shapes stay around the larger degree of "high".
        QVERIFY(clipped > 0.5 && scaled > 0.5);

        // Back to Minimum gives the first value again.
        window.implicationBox()->setCurrentIndex(window.implicationBox()->findText("Minimum"));
        // Switching back must restore exactly the first value, with no drift from the detour.
        QCOMPARE(example(window)->getValue(), clipped);

        // A name that the factory does not know throws ov::Exception and is not ignored.
        QVERIFY_EXCEPTION_THROWN(window.onChangeImplication("Nope"), ov::Exception);
    }

    // An aggregation or a defuzzifier chosen in the preview that leaves the example without a value: the
    // implications chosen after it show no value and no error box, as the variable views do.
    void unevaluableChoicesShowNoBox_data() {
        // Each row empties one choice the example needs and gives the first line of the error that
        // the value box's tool tip must show.
        QTest::addColumn<QString>("aggregation");
        QTest::addColumn<QString>("defuzzifier");
        QTest::addColumn<QString>("error");
        QTest::newRow("no aggregation")
            << ""
            << "Centroid"
            << "[aggregation error] aggregation operator needed to aggregate variable <example>";
        QTest::newRow("no defuzzifier")
            << "Maximum"
            << ""
            << "[defuzzifier error] defuzzifier needed to defuzzify output variable <example>";
    }
    void unevaluableChoicesShowNoBox() {
        QFETCH(QString, aggregation);
        QFETCH(QString, defuzzifier);
        QFETCH(QString, error);
        // Whatever the responder records must stay empty through the checks, so no dialog may
        // appear.
        ovqt::test::ModalResponder responder;
        ovqt::Colors window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        ovqt::VariableController* controller = window.previewController();
        // The aggregation from its box; the defuzzifier, whose box the preview hides, from the actions menu.
        auto* aggregations = ovqt::test::child<QComboBox>(*controller, "cbx_aggregation");
        // An empty name selects the box's empty entry, exactly and case-sensitively; the
        // comparison after it confirms the box shows it.
        aggregations->setCurrentIndex(aggregations->findText(aggregation, Qt::MatchExactly | Qt::MatchCaseSensitive));
        controller->onMenuChangeDefuzzifier(defuzzifier);
        QCOMPARE(aggregations->currentText(), aggregation);

        // Chosen with the keyboard, as a user does: an error that escaped would reach the application's box.
        QComboBox* implications = window.implicationBox();
        const int minimum = implications->currentIndex();
        implications->setFocus();
        // One step down from Minimum must land on the next entry, index plus one.
        QTest::keyClick(implications, Qt::Key_Down);
        QCoreApplication::processEvents();
        QCOMPARE(implications->currentIndex(), minimum + 1);
        QVERIFY2(responder.unexpected().isEmpty(), qPrintable(responder.unexpected().join("\n")));
        QVERIFY(responder.seen().isEmpty());

        const ov::OutputVariable* output = example(window);
        QCOMPARE(QString::fromStdString(output->fuzzyOutput()->getTerm(0).getImplication()->className()),
                 implications->currentText());
        // The value and the value box must both be NaN, and the error must appear in the tool tip
        // rather than in a dialog.
        QVERIFY(std::isnan(output->getValue()));
        QVERIFY(std::isnan(controller->valueBox()->value()));
        const QString shown = ovqt::test::shownText(controller->valueBox()->toolTip());
        QVERIFY2(shown.startsWith(error + "\n"), qPrintable(shown));
        ovqt::test::saveScreenshot(&window, "ColorsWithoutValue");

        // Back to what can be evaluated, the preview shows the value again.
        controller->onMenuChangeAggregation("Maximum");
        controller->onMenuChangeDefuzzifier("Centroid");
        QTest::keyClick(implications, Qt::Key_Up);
        QCOMPARE(implications->currentText(), QString("Minimum"));
        QVERIFY(std::isfinite(example(window)->getValue()));
        QCOMPARE(controller->valueBox()->toolTip(), QString("defuzzified output value"));
        QVERIFY(responder.seen().isEmpty());
    }

    void presetStoresAndEmitsOnce() {
        ovqt::Colors window;
        QSignalSpy changed(&window, &ovqt::Colors::changedColors);
        QComboBox* presets = presetBox(window);
        // Choosing a preset emits changedColors once for all three colours, not once per colour.
        presets->setCurrentIndex(presets->findText("Lake"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stored("GraphicVariable/minimumColor"), QString("#eff3ff"));
        QCOMPARE(stored("GraphicVariable/maximumColor"), QString("#084594"));
        QCOMPARE(stored("GraphicVariable/selectedColor"), QString("#945129"));
        // The stored colour has no alpha, but Operation's maximum carries the opacity of 200 set
        // in init.
        QCOMPARE(ovqt::Operation::maximumColor(), QColor(0x08, 0x45, 0x94, 200));
        QCOMPARE(window.previewController()->availableViews(), 3);
    }

    void newMaximumShowsInThePreview() {
        ovqt::Colors window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QColor blue(0, 0, 255);
        // (55,55,255) as traced in overWhite. None of the default ramp's pixels lie near it before
        // the change.
        const QColor painted = overWhite(blue, 200);
        QCOMPARE(pixelsNear(window, painted), 0);

        QSignalSpy changed(&window, &ovqt::Colors::changedColors);
        auto* skins = window.findChild<ovqt::Skins*>("skins");
        // Setting the maximum button's colour must emit once and store "#0000ff" at once. Once
        // queued events have run, more than 50 graph pixels must show the new blend.
        skins->setButtonColor(window.findChild<QToolButton*>("btn_max_color"), blue);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stored("GraphicVariable/maximumColor"), QString("#0000ff"));
        QCoreApplication::processEvents();
        QVERIFY2(pixelsNear(window, painted) > 50, qPrintable(QString::number(pixelsNear(window, painted))));
        ovqt::test::saveScreenshot(&window, "Colors");
    }

    // Each colour button and the settings key it writes. The active button stores the selected
    // colour.
    void singleColourSignalsStore_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("key");
        QTest::newRow("minimum") << "btn_min_color"
                                 << "GraphicVariable/minimumColor";
        QTest::newRow("maximum") << "btn_max_color"
                                 << "GraphicVariable/maximumColor";
        QTest::newRow("active") << "btn_active_color"
                                << "GraphicVariable/selectedColor";
    }
    void singleColourSignalsStore() {
        QFETCH(QString, button);
        QFETCH(QString, key);
        ovqt::Colors window;
        QSignalSpy changed(&window, &ovqt::Colors::changedColors);
        // One colour change emits exactly once and stores the colour under that button's key.
        window.findChild<ovqt::Skins*>("skins")->setButtonColor(window.findChild<QToolButton*>(button),
                                                                QColor("#336699"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(stored(key), QString("#336699"));
    }

    void openedAndClosedTenTimes() {
        QWidget parent;
        QPointer<ovqt::Colors> previous;
        for (int i = 0; i < 10; ++i) {
            // Each window has the common parent, so anything not deleted here would go with the
            // parent at the end.
            auto* window = new ovqt::Colors(&parent);
            window->show();
            QPointer<QComboBox> box = window->implicationBox();
            // i modulo the count walks through the implications, a different choice on most
            // rounds.
            window->implicationBox()->setCurrentIndex(i % window->implicationBox()->count());
            QCoreApplication::processEvents();
            window->close();
            // The previous window is deleted only after the new one is shown and closed. On the
            // first round previous is null and the delete does nothing.
            delete previous.data();
            previous = window;
            // Deleting the previous window must not take the current window's combo box with it.
            QVERIFY(box);
        }
        QPointer<QComboBox> last = previous->implicationBox();
        delete previous.data();
        // The combo box went with the preview that held it.
        QVERIFY(last.isNull());
    }
};

OVQT_TEST_MAIN(ColorsTest)
#include "ColorsTest.moc"
