// The control surface: its grid, colours, contour lines, read-out and the window around them.
#include "Operation.h"
#include "Settings.h"
#include "Skins.h"
#include "Surface.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/Operation.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>
#include <QToolTip>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <new>
#include <stdexcept>

// While armed, every allocation larger than the limit fails as it would on a machine out of memory.
static std::size_t failAllocationsAbove = 0;

// While failAllocationsAbove is 0, nothing is limited. Otherwise a request for more bytes throws
// bad_alloc. A request for 0 bytes becomes 1, so success always returns a distinct pointer.
void* operator new(std::size_t size) {
    if (failAllocationsAbove > 0 && size > failAllocationsAbove) throw std::bad_alloc();
    if (void* memory = std::malloc(size ? size : 1)) return memory;
    throw std::bad_alloc();
}
// The array form forwards, so the same limit applies to arrays.
void* operator new[](std::size_t size) { return operator new(size); }
// Memory comes from malloc, so every delete form frees it with free; the sized forms ignore the
// size.
void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete[](void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
void operator delete[](void* memory, std::size_t) noexcept { std::free(memory); }

using ovqt::Surface;
using ovqt::test::ModalResponder;

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// An engine whose output is a formula of its two inputs, so every pixel has a known value.
class FormulaEngine : public ov::Engine {
public:
    // Both inputs and the output span 0 to 1, so the grid's coordinates and the output range are
    // known in advance.
    explicit FormulaEngine(std::function<double(double, double)> formula) : _formula(std::move(formula)) {
        addInputVariable(new ov::InputVariable("A", 0, 1));
        addInputVariable(new ov::InputVariable("B", 0, 1));
        addOutputVariable(new ov::OutputVariable("Z", 0, 1));
    }
    // Z is computed straight from A and B, with no rules and no defuzzifier.
    void process() override {
        getOutputVariable(0)->setValue(_formula(getInputVariable(0)->getValue(), getInputVariable(1)->getValue()));
    }

private:
    std::function<double(double, double)> _formula;
};

// The output is set before the throw, so each evaluation fails and still leaves a value behind.
// With a over 0 to 1, the last column reads z = 1.0.
class ThrowingEngine : public FormulaEngine {
public:
    ThrowingEngine() : FormulaEngine([](double a, double) { return a; }) {}
    void process() override {
        FormulaEngine::process();
        throw std::runtime_error("no rule fired");
    }
};

// Remembers every raster position Qwt asks for.
class ProbeSurface : public Surface {
public:
    // Each raster position is recorded before the surface's own lookup. The list is mutable
    // because value() is const.
    double value(double x, double y) const override {
        asked.append(QPointF(x, y));
        return Surface::value(x, y);
    }
    mutable QList<QPointF> asked;
};

// A missing child ends the whole run with qFatal, so callers never get a null pointer.
template <typename T>
T* child(QWidget* window, const char* name) {
    T* widget = window->findChild<T*>(name);
    if (!widget) qFatal("no child %s", name);
    return widget;
}

// Sets the ranges through the window's spin boxes, the way a user would.
void setRanges(Surface& surface, double minA, double maxA, double minB, double maxB) {
    child<QDoubleSpinBox>(&surface, "sbx_min_inputA")->setValue(minA);
    child<QDoubleSpinBox>(&surface, "sbx_max_inputA")->setValue(maxA);
    child<QDoubleSpinBox>(&surface, "sbx_min_inputB")->setValue(minB);
    child<QDoubleSpinBox>(&surface, "sbx_max_inputB")->setValue(maxB);
}

// The first two inputs become A and B, and the first output becomes the value drawn.
void generate(Surface& surface, ov::Engine& engine, int width, int height) {
    surface.computeGrid(engine.getInputVariable(0), engine.getInputVariable(1), engine.getOutputVariable(0), &engine,
                        width, height);
}

// Returns the picture as the canvas shows it, contours included, converted to RGB32 so that single
// pixels compare as plain colours.
QImage canvasImage(Surface& surface) {
    return child<QLabel>(&surface, "canvas")->pixmap(Qt::ReturnByValue).toImage().convertToFormat(QImage::Format_RGB32);
}

// Stores the three colours a surface reads. Tests call it before building the Surface whose pixels
// they check.
void storeColors(const QString& minimum, const QString& maximum, const QString& contour) {
    ovqt::Settings settings;
    settings.setValue("Surface/minimumColor", minimum);
    settings.setValue("Surface/maximumColor", maximum);
    settings.setValue("Surface/contourColor", contour);
}

// The read-out of the canvas at a point of the scroll area's view.
QString readOutAt(Surface& surface, const QPoint& inView) {
    // Maps the view point into canvas coordinates and sends a synthetic move there. The read-out
    // is then in the shared tooltip or in the canvas' own tooltip, depending on permanentToolTips.
    auto* canvas = child<QLabel>(&surface, "canvas");
    const QPoint at = canvas->mapFrom(child<QScrollArea>(&surface, "scrollArea")->viewport(), inView);
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    return ovqt::Operation::permanentToolTips() ? QToolTip::text() : canvas->toolTip();
}

// The two inputs a read-out "(x, y) = z" names.
QPointF inputsOf(const QString& readOut) {
    // A text that does not match gives a NaN point, so every tolerance check on it fails.
    const QRegularExpressionMatch match = QRegularExpression("^\\((.*), (.*)\\) = (.*)$").match(readOut);
    if (!match.hasMatch()) return QPointF(notANumber, notANumber);
    return QPointF(match.captured(1).toDouble(), match.captured(2).toDouble());
}

// Smooth scaling blends neighbouring pixels: a colour close to the expected one is the same place.
bool nearColour(QRgb seen, QRgb expected) {
    // A difference of up to 8 in each channel counts as the same colour.
    return std::abs(qRed(seen) - qRed(expected)) <= 8 && std::abs(qGreen(seen) - qGreen(expected)) <= 8 &&
           std::abs(qBlue(seen) - qBlue(expected)) <= 8;
}

// Layouts settle through posted requests, each of which may post the next.
void settleLayouts() {
    // Ten rounds of posted events give chained layout requests room to run out.
    for (int k = 0; k < 10; ++k) QCoreApplication::sendPostedEvents();
}

// Collects warnings and worse; debug and info messages are dropped.
QStringList warnings;
void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) warnings.append(message);
}

}  // namespace

