// The graph of a variable and its items: what the scene holds, how the terms look, where bars and guide
// stand, the tool-tip texts and the picking of a term with the mouse.
#include "GraphicGuide.h"
#include "GraphicVariable.h"
#include "IntegralItem.h"
#include "Operation.h"
#include "OrdinalItem.h"
#include "Settings.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/TermFactory.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QGraphicsScene>
#include <QImage>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// Quiet NaN. It is the variable's value where a test wants no guide and no degree on the bars, a
// range end that leaves no place for any item, and a guide value that draws nothing.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
// Infinity. It serves as the ends of an unbounded range, where nothing can be drawn, and as a
// guide value that draws no lines.
const double kInf = std::numeric_limits<double>::infinity();

// The scene rectangle of a 400 x 200 graph: its viewport, inside the frame, shrunk by 6 pixels on each side.
const double kLeft = 6;
const double kTop = 6;
// The scene is 386 wide and 186 high. showGraph fails unless the view's scene rectangle equals
// these four values exactly.
const double kRight = 392;
const double kBottom = 192;

// Scene coordinates of a value in [minimum, maximum] and a height in [0, 1].
double X(double v, double minimum = 0, double maximum = 10) {
    // Linear map of the range onto the scene's width. For example, X(5) over 0..10 gives 6 + 386 *
    // 0.5 = 199, and X(2.5) gives 102.5, which the guide rows round to 103. An empty or infinite
    // range gives NaN or infinity here.
    return kLeft + (kRight - kLeft) * (v - minimum) / (maximum - minimum);
}
// Height 0 maps to the bottom edge (192) and 1 to the top (6), so heights grow upward. For
// example, Y(0.5) = 99 and Y(0.25) = 145.5.
double Y(double h) { return kBottom + (kTop - kBottom) * h; }

// A term from its class name and parameter text, as in "Triangle 0 5 10".
ov::Term* makeTerm(const QString& name, const QString& definition) {
    // Splits on single spaces. The first word is the class name for the factory, and the rest are
    // the parameters.
    QStringList words = definition.split(' ');
    // takeFirst removes the class name, so words keeps only the parameter text. The name must be
    // one the term factory can construct.
    ov::Term* term = ov::FactoryManager::instance()->term()->constructObject(words.takeFirst().toStdString());
    term->setName(name.toStdString());
    // A function without a formula stays unloaded: its membership throws.
    if (!words.isEmpty()) term->configure(words.join(' ').toStdString());
    // The caller receives the raw pointer. makeVariable passes each one straight to addTerm.
    return term;
}

// A variable "v" whose terms, named a, b, c ..., are made from the definitions.
std::unique_ptr<ov::Variable> makeVariable(bool output, const QStringList& definitions, double value,
                                           double minimum = 0, double maximum = 10) {
    // The base pointer holds either kind, so callers that need output behaviour cast it back.
    // activate and the tool-tip test do this.
    std::unique_ptr<ov::Variable> variable;
    if (output) {
        variable = std::make_unique<ov::OutputVariable>("v", minimum, maximum);
    } else {
        variable = std::make_unique<ov::InputVariable>("v", minimum, maximum);
    }
    // Term names follow the definition order: 'a' + 0 is "a", then "b", "c" and "d". The scene,
    // pick and menu expectations refer to terms by these letters.
    for (int i = 0; i < definitions.size(); ++i) variable->addTerm(makeTerm(QString(QChar('a' + i)), definitions[i]));
    // The value is set after the terms are added. NaN is used as "no value" by the geometry and
    // centroid tests.
    variable->setValue(value);
    return variable;
}

// One function-local instance serves every activation. The pointer passed to addTerm therefore
// stays valid for the rest of the program, beyond any single variable.
const ov::Minimum& minimumNorm() {
    static const ov::Minimum norm;
    return norm;
}

// Activates the term in the output's fuzzy output, aggregated by the maximum.
void activate(ov::Variable* variable, const ov::Term* term, double degree, bool aggregation = true) {
    // Callers pass only output variables, because the cast result is used without a check.
    auto* output = dynamic_cast<ov::OutputVariable*>(variable);
    // The maximum aggregation is installed only when none exists, so repeated activations share
    // it. Passing aggregation = false leaves the output without one; the "mode 1 output without
    // aggregation" guide row relies on this, and there the guide reaches the top.
    if (aggregation && output->getAggregation() == nullptr) output->setAggregation(new ov::Maximum);
    // Adds an activated term of the given degree to the fuzzy output, with the minimum norm as its
    // implication.
    output->fuzzyOutput()->addTerm(term, degree, &minimumNorm());
}

// A graph of 400 x 200 on a white scene, built as its owner does and shown, so its scene follows its size.
bool showGraph(ovqt::GraphicVariable& view, ov::Variable* variable, int mode, int selected = -1) {
    // 400 x 200 is the size from which the kLeft..kBottom scene rectangle follows once the view is
    // shown.
    view.resize(400, 200);
    // The white background is what inkedPixels, blackPixels and the white-pixel checks compare
    // against.
    view.scene()->setBackgroundBrush(Qt::white);
    // Mode and selection are set before reloadTerms, because the scene is built from them when the
    // terms are loaded. The scene test shows the items reflecting both.
    view.setMode(mode);
    view.setSelectedIndex(selected);
    // Passes the application's current ramp ends, so the ramp() helper gives the same colours the
    // items use.
    view.reloadTerms(variable, ovqt::Operation::minimumColor(), ovqt::Operation::maximumColor());
    view.show();
    // Returns false if the window never became exposed or the scene did not follow the size. Every
    // caller wraps the call in QVERIFY.
    return QTest::qWaitForWindowExposed(&view) &&
           view.sceneRect() == QRectF(QPointF(kLeft, kTop), QPointF(kRight, kBottom));
}

// Opaque term colours, so a picture shows them unmixed with the white behind.
void opaqueColors() {
    // Opacity 255 is set first. Each colour is then given back to its own setter, so pixel checks
    // compare against colours that are not blended with the white behind.
    ovqt::Operation::setOpacity(255);
    ovqt::Operation::setMinimumColor(ovqt::Operation::minimumColor());
    ovqt::Operation::setMaximumColor(ovqt::Operation::maximumColor());
    ovqt::Operation::setSelectedColor(ovqt::Operation::selectedColor());
}

// A bar of the given width whose centre lies at the fraction of the way between the centres of bars at the
// scene's two ends.
QRectF bar(double width, double fraction) {
    // Centres of the leftmost and rightmost possible bars. A bar at fraction 0 starts at kLeft,
    // and one at fraction 1 ends at kRight.
    const double low = kLeft + width / 2;
    const double high = kRight - width / 2;
    // Example: width 10 and fraction 0.7 give low 11 and high 387, so the centre is 11 + 376 * 0.7
    // = 274.2 and the bar spans 269.2 to 279.2 over the full height.
    const double centre = low + (high - low) * fraction;
    return QRectF(QPointF(centre - width / 2, kTop), QPointF(centre + width / 2, kBottom));
}

// The width of each of three bars in the ordinal view.
const double kThirdWidth = kLeft + (kRight - kLeft) / 5;

// Colour at ramp position t between the application's minimum and maximum colours. The scene
// expectations use 0, 127 and 254 for three terms, and 0, 85, 170 and 255 for four ordinal terms.
QColor ramp(int t) {
    return ovqt::Operation::interpolateColor(t, ovqt::Operation::minimumColor(), ovqt::Operation::maximumColor());
}

// Outline colour expected for a fill: darker by QColor's factor 178, with alpha forced to 255 so
// it compares against opaque pixels.
QColor outline(const QColor& fill) {
    QColor result = fill.darker(178);
    result.setAlpha(255);
    return result;
}

