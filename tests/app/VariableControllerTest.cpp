// The view of one variable: the value box and the two sliders with their mappings and colours, the refresh of an
// output, the views a variable offers and opens in, switching views, the guide, and replacing the graph from
// inside one of its own signals.
#include "GraphicGuide.h"
#include "GraphicTerm.h"
#include "GraphicVariable.h"
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "TimeView.h"
#include "VariableController.h"

#include "support/TestMain.h"

#include "ov/Engine.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/ov.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Ramp.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QComboBox>
#include <QFrame>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QSlider>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace {

using ovqt::VariableController;

// NaN and infinity are used across the data rows as values, as limits and as expected results.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// The fixture is imported with "\n" as the separator, and the engine returned by fromFile is put
// straight into a unique_ptr.
std::unique_ptr<ov::Engine> allFeatures() {
    return std::unique_ptr<ov::Engine>(
        ov::OvlImporter("\n").fromFile(ovqt::test::fixture("all_features.ovl").toStdString()));
}

// An input "x" over the range with one triangle over it, and the given value.
std::unique_ptr<ov::InputVariable> makeInput(double minimum, double maximum, double value) {
    auto input = std::make_unique<ov::InputVariable>("x", minimum, maximum);
    const double low = std::isfinite(minimum) ? minimum : 0.0;
    const double high = std::isfinite(maximum) ? maximum : low + 10.0;
    input->addTerm(new ov::Triangle("t", low, (low + high) / 2, high));
    // The value is set last and may lie outside the range or be NaN. Rows use this to start from a
    // value above, below or undefined.
    input->setValue(value);
    return input;
}

// A missing child is fatal at once, so a renamed widget stops the run with its name instead of a
// null dereference later.
template <typename T>
T* child(const VariableController& view, const char* name) {
    T* widget = view.findChild<T*>(name);
    if (widget == nullptr) qFatal("no child %s", name);
    return widget;
}

// Moves the value slider to the position as a user would: from elsewhere, so that it signals.
void moveSlider(QSlider* slider, int position) {
    {
        // The slider is first parked at the opposite end with its signals blocked. The following
        // setValue then always changes the value and emits, even when the position asked for
        // equals the current one.
        const QSignalBlocker blocker(slider);
        slider->setValue(position == slider->minimum() ? slider->maximum() : slider->minimum());
    }
    slider->setValue(position);
}

// This is a global because a Qt message handler is a plain function pointer and can capture
// nothing.
QStringList painterWarnings;
void collectPainterWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Only warnings and worse whose text starts with "QPainterPath" are kept. Debug and info
    // output from the same span is ignored.
    if (type != QtDebugMsg && type != QtInfoMsg && message.startsWith("QPainterPath")) painterWarnings.append(message);
}

// Pixels of the graph in a picture of the whole view that show the fill of the named term over the white scene.
int termPixels(const QImage& picture, const VariableController& view, const QString& name) {
    // Each scene item that is a GraphicTerm with the given name sets fill. If several items match,
    // the last one seen wins.
    const ovqt::GraphicVariable* graph = view.graphicVariable();
    QColor fill;
    for (const QGraphicsItem* item : graph->scene()->items()) {
        const auto* term = dynamic_cast<const ovqt::GraphicTerm*>(item);
        if (term == nullptr || term->term() == nullptr || QString::fromStdString(term->term()->getName()) != name)
            continue;
        const QColor color = term->color();
        const auto overWhite = [&color](int channel) {
            // This blends one channel of the term's colour over white by its alpha. For example, a
            // channel of 0 with alpha 0.5 gives qRound(0 + 127.5) = 128.
            return qRound(channel * color.alphaF() + 255 * (1 - color.alphaF()));
        };
        fill = QColor(overWhite(color.red()), overWhite(color.green()), overWhite(color.blue()));
    }
    // No matching term means no colour to look for, so the count is 0 and the caller's threshold
    // fails.
    if (!fill.isValid()) return 0;
    // The picture is a grab of the whole view, so the viewport's top-left corner is mapped into
    // view coordinates to find the graph inside it.
    const QRect area(graph->viewport()->mapTo(&view, QPoint(0, 0)), graph->viewport()->size());
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            // A pixel counts when every channel lies within 4 of the blended fill. This tolerates
            // small rounding in the painted colour.
            if (std::abs(pixel.red() - fill.red()) <= 4 && std::abs(pixel.green() - fill.green()) <= 4 &&
                std::abs(pixel.blue() - fill.blue()) <= 4)
                ++count;
        }
    }
    return count;
}

// == covers exact values and equal infinities; inf - inf is NaN and would fail the distance test.
// Two NaNs count as the same, and finite values within 1e-9 match.
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)) || std::abs(a - b) < 1e-9; }

// The enum is passed through the data table as an int, and valueToSlider switches on it.
enum SliderColor { Plain, AboveMaximum, BelowMinimum, NotANumber };

}  // namespace