class SurfaceTest : public QObject {
    Q_OBJECT
private slots:
    void init() { ovqt::test::resetSettings(); }

    void gridSpreadsTheRanges_data();
    void gridSpreadsTheRanges();
    void progressClimbsToHalfThenFull();
    void failingEvaluationsStillFillThePicture();
    void outOfMemoryEndsTheGeneration_data();
    void outOfMemoryEndsTheGeneration();
    void pixelsFollowTheOutput();
    void recolouringLeavesTheCursorOfOthers();
    void nanColorComesFromTheSetting_data();
    void nanColorComesFromTheSetting();
    void constantOutputColoursWithoutWarning();
    void infinitiesGetDarkenedColours();
    void contourLevelsSplitTheRange();
    void contoursLieWhereTheOutputCrossesALevel();
    void noContourLeavesTheImage();
    void qwtAsksOnlyInsideTheGrid();
    void readOutShowsThePointUnderTheMouse();
    void readOutStaysEmptyWhenThePictureHasNoExtent();
    void stretchedPictureFillsTheView_data();
    void stretchedPictureFillsTheView();
    void unstretchedLargePictureScrolls();
    void titleNamesTheVariables();
    void generateWithoutInputsComplains();
    void swapExchangesTheRangesAndRegenerates();
    void savedPictureHasTheGeneratedSize();
    void saveIntoMissingFolderFails();
    void screenshot();
};

void SurfaceTest::gridSpreadsTheRanges_data() {
    QTest::addColumn<double>("minA");
    QTest::addColumn<double>("maxA");
    QTest::newRow("rising") << 0.0 << 1.0;
    QTest::newRow("falling") << 1.0 << 0.0;
    QTest::newRow("equal ends") << 0.5 << 0.5;
}

// The grid is indexed [column][row]. x runs from minA in column 0 to maxA in column 255, strictly
// rising or falling with the range, or constant for equal ends. y starts at the top with B's
// maximum 1 and falls to 0 in the last row.
void SurfaceTest::gridSpreadsTheRanges() {
    QFETCH(double, minA);
    QFETCH(double, maxA);
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    setRanges(surface, minA, maxA, 0.0, 1.0);
    generate(surface, engine, 256, 256);

    const Surface::Grid& grid = surface.grid();
    QCOMPARE(grid.size(), std::size_t(256));
    QCOMPARE(grid.front().size(), std::size_t(256));
    QCOMPARE(grid[0][0].x, minA);
    QCOMPARE(grid[255][0].x, maxA);
    for (std::size_t i = 1; i < grid.size(); ++i) {
        if (minA < maxA) QVERIFY(grid[i][0].x > grid[i - 1][0].x);
        if (minA > maxA) QVERIFY(grid[i][0].x < grid[i - 1][0].x);
        if (minA == maxA) QCOMPARE(grid[i][0].x, minA);
    }
    QCOMPARE(grid[0][0].y, 1.0);
    QCOMPARE(grid[0][255].y, 0.0);
}