// Messages caught while collectWarnings is installed. geometry clears this list before each
// capture.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // Keeps every message other than debug and info, so any warning or critical message printed
    // during a paint fails geometry.
    if (type != QtDebugMsg && type != QtInfoMsg) warnings.append(message);
}

// The pixel of a picture of the whole view that shows the scene point.
QColor pixelAt(const QImage& picture, const ovqt::GraphicVariable& view, const QPointF& scenePoint) {
    // mapFromScene gives viewport coordinates. Adding the viewport's position converts them into
    // the coordinates of a grab of the whole view, frame included.
    return picture.pixelColor(view.mapFromScene(scenePoint) + view.viewport()->pos());
}

// Compares red, green and blue only; alpha is ignored because grabbed pixels are composited. The
// default tolerance of 6 allows for small colour differences in the grabbed pixels.
bool near(const QColor& a, const QColor& b, int tolerance = 6) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// On failure, prints both colours by name. actual is written twice, once for the check and once
// for the message.
#define QVERIFY_COLOR(actual, expected) \
    QVERIFY2(near(actual, expected), qPrintable(QString("%1 is not %2").arg((actual).name(), (expected).name())))

// Whether a pixel of the colour lies within distance pixels of the scene point.
bool colorNear(const QImage& picture, const ovqt::GraphicVariable& view, const QPointF& scenePoint, const QColor& color,
               int distance) {
    // Same conversion as pixelAt. The search covers a (2 * distance + 1) square, which is 25
    // pixels for distance 2.
    const QPoint centre = view.mapFromScene(scenePoint) + view.viewport()->pos();
    for (int dy = -distance; dy <= distance; ++dy) {
        for (int dx = -distance; dx <= distance; ++dx) {
            // Uses a stricter tolerance of 3, because a neighbourhood search would otherwise match
            // nearby blended pixels too easily.
            if (near(picture.pixelColor(centre + QPoint(dx, dy)), color, 3)) return true;
        }
    }
    return false;
}

// Pixels of the scene rectangle that are not white.
int inkedPixels(const QImage& picture, const ovqt::GraphicVariable& view) {
    int count = 0;
    // Samples each pixel centre of the scene rectangle, 386 * 186 points. Any pixel that is not
    // exactly white counts, including blended edges.
    for (int y = int(kTop); y < int(kBottom); ++y) {
        for (int x = int(kLeft); x < int(kRight); ++x) {
            if (pixelAt(picture, view, QPointF(x + 0.5, y + 0.5)) != QColor(Qt::white)) ++count;
        }
    }
    return count;
}

// Dark pixels of the scene rectangle: the guide's, since no term colour is that dark.
int blackPixels(const QImage& picture, const ovqt::GraphicVariable& view) {
    int count = 0;
    // Searches 4 pixels beyond each scene edge, because guide lines for values outside the range
    // stand just past the edges (x = -4 or 402 in the guide rows).
    for (int y = int(kTop) - 4; y < int(kBottom) + 4; ++y) {
        for (int x = int(kLeft) - 4; x < int(kRight) + 4; ++x) {
            const QColor color = pixelAt(picture, view, QPointF(x + 0.5, y + 0.5));
            // Counts a pixel as dark only when all three channels are below 60.
            if (color.red() < 60 && color.green() < 60 && color.blue() < 60) ++count;
        }
    }
    return count;
}

// Every item of the scene, lowest first: by z value, then in the order they were added.
QList<QGraphicsItem*> stackedItems(const ovqt::GraphicVariable& view) {
    QList<QGraphicsItem*> items = view.scene()->items();
    // The sort is by z alone and is stable, so items of equal z keep the relative order that
    // items() returned. Ordinal items all share z 0.
    std::stable_sort(items.begin(), items.end(),
                     [](const QGraphicsItem* a, const QGraphicsItem* b) { return a->zValue() < b->zValue(); });
    return items;
}

// Only the term items, lowest first, with the guide left out. Index 1 in text() is therefore the
// fuzzy-output item, which stacks above the lone term.
QList<ovqt::GraphicTerm*> termItems(const ovqt::GraphicVariable& view) {
    QList<ovqt::GraphicTerm*> result;
    for (QGraphicsItem* item : stackedItems(view)) {
        if (auto* term = dynamic_cast<ovqt::GraphicTerm*>(item)) result << term;
    }
    return result;
}

QList<ovqt::GraphicTerm*> termItemsAt(const ovqt::GraphicVariable& view, const QPointF& scenePoint) {
    QList<ovqt::GraphicTerm*> result;
    // Hit-testing uses each item's shape(), the same shape geometry measures. Results come lowest
    // first.
    for (QGraphicsItem* item : view.scene()->items(scenePoint, Qt::IntersectsItemShape, Qt::AscendingOrder)) {
        if (auto* term = dynamic_cast<ovqt::GraphicTerm*>(item)) result << term;
    }
    return result;
}

// A paint device that only records the points drawn on it, so a test sees even those far off any picture.
class PointRecorder : public QPaintDevice {
public:
    // The engine keeps a back-pointer to this device so drawPoints can append to points.
    PointRecorder() : _engine(this) {}
    ~PointRecorder() override = default;

    // paintEngine is const in QPaintDevice, but the engine must be handed out writable, which is
    // why _engine is mutable.
    QPaintEngine* paintEngine() const override { return &_engine; }

    // Every point the painter passes to the engine, as passed. updateState ignores the state, so
    // no transform is applied to them.
    QList<QPointF> points;

protected:
    // Reports a 400 x 200 device at 96 dpi, the size of the graph. Any other metric is answered
    // with 1.
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
            case PdmWidth:
            case PdmWidthMM:
                return 400;
            case PdmHeight:
            case PdmHeightMM:
                return 200;
            case PdmDepth:
                return 32;
            case PdmDpiX:
            case PdmDpiY:
            case PdmPhysicalDpiX:
            case PdmPhysicalDpiY:
                return 96;
            default:
                return 1;
        }
    }

private:
    // Claims every feature, so the painter hands points over as they are instead of emulating them.
    class Engine : public QPaintEngine {
    public:
        // Claiming AllFeatures stops QPainter from emulating features by converting draw calls
        // into other primitives.
        explicit Engine(PointRecorder* device) : QPaintEngine(QPaintEngine::AllFeatures), _device(device) {}
        // Accepting begin lets a QPainter open on this device. Every call other than drawPoints is
        // discarded.
        bool begin(QPaintDevice* /*device*/) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& /*state*/) override {}
        void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pixmap*/, const QRectF& /*source*/) override {}
        void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
        void drawPolygon(const QPoint* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
        // Records each floating-point point. centroidDot expects the centroid dot to be the only
        // point drawn.
        void drawPoints(const QPointF* points, int count) override {
            for (int i = 0; i < count; ++i) _device->points << points[i];
        }
        // Integer points are converted and recorded in the same list.
        void drawPoints(const QPoint* points, int count) override {
            for (int i = 0; i < count; ++i) _device->points << QPointF(points[i]);
        }
        // User marks a custom engine type.
        Type type() const override { return QPaintEngine::User; }

    private:
        PointRecorder* _device;
    };

    // mutable because paintEngine() is const yet returns a pointer through which painting changes
    // the engine.
    mutable Engine _engine;
};

// Answers the next pop-up menu: records its entries ("-" for a separator), then picks the entry of that text,
// or presses Escape for an empty text.
class MenuAnswer : public QObject {
public:
    explicit MenuAnswer(const QString& pick) : _pick(pick) {
        // Polls every 10 ms. Timers fire in whatever event loop the thread is running, including
        // the one a pop-up menu runs while it is open.
        connect(&_timer, &QTimer::timeout, this, &MenuAnswer::poll);
        _timer.start(10);
    }