class VariableControllerTest : public QObject {
    Q_OBJECT

private slots:
    void init() { ovqt::test::resetSettings(); }
    // Objects scheduled with deleteLater in one test are destroyed here, before the next test
    // starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void newViewHasNoVariable() {
        VariableController view;
        QVERIFY(view.variable() == nullptr);
        QVERIFY(std::isnan(view.valueBox()->value()));
        QCOMPARE(view.minimumBox()->value(), -kInf);
        QCOMPARE(view.maximumBox()->value(), kInf);
        QCOMPARE(child<QSlider>(view, "sld_horizontal")->value(), 0);
        QCOMPARE(child<QSlider>(view, "sld_vertical")->value(), 0);
        // With no variable, the view offers no views and reports view 0.
        QCOMPARE(view.computeAvailableViews(), 0);
        QCOMPARE(view.view(), 0);
        // The named parts of the form are there for the panels and the menus to find.
        for (const char* name :
             {"mainframe", "frm_title", "frm_fuzzyOperators", "frm_hminimum", "frm_hvalue", "frm_hmaximum", "frm_view",
              "frm_vslider", "frm_hslider", "frm_bottom", "frm_vvalue"}) {
            // The frame's name is the failure message, so a missing frame is named in the log.
            QVERIFY2(view.findChild<QFrame*>(name) != nullptr, name);
        }
        QCOMPARE(child<QComboBox>(view, "cbx_aggregation")->itemText(0), QString());
        QCOMPARE(child<QComboBox>(view, "cbx_aggregation")->findText("Maximum"), 6);
        // The empty entry, a separator, the integral defuzzifiers, a separator, the weighted ones.
        const QComboBox* defuzzifiers = child<QComboBox>(view, "cbx_defuzzifier");
        // Ten entries in all: the empty entry, two separators and the defuzzifiers the comment
        // above lists. Index 2 is the first integral defuzzifier and index 8 the first weighted
        // one.
        QCOMPARE(defuzzifiers->count(), 10);
        QCOMPARE(defuzzifiers->itemText(2), QString("Bisector"));
        QCOMPARE(defuzzifiers->itemText(8), QString("WeightedAverage"));
        QCOMPARE(child<QToolButton>(view, "btn_options")->toolTip(), QString("options..."));
    }

    // A value typed into an input's box, and where that leaves the variable, the box and the value slider.
    void valueToSlider_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("before");
        QTest::addColumn<double>("typed");
        QTest::addColumn<double>("kept");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("color");

        // The slider runs 0 to 1000 at the default resolution, so 2.5 in [0, 10] sits at 250. A
        // value beyond a limit pins the slider to that end and colours it.
        QTest::newRow("inside") << 0.0 << 10.0 << 1.0 << 2.5 << 2.5 << 250 << int(Plain);
        QTest::newRow("twice the maximum") << 0.0 << 10.0 << 1.0 << 20.0 << 20.0 << 1000 << int(AboveMaximum);
        QTest::newRow("below the minimum") << 0.0 << 10.0 << 1.0 << -5.0 << -5.0 << 0 << int(BelowMinimum);
        QTest::newRow("far above") << 0.0 << 10.0 << 1.0 << 1e300 << 1e300 << 1000 << int(AboveMaximum);
        QTest::newRow("+inf") << 0.0 << 10.0 << 1.0 << kInf << kInf << 1000 << int(AboveMaximum);
        QTest::newRow("-inf") << 0.0 << 10.0 << 1.0 << -kInf << -kInf << 0 << int(BelowMinimum);
        // NaN leaves the slider where the earlier value 5.0 put it, at 500, and greys it.
        QTest::newRow("NaN leaves the slider") << 0.0 << 10.0 << 5.0 << kNaN << kNaN << 500 << int(NotANumber);
        // With zero width, a value equal to the limit sits at 0 and is plain, while 6.0 goes to
        // the maximum end.
        QTest::newRow("zero width at its limit") << 5.0 << 5.0 << 1.0 << 5.0 << 5.0 << 0 << int(Plain);
        QTest::newRow("zero width above") << 5.0 << 5.0 << 1.0 << 6.0 << 6.0 << 1000 << int(AboveMaximum);
        // With either limit infinite there is no finite span to map onto, and the rows expect the
        // slider at 0, uncoloured.
        QTest::newRow("infinite minimum") << -kInf << 10.0 << 1.0 << 3.0 << 3.0 << 0 << int(Plain);
        QTest::newRow("infinite maximum") << 0.0 << kInf << 1.0 << 3.0 << 3.0 << 0 << int(Plain);
    }

    void valueToSlider() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, before);
        QFETCH(double, typed);
        QFETCH(double, kept);
        QFETCH(int, position);
        QFETCH(int, color);

        auto input = makeInput(minimum, maximum, before);
        VariableController view;
        view.setVariable(input.get(), nullptr);
        QSignalSpy changes(&view, &VariableController::valueChanged);
        // Typing goes through the value box alone. Exactly one valueChanged from the controller is
        // expected, with no echo back from the slider.
        view.valueBox()->setValue(typed);

        // The value is kept as typed, even outside the range, infinite or NaN. Only the slider is
        // clamped.
        QVERIFY2(same(input->getValue(), kept), qPrintable(QString::number(input->getValue())));
        QVERIFY(same(view.valueBox()->value(), kept));
        QCOMPARE(changes.count(), 1);
        const QSlider* slider = child<QSlider>(view, "sld_horizontal");
        QCOMPARE(slider->value(), position);
        // The background is filled only in the three coloured states. The Plain case is checked by
        // this line alone.
        QCOMPARE(slider->autoFillBackground(), color != Plain);
        const QColor window = slider->palette().color(QPalette::Window);
        switch (color) {
            case AboveMaximum:
                QCOMPARE(window, ovqt::Operation::maximumColor().darker(128));
                break;
            case BelowMinimum:
                QCOMPARE(window, ovqt::Operation::minimumColor().darker(128));
                break;
            case NotANumber:
                QCOMPARE(window, ovqt::Operation::greyColor(204).lighter(102));
                break;
            default:
                break;
        }
    }

    // A move of the value slider, and the value it gives the box and the variable.
    void sliderToValue_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("before");
        QTest::addColumn<int>("position");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("emitted");

        // A slider position p maps to minimum + p / 1000 × width, so 250 gives 2.5.
        QTest::newRow("inside") << 0.0 << 10.0 << 0.0 << 250 << 2.5 << 1;
        QTest::newRow("to the maximum") << 0.0 << 10.0 << 0.0 << 1000 << 10.0 << 1;
        // At the maximum end, a value already above the range is kept. That move leaves the value
        // alone and emits nothing.
        QTest::newRow("maximum end keeps a value above") << 0.0 << 10.0 << 20.0 << 1000 << 20.0 << 0;
        QTest::newRow("minimum end keeps a value below") << 0.0 << 10.0 << -5.0 << 0 << -5.0 << 0;
        // Moving from a value below the range to the maximum end sets the maximum itself, 10.
        QTest::newRow("maximum end from below") << 0.0 << 10.0 << -5.0 << 1000 << 10.0 << 1;
        // With zero width, every position gives the single limit, even from a NaN start.
        QTest::newRow("zero width gives its limit") << 5.0 << 5.0 << kNaN << 700 << 5.0 << 1;
        // With an infinite minimum, every position tested yields NaN. With an infinite maximum,
        // position 0 yields NaN and position 1 yields +inf.
        QTest::newRow("infinite minimum at 0") << -kInf << 10.0 << 3.0 << 0 << kNaN << 1;
        QTest::newRow("infinite minimum inside") << -kInf << 10.0 << 3.0 << 500 << kNaN << 1;
        QTest::newRow("infinite minimum at the end") << -kInf << 10.0 << 3.0 << 1000 << kNaN << 1;
        QTest::newRow("infinite maximum at 0") << 0.0 << kInf << 3.0 << 0 << kNaN << 1;
        QTest::newRow("infinite maximum inside") << 0.0 << kInf << 3.0 << 1 << kInf << 1;
        // On the range 0 to 0.1, position 4 gives 0.0004. That shows as 0.000, the value already
        // held, so no signal is expected from the controller or the box.
        QTest::newRow("rounds to the value shown") << 0.0 << 0.1 << 0.0 << 4 << 0.0 << 0;
    }

    void sliderToValue() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, before);
        QFETCH(int, position);
        QFETCH(double, value);
        QFETCH(int, emitted);

        auto input = makeInput(minimum, maximum, before);
        VariableController view;
        view.setVariable(input.get(), nullptr);
        QSignalSpy changes(&view, &VariableController::valueChanged);
        // The box's own signal is counted too, so a change reported by only one of the two shows
        // up as a count mismatch.
        QSignalSpy boxChanges(view.valueBox(), &ovqt::ScalarSpinBox::valueChanged);
        moveSlider(child<QSlider>(view, "sld_horizontal"), position);

        QVERIFY2(same(view.valueBox()->value(), value), qPrintable(QString::number(view.valueBox()->value())));
        QVERIFY(same(input->getValue(), value));
        QCOMPARE(changes.count(), emitted);
        QCOMPARE(boxChanges.count(), emitted);
    }

    // The settings the view reads, cut to what it can use, and the step of the value box they give.
    void boundedSettings_data() {
        QTest::addColumn<QVariant>("resolution");
        QTest::addColumn<QVariant>("timeFrame");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<int>("sliderMaximum");
        QTest::addColumn<int>("pageStep");
        QTest::addColumn<int>("singleStep");
        QTest::addColumn<double>("boxStep");
        QTest::addColumn<int>("frame");

        // This is the smallest step the box displays. It is the expected step wherever the range
        // gives none usable.
        const double display = ovqt::Operation::decimalStep();
        // The defaults are a resolution of 1000 and a time frame of 200. The page and single steps
        // come out as a twentieth and a hundredth of the resolution: 50 and 10 here, 2 and 0 for a
        // resolution of 50.
        QTest::newRow("defaults") << QVariant() << QVariant() << 0.0 << 10.0 << 1000 << 50 << 10 << 0.1 << 200;
        QTest::newRow("resolution 50") << QVariant(50) << QVariant(300) << 0.0 << 10.0 << 50 << 2 << 0 << display
                                       << 300;
        // A resolution of 0 or less is raised to 1, which makes both steps 0. Time frames are held
        // within 10 to 10000, as the 10^9 and 3 rows show.
        QTest::newRow("resolution 0, frame 10^9")
            << QVariant(0) << QVariant(1000000000) << 0.0 << 10.0 << 1 << 0 << 0 << display << 10000;
        QTest::newRow("negative resolution, tiny frame")
            << QVariant(-5) << QVariant(3) << 0.0 << 10.0 << 1 << 0 << 0 << display << 10;
        // Settings that are not numbers fall back to the defaults, the same as no settings at all.
        QTest::newRow("no numbers") << QVariant("many") << QVariant("long") << 0.0 << 10.0 << 1000 << 50 << 10 << 0.1
                                    << 200;
        // An infinite or undefined range, or one as narrow as 0.01, gives the box the display step
        // instead of a step drawn from the range.
        QTest::newRow("infinite range") << QVariant() << QVariant() << -kInf << kInf << 1000 << 50 << 10 << display
                                        << 200;
        QTest::newRow("undefined range") << QVariant() << QVariant() << kInf << kInf << 1000 << 50 << 10 << display
                                         << 200;
        QTest::newRow("step below a display step")
            << QVariant() << QVariant() << 0.0 << 0.01 << 1000 << 50 << 10 << display << 200;
    }

    void boundedSettings() {
        QFETCH(QVariant, resolution);
        QFETCH(QVariant, timeFrame);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(int, sliderMaximum);
        QFETCH(int, pageStep);
        QFETCH(int, singleStep);
        QFETCH(double, boxStep);
        QFETCH(int, frame);

        // Only valid variants are written, so the other rows run on the settings init just reset.
        if (resolution.isValid()) ovqt::Settings().setValue("GraphicVariable/sliderResolution", resolution);
        if (timeFrame.isValid()) ovqt::Settings().setValue("GraphicVariable/timeFrame", timeFrame);
        auto input = makeInput(minimum, maximum, kNaN);
        VariableController view;
        view.setVariable(input.get(), nullptr);

        for (const char* name : {"sld_horizontal", "sld_vertical"}) {
            const QSlider* slider = child<QSlider>(view, name);
            QCOMPARE(slider->minimum(), 0);
            QCOMPARE(slider->maximum(), sliderMaximum);
            QCOMPARE(slider->pageStep(), pageStep);
            QCOMPARE(slider->singleStep(), singleStep);
        }
        QVERIFY2(same(view.valueBox()->singleStep(), boxStep),
                 qPrintable(QString::number(view.valueBox()->singleStep())));
        // The time frame is read from the time view, which exists only once the OverTime view is
        // shown.
        view.setView(VariableController::OverTime);
        QCOMPARE(view.timeView()->timeFrame(), frame);
        // With no resolution set, the default of 1000 is expected to have been written back into
        // the settings text.
        if (!resolution.isValid()) QVERIFY(ovqt::test::settingsText().contains("sliderResolution=1000"));
    }

    void bindingRoundsAndSignalsOnce() {
        // Limits and value carry five decimals, so the rounding on binding is visible.
        auto input = std::make_unique<ov::InputVariable>("x", 0.12345, 9.87654);
        input->addTerm(new ov::Triangle("t", 0, 5, 10));
        input->setValue(1.23456);
        VariableController view;
        QSignalSpy variableChanges(&view, &VariableController::changedVariable);
        QSignalSpy viewChanges(&view, &VariableController::changedView);
        QSignalSpy valueChanges(&view, &VariableController::valueChanged);
        QSignalSpy sceneUpdates(&view, &VariableController::updateScene);
        view.setVariable(input.get(), nullptr);

        QCOMPARE(variableChanges.count(), 1);
        QCOMPARE(viewChanges.count(), 1);
        QCOMPARE(valueChanges.count(), 0);
        QVERIFY(sceneUpdates.count() >= 1);
        // Binding rounds the variable itself to three decimals: 0.12345 becomes 0.123, 9.87654
        // becomes 9.877 and 1.23456 becomes 1.235. None of this counts as a value change.
        QCOMPARE(input->getMinimum(), 0.123);
        QCOMPARE(input->getMaximum(), 9.877);
        QCOMPARE(input->getValue(), 1.235);
        QCOMPARE(child<QLabel>(view, "lbl_name")->text(), QString("x"));
        QCOMPARE(view.valueBox()->toolTip(), QString("input value"));
        QCOMPARE(child<QToolButton>(view, "btn_actions")->toolTip(), QString("actions on input variable..."));
        QVERIFY(child<QSlider>(view, "sld_horizontal")->isEnabled());
        QVERIFY(!view.valueBox()->isReadOnly());
        QVERIFY(child<QLabel>(view, "lbl_description")->text().startsWith(QString::fromUtf8("\u03bc(x) = ")));
    }

    void outputRefresh() {
        ov::OutputVariable output("y", 0, 1);
        output.addTerm(new ov::Triangle("low", 0, 0.25, 0.5));
        output.addTerm(new ov::Triangle("high", 0.5, 0.75, 1));
        // With no defuzzifier yet, the default value 0.25 is what the box shows, and the
        // defuzzifier combo is empty.
        output.setDefaultValue(0.25);
        output.setAggregation(new ov::Maximum);
        VariableController view;
        view.setVariable(&output, nullptr);
        const QComboBox* aggregation = child<QComboBox>(view, "cbx_aggregation");
        const QComboBox* defuzzifier = child<QComboBox>(view, "cbx_defuzzifier");
        QCOMPARE(aggregation->currentText(), QString("Maximum"));
        QCOMPARE(defuzzifier->currentText(), QString());
        QVERIFY(child<QFrame>(view, "frm_fuzzyOperators")->isVisibleTo(&view));
        // An output's value is computed, not typed, so the box is read-only with no buttons and
        // the value slider is disabled.
        QVERIFY(view.valueBox()->isReadOnly());
        QCOMPARE(view.valueBox()->buttonSymbols(), QAbstractSpinBox::NoButtons);
        QVERIFY(!child<QSlider>(view, "sld_horizontal")->isEnabled());

        const ov::Minimum implication;
        // Term "high" is added to the fuzzy output at degree 0.7777. Without a defuzzifier, the
        // refresh reports a defuzzifier error and falls back to the default 0.25, shown as
        // "0.250".
        output.fuzzyOutput()->addTerm(output.getTerm(1), 0.7777, &implication);
        view.updateVariable();
        const ovqt::ScalarSpinBox* box = view.valueBox();
        QVERIFY2(box->toolTip().contains("[defuzzifier error]"), qPrintable(box->toolTip()));
        QCOMPARE(box->palette().color(QPalette::Base), ovqt::Operation::redColor());
        QCOMPARE(box->palette().color(QPalette::Inactive, QPalette::Text), QColor(Qt::white));
        QCOMPARE(box->palette().color(QPalette::Disabled, QPalette::Text), QColor(Qt::white));
        QVERIFY(!box->autoFillBackground());
        QCOMPARE(box->value(), 0.25);
        QCOMPARE(output.getValue(), 0.25);
        QCOMPARE(box->text(), QString("0.250"));

        // Centroid with a resolution of 100 over the symmetric triangle 0.5-0.75-1 gives about
        // 0.75, so the check allows an error of 1e-3.
        output.setDefuzzifier(new ov::Centroid(100));
        view.updateVariable();
        QCOMPARE(box->toolTip(), QString("defuzzified output value"));
        QCOMPARE(box->palette().color(QPalette::Base),
                 child<QFrame>(view, "mainframe")->palette().color(QPalette::Base));
        QVERIFY(box->autoFillBackground());
        QVERIFY(std::abs(box->value() - 0.75) < 1e-3);
        // The fuzzy output's membership at the value, truncated rather than rounded.
        QCOMPARE(child<QSlider>(view, "sld_vertical")->value(), 777);

        // The description shows one text behind a link, the other after a click on it; the tool tip both.
        QLabel* description = child<QLabel>(view, "lbl_description");
        // The link colour is the selected colour darkened by 178, the same string both description
        // texts begin with.
        const QString link = "<a href='#' style='color:" + ovqt::Operation::selectedColor().darker(178).name() + "'>";
        QVERIFY(view.isFuzzyOutputShown());
        QCOMPARE(description->text(),
                 link + QString::fromUtf8("\u1ef9</a> = ") + QString::fromStdString(output.fuzzyOutputValue()));
        QVERIFY(description->toolTip().contains(QString::fromUtf8("\u1ef9 = ")));
        QVERIFY(description->toolTip().contains(QString::fromUtf8("\u03bc(y) = ")));
        // Each click on the link toggles the label between the fuzzy output and the membership at
        // the value. Two clicks return to the fuzzy output.
        emit description->linkActivated("#");
        QVERIFY(!view.isFuzzyOutputShown());
        QCOMPARE(description->text(), link + QString::fromUtf8("\u03bc(y)</a> = ") +
                                          QString::fromStdString(output.fuzzify(output.getValue())));
        emit description->linkActivated("#");
        QVERIFY(description->text().startsWith(link + QString::fromUtf8("\u1ef9</a>")));
    }

    void outputFromEngine() {
        auto engine = allFeatures();
        engine->getInputVariable("alpha")->setValue(2.5);
        engine->getInputVariable("beta")->setValue(0.0);
        ov::OutputVariable* output = engine->getOutputVariable("o_centroid");
        VariableController view;
        view.setVariable(output, engine.get());
        engine->process();
        view.updateVariable();
        // The box holds the output rounded to three decimals, so the expected value is rounded the
        // same way.
        QCOMPARE(view.valueBox()->value(), std::round(output->getValue() * 1000) / 1000);
        QVERIFY(!std::isnan(output->getValue()));
        QCOMPARE(view.valueBox()->toolTip(), QString("defuzzified output value"));
        QCOMPARE(child<QComboBox>(view, "cbx_defuzzifier")->currentText(), QString("Centroid"));
    }

    void termNamesAreNotMarkup() {
        auto input = makeInput(0, 10, 5);
        input->getTerm(0)->setName("<b>t");
        VariableController view;
        view.setVariable(input.get(), nullptr);
        // A term name with markup appears escaped in the description, so "<b>t" is shown as its
        // characters and not as bold.
        QVERIFY(child<QLabel>(view, "lbl_description")->text().contains("&lt;b&gt;t"));
    }

    // The views a variable offers and the one it opens in.
    void views_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("mode");

        // Each row gives the name, the mask of views offered, the view opened in and the graph
        // mode it opens with. The empty name stands for the constants-only variable built below.
        QTest::newRow("triangles and company") << "alpha" << 11 << int(VariableController::Integral) << 1;
        QTest::newRow("curves, linear and formula") << "beta" << 15 << int(VariableController::Integral) << 1;
        QTest::newRow("no terms") << "gamma" << 15 << int(VariableController::Integral) << 1;
        QTest::newRow("weighted average") << "o_wavg" << 11 << int(VariableController::Cardinal) << 3;
        QTest::newRow("weighted sum") << "o_wsum" << 15 << int(VariableController::Cardinal) << 3;
        QTest::newRow("integral output") << "o_centroid" << 11 << int(VariableController::Integral) << 1;
        QTest::newRow("only constants") << "" << 14 << int(VariableController::Cardinal) << 3;
    }

    void views() {
        QFETCH(QString, name);
        QFETCH(int, mask);
        QFETCH(int, view);
        QFETCH(int, mode);

        auto engine = allFeatures();
        ov::Variable* variable = nullptr;
        if (name.isEmpty()) {
            // The constants-only variable is added to the engine, so it is set up the same way as
            // the variables read from the fixture.
            auto* constants = new ov::InputVariable("k", 0, 1);
            constants->addTerm(new ov::Constant("a", 0.25));
            constants->addTerm(new ov::Constant("b", 0.75));
            engine->addInputVariable(constants);
            variable = constants;
        } else if (engine->hasInputVariable(name.toStdString())) {
            variable = engine->getInputVariable(name.toStdString());
        } else {
            variable = engine->getOutputVariable(name.toStdString());
        }
        VariableController controller;
        controller.setVariable(variable, engine.get());
        QCOMPARE(controller.availableViews(), mask);
        // The stored mask and a fresh computation must agree right after setVariable.
        QCOMPARE(controller.computeAvailableViews(), mask);
        QCOMPARE(controller.view(), view);
        QVERIFY(controller.graphicVariable() != nullptr);
        QCOMPARE(controller.graphicVariable()->mode(), mode);
        QCOMPARE(controller.graphicVariable()->variable(), variable);

        // A narrower mask leaves the current view alone.
        controller.setAvailableViews(VariableController::OverTime);
        QCOMPARE(controller.view(), view);
        QCOMPARE(controller.defaultView(),
                 name.startsWith("o_w") ? int(VariableController::Cardinal) : int(VariableController::OverTime));
    }

    // A limit typed near the largest double: the graph places nothing that has no finite place on the scene,
    // where the outline's round joins and the bars' rounded corners would become NaN arcs, and draws the rest.
    void hugeTypedRangeDrawsNoNaN_data() {
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("maximum");
        QTest::addColumn<QString>("typed");
        // The terms whose fill covers a good part of the graph; the other ramp of a curve is a sliver at an edge.
        QTest::addColumn<QStringList>("shown");
        // Each row gives the view, which limit box to type into, the huge value and the terms
        // expected to fill over a tenth of the graph.
        QTest::newRow("integral, maximum")
            << int(VariableController::Integral) << true << "1e308" << QStringList{"rising"};
        QTest::newRow("integral, minimum")
            << int(VariableController::Integral) << false << "-1e308" << QStringList{"falling"};
        QTest::newRow("ordinal, minimum")
            << int(VariableController::Ordinal) << false << "-1.5e308" << QStringList{"falling", "rising"};
    }
    void hugeTypedRangeDrawsNoNaN() {
        QFETCH(int, view);
        QFETCH(bool, maximum);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        // Ramps stay up beyond the range, one on each side, so their outlines span whatever range is typed.
        const auto input = std::make_unique<ov::InputVariable>("x", 0.0, 10.0);
        // The falling and rising ramps stay at full membership beyond 0 and 10 respectively, so
        // each outline stretches across whatever limit is typed.
        input->addTerm(new ov::Ramp("falling", 10.0, 0.0));
        input->addTerm(new ov::Ramp("rising", 0.0, 10.0));
        input->setValue(5.0);
        VariableController controller;
        // The view is sized and shown so the viewport has a real area for the pixel count and the
        // pictures are actually painted.
        controller.resize(400, 300);
        controller.setVariable(input.get(), nullptr);
        controller.setView(view);
        controller.show();
        QVERIFY(QTest::qWaitForWindowExposed(&controller));
        QVERIFY(controller.graphicVariable()->isVisible());

        ovqt::ScalarSpinBox* box = maximum ? controller.maximumBox() : controller.minimumBox();
        painterWarnings.clear();
        // The handler is in place only while typing, repainting and grabbing. It is restored
        // before the checks so their output goes through the previous handler.
        const QtMessageHandler previous = qInstallMessageHandler(collectPainterWarnings);
        box->setFocus();
        box->selectAll();
        // The whole text is selected first, so the typed value replaces the old limit, and Return
        // commits it as a user would.
        QTest::keyClicks(box, typed);
        QTest::keyClick(box, Qt::Key_Return);
        // Pending events are processed so the new range is drawn before the grab.
        QCoreApplication::processEvents();
        const QImage picture = controller.grab().toImage();
        qInstallMessageHandler(previous);
        // The limit must hold exactly the typed double, with no three-decimal rounding at this
        // size.
        QCOMPARE(maximum ? input->getMaximum() : input->getMinimum(), typed.toDouble());
        QVERIFY2(painterWarnings.isEmpty(), qPrintable(painterWarnings.join("\n")));
        QVERIFY(!picture.isNull());
        // Drawn all the same.
        const QSize graph = controller.graphicVariable()->viewport()->size();
        for (const QString& term : shown) {
            const int filled = termPixels(picture, controller, term);
            // A term passes when more than a tenth of the viewport's pixels show its fill. For
            // example, a 300 × 200 viewport needs over 6000.
            QVERIFY2(
                filled > graph.width() * graph.height() / 10,
                qPrintable(
                    QString("%1: %2 pixels of %3 x %4").arg(term).arg(filled).arg(graph.width()).arg(graph.height())));
        }
    }

    void overTimeRearranges() {
        auto engine = allFeatures();
        ov::InputVariable* alpha = engine->getInputVariable("alpha");
        VariableController view;
        view.resize(507, 373);
        view.setVariable(alpha, engine.get());
        QSignalSpy viewChanges(&view, &VariableController::changedView);
        QSignalSpy variableChanges(&view, &VariableController::changedVariable);
        QSlider* valueSlider = child<QSlider>(view, "sld_horizontal");
        QSlider* membershipSlider = child<QSlider>(view, "sld_vertical");

        // One changedView and one changedVariable are expected. The graph is replaced by a time
        // view spanning the variable's 0 to 10 range.
        view.setView(VariableController::OverTime);
        QCOMPARE(viewChanges.count(), 1);
        QCOMPARE(variableChanges.count(), 1);
        QVERIFY(view.timeView() != nullptr);
        QVERIFY(view.graphicVariable() == nullptr);
        QCOMPARE(view.timeView()->minimum(), 0.0);
        QCOMPARE(view.timeView()->maximum(), 10.0);
        QCOMPARE(view.timeView()->backgroundColor(), ovqt::Operation::minimumColor());
        // In OverTime the value box moves to the vertical value frame, the horizontal frames hide,
        // and the two sliders trade orientation and parent frames.
        QCOMPARE(view.valueBox()->parentWidget(), child<QFrame>(view, "frm_vvalue"));
        QVERIFY(view.valueBox()->isVisibleTo(&view));
        QVERIFY(child<QFrame>(view, "frm_hminimum")->isHidden());
        QVERIFY(child<QFrame>(view, "frm_hmaximum")->isHidden());
        QVERIFY(child<QFrame>(view, "frm_hvalue")->isHidden());
        QVERIFY(!child<QFrame>(view, "frm_vvalue")->isHidden());
        QCOMPARE(valueSlider->orientation(), Qt::Vertical);
        QCOMPARE(valueSlider->parentWidget(), child<QFrame>(view, "frm_vslider"));
        QCOMPARE(membershipSlider->orientation(), Qt::Horizontal);
        QCOMPARE(membershipSlider->parentWidget(), child<QFrame>(view, "frm_hslider"));
        // The membership slider starts at its maximum in the time view.
        QCOMPARE(membershipSlider->value(), membershipSlider->maximum());

        // Values go into the plot, and the slider maps onto its shown range.
        view.valueBox()->setValue(5);
        // The value slider now maps onto the plot's range of 0 to 10, so 5 sits at 500.
        QCOMPARE(valueSlider->value(), 500);

        // Switching back to Integral rebuilds a graph and puts every widget back in its first
        // place, on a white scene.
        view.setView(VariableController::Integral);
        QVERIFY(view.graphicVariable() != nullptr);
        QCOMPARE(view.valueBox()->parentWidget(), child<QFrame>(view, "frm_hvalue"));
        QVERIFY(!child<QFrame>(view, "frm_hminimum")->isHidden());
        QVERIFY(!child<QFrame>(view, "frm_hvalue")->isHidden());
        QVERIFY(child<QFrame>(view, "frm_vvalue")->isHidden());
        QCOMPARE(valueSlider->orientation(), Qt::Horizontal);
        QCOMPARE(valueSlider->parentWidget(), child<QFrame>(view, "frm_hslider"));
        QCOMPARE(membershipSlider->orientation(), Qt::Vertical);
        QCOMPARE(membershipSlider->parentWidget(), child<QFrame>(view, "frm_vslider"));
        QCOMPARE(view.graphicVariable()->scene()->backgroundBrush().color(), QColor(Qt::white));

        // Minimizing hides the graph and the membership slider only.
        view.maximizeVariable(false);
        // Only the view frame and the vertical slider frame hide. The horizontal slider stays for
        // setting the value.
        QVERIFY(child<QFrame>(view, "frm_view")->isHidden());
        QVERIFY(child<QFrame>(view, "frm_vslider")->isHidden());
        QVERIFY(!child<QFrame>(view, "frm_hslider")->isHidden());
        QCOMPARE(child<QToolButton>(view, "btn_minmax")->toolTip(), QString("maximize"));
        QCOMPARE(view.sizePolicy().verticalPolicy(), QSizePolicy::Maximum);
        // The min/max button toggles back, and its tip flips between "maximize" and "minimize".
        child<QToolButton>(view, "btn_minmax")->click();
        QVERIFY(!child<QFrame>(view, "frm_view")->isHidden());
        QCOMPARE(child<QToolButton>(view, "btn_minmax")->toolTip(), QString("minimize"));
    }

    void membershipSlider_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("view");
        QTest::addColumn<int>("position");

        // One triangle 0-5-10: its membership is the highest.
        QTest::newRow("integral") << 1.0 << int(VariableController::Integral) << 200;
        // 1.498 gives a membership of 0.2996, and the row expects 300, not 299.
        QTest::newRow("integral, rounded") << 1.498 << int(VariableController::Integral) << 300;
        QTest::newRow("integral, no membership") << 0.0 << int(VariableController::Integral) << 0;
        // The ordinal and over-time views put the membership slider at 1000 whatever the value.
        QTest::newRow("ordinal") << 1.0 << int(VariableController::Ordinal) << 1000;
        QTest::newRow("over time") << 1.0 << int(VariableController::OverTime) << 1000;
    }

    void membershipSlider() {
        QFETCH(double, value);
        QFETCH(int, view);
        QFETCH(int, position);

        auto input = makeInput(0, 10, kNaN);
        VariableController controller;
        controller.setVariable(input.get(), nullptr);
        controller.setView(view);
        controller.valueBox()->setValue(value);
        QCOMPARE(child<QSlider>(controller, "sld_vertical")->value(), position);
    }

    void selectionSurvivesGraphSwitches() {
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getInputVariable("alpha"), engine.get());
        // The selected index survives switches between the graph views Ordinal and Cardinal, and
        // clearSelection sets it to -1.
        view.graphicVariable()->setSelectedIndex(2);
        view.setView(VariableController::Ordinal);
        QCOMPARE(view.graphicVariable()->selectedIndex(), 2);
        QCOMPARE(view.graphicVariable()->mode(), 2);
        view.setView(VariableController::Cardinal);
        QCOMPARE(view.graphicVariable()->selectedIndex(), 2);
        view.clearSelection();
        QCOMPARE(view.graphicVariable()->selectedIndex(), -1);
        view.graphicVariable()->setSelectedIndex(1);
        // Passing through OverTime removes the graph, so the selection made before it is lost: -1
        // after returning to Integral.
        view.setView(VariableController::OverTime);
        view.setView(VariableController::Integral);
        QCOMPARE(view.graphicVariable()->selectedIndex(), -1);
    }

    void guide_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<int>("view");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("mode");

        // Each row gives the variable, preview or not, the view, whether the guide shows and its
        // mode. A mode of -1 skips the mode check.
        QTest::newRow("input, integral") << "alpha" << false << 1 << true << 0;
        QTest::newRow("input, ordinal") << "alpha" << false << 2 << true << 2;
        QTest::newRow("output, integral") << "o_centroid" << false << 1 << true << 1;
        QTest::newRow("output in preview, integral") << "o_centroid" << true << 1 << true << 0;
        QTest::newRow("output, ordinal") << "o_centroid" << false << 2 << true << 2;
        QTest::newRow("output, cardinal") << "o_wsum" << false << 4 << true << 2;
        // Disabled variables hide the guide and draw the scene grey instead of white.
        QTest::newRow("disabled input") << "gamma" << false << 1 << false << -1;
        QTest::newRow("disabled output") << "o_lom" << false << 2 << false << -1;
    }

    void guide() {
        QFETCH(QString, name);
        QFETCH(bool, preview);
        QFETCH(int, view);
        QFETCH(bool, visible);
        QFETCH(int, mode);

        auto engine = allFeatures();
        ov::Variable* variable = engine->hasInputVariable(name.toStdString())
                                     ? static_cast<ov::Variable*>(engine->getInputVariable(name.toStdString()))
                                     : engine->getOutputVariable(name.toStdString());
        VariableController controller;
        // Preview is set before setVariable, so the guide is built for preview from the start.
        controller.setPreview(preview);
        controller.setVariable(variable, engine.get());
        controller.setView(view);
        const ovqt::GraphicGuide* guide = controller.graphicVariable()->guide();
        QVERIFY(guide != nullptr);
        QCOMPARE(guide->isVisible(), visible);
        if (mode >= 0) QCOMPARE(guide->mode(), mode);
        const QColor background = controller.graphicVariable()->scene()->backgroundBrush().color();
        QCOMPARE(background, visible ? QColor(Qt::white) : ovqt::Operation::greyColor(204));
    }

    void wheelNeverChangesOperators() {
        auto engine = allFeatures();
        VariableController view;
        view.setVariable(engine->getOutputVariable("o_centroid"), engine.get());
        QComboBox* aggregation = child<QComboBox>(view, "cbx_aggregation");
        const int before = aggregation->currentIndex();
        // One wheel notch down, 120 units, over the aggregation combo.
        QWheelEvent down(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                         Qt::NoScrollPhase, false);
        QApplication::sendEvent(aggregation, &down);
        QCOMPARE(aggregation->currentIndex(), before);
        // The combo must neither change nor accept the event, so the wheel can reach whatever lies
        // behind it.
        QVERIFY(!down.isAccepted());

        // An input's value slider takes the wheel and keeps it from the panel behind.
        VariableController input;
        input.setVariable(engine->getInputVariable("alpha"), engine.get());
        QSlider* slider = child<QSlider>(input, "sld_horizontal");
        const int position = slider->value();
        QWheelEvent up(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                       Qt::NoScrollPhase, false);
        QApplication::sendEvent(slider, &up);
        // An input's value slider instead accepts the wheel and moves, which keeps the scroll from
        // reaching the panel behind.
        QVERIFY(up.isAccepted());
        QVERIFY(slider->value() != position);
    }

    void nameToolTipIsTheVariable() {
        auto engine = allFeatures();
        VariableController view;
        view.resize(507, 373);
        view.setVariable(engine->getInputVariable("alpha"), engine.get());
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QLabel* name = child<QLabel>(view, "lbl_name");
        // A tool-tip help event is sent straight to the name label, at a point mapped to global
        // coordinates, as a hover would.
        QHelpEvent help(QEvent::ToolTip, QPoint(2, 2), name->mapToGlobal(QPoint(2, 2)));
        QApplication::sendEvent(name, &help);
        QVERIFY2(QToolTip::text().contains("InputVariable: alpha"), qPrintable(QToolTip::text()));
        QVERIFY(QToolTip::text().contains("\n  term: tri Triangle"));
        // The tip is hidden so it does not linger into later tests.
        QToolTip::hideText();
    }

    // A client that switches the view when a term is picked replaces the graph inside the graph's own mouse
    // press: the old graph must live until its handler has returned.
    void viewReplacedFromItsOwnSignal() {
        ov::InputVariable input("x", 0, 10);
        input.addTerm(new ov::Triangle("t", 0, 5, 10));
        input.setValue(5);
        VariableController view;
        view.resize(507, 373);
        view.setVariable(&input, nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // QPointer turns null when the old graph is deleted, which shows exactly when it went
        // away.
        QPointer<ovqt::GraphicVariable> old(view.graphicVariable());
        old->setSelectable(true);
        QSignalSpy picked(old.data(), &ovqt::GraphicVariable::selectedTerm);
        // Picking a term switches the view from inside the old graph's own signal.
        connect(old.data(), &ovqt::GraphicVariable::selectedTerm, &view,
                [&view](int) { view.setView(VariableController::Ordinal); });
        // Items learn their shape when painted.
        view.grab();

        const QWidget* viewport = old->viewport();
        // The click lands at mid-width, three quarters down, under the triangle 0-5-10 near its
        // peak, so term 0 is picked.
        QTest::mouseClick(old->viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(viewport->width() / 2, viewport->height() * 3 / 4));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().first().toInt(), 0);
        // The old graph is hidden but still alive after the handler returns. It is deleted only
        // once deferred deletes are flushed.
        QVERIFY(!old.isNull());
        QVERIFY(old->isHidden());
        QVERIFY(view.graphicVariable() != old.data());
        // The new graph inherits the pick, index 0.
        QCOMPARE(view.graphicVariable()->selectedIndex(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(old.isNull());
        // The scene updates reach the new graph only.
        QSignalSpy updates(&view, &VariableController::updateScene);
        view.updateVariable();
        // A single update after the switch shows only the new graph answers.
        QCOMPARE(updates.count(), 1);
    }

    void screenshots() {
        auto engine = allFeatures();
        engine->getInputVariable("alpha")->setValue(3.2);
        engine->getInputVariable("beta")->setValue(0.4);
        auto* constants = new ov::InputVariable("k", 0, 1);
        for (double value : {0.2, 0.45, 0.6, 0.9}) {
            // Term names are built from the value × 100 cast to int, which truncates.
            constants->addTerm(new ov::Constant("k" + std::to_string(int(value * 100)), value));
        }
        constants->setValue(0.45);
        engine->addInputVariable(constants);
        struct Shot {
            const char* variable;
            int view;
            const char* name;
        };
        const Shot shots[] = {
            {"alpha", VariableController::Integral, "VariableController-input-integral"},
            {"alpha", VariableController::Ordinal, "VariableController-input-ordinal"},
            {"alpha", VariableController::OverTime, "VariableController-input-overtime"},
            {"o_centroid", VariableController::Integral, "VariableController-output-integral"},
            {"k", VariableController::Cardinal, "VariableController-input-cardinal"},
            {"o_wsum", VariableController::Cardinal, "VariableController-output-cardinal"},
            {"gamma", VariableController::Integral, "VariableController-disabled"},
        };
        for (const Shot& shot : shots) {
            const std::string name = shot.variable;
            ov::Variable* variable = engine->hasInputVariable(name)
                                         ? static_cast<ov::Variable*>(engine->getInputVariable(name))
                                         : engine->getOutputVariable(name);
            // The value is read before the view is bound. It is applied again through the box for
            // inputs so the slider and box show it.
            const double value = variable->getValue();
            VariableController view;
            view.resize(507, 373);
            view.setVariable(variable, engine.get());
            view.setView(shot.view);
            if (engine->hasInputVariable(name)) view.valueBox()->setValue(value);
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            // A few evaluations, so the plot has a line to show.
            for (int i = 0; i < 30; ++i) {
                // In the over-time view the value follows 5 + 4 sin(i/4), from 1 to 9, so the plot
                // has a curve.
                if (shot.view == VariableController::OverTime) view.valueBox()->setValue(5 + 4 * std::sin(i / 4.0));
                // Each pass processes the engine and refreshes the view, so outputs show values
                // computed from the inputs set above.
                engine->process();
                view.updateVariable();
            }
            QCoreApplication::processEvents();
            // saveScreenshot returns the saved path, which must not be empty.
            QVERIFY(!ovqt::test::saveScreenshot(&view, shot.name).isEmpty());
        }

        VariableController minimized;
        minimized.resize(507, 373);
        minimized.setVariable(engine->getInputVariable("alpha"), engine.get());
        // The minimized shot has only the title and the value slider left visible.
        minimized.maximizeVariable(false);
        QVERIFY(QTest::qWaitForWindowExposed(&minimized));
        QCoreApplication::processEvents();
        QVERIFY(!ovqt::test::saveScreenshot(&minimized, "VariableController-minimized").isEmpty());
    }
};

OVQT_TEST_MAIN(VariableControllerTest)
#include "VariableControllerTest.moc"