// A width of 256 gives 512 progress signals, two per column. The 256th reports 50, the last
// reports 100, and no value falls below the one before it. Afterwards the button is enabled again
// and no override cursor is left.
void SurfaceTest::progressClimbsToHalfThenFull() {
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    QSignalSpy spy(&surface, &Surface::progress);
    generate(surface, engine, 256, 16);
    QCOMPARE(spy.count(), 512);
    QCOMPARE(spy.at(255).at(0).toInt(), 50);
    QCOMPARE(spy.last().at(0).toInt(), 100);
    for (int k = 1; k < spy.count(); ++k) QVERIFY(spy.at(k).at(0).toInt() >= spy.at(k - 1).at(0).toInt());
    QVERIFY(child<QPushButton>(&surface, "btn_generate")->isEnabled());
    QVERIFY(!QApplication::overrideCursor());
}

// Every evaluation throws, yet the picture and the grid keep their full 16×8 size, and each point
// keeps the value set before the throw.
void SurfaceTest::failingEvaluationsStillFillThePicture() {
    ThrowingEngine engine;
    Surface surface;
    generate(surface, engine, 16, 8);
    QCOMPARE(surface.image().size(), QSize(16, 8));
    QCOMPARE(surface.grid().size(), std::size_t(16));
    QCOMPARE(surface.grid()[15][7].z, 1.0);
    QVERIFY(!canvasImage(surface).isNull());
}

// "no image" asks for 600000000×8 points with allocations unlimited. "no grid" asks for 4096×4096
// points while every allocation over 65536 bytes throws bad_alloc.
void SurfaceTest::outOfMemoryEndsTheGeneration_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("limit");
    QTest::newRow("no image") << 600000000 << 8 << 0;
    QTest::newRow("no grid") << 4096 << 4096 << 65536;
}

void SurfaceTest::outOfMemoryEndsTheGeneration() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, limit);
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    // A first small generation leaves a grid and a picture. The failure must clear both rather
    // than keep the old result.
    generate(surface, engine, 16, 16);
    ModalResponder responder;
    responder.answer("Surface Error", QDialogButtonBox::Ok);
    // The limit is armed around this one generation only, so the checks below allocate normally.
    failAllocationsAbove = static_cast<std::size_t>(limit);
    generate(surface, engine, width, height);
    failAllocationsAbove = 0;

    // Exactly one error box appears, naming the size asked for, such as "4096×4096".
    QCOMPARE(responder.seen().size(), 1);
    QVERIFY(responder.seen().first().header.contains(
        QString("Not enough memory for a surface of %1×%2 points.").arg(width).arg(height)));
    QVERIFY(surface.grid().empty());
    QVERIFY(surface.image().isNull());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(child<QPushButton>(&surface, "btn_generate")->isEnabled());
    QVERIFY(!child<QWidget>(&surface, "progressBar")->isVisibleTo(&surface));
}

// Only a generation sets the wait cursor, and it takes back that one alone.
void SurfaceTest::recolouringLeavesTheCursorOfOthers() {
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    // The test pushes its own busy cursor first. Every step below must leave exactly that cursor
    // on top.
    QApplication::setOverrideCursor(QCursor(Qt::BusyCursor));
    const auto busy = [] {
        return QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::BusyCursor;
    };
    generate(surface, engine, 16, 8);
    QVERIFY(busy());
    surface.updateColors();
    QVERIFY(busy());
    child<ovqt::Skins>(&surface, "skins")->setButtonColor(child<QToolButton>(&surface, "btn_min_color"), Qt::red);
    QVERIFY(busy());
    // Popping the test's cursor leaves no override at all, so no step left a cursor of its own
    // behind.
    QApplication::restoreOverrideCursor();
    QVERIFY(!QApplication::overrideCursor());
}

// The output equals A, so column 0 takes the minimum colour and column 31 the maximum colour, in
// every row.
void SurfaceTest::pixelsFollowTheOutput() {
    storeColors("#102030", "#e0d0c0", "#00ff00");
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    generate(surface, engine, 32, 8);
    const QImage& image = surface.image();
    for (int j = 0; j < 8; ++j) {
        QCOMPARE(image.pixel(0, j), QColor("#102030").rgb());
        QCOMPARE(image.pixel(31, j), QColor("#e0d0c0").rgb());
    }
}