    QStringList entries;
    bool headerBold = false;
    bool headerEnabled = true;

private:
    void poll() {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // Returns quietly until a visible pop-up menu is active. If none ever appears, entries
        // stays empty, which the pick tests check.
        if (menu == nullptr || !menu->isVisible()) return;
        // Stops at the first menu, so only one menu is answered per object.
        _timer.stop();
        const QList<QAction*> actions = menu->actions();
        // Records separators as "-" and everything else by its text, in menu order.
        for (QAction* action : actions) entries << (action->isSeparator() ? "-" : action->text());
        if (!actions.isEmpty()) {
            // The first action is treated as the header. A weight equal to 75 counts as bold here.
            headerBold = actions.first()->font().weight() == 75;
            headerEnabled = actions.first()->isEnabled();
        }
        // An empty pick means the test expects the menu to be dismissed with Escape.
        if (_pick.isEmpty()) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        for (QAction* action : actions) {
            if (action->text() == _pick) {
                // The entry is made active and then triggered with Return, the way a keyboard user
                // would choose it.
                menu->setActiveAction(action);
                QTest::keyClick(menu, Qt::Key_Return);
                return;
            }
        }
        // No entry has the wanted text, so the menu is closed without a choice.
        menu->close();
    }

    QString _pick;
    // Owned by value, so it stops when the answer object goes out of scope at the end of the test.
    QTimer _timer;
};

}  // namespace

class GraphicVariableTest : public QObject {
    Q_OBJECT
private slots:
    // Each test function starts from reset settings, so values written by guideSettings and
    // termResolution cannot leak into later tests.
    void init() { ovqt::test::resetSettings(); }
    // Hides any tool tip left by toolTipFollowsTheMouse before the next test.
    void cleanup() { QToolTip::hideText(); }

    // Each item as "kind z colour term", lowest first; the expected colours are named by their ramp position
    // ("t127"), "selected" or "maximum".
    void scene_data() {
        // Graph mode: 0 creates no items and no guide, 1 creates integral items, 2 ordinal bars
        // and 3 cardinal bars.
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("output");
        QTest::addColumn<int>("terms");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("horizontal");
        // Mode 0 leaves the scene empty, even with three terms.
        QTest::newRow("mode 0") << 0 << false << 3 << -1 << QStringList() << false;
        // Even with no terms, modes 1 to 3 keep the guide. Its z is twice the term count: 0 here,
        // 6 for three terms and 8 for four.
        QTest::newRow("no terms") << 1 << false << 0 << -1 << QStringList{"Guide 0"} << true;
        // Integral items stack at z 0, 1 and 2 in term order, and take ramp colours at 0, 127 and
        // 254.
        QTest::newRow("three integral") << 1 << false << 3 << -1
                                        << QStringList{"Integral 0 t0 a", "Integral 1 t127 b", "Integral 2 t254 c",
                                                       "Guide 6"}
                                        << true;
        // Ordinal bars all share z 0 and carry their term index, and four terms spread the ramp
        // over 0, 85, 170 and 255.
        QTest::newRow("four ordinal") << 2 << false << 4 << -1
                                      << QStringList{"Ordinal 0 t0 a #0", "Ordinal 0 t85 b #1", "Ordinal 0 t170 c #2",
                                                     "Ordinal 0 t255 d #3", "Guide 8"}
                                      << false;
        // Cardinal bars carry index -1 in place of an ordinal position.
        QTest::newRow("four cardinal") << 3 << false << 4 << -1
                                       << QStringList{"Ordinal 0 t0 a #-1", "Ordinal 0 t85 b #-1",
                                                      "Ordinal 0 t170 c #-1", "Ordinal 0 t255 d #-1", "Guide 8"}
                                       << false;
        // A lone term gets the application's maximum colour, whatever pair of colours reloadTerms
        // was given.
        QTest::newRow("lone integral") << 1 << false << 1 << -1 << QStringList{"Integral 0 maximum a", "Guide 2"}
                                       << true;
        QTest::newRow("lone cardinal") << 3 << false << 1 << -1 << QStringList{"Ordinal 0 maximum a #-1", "Guide 2"}
                                       << false;
        // The selected term b is lifted to z 3, above the others, and painted in the selected
        // colour. a and c keep z 0 and 2.
        QTest::newRow("selected integral")
            << 1 << false << 3 << 1
            << QStringList{"Integral 0 t0 a", "Integral 2 t254 c", "Integral 3 selected b", "Guide 6"} << true;
        // In ordinal mode, the selected bar keeps z 0 and its index. Only its colour changes.
        QTest::newRow("selected ordinal")
            << 2 << false << 3 << 2
            << QStringList{"Ordinal 0 t0 a #0", "Ordinal 0 t127 b #1", "Ordinal 0 selected c #2", "Guide 6"} << false;
        // An output in integral mode gains one more item, the fuzzy output named after the
        // variable, at z 3 in the selected colour. The guide's z stays twice the term count.
        QTest::newRow("output integral") << 1 << true << 3 << -1
                                         << QStringList{"Integral 0 t0 a", "Integral 1 t127 b", "Integral 2 t254 c",
                                                        "Integral 3 selected v", "Guide 6"}
                                         << true;
        // In ordinal mode, an output shows no fuzzy-output item.
        QTest::newRow("output ordinal") << 2 << true << 3 << -1
                                        << QStringList{"Ordinal 0 t0 a #0", "Ordinal 0 t127 b #1",
                                                       "Ordinal 0 t254 c #2", "Guide 6"}
                                        << false;
    }
    void scene() {
        QFETCH(int, mode);
        QFETCH(bool, output);
        QFETCH(int, terms);
        QFETCH(int, selected);
        QFETCH(QStringList, expected);
        QFETCH(bool, horizontal);
        QStringList definitions;
        // Every term is the same triangle, because only stacking, colour, index and name are
        // compared.
        for (int i = 0; i < terms; ++i) definitions << "Triangle 0 5 10";
        const auto variable = makeVariable(output, definitions, 5);
        // Colours of their own, so the lone term's maximum colour is the application's, not the one passed.
        const QColor from(10, 20, 250, 200);
        const QColor to(250, 120, 0, 100);
        // The view is never shown. reloadTerms alone builds the scene.
        ovqt::GraphicVariable view(nullptr);
        view.setMode(mode);
        view.setSelectedIndex(selected);
        view.reloadTerms(variable.get(), from, to);

        QStringList actual;
        for (QGraphicsItem* item : stackedItems(view)) {
            const QString z = QString::number(item->zValue());
            if (auto* term = dynamic_cast<ovqt::GraphicTerm*>(item)) {
                // Every GraphicTerm that is not an IntegralItem is reported as "Ordinal", so
                // cardinal bars appear under that word too.
                QString line = QString(dynamic_cast<ovqt::IntegralItem*>(item) ? "Integral" : "Ordinal") + " " + z +
                               " " + term->color().name(QColor::HexArgb) + " " +
                               QString::fromStdString(term->term()->getName());
                if (auto* ordinal = dynamic_cast<ovqt::OrdinalItem*>(item)) {
                    line += " #" + QString::number(ordinal->ordinalIndex());
                }
                actual << line;
            } else if (dynamic_cast<ovqt::GraphicGuide*>(item)) {
                actual << "Guide " + z;
            }
        }
        for (QString& line : expected) {
            QStringList words = line.split(' ');
            // Guide lines have no colour word and stay as they are.
            if (words.size() < 3) continue;
            QColor color;
            if (words[2] == "selected") {
                color = ovqt::Operation::selectedColor();
            } else if (words[2] == "maximum") {
                color = ovqt::Operation::maximumColor();
            } else {
                // For example, "t127" becomes interpolateColor(127, from, to), using the colours
                // passed to reloadTerms rather than the application's.
                color = ovqt::Operation::interpolateColor(words[2].mid(1).toInt(), from, to);
            }
            words[2] = color.name(QColor::HexArgb);
            line = words.join(' ');
        }
        QCOMPARE(actual, expected);
        // A guide exists exactly when the mode is not 0. Its horizontal line is on by default only
        // in integral mode.
        QCOMPARE(view.guide() != nullptr, mode != 0);
        if (view.guide() != nullptr) {
            QVERIFY(view.guide()->isVertical());
            QCOMPARE(view.guide()->isHorizontal(), horizontal);
        }
        // A null variable changes nothing.
        view.reloadTerms(nullptr, from, to);
        // The item count is unchanged after the null reload, and the previous variable is still
        // attached.
        QCOMPARE(view.scene()->items().size(), expected.size());
        QCOMPARE(view.variable(), variable.get());
    }