// A setting that is not a colour gives the inverse of the contour colour #00ff00.
void SurfaceTest::nanColorComesFromTheSetting_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("magenta") << "#ff00ff" << QColor("#ff00ff");
    QTest::newRow("no colour") << "no colour" << ovqt::Operation::invertColor(QColor("#00ff00"));
}

void SurfaceTest::nanColorComesFromTheSetting() {
    QFETCH(QString, setting);
    QFETCH(QColor, expected);
    storeColors("#000000", "#ffffff", "#00ff00");
    ovqt::Settings().setValue("Surface/nanColor", setting);
    // Columns with a below 0.5 are NaN and take the NaN colour; the right edge stays the maximum
    // colour. The setting's text is kept as written, even when it is not a colour.
    FormulaEngine engine([](double a, double) { return a < 0.5 ? notANumber : a; });
    Surface surface;
    generate(surface, engine, 16, 8);
    QCOMPARE(surface.image().pixel(0, 3), expected.rgb());
    QCOMPARE(surface.image().pixel(15, 3), QColor("#ffffff").rgb());
    QCOMPARE(ovqt::Settings().value("Surface/nanColor").toString(), setting);
}

void SurfaceTest::constantOutputColoursWithoutWarning() {
    storeColors("#102030", "#e0d0c0", "#00ff00");
    // An output of 0.25 everywhere makes a range of zero width. That must draw without a warning,
    // every pixel in the minimum colour.
    FormulaEngine engine([](double, double) { return 0.25; });
    Surface surface;
    warnings.clear();
    // The collector is installed only around the generation, and the previous handler comes back
    // at once.
    const QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
    generate(surface, engine, 16, 8);
    qInstallMessageHandler(previous);
    QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join("\n")));
    QCOMPARE(surface.image().pixel(8, 4), QColor("#102030").rgb());
}

void SurfaceTest::infinitiesGetDarkenedColours() {
    storeColors("#a0b0c0", "#c0a080", "#00ff00");
    // Row 0 is the top, where B is 1, so the top half holds -inf on the left and +inf on the
    // right. Those take the minimum and maximum colours darkened by 178; the finite bottom rows
    // keep the plain colours.
    FormulaEngine engine([](double a, double b) { return b > 0.5 ? (a < 0.5 ? -inf : inf) : a; });
    Surface surface;
    generate(surface, engine, 16, 16);
    const QImage& image = surface.image();
    QCOMPARE(image.pixel(0, 0), QColor("#a0b0c0").darker(178).rgb());
    QCOMPARE(image.pixel(15, 0), QColor("#c0a080").darker(178).rgb());
    QCOMPARE(image.pixel(0, 15), QColor("#a0b0c0").rgb());
    QCOMPARE(image.pixel(15, 15), QColor("#c0a080").rgb());
}

void SurfaceTest::contourLevelsSplitTheRange() {
    // The levels start at the minimum and step by (max - min) / count, so the maximum itself is
    // never a level. A count of 0 gives no levels.
    const QList<double> levels = Surface::contourLevels(0.0, 1.0, 3);
    QCOMPARE(levels.size(), 3);
    QCOMPARE(levels[0], 0.0);
    QCOMPARE(levels[1], 1.0 / 3.0);
    QCOMPARE(levels[2], 2.0 / 3.0);
    QVERIFY(Surface::contourLevels(0.0, 1.0, 0).isEmpty());
}

void SurfaceTest::contoursLieWhereTheOutputCrossesALevel() {
    storeColors("#000000", "#ffffff", "#00ff00");
    ovqt::Settings().setValue("Surface/contours", 3);
    // Columns 0..59 over 0..1: the levels 0, 1/3 and 2/3 fall at column 0 and between the columns 19|20 and
    // 39|40.
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    generate(surface, engine, 60, 20);
    const QImage picture = canvasImage(surface);
    QCOMPARE(picture.size(), QSize(60, 20));
    // Contour pixels are found by their exact colour, so any column that holds one is collected.
    const QRgb contour = QColor("#00ff00").rgb();
    QSet<int> columns;
    for (int i = 0; i < picture.width(); ++i)
        for (int j = 0; j < picture.height(); ++j)
            if (picture.pixel(i, j) == contour) columns.insert(i);
    // Column i has a = i / 59, so level 1/3 lies at 59/3 ≈ 19.67 and level 2/3 at 118/3 ≈ 39.33.
    // One and a half columns of slack allow for the line falling on either neighbour; level 0 lies
    // in the first columns.
    for (int column : columns)
        QVERIFY2(column <= 1 || std::abs(column - 59.0 / 3) <= 1.5 || std::abs(column - 118.0 / 3) <= 1.5,
                 qPrintable(QString::number(column)));
    QVERIFY(columns.contains(19) || columns.contains(20));
    QVERIFY(columns.contains(39) || columns.contains(40));
}