    void guideSettings() {
        // The two settings are set to false. The loop below shows that each affects only its own
        // kind of variable: an input loses its vertical line, and an output loses its horizontal
        // one.
        ovqt::Settings().setValue("GraphicVariable/inputVerticalGuide", false);
        ovqt::Settings().setValue("GraphicVariable/outputHorizontalGuide", false);
        for (const bool output : {false, true}) {
            const auto variable = makeVariable(output, {"Triangle 0 5 10"}, 5);
            ovqt::GraphicVariable view(nullptr);
            view.setMode(1);
            view.reloadTerms(variable.get(), Qt::yellow, Qt::red);
            QCOMPARE(view.guide()->isVertical(), output);
            QCOMPARE(view.guide()->isHorizontal(), !output);
        }
    }

    void integralPicture() {
        opaqueColors();
        // The three triangles peak at 2.5, 5 and 7.5. The value 8.75 puts the input's guide at
        // X(8.75) = 343.8, away from every sampled point.
        const auto variable =
            makeVariable(false, {"Triangle 0 2.5 5", "Triangle 2.5 5 7.5", "Triangle 5 7.5 10"}, 8.75);
        ovqt::GraphicVariable view(nullptr);
        QVERIFY(showGraph(view, variable.get(), 1));
        const QImage picture = view.grab().toImage();
        ovqt::test::saveScreenshot(&view, "GraphicVariable-integral");

        const int positions[] = {0, 127, 254};
        for (int i = 0; i < 3; ++i) {
            const double peak = 2.5 * (i + 1);
            const QColor fill = ramp(positions[i]);
            // At the peak, only that triangle reaches 0.9, because each neighbour is 0 at this
            // value, so the pixel shows its fill alone.
            QVERIFY_COLOR(pixelAt(picture, view, QPointF(X(peak), Y(0.9))), fill);
            // The baseline of each curve's outline, where no later curve lies over it.
            QVERIFY_COLOR(pixelAt(picture, view, QPointF(X(peak - 1.5), kBottom - 0.8)), outline(fill));
            // The centroid of a triangle stands at its peak's value and a third of its height.
            QVERIFY2(colorNear(picture, view, QPointF(X(peak), Y(1.0 / 3)), outline(fill), 2), qPrintable(fill.name()));
            // At 0.6 of the peak's height, the outline colour must be absent, so the mark seen
            // above sits at the centroid alone.
            QVERIFY(!colorNear(picture, view, QPointF(X(peak), Y(0.6)), outline(fill), 2));
        }
        // At 9.9 every curve is far below 0.9, and at 1.25 the first triangle reaches only 0.5, so
        // both points stay white.
        QCOMPARE(pixelAt(picture, view, QPointF(X(9.9), Y(0.9))), QColor(Qt::white));
        QCOMPARE(pixelAt(picture, view, QPointF(X(1.25), Y(0.9))), QColor(Qt::white));
    }

    void ordinalPicture() {
        opaqueColors();
        const auto variable = makeVariable(true, {"Triangle 0 2.5 5", "Triangle 2.5 5 7.5", "Triangle 5 7.5 10"}, 2.5);
        // a is activated to 0.25 and b to 0.75, while c stays at degree 0. The bars show each
        // degree in the selected colour.
        activate(variable.get(), variable->getTerm(0), 0.25);
        activate(variable.get(), variable->getTerm(1), 0.75);
        ovqt::GraphicVariable view(nullptr);
        QVERIFY(showGraph(view, variable.get(), 2));
        // Guide mode 2 draws the vertical line at 2.5, X = 102.5, which lies in the white gap
        // between bar a (6 to 89.2) and bar b.
        view.guide()->setMode(2);
        const QImage picture = view.grab().toImage();
        ovqt::test::saveScreenshot(&view, "GraphicVariable-ordinal");

        const double centres[] = {bar(kThirdWidth, 0).center().x(), bar(kThirdWidth, 0.5).center().x(),
                                  bar(kThirdWidth, 1).center().x()};
        const double degrees[] = {0.25, 0.75, 0};
        const int positions[] = {0, 127, 254};
        for (int i = 0; i < 3; ++i) {
            if (degrees[i] > 0) {
                // Below the activation degree the bar is painted in the selected colour, and above
                // it in the term's ramp colour.
                QVERIFY_COLOR(pixelAt(picture, view, QPointF(centres[i], Y(degrees[i] - 0.1))),
                              ovqt::Operation::selectedColor());
            }
            QVERIFY_COLOR(pixelAt(picture, view, QPointF(centres[i], Y(degrees[i] + 0.1))), ramp(positions[i]));
        }
        // x = 120 falls in the gap between the first two bars and away from the guide at 102.5.
        QCOMPARE(pixelAt(picture, view, QPointF(120, Y(0.5))), QColor(Qt::white));
    }

    void cardinalPicture() {
        opaqueColors();
        // The range is 0..1, so each constant's value is also its fraction. The value 0.3 puts the
        // guide between the first two bars.
        const auto variable = makeVariable(false, {"Constant 0.2", "Constant 0.5", "Constant 0.7"}, 0.3, 0, 1);
        ovqt::GraphicVariable view(nullptr);
        // Term b is selected, so its upper part takes the selected colour instead of a ramp
        // colour.
        QVERIFY(showGraph(view, variable.get(), 3, 1));
        view.guide()->setMode(2);
        const QImage picture = view.grab().toImage();
        ovqt::test::saveScreenshot(&view, "GraphicVariable-cardinal");

        // A constant's bar stands at its value, and its membership, the same value, is its degree.
        const double values[] = {0.2, 0.5, 0.7};
        const QColor colors[] = {ramp(0), ovqt::Operation::selectedColor(), ramp(254)};
        for (int i = 0; i < 3; ++i) {
            // Bars are 10 wide. Their centres are 86.2, 199 and 274.2, and x = 150 falls between
            // the first two.
            const double centre = bar(10, values[i]).center().x();
            QVERIFY_COLOR(pixelAt(picture, view, QPointF(centre, Y(values[i] - 0.1))),
                          ovqt::Operation::selectedColor());
            QVERIFY_COLOR(pixelAt(picture, view, QPointF(centre, Y(values[i] + 0.1))), colors[i]);
        }
        QCOMPARE(pixelAt(picture, view, QPointF(150, Y(0.5))), QColor(Qt::white));
        // The guide must have drawn, since no term colour is that dark.
        QVERIFY(blackPixels(picture, view) > 0);
    }