// With no contours, the canvas shows the generated picture unchanged, pixel for pixel.
void SurfaceTest::noContourLeavesTheImage() {
    ovqt::Settings().setValue("Surface/contours", 0);
    FormulaEngine engine([](double a, double b) { return a * b; });
    Surface surface;
    generate(surface, engine, 24, 16);
    QCOMPARE(canvasImage(surface), surface.image());
}

void SurfaceTest::qwtAsksOnlyInsideTheGrid() {
    FormulaEngine engine([](double a, double b) { return a + b; });
    ProbeSurface surface;
    // For an 8×8 grid, Qwt asks only for positions in index space, 0 to 7 on each axis.
    generate(surface, engine, 8, 8);
    QVERIFY(!surface.asked.isEmpty());
    for (const QPointF& point : surface.asked) {
        QVERIFY(point.x() >= 0 && point.x() <= 7);
        QVERIFY(point.y() >= 0 && point.y() <= 7);
    }
    // The qualified call skips the probe's record. Any index past the grid, such as 8 or -1,
    // throws out_of_range.
    QVERIFY_EXCEPTION_THROWN(surface.Surface::value(8, 0), std::out_of_range);
    QVERIFY_EXCEPTION_THROWN(surface.Surface::value(0, -1), std::out_of_range);
}