    // The shape of one term item after a paint; an empty rectangle for a term that draws nothing.
    void geometry_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QStringList>("definitions");
        QTest::addColumn<int>("item");
        QTest::addColumn<QRectF>("expected");
        const QStringList three{"Triangle 0 2.5 5", "Triangle 2.5 5 7.5", "Triangle 5 7.5 10"};
        // A lone ordinal bar is half the scene wide (193) and centred.
        QTest::newRow("ordinal lone") << 2 << 0.0 << 10.0 << QStringList{"Triangle 0 5 10"} << 0
                                      << bar(kLeft + (kRight - kLeft) / 2, 0.5);
        QTest::newRow("ordinal first of three") << 2 << 0.0 << 10.0 << three << 0 << bar(kThirdWidth, 0);
        QTest::newRow("ordinal middle of three") << 2 << 0.0 << 10.0 << three << 1 << bar(kThirdWidth, 0.5);
        QTest::newRow("ordinal last of three") << 2 << 0.0 << 10.0 << three << 2 << bar(kThirdWidth, 1);
        // A cardinal bar's fraction is its term's membership over the range: 7 over 0..10 gives
        // 0.7. Values outside the range clamp to the nearest edge, and NaN goes to the middle.
        QTest::newRow("cardinal inside") << 3 << 0.0 << 10.0 << QStringList{"Constant 7"} << 0 << bar(10, 0.7);
        QTest::newRow("cardinal above") << 3 << 0.0 << 10.0 << QStringList{"Constant 15"} << 0 << bar(10, 1);
        QTest::newRow("cardinal below") << 3 << 0.0 << 10.0 << QStringList{"Constant -3"} << 0 << bar(10, 0);
        QTest::newRow("cardinal nan") << 3 << 0.0 << 10.0 << QStringList{"Constant nan"} << 0 << bar(10, 0.5);
        // Per the row name, the formula taken at 0 gives 2.5, which is fraction 0.25 of 0..10.
        QTest::newRow("cardinal formula at 0")
            << 3 << 0.0 << 10.0 << QStringList{"Function x+2.5"} << 0 << bar(10, 0.25);
        QTest::newRow("cardinal failing formula") << 3 << 0.0 << 10.0 << QStringList{"Function"} << 0 << QRectF();
        // An integral item's shape spans the whole range and reaches Y(1) = 6, the triangle's
        // peak.
        QTest::newRow("integral triangle") << 1 << 0.0 << 10.0 << QStringList{"Triangle 0 5 10"} << 0
                                           << QRectF(QPointF(kLeft, Y(1)), QPointF(kRight, kBottom));
        // Each of these rows expects an empty shape, no inked pixel and nothing picked at the
        // scene's centre.
        QTest::newRow("integral zero everywhere")
            << 1 << 0.0 << 10.0 << QStringList{"Triangle 20 25 30"} << 0 << QRectF();
        QTest::newRow("integral nan samples")
            << 1 << 0.0 << 10.0 << QStringList{"Function sqrt(x-0.5)"} << 0 << QRectF();
        QTest::newRow("integral failing formula") << 1 << 0.0 << 10.0 << QStringList{"Function"} << 0 << QRectF();
        QTest::newRow("integral unbounded") << 1 << -kInf << kInf << QStringList{"Triangle 0 5 10"} << 0 << QRectF();
        QTest::newRow("integral empty range") << 1 << 5.0 << 5.0 << QStringList{"Triangle 0 5 10"} << 0 << QRectF();
        QTest::newRow("ordinal unbounded") << 2 << -kInf << kInf << QStringList{"Triangle 0 5 10"} << 0 << QRectF();
        QTest::newRow("cardinal nan range") << 3 << kNaN << 10.0 << QStringList{"Constant 7"} << 0 << QRectF();
        // Finite ranges near the largest double: the bars keep their places, though the width times the range
        // overflows.
        QTest::newRow("ordinal huge range")
            << 2 << -1.5e308 << 0.0 << QStringList{"Triangle 0 5 10"} << 0 << bar(kLeft + (kRight - kLeft) / 2, 0.5);
        QTest::newRow("cardinal huge range") << 3 << -1.5e308 << 10.0 << QStringList{"Constant 7"} << 0 << bar(10, 1);
        QTest::newRow("integral huge degree") << 1 << 0.0 << 10.0 << QStringList{"Function 1e307"} << 0 << QRectF();
    }
    void geometry() {
        QFETCH(int, mode);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(QStringList, definitions);
        QFETCH(int, item);
        QFETCH(QRectF, expected);
        // No value: the guide stays away and an input's bars carry no degree.
        const auto variable = makeVariable(false, definitions, kNaN, minimum, maximum);
        ovqt::GraphicVariable view(nullptr);
        // showGraph installs the chosen mode, so the same data covers all three bar kinds.
        QVERIFY(showGraph(view, variable.get(), mode));
        warnings.clear();
        // The handler is installed only around the paint and shape reads, so a warning printed
        // during painting fails the row.
        const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        const QImage picture = view.grab().toImage();
        const QList<ovqt::GraphicTerm*> items = termItems(view);
        // A missing item yields a null rectangle, and the size comparison below then reports the
        // difference.
        const QRectF actual = item < items.size() ? items[item]->shape().boundingRect() : QRectF();
        qInstallMessageHandler(previous);
        // There is one item per definition, even for a term that draws nothing.
        QCOMPARE(items.size(), definitions.size());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join("\n")));
        if (expected.isNull()) {
            // On failure, the message gives the actual left, top, width and height.
            QVERIFY2(actual.isNull(), qPrintable(QString("%1 %2 %3 %4")
                                                     .arg(actual.left())
                                                     .arg(actual.top())
                                                     .arg(actual.width())
                                                     .arg(actual.height())));
            // A term that draws nothing must leave the scene white and must not be hit at its
            // centre.
            QCOMPARE(inkedPixels(picture, view), 0);
            QVERIFY(termItemsAt(view, QPointF(200, 100)).isEmpty());
            return;
        }
        // Integral curves are sampled, so their extent may be off by up to a pixel. Bars must
        // match to 0.01.
        const double tolerance = mode == 1 ? 1.0 : 0.01;
        QVERIFY2(
            std::abs(actual.left() - expected.left()) <= tolerance &&
                std::abs(actual.right() - expected.right()) <= tolerance &&
                std::abs(actual.top() - expected.top()) <= tolerance &&
                std::abs(actual.bottom() - expected.bottom()) <= tolerance,
            qPrintable(
                QString("%1 %2 %3 %4").arg(actual.left()).arg(actual.top()).arg(actual.width()).arg(actual.height())));
        // The expected centre must hit the item through its shape.
        QVERIFY(termItemsAt(view, expected.center()).contains(items[item]));
    }

    // A curve of about zero (or negative) area puts its centroid anywhere, far beyond any pixel: the dot is
    // drawn only where it lands on the scene, and no coordinate out of the int range is converted.
    void centroidDot_data() {
        QTest::addColumn<QString>("formula");
        QTest::addColumn<QPointF>("centroid");
        QTest::addColumn<bool>("dot");
        // Range 0..1. For x, the area is 1/2, the centroid x is (1/3)/(1/2) = 2/3 and y is
        // (1/6)/(1/2) = 1/3.
        QTest::newRow("rising line") << "x" << QPointF(2.0 / 3, 1.0 / 3) << true;
        // For the tent, the area is 1/4 and the integral of f squared is 1/12, so y = (1/24)/(1/4)
        // = 1/6.
        QTest::newRow("tent") << "0.5-abs(x-0.5)" << QPointF(0.5, 1.0 / 6) << true;
        // The signed area of x - 0.5 over 0..1 is 0, and it is -0.2 for x - 0.7.
        QTest::newRow("zero area") << "x-0.5" << QPointF() << false;
        QTest::newRow("nearly zero area") << "x-0.4999999999" << QPointF() << false;
        QTest::newRow("negative area") << "x-0.7" << QPointF() << false;
        // For x - 0.45, the area is 0.05 and the centroid x is (1/3 - 0.225)/0.05, about 2.17,
        // beyond 0..1.
        QTest::newRow("centroid beyond the range") << "x-0.45" << QPointF() << false;
    }
    void centroidDot() {
        QFETCH(QString, formula);
        QFETCH(QPointF, centroid);
        QFETCH(bool, dot);
        // A NaN value, so only the curve and its centroid are drawn.
        const auto variable = makeVariable(false, {"Function " + formula}, kNaN, 0, 1);
        // A bare scene with the graph's rectangle, so no view paints the item.
        QGraphicsScene scene;
        scene.setSceneRect(QRectF(QPointF(kLeft, kTop), QPointF(kRight, kBottom)));
        auto* item = new ovqt::IntegralItem(variable->getTerm(0), variable.get(), Qt::red, 0);
        scene.addItem(item);
        PointRecorder recorder;
        {
            QPainter painter(&recorder);
            // paint is called directly, with no style option and no widget.
            item->paint(&painter, nullptr, nullptr);
        }
        // The positive stretch is drawn whatever becomes of the dot.
        QVERIFY(!item->shape().isEmpty());
        // The centroid dot is the only point primitive drawn, so one recorded point means the dot
        // was drawn.
        QCOMPARE(recorder.points.size(), dot ? 1 : 0);
        if (dot) {
            // For example, the rising line expects X(2/3, 0, 1) = 263.3 and Y(1/3) = 130, with a
            // tolerance of 1.5 pixels.
            const QPointF at(X(centroid.x(), 0, 1), Y(centroid.y()));
            QVERIFY2(QLineF(recorder.points.first(), at).length() < 1.5,
                     qPrintable(QString("%1 %2").arg(recorder.points.first().x()).arg(recorder.points.first().y())));
        }
    }

    void termResolution_data() {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<int>("expected");
        // Settings below 2 clamp to 2, text that is not a number and a missing setting give 500,
        // and values above 100000 clamp to 100000.
        QTest::newRow("zero") << "0" << 2;
        QTest::newRow("one") << "1" << 2;
        QTest::newRow("negative") << "-7" << 2;
        QTest::newRow("not a number") << "many" << 500;
        QTest::newRow("default") << "" << 500;
        QTest::newRow("inside") << "1234" << 1234;
        QTest::newRow("largest") << "100000" << 100000;
        QTest::newRow("billion") << "1000000000" << 100000;
    }
    void termResolution() {
        QFETCH(QString, setting);
        QFETCH(int, expected);
        // The default row writes nothing, relying on init having reset the settings.
        if (!setting.isEmpty()) ovqt::Settings().setValue("GraphicVariable/termResolution", setting);
        const auto variable = makeVariable(false, {"Triangle 0 5 10"}, 5);
        // The item is built outside any scene, so resolution() comes from the settings alone.
        ovqt::IntegralItem item(variable->getTerm(0), variable.get(), Qt::red, 0);
        QCOMPARE(item.resolution(), expected);
        // Even two samples draw without fault.
        ovqt::GraphicVariable view(nullptr);
        QVERIFY(showGraph(view, variable.get(), 1));
        // Two samples, the smallest resolution, must still paint.
        view.grab();
    }

    // The guide's lines after a paint; null lines for a guide that draws nothing.
    void guide_data() {
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("aggregation");
        QTest::addColumn<int>("mode");
        QTest::addColumn<double>("value");
        QTest::addColumn<QLine>("vertical");
        QTest::addColumn<QLine>("horizontal");
        // Mode 0 at 2.5: the triangle's membership there is 0.5, so the vertical line ends at
        // Y(0.5) = 99, and the horizontal one runs from there to kRight (392).
        QTest::newRow("mode 0 highest membership")
            << false << true << 0 << 2.5 << QLine(103, 192, 103, 99) << QLine(103, 99, 392, 99);
        // At 10 the membership is 0, so both lines collapse to the point (392, 192).
        QTest::newRow("mode 0 no membership")
            << false << true << 0 << 10.0 << QLine(392, 192, 392, 192) << QLine(392, 192, 392, 192);
        QTest::newRow("mode 1 input") << false << true << 1 << 2.5 << QLine(103, 192, 103, 6) << QLine(103, 6, 392, 6);
        // At 1.25 the triangle's membership is 0.25, below the activation of 0.5, so the line
        // stops at Y(0.25) = 145.5, drawn at 146. X(1.25) = 54.25.
        QTest::newRow("mode 1 fuzzy output")
            << true << true << 1 << 1.25 << QLine(54, 192, 54, 146) << QLine(54, 146, 392, 146);
        // Without aggregation, the output's guide rises to the top, as an input's does.
        QTest::newRow("mode 1 output without aggregation")
            << true << false << 1 << 1.25 << QLine(54, 192, 54, 6) << QLine(54, 6, 392, 6);
        // Mode 2 draws both lines at full height: X(5) = 199.
        QTest::newRow("mode 2") << false << true << 2 << 5.0 << QLine(199, 192, 199, 6) << QLine(199, 6, 392, 6);
        // Values outside the range stand 10 pixels past the nearest edge: 402 and -4.
        QTest::newRow("far above the range")
            << false << true << 2 << 1e9 << QLine(402, 192, 402, 6) << QLine(402, 6, 392, 6);
        QTest::newRow("far below the range")
            << false << true << 2 << -1e300 << QLine(-4, 192, -4, 6) << QLine(-4, 6, 392, 6);
        // NaN and infinite values draw no guide in any mode, so the test checks only for missing
        // dark pixels.
        QTest::newRow("nan") << false << true << 2 << kNaN << QLine() << QLine();
        QTest::newRow("nan in mode 0") << false << true << 0 << kNaN << QLine() << QLine();
        QTest::newRow("infinite") << false << true << 2 << kInf << QLine() << QLine();
    }
    void guide() {
        QFETCH(bool, output);
        QFETCH(bool, aggregation);
        QFETCH(int, mode);
        QFETCH(double, value);
        QFETCH(QLine, vertical);
        QFETCH(QLine, horizontal);
        const auto variable = makeVariable(output, {"Triangle 0 5 10"}, value);
        // Output rows activate the term to 0.5. aggregation chooses whether a maximum is installed
        // first.
        if (output) activate(variable.get(), variable->getTerm(0), 0.5, aggregation);
        ovqt::GraphicVariable view(nullptr);
        // Bars of the ordinal view leave most of the scene white, so the dashes stand out.
        QVERIFY(showGraph(view, variable.get(), 2));
        // The guide's own mode overrides the graph's mode, and the horizontal line is forced on
        // for every row.
        view.guide()->setMode(mode);
        view.guide()->setHorizontal(true);
        const QImage picture = view.grab().toImage();
        // A null expected line means no guide at all, checked as no dark pixels.
        if (vertical == QLine()) {
            QCOMPARE(blackPixels(picture, view), 0);
            return;
        }
        // Up the vertical line, along the horizontal one, and back.
        QPainterPath expected(vertical.p1());
        expected.lineTo(vertical.p2());
        expected.lineTo(horizontal.p2());
        expected.lineTo(vertical.p2());
        expected.lineTo(vertical.p1());
        // The comparison is of exact path equality, so both the points and their order must match.
        QCOMPARE(view.guide()->shape(), expected);
    }

    void guideWithoutTermsOrLines() {
        // Two cases must leave no dark pixel: a variable without terms, and a guide with both
        // lines switched off.
        const auto empty = makeVariable(false, {}, 5);
        const auto full = makeVariable(false, {"Triangle 0 5 10"}, 5);
        for (ov::Variable* variable : {empty.get(), full.get()}) {
            ovqt::GraphicVariable view(nullptr);
            QVERIFY(showGraph(view, variable, 2));
            view.guide()->setMode(2);
            if (variable == full.get()) {
                view.guide()->setVertical(false);
                view.guide()->setHorizontal(false);
            }
            QCOMPARE(blackPixels(view.grab().toImage(), view), 0);
        }
    }

    // The tool-tip line of a term item; %term and %fuzzy stand for the OVL texts of the term and the
    // fuzzy output.
    void text_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("output");
        QTest::addColumn<QString>("definition");
        QTest::addColumn<bool>("fuzzyItem");
        QTest::addColumn<double>("height");
        QTest::addColumn<QString>("expected");
        const QString triangle = "Triangle 0 5 10";
        // At 2.5 the triangle's membership is 0.5. An input's line puts it first with three
        // decimals; an output's term line does not.
        QTest::newRow("integral input") << 1 << false << triangle << false << 0.0 << "[0.500] %term";
        QTest::newRow("integral output") << 1 << true << triangle << false << 0.0 << "%term";
        QTest::newRow("integral fuzzy output") << 1 << true << triangle << true << 0.0 << "%fuzzy";
        QTest::newRow("ordinal input") << 2 << false << triangle << false << 0.9 << "[0.500] %term";
        // A function without a formula cannot give a membership, so its line has no bracket.
        QTest::newRow("ordinal input failing") << 2 << false << "Function" << false << 0.0 << "%term";
        QTest::newRow("cardinal input") << 3 << false << "Constant 0.25" << false << 0.0 << "[0.250] %term";
        // The activation is 0.5, so the bar's top is at Y(0.5) = 99. At or below it the fuzzy
        // output is added as a second line, and above it only the term is shown.
        QTest::newRow("ordinal output below the bar top") << 2 << true << triangle << false << 0.4 << "%term\n%fuzzy";
        QTest::newRow("ordinal output at the bar top") << 2 << true << triangle << false << 0.5 << "%term\n%fuzzy";
        QTest::newRow("ordinal output above the bar") << 2 << true << triangle << false << 0.6 << "%term";
    }
    void text() {
        QFETCH(int, mode);
        QFETCH(bool, output);
        QFETCH(QString, definition);
        QFETCH(bool, fuzzyItem);
        QFETCH(double, height);
        QFETCH(QString, expected);
        // The value 2.5 gives every triangle row the membership 0.5 shown in the expectations.
        const auto variable = makeVariable(output, {definition}, 2.5);
        if (output) activate(variable.get(), variable->getTerm(0), 0.5);
        ovqt::GraphicVariable view(nullptr);
        QVERIFY(showGraph(view, variable.get(), mode));
        // A paint first, so the items hold their shapes before text() is asked.
        view.grab();
        const QList<ovqt::GraphicTerm*> items = termItems(view);
        // The fuzzy output stacks above the lone term, so it is the second term item.
        ovqt::GraphicTerm* item = items[fuzzyItem ? 1 : 0];
        expected.replace("%term", QString::fromStdString(variable->getTerm(0)->toString()));
        if (output) {
            expected.replace(
                "%fuzzy",
                QString::fromStdString(dynamic_cast<ov::OutputVariable*>(variable.get())->fuzzyOutput()->toString()));
        }
        // Heights become y = 118, 99 and 80 for 0.4, 0.5 and 0.6. x = 200 lies at the bar's
        // middle.
        QCOMPARE(item->text(QPoint(200, int(std::lround(Y(height))))), expected);
    }

    void pick_data() {
        QTest::addColumn<bool>("selectable");
        QTest::addColumn<int>("button");
        QTest::addColumn<QPointF>("at");
        QTest::addColumn<int>("emissions");
        QTest::addColumn<int>("expected");
        // Each graph starts with term b (index 1) selected. A left click on a term emits its
        // index.
        QTest::newRow("left on a") << true << int(Qt::LeftButton) << QPointF(2.5, 0.5) << 1 << 0;
        QTest::newRow("left on c") << true << int(Qt::LeftButton) << QPointF(7.5, 0.5) << 1 << 2;
        // A click on empty space, or any right click, emits -1 and clears the selection, and no
        // menu opens.
        QTest::newRow("left on nothing") << true << int(Qt::LeftButton) << QPointF(9.9, 0.9) << 1 << -1;
        QTest::newRow("right on a") << true << int(Qt::RightButton) << QPointF(2.5, 0.5) << 1 << -1;
        // A graph that is not selectable emits nothing and keeps its selection.
        QTest::newRow("not selectable") << false << int(Qt::LeftButton) << QPointF(2.5, 0.5) << 0 << 1;
    }
    void pick() {
        QFETCH(bool, selectable);
        QFETCH(int, button);
        QFETCH(QPointF, at);
        QFETCH(int, emissions);
        QFETCH(int, expected);
        const auto variable = makeVariable(false, {"Triangle 0 2.5 5", "Triangle 2.5 5 7.5", "Triangle 5 7.5 10"}, 5);
        ovqt::GraphicVariable view(nullptr);
        view.setSelectable(selectable);
        QVERIFY(showGraph(view, variable.get(), 1, 1));
        view.grab();
        QSignalSpy spy(&view, &ovqt::GraphicVariable::selectedTerm);
        // An answer that would press Escape. Its entries staying empty proves that no menu opened.
        MenuAnswer menu("");
        // The click position is given in value and height, mapped onto the viewport.
        QTest::mouseClick(view.viewport(), Qt::MouseButton(button), Qt::NoModifier,
                          view.mapFromScene(X(at.x()), Y(at.y())));
        QCOMPARE(spy.size(), emissions);
        if (emissions > 0) QCOMPARE(spy.first().first().toInt(), expected);
        QCOMPARE(view.selectedIndex(), expected);
        QVERIFY(menu.entries.isEmpty());
        // The scene was rebuilt with the new selection on top.
        for (ovqt::GraphicTerm* item : termItems(view)) {
            const bool isSelected = item->term() == (expected < 0 ? nullptr : variable->getTerm(expected));
            QCOMPARE(item->color() == ovqt::Operation::selectedColor(), isSelected);
            // With three terms, the selected one stacks at z 3, above the others.
            if (isSelected) QCOMPARE(item->zValue(), 3.0);
        }
    }

    // Where two items overlap, a pop-up menu asks which one; the fuzzy output is never a selection.
    void pickFromMenu_data() {
        QTest::addColumn<bool>("output");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<int>("expected");
        // The menu opens with a header and a separator, then lists the names of the items under
        // the point, lowest first.
        const QStringList terms{"Select one:", "-", "a", "b"};
        const QStringList fuzzy{"Select one:", "-", "a", "v"};
        QTest::newRow("escape") << false << "" << terms << -1;
        QTest::newRow("first") << false << "a" << terms << 0;
        QTest::newRow("second") << false << "b" << terms << 1;
        QTest::newRow("term beside the fuzzy output") << true << "a" << fuzzy << 0;
        // Choosing the fuzzy output still emits, but with -1.
        QTest::newRow("fuzzy output") << true << "v" << fuzzy << -1;
    }
    void pickFromMenu() {
        QFETCH(bool, output);
        QFETCH(QString, pick);
        QFETCH(QStringList, entries);
        QFETCH(int, expected);
        // At value 5 both triangles have membership 0.75, and for the output the fuzzy output
        // covers the term at 4, so height 0.3 lies under two items.
        const auto variable = output ? makeVariable(true, {"Triangle 0 4 8"}, 5)
                                     : makeVariable(false, {"Triangle 0 4 8", "Triangle 2 6 10"}, 5);
        if (output) activate(variable.get(), variable->getTerm(0), 1.0);
        ovqt::GraphicVariable view(nullptr);
        view.setSelectable(true);
        QVERIFY(showGraph(view, variable.get(), 1));
        view.grab();
        QSignalSpy spy(&view, &ovqt::GraphicVariable::selectedTerm);
        MenuAnswer menu(pick);
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier,
                          view.mapFromScene(X(output ? 4 : 5), Y(0.3)));
        QCOMPARE(menu.entries, entries);
        // The header is bold and cannot be chosen.
        QVERIFY(menu.headerBold);
        QVERIFY(!menu.headerEnabled);
        // One emission happens even when Escape dismisses the menu, and it carries -1.
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), expected);
        QCOMPARE(view.selectedIndex(), expected);
    }

    void pickFuzzyOutputAlone() {
        const auto variable = makeVariable(true, {"Triangle 0 2 4"}, 5);
        // An activated term that is none of the variable's: only the fuzzy output lies under it.
        const ov::Triangle elsewhere("elsewhere", 6, 8, 10);
        // The activated term is none of the variable's, so only the fuzzy output lies over 8. The
        // local declared above lives until the end of the test.
        activate(variable.get(), &elsewhere, 1.0);
        ovqt::GraphicVariable view(nullptr);
        view.setSelectable(true);
        // Term a starts selected, and the click must clear it.
        QVERIFY(showGraph(view, variable.get(), 1, 0));
        view.grab();
        QSignalSpy spy(&view, &ovqt::GraphicVariable::selectedTerm);
        MenuAnswer menu("");
        QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, view.mapFromScene(X(8), Y(0.3)));
        // A single item under the point opens no menu. The fuzzy output alone still emits -1.
        QVERIFY(menu.entries.isEmpty());
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.first().first().toInt(), -1);
    }

    // The receiver of the selection may change the terms, rebuild the scene and replace the graph: the press
    // touches none of the old items after telling it.
    void receiverRebuildsTheGraph() {
        const auto variable = makeVariable(false, {"Triangle 0 5 10"}, 5);
        // The view is on the heap and held by a QPointer, because the receiver schedules its
        // deletion.
        QPointer<ovqt::GraphicVariable> view = new ovqt::GraphicVariable(nullptr);
        view->setSelectable(true);
        QVERIFY(showGraph(*view, variable.get(), 1));
        view->grab();
        // -2 differs from every index and from -1, so the test can tell whether the signal
        // arrived.
        int picked = -2;
        // The view is the context object, so the connection ends when the view is deleted.
        connect(view, &ovqt::GraphicVariable::selectedTerm, view, [&](int index) {
            picked = index;
            // removeTerm hands back the term, which is deleted here while the old items still
            // point at it.
            delete variable->removeTerm(0);
            view->reloadTerms(variable.get(), Qt::yellow, Qt::red);
            view->deleteLater();
        });
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->mapFromScene(X(5), Y(0.5)));
        QCOMPARE(picked, 0);
        // The receiver's deleteLater runs here, inside the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The lines for a point in view coordinates: the coordinates only inside the range, then a line for each
    // term under the point.
    void toolTipLines_data() {
        QTest::addColumn<QPoint>("point");
        QTest::addColumn<QPointF>("coordinates");
        QTest::addColumn<QStringList>("terms");
        // Maps a value and height to view coordinates, one pixel to the right of the rounded scene
        // x.
        const auto at = [](double v, double h) { return QPoint(int(std::lround(X(v))) + 1, int(std::lround(Y(h)))); };
        // The four margin points lie outside the scene rectangle, so they give neither coordinates
        // nor terms.
        QTest::newRow("left margin") << QPoint(3, 100) << QPointF() << QStringList();
        QTest::newRow("right margin") << QPoint(397, 100) << QPointF() << QStringList();
        QTest::newRow("bottom margin") << QPoint(150, 197) << QPointF() << QStringList();
        QTest::newRow("top margin") << QPoint(150, 3) << QPointF() << QStringList();
        // At 9.5 both triangles are far below 0.9, so only the coordinates line appears.
        QTest::newRow("above the curves") << at(9.5, 0.9) << QPointF(9.5, 0.9) << QStringList();
        QTest::newRow("one term") << at(1, 0.1) << QPointF(1, 0.1) << QStringList{"a"};
        // At 5 both triangles reach 0.75, above 0.3. At 1 only a reaches 0.25.
        QTest::newRow("two terms") << at(5, 0.3) << QPointF(5, 0.3) << QStringList{"a", "b"};
    }
    void toolTipLines() {
        QFETCH(QPoint, point);
        QFETCH(QPointF, coordinates);
        QFETCH(QStringList, terms);
        // The value 3 fixes the bracketed memberships: a gives 0.75 and b gives 0.25, whatever
        // point is hovered.
        const auto variable = makeVariable(false, {"Triangle 0 4 8", "Triangle 2 6 10"}, 3);
        ovqt::GraphicVariable view(nullptr);
        QVERIFY(showGraph(view, variable.get(), 1));
        view.grab();
        // A static function taking the view and a point in its coordinates.
        QStringList lines = ovqt::GraphicVariable::toolTipLines(&view, point);
        if (!coordinates.isNull()) {
            QVERIFY(!lines.isEmpty());
            const QString line = lines.takeFirst();
            // The coordinates line has the form "(x , y)".
            const QRegularExpressionMatch match = QRegularExpression("^\\(([-0-9.]+) , ([-0-9.]+)\\)$").match(line);
            QVERIFY2(match.hasMatch(), qPrintable(line));
            // The tolerances exceed one pixel's step in each direction: 10/386 is about 0.026 in
            // x, and 1/186 about 0.005 in y.
            QVERIFY2(std::abs(match.captured(1).toDouble() - coordinates.x()) < 0.05, qPrintable(line));
            QVERIFY2(std::abs(match.captured(2).toDouble() - coordinates.y()) < 0.01, qPrintable(line));
        }
        QStringList expected;
        for (const QString& name : terms) {
            const ov::Term* term = variable->getTerm(name.toStdString());
            expected << "[" + QString::fromStdString(ov::Operation::str(term->membership(3))) + "] " +
                            QString::fromStdString(term->toString());
        }
        QCOMPARE(lines, expected);
    }

    // Moving the mouse shows the lines at once, as escaped, preformatted text: tool tips are permanent by default.
    void toolTipFollowsTheMouse() {
        // A function without a formula, so its membership cannot be computed.
        const auto variable = makeVariable(false, {"Function"}, 4);
        // A formula that failed to load keeps its text, which would be markup were it not escaped.
        static_cast<ov::Function*>(variable->getTerm(0))->setFormula("x<1&x>0");
        ovqt::GraphicVariable view(nullptr);
        QVERIFY(showGraph(view, variable.get(), 2));
        view.grab();
        // The lone bar stands in the middle of the range.
        const QPoint point = view.mapFromScene(X(5), Y(0.5));
        // The cursor is moved too, because tool tips follow the real cursor position as well as
        // the mouse event.
        QCursor::setPos(view.viewport()->mapToGlobal(point));
        QTest::mouseMove(view.viewport(), point);
        // Retries until the tip appears.
        OVQT_TRY_VERIFY(QToolTip::isVisible());
        // The text is wrapped in a white-space:pre paragraph, and the formula's <, & and > come
        // back escaped as &lt;, &amp; and &gt;.
        QCOMPARE(QToolTip::text(), QString("<p style='white-space:pre;'>(4.987 , 0.497)\n"
                                           "term: a Function x&lt;1&amp;x&gt;0</p>"));
    }
};

// Builds the test program's main for this class.
OVQT_TEST_MAIN(GraphicVariableTest)
#include "GraphicVariableTest.moc"