void SurfaceTest::readOutShowsThePointUnderTheMouse() {
    FormulaEngine engine([](double a, double b) { return a * 10 + b; });
    Surface surface;
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    generate(surface, engine, 64, 32);
    auto* canvas = child<QLabel>(&surface, "canvas");
    // The pixmap's rectangle, centred on the canvas, gives where the picture is drawn inside the
    // label.
    QRect reference = canvas->pixmap(Qt::ReturnByValue).rect();
    reference.moveCenter(canvas->rect().center());

    auto shown = [&] { return ovqt::Operation::permanentToolTips() ? QToolTip::text() : canvas->toolTip(); };
    const Surface::Point& point = surface.grid()[10][5];
    const QString expected = "(" + QString::fromStdString(ov::Operation::str(point.x)) + ", " +
                             QString::fromStdString(ov::Operation::str(point.y)) +
                             ") = " + QString::fromStdString(ov::Operation::str(point.z));
    // The mouse at the picture's top left plus (9, 4) is expected to read the point at
    // grid[10][5].
    const QPoint at = reference.topLeft() + QPoint(10 - 1, 5 - 1);
    QMouseEvent move(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    QCOMPARE(shown(), expected);

    // Clears the earlier read-out so that an empty text below cannot be left over from the first
    // move.
    QToolTip::hideText();
    canvas->setToolTip(QString());
    OVQT_TRY_VERIFY(QToolTip::text().isEmpty());
    // With the generate button disabled, a move over the picture must show nothing.
    child<QPushButton>(&surface, "btn_generate")->setEnabled(false);
    QMouseEvent again(QEvent::MouseMove, at, canvas->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &again);
    QVERIFY(shown().isEmpty());
}

// A stretched picture squeezed to one pixel of width has no horizontal extent. A move there must
// clear a stale tooltip rather than keep it or compute a point.
void SurfaceTest::readOutStaysEmptyWhenThePictureHasNoExtent() {
    FormulaEngine engine([](double a, double) { return a; });
    Surface surface;
    child<QCheckBox>(&surface, "ckx_stretch")->setChecked(true);
    generate(surface, engine, 8, 8);
    auto* canvas = child<QLabel>(&surface, "canvas");
    canvas->setFixedSize(1, 40);
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    QCOMPARE(canvas->width(), 1);
    canvas->setToolTip("stale");
    QMouseEvent move(QEvent::MouseMove, QPoint(0, 5), canvas->mapToGlobal(QPoint(0, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    if (ovqt::Operation::permanentToolTips())
        QVERIFY(QToolTip::text().isEmpty());
    else
        QVERIFY(canvas->toolTip().isEmpty());
}

// Square, large and wide pictures, each smaller or larger than the view in a different way.
void SurfaceTest::stretchedPictureFillsTheView_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::newRow("128 px") << 128 << 128;
    QTest::newRow("1024 px") << 1024 << 1024;
    QTest::newRow("1024 x 64 px") << 1024 << 64;
    QTest::newRow("4096 x 128 px") << 4096 << 128;
}

void SurfaceTest::stretchedPictureFillsTheView() {
    QFETCH(int, width);
    QFETCH(int, height);
    storeColors("#000000", "#ffffff", "#00ff00");
    ovqt::Settings().setValue("Surface/contours", 0);
    // Four corners of four greys: top left 2/3, top right 1, bottom left 0, bottom right 1/3.
    FormulaEngine engine([](double a, double b) { return a + 2 * b; });
    // Stretched as the window starts, from the setting a former window stored.
    ovqt::Settings().setValue("Surface/stretchSurface", true);
    Surface surface;
    QVERIFY(child<QCheckBox>(&surface, "ckx_stretch")->isChecked());
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    generate(surface, engine, width, height);
    const QImage& image = surface.image();
    QCOMPARE(image.size(), QSize(width, height));

    auto* area = child<QScrollArea>(&surface, "scrollArea");
    QWidget* view = area->viewport();
    auto* canvas = child<QLabel>(&surface, "canvas");
    // Resized while stretched, larger and back, the picture follows the view.
    const QSize first = surface.size();
    // Resized to the first size, larger and back again, so the picture must follow the view when
    // it shrinks as well as when it grows.
    for (const QSize& size : {first, first + QSize(240, 160), first}) {
        surface.resize(size);
        OVQT_TRY_COMPARE(surface.size(), size);
        settleLayouts();
        const QString at = QString("%1x%2 in %3x%4").arg(width).arg(height).arg(size.width()).arg(size.height());

        QVERIFY2(!area->horizontalScrollBar()->isVisible(), qPrintable(at));
        QVERIFY2(!area->verticalScrollBar()->isVisible(), qPrintable(at));
        // The canvas covers the viewport exactly, with no offset and no margin.
        QCOMPARE(QRect(canvas->mapTo(view, QPoint(0, 0)), canvas->size()), view->rect());

        const QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Inside the canvas' frame of one pixel.
        const QRect inside = view->rect().adjusted(2, 2, -2, -2);
        // Corners and centre of the view must show the colours of the picture's corners and
        // centre, within the tolerance that smooth scaling needs.
        QVERIFY2(nearColour(shown.pixel(inside.topLeft()), image.pixel(0, 0)), qPrintable(at));
        QVERIFY2(nearColour(shown.pixel(inside.topRight()), image.pixel(width - 1, 0)), qPrintable(at));
        QVERIFY2(nearColour(shown.pixel(inside.bottomLeft()), image.pixel(0, height - 1)), qPrintable(at));
        QVERIFY2(nearColour(shown.pixel(inside.bottomRight()), image.pixel(width - 1, height - 1)), qPrintable(at));
        QVERIFY2(nearColour(shown.pixel(inside.center()), image.pixel(width / 2, height / 2)), qPrintable(at));

        // The read-out names the inputs of the place under the mouse: x from 0 at the left to 1 at the right,
        // y from 1 at the top to 0 at the bottom.
        const QList<QPointF> fractions{{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0.5, 0.5}, {0.25, 0.75}};
        for (const QPointF& fraction : fractions) {
            // Each fraction becomes a point inside the frame, so 0 is the left or top edge and 1
            // the right or bottom edge.
            const QPoint mouse(inside.left() + qRound(fraction.x() * inside.width()),
                               inside.top() + qRound(fraction.y() * inside.height()));
            const QString readOut = readOutAt(surface, mouse);
            const QPointF inputs = inputsOf(readOut);
            const QString where = at + ": at " + QString::number(mouse.x()) + "," + QString::number(mouse.y()) +
                                  " the read-out is " + readOut;
            QVERIFY2(std::abs(inputs.x() - fraction.x()) <= 0.02, qPrintable(where));
            // Screen y grows downwards while B falls, so a fraction of 0.75 down expects B near
            // 0.25. Both inputs may miss by 0.02.
            QVERIFY2(std::abs(inputs.y() - (1 - fraction.y())) <= 0.02, qPrintable(where));
        }
        // A screenshot is saved only at the first size.
        if (size == first)
            QVERIFY(!ovqt::test::saveScreenshot(&surface, QString("Surface stretched %1x%2").arg(width).arg(height))
                         .isEmpty());
    }
}

void SurfaceTest::unstretchedLargePictureScrolls() {
    storeColors("#000000", "#ffffff", "#00ff00");
    FormulaEngine engine([](double a, double b) { return a + 2 * b; });
    Surface surface;
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    generate(surface, engine, 1024, 1024);
    auto* area = child<QScrollArea>(&surface, "scrollArea");
    auto* canvas = child<QLabel>(&surface, "canvas");
    auto* stretch = child<QCheckBox>(&surface, "ckx_stretch");

    // Unstretched, the 1024×1024 picture keeps its pixel size, and scroll bars reach the rest.
    settleLayouts();
    // At its size in pixels, with scroll bars to reach the rest.
    QVERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(canvas->width() >= 1024 && canvas->height() >= 1024);
    QVERIFY(!ovqt::test::saveScreenshot(&surface, "Surface unstretched 1024x1024").isEmpty());

    // Stretching fits the canvas to the viewport, and both scroll bars go.
    stretch->setChecked(true);
    settleLayouts();
    QVERIFY(!area->horizontalScrollBar()->isVisible());
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QCOMPARE(canvas->size(), area->viewport()->size());

    // Unstretching brings the scroll bars back, and the canvas holds the picture at its generated
    // size again.
    stretch->setChecked(false);
    settleLayouts();
    QVERIFY(area->horizontalScrollBar()->isVisible());
    QVERIFY(area->verticalScrollBar()->isVisible());
    QVERIFY(canvas->width() >= 1024 && canvas->height() >= 1024);
    QCOMPARE(canvas->pixmap(Qt::ReturnByValue).size(), QSize(1024, 1024));
}

// An engine with one input uses it for both A and B, so the title reads "(X, X) = Z". X's infinite
// ends show as 0 and 1 in the range boxes.
void SurfaceTest::titleNamesTheVariables() {
    ov::Engine engine;
    engine.addInputVariable(new ov::InputVariable("X", -inf, inf));
    engine.addOutputVariable(new ov::OutputVariable("Z", 0, 1));
    Surface surface;
    QCOMPARE(surface.windowTitle(), QString("Surface"));
    surface.setEngine(&engine);
    QCOMPARE(surface.windowTitle(), QString("Surface: (X, X) = Z"));
    QCOMPARE(child<QDoubleSpinBox>(&surface, "sbx_min_inputA")->value(), 0.0);
    QCOMPARE(child<QDoubleSpinBox>(&surface, "sbx_max_inputB")->value(), 1.0);
    // Inputs A and B take the whole engine: nothing else to set.
    const std::unique_ptr<QMenu> menu = surface.inputsMenu();
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QString("(empty)"));
    QVERIFY(!menu->actions().first()->isEnabled());
}

// With no input, the title's input part is empty. Generating shows one "Engine Error" box and
// leaves the grid empty.
void SurfaceTest::generateWithoutInputsComplains() {
    ov::Engine engine;
    engine.addOutputVariable(new ov::OutputVariable("Z", 0, 1));
    Surface surface;
    surface.setEngine(&engine);
    QCOMPARE(surface.windowTitle(), QString("Surface:  = Z"));
    ModalResponder responder;
    responder.answer("Engine Error", QDialogButtonBox::Ok);
    child<QPushButton>(&surface, "btn_generate")->click();
    QCOMPARE(responder.seen().size(), 1);
    QVERIFY(responder.seen().first().header.contains("Engine does not have enough variables."));
    QVERIFY(surface.grid().empty());
}

void SurfaceTest::swapExchangesTheRangesAndRegenerates() {
    ov::Engine engine;
    engine.addInputVariable(new ov::InputVariable("P", 0, 1));
    engine.addInputVariable(new ov::InputVariable("Q", 2, 5));
    engine.addOutputVariable(new ov::OutputVariable("Z", 0, 1));
    Surface surface;
    surface.setEngine(&engine);
    child<QSpinBox>(&surface, "sbx_width")->setValue(8);
    child<QSpinBox>(&surface, "sbx_height")->setValue(8);
    // The option at index 2 stays disabled until a picture exists.
    QVERIFY(!surface.optionsMenu()->actions().at(2)->isEnabled());
    child<QPushButton>(&surface, "btn_generate")->click();
    QVERIFY(surface.optionsMenu()->actions().at(2)->isEnabled());
    // The last column holds P's maximum, 1.
    QCOMPARE(surface.grid().back().front().x, 1.0);

    // Swapping exchanges the inputs and their ranges and generates again, so the last column now
    // holds Q's maximum, 5.
    surface.onOptionChosen("swap axes");
    QCOMPARE(child<QComboBox>(&surface, "cbx_inputA")->currentText(), QString("Q"));
    QCOMPARE(child<QComboBox>(&surface, "cbx_inputB")->currentText(), QString("P"));
    QCOMPARE(child<QDoubleSpinBox>(&surface, "sbx_min_inputA")->value(), 2.0);
    QCOMPARE(child<QDoubleSpinBox>(&surface, "sbx_max_inputA")->value(), 5.0);
    QCOMPARE(child<QDoubleSpinBox>(&surface, "sbx_min_inputB")->value(), 0.0);
    QCOMPARE(child<QDoubleSpinBox>(&surface, "sbx_max_inputB")->value(), 1.0);
    QCOMPARE(surface.grid().back().front().x, 5.0);
    QCOMPARE(surface.windowTitle(), QString("Surface: (Q, P) = Z"));
}

// The scripted dialog supplies the path. The saved file has the generated 40×24 size, and its
// folder becomes the recent location.
void SurfaceTest::savedPictureHasTheGeneratedSize() {
    FormulaEngine engine([](double a, double b) { return a * b; });
    Surface surface;
    generate(surface, engine, 40, 24);
    QTemporaryDir folder;
    const QString path = folder.filePath("surface.png");
    ovqt::test::ScriptedFileDialogs dialogs;
    dialogs.push(path);
    ModalResponder responder;
    responder.answer("Save Surface As", QDialogButtonBox::Ok);
    surface.onOptionChosen("save surface as...");
    QCOMPARE(responder.seen().size(), 1);
    QVERIFY(responder.seen().first().header.contains("Surface successfully saved."));
    QCOMPARE(QImage(path).size(), QSize(40, 24));
    QCOMPARE(ovqt::Settings().value("recentLocation").toString(), QFileInfo(path).absolutePath());
}

// A path inside a folder that does not exist gives the failure box rather than a saved file.
void SurfaceTest::saveIntoMissingFolderFails() {
    FormulaEngine engine([](double a, double b) { return a * b; });
    Surface surface;
    generate(surface, engine, 16, 16);
    QTemporaryDir folder;
    ovqt::test::ScriptedFileDialogs dialogs;
    dialogs.push(folder.filePath("missing/surface.png"));
    ModalResponder responder;
    responder.answer("Save Surface As", QDialogButtonBox::Ok);
    surface.onOptionChosen("save surface as...");
    QCOMPARE(responder.seen().size(), 1);
    QVERIFY(responder.seen().first().header.contains("Surface could not be saved."));
}

// A real engine from a fixture, with six contours at 256×256 and then stretched at 1024×1024,
// yields the two screenshots.
void SurfaceTest::screenshot() {
    std::unique_ptr<ov::Engine> engine(
        ov::OvlImporter("\n").fromFile(ovqt::test::fixture("takagi_sugeno.ovl").toStdString()));
    Surface surface;
    surface.setEngine(engine.get());
    surface.show();
    QVERIFY(QTest::qWaitForWindowExposed(&surface));
    child<QSpinBox>(&surface, "sbx_width")->setValue(256);
    child<QSpinBox>(&surface, "sbx_height")->setValue(256);
    child<QSpinBox>(&surface, "sbx_contours")->setValue(6);
    child<QPushButton>(&surface, "btn_generate")->click();
    QVERIFY(!canvasImage(surface).isNull());
    // The progress bar was hidden at the end: let the layout give its room back before the picture.
    QTest::qWait(100);
    QVERIFY(!ovqt::test::saveScreenshot(&surface, "Surface").isEmpty());

    // A picture larger than the view, stretched to it.
    child<QSpinBox>(&surface, "sbx_width")->setValue(1024);
    child<QSpinBox>(&surface, "sbx_height")->setValue(1024);
    child<QCheckBox>(&surface, "ckx_stretch")->setChecked(true);
    child<QPushButton>(&surface, "btn_generate")->click();
    QCOMPARE(canvasImage(surface).size(), QSize(1024, 1024));
    QTest::qWait(100);
    QVERIFY(!ovqt::test::saveScreenshot(&surface, "Surface stretched").isEmpty());
}

OVQT_TEST_MAIN(SurfaceTest)
#include "SurfaceTest.moc"
