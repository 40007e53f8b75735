// The plot of a variable's recent values: what it draws, how its range widens, how its time frame changes
// and what its tool tip says.
#include "Operation.h"
#include "Settings.h"
#include "TimeView.h"

#include "support/TestMain.h"
#include "support/Waits.h"

#include "ov/ov.h"

#include <QGraphicsPathItem>
#include <QGraphicsScene>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolTip>

#include <climits>
#include <cmath>
#include <memory>

// Registers QVector<double> with the meta-type system, which QTest::addColumn needs before the
// drawing rows can carry value lists.
Q_DECLARE_METATYPE(QVector<double>)

namespace {

// A point of the plotted line: the buffer position it stands at and the value it shows.
struct Plotted {
    // Rounded to the nearest whole position, from 0 at the left edge to timeFrame() - 1 at the
    // right edge.
    int position;
    double value;
};

// The line's points in drawing order, mapped back from scene coordinates to positions and values.
QVector<Plotted> plotted(const ovqt::TimeView& view) {
    const auto items = view.scene()->items();
    // Anything other than exactly one path item in the scene yields an empty list, so a stray or
    // missing item fails the callers' size checks instead of being silently read.
    auto* item = items.size() == 1 ? qgraphicsitem_cast<QGraphicsPathItem*>(items.first()) : nullptr;
    if (!item) return {};
    const QRectF area = view.scene()->sceneRect();
    const QPainterPath path = item->path();
    QVector<Plotted> points;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element element = path.elementAt(i);
        // A start point that no line leaves shows nothing.
        if (element.isMoveTo() && (i + 1 == path.elementCount() || !path.elementAt(i + 1).isLineTo())) continue;
        // Scene x is mapped linearly onto positions 0 to timeFrame() - 1. For example, with a
        // frame of 200 the left edge gives 0, the right edge 199, and the middle 99.5, which
        // std::lround rounds to 100.
        const double position = (element.x - area.left()) / (area.right() - area.left()) * (view.timeFrame() - 1);
        // The y axis is flipped: the bottom edge gives 0 (the view's minimum) and the top edge
        // gives 1 (its maximum), so larger values stand higher.
        const double height = (element.y - area.bottom()) / (area.top() - area.bottom());
        points.append(
            {static_cast<int>(std::lround(position)), view.minimum() + height * (view.maximum() - view.minimum())});
    }
    return points;
}

// The scene as the view shows it, one pixel per scene unit.
QImage sceneImage(const ovqt::TimeView& view) {
    const QRectF area = view.scene()->sceneRect();
    // The image has the scene rect's size and is rendered from exactly that rect, so one image
    // pixel is one scene unit. The transparent fill stays only where the scene paints nothing.
    QImage image(area.size().toSize(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    view.scene()->render(&painter, QRectF(image.rect()), area);
    return image;
}

// Compares only RGB, because QColor::rgb() always reports full alpha. Pixels that differ only in
// transparency therefore count as matches.
int pixelsOfColor(const QImage& image, const QColor& color) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) count += image.pixelColor(x, y).rgb() == color.rgb() ? 1 : 0;
    }
    return count;
}

// Counts paint events reaching the watched object. eventFilter returns false, so every paint still
// proceeds normally.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

}  // namespace

// Each test builds its own view. init() resets settings first, so no stored value carries over
// between tests or data rows.
class TimeViewTest : public QObject {
    Q_OBJECT
private:
    // A shown view of 412 × 140 pixels.
    std::unique_ptr<ovqt::TimeView> shownView() {
        // Returns nullptr if the window never becomes exposed, and every caller checks that with
        // QVERIFY. Geometry-dependent checks therefore fail cleanly instead of running on an
        // unshown widget.
        auto view = std::make_unique<ovqt::TimeView>(nullptr);
        view->resize(412, 140);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get())) return nullptr;
        return view;
    }

private slots:
    void init() { ovqt::test::resetSettings(); }

    // Checks the defaults of a fresh view: a frame of 200 positions, a range of 0 to 1, and
    // autoscale switched on.
    void construction() {
        ovqt::TimeView view(nullptr);
        QCOMPARE(view.timeFrame(), 200);
        QCOMPARE(view.minimum(), 0.0);
        QCOMPARE(view.maximum(), 1.0);
        QVERIFY(view.isAutoscale());
        QCOMPARE(view.backgroundColor(), ovqt::Operation::minimumColor());
        // With NoViewportUpdate, scene changes do not repaint the viewport by themselves.
        // newValueRepaints checks that addValue causes a paint anyway.
        QCOMPARE(view.viewportUpdateMode(), QGraphicsView::NoViewportUpdate);
        QCOMPARE(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QCOMPARE(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        QVERIFY(view.hasMouseTracking());
    }

    void sceneFollowsTheWidget() {
        auto view = shownView();
        QVERIFY(view);
        // The scene is drawn on the viewport, inside the view's frame.
        const auto insideMargins = [&view] {
            const QSize size = view->viewport()->size();
            // The scene is inset 3 units at the left and right and 7 at the top and bottom. A 400
            // × 130 viewport, for example, gives QRectF(3, 7, 394, 116).
            return QRectF(3, 7, size.width() - 6, size.height() - 14);
        };
        QCOMPARE(view->scene()->sceneRect(), insideMargins());
        view->resize(300, 100);
        // A resize of a shown widget settles through the event loop, so the test waits for the new
        // viewport width before it compares the scene rect again.
        OVQT_TRY_COMPARE(view->viewport()->width(), 300 - 2 * view->frameWidth());
        QCOMPARE(view->scene()->sceneRect(), insideMargins());
    }

    // visible means some scene pixel differs from the background. The rows show that a lone value,
    // even between NaNs, draws nothing. They also cover where infinities sit among the values.
    void drawing_data() {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<bool>("visible");
        const double nan = ov::nan;
        QTest::newRow("fresh") << QVector<double>{} << false;
        QTest::newRow("one value") << QVector<double>{0.5} << false;
        QTest::newRow("lone value between NaNs") << QVector<double>{nan, 0.5, nan} << false;
        QTest::newRow("two values") << QVector<double>{0.2, 0.8} << true;
        QTest::newRow("value after infinity") << QVector<double>{ov::inf, 0.5} << true;
        QTest::newRow("value after minus infinity") << QVector<double>{-ov::inf, 0.5} << true;
        QTest::newRow("infinity after a value") << QVector<double>{0.5, ov::inf} << false;
    }
    void drawing() {
        QFETCH(QVector<double>, values);
        QFETCH(bool, visible);
        auto view = shownView();
        QVERIFY(view);
        for (double value : values) view->addValue(value);
        view->redraw();
        // Even when nothing shows, the scene still holds exactly one item, so the line item stays
        // in the scene whatever the values are.
        QCOMPARE(view->scene()->items().size(), 1);
        const QImage image = sceneImage(*view);
        const QColor background = ovqt::Operation::minimumColor();
        const int backgroundPixels = pixelsOfColor(image, background);
        if (visible) {
            // Roughly 400 scene units hold 200 positions, so each step is about 2 units wide.
            // Positions 198 and 199, plus the round caps of the 6-wide pen, fit inside the
            // rightmost 12 pixels.
            QVERIFY(backgroundPixels < image.width() * image.height());
            // Only the newest values are drawn, and they stand at the right edge.
            QCOMPARE(pixelsOfColor(image.copy(0, 0, image.width() - 12, image.height()), background),
                     (image.width() - 12) * image.height());
        } else {
            QCOMPARE(backgroundPixels, image.width() * image.height());
        }
    }

    void twoValuesMakeOneSegmentAtTheRightEdge() {
        auto view = shownView();
        QVERIFY(view);
        view->addValue(0.2);
        view->addValue(0.8);
        const QVector<Plotted> points = plotted(*view);
        QCOMPARE(points.size(), 2);
        // The newest value sits at timeFrame() - 1, and the one before it sits one position to the
        // left.
        QCOMPARE(points[0].position, 198);
        QVERIFY(qAbs(points[0].value - 0.2) < 1e-9);
        QCOMPARE(points[1].position, 199);
        QVERIFY(qAbs(points[1].value - 0.8) < 1e-9);
        const auto items = view->scene()->items();
        const QPen pen = qgraphicsitem_cast<QGraphicsPathItem*>(items.first())->pen();
        QCOMPARE(pen.color(), ovqt::Operation::maximumColor());
        QCOMPARE(pen.widthF(), 6.0);
        QCOMPARE(pen.capStyle(), Qt::RoundCap);
    }

    void newValueRepaints() {
        auto view = shownView();
        QVERIFY(view);
        PaintCounter counter;
        view->viewport()->installEventFilter(&counter);
        // Lets the paints caused by showing the window finish before the counter is zeroed.
        // Otherwise they would satisfy the check without addValue causing any paint.
        QTest::qWait(50);
        counter.paints = 0;
        view->addValue(0.5);
        // The repaint arrives through the event loop, so the test retries until a paint is counted
        // rather than checking at once.
        OVQT_TRY_VERIFY(counter.paints > 0);
    }

    // A value outside the range widens the bound it crosses. A value within half a machine epsilon
    // of a bound leaves the range unchanged, and so do NaN and both infinities.
    void autoscale_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::newRow("above") << 5.0 << 0.0 << 5.0;
        QTest::newRow("below") << -3.0 << -3.0 << 1.0;
        QTest::newRow("inside") << 0.5 << 0.0 << 1.0;
        QTest::newRow("within macheps above") << 1.0 + ov::macheps() / 2 << 0.0 << 1.0;
        QTest::newRow("within macheps below") << -ov::macheps() / 2 << 0.0 << 1.0;
        QTest::newRow("NaN") << ov::nan << 0.0 << 1.0;
        QTest::newRow("infinity") << ov::inf << 0.0 << 1.0;
        QTest::newRow("minus infinity") << -ov::inf << 0.0 << 1.0;
    }
    void autoscale() {
        QFETCH(double, value);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        ovqt::TimeView view(nullptr);
        view.addValue(value);
        QCOMPARE(view.minimum(), minimum);
        QCOMPARE(view.maximum(), maximum);
        // The range never narrows again by itself.
        view.addValue(0.5);
        QCOMPARE(view.minimum(), minimum);
        QCOMPARE(view.maximum(), maximum);

        // Turning autoscale off drops any widened range, back to 0 to 1 here. Later values outside
        // that range no longer widen it.
        view.setAutoscale(false);
        QCOMPARE(view.minimum(), 0.0);
        QCOMPARE(view.maximum(), 1.0);
        view.addValue(value);
        QCOMPARE(view.minimum(), 0.0);
        QCOMPARE(view.maximum(), 1.0);
    }

    void clearRestoresTheSetRange() {
        auto view = shownView();
        QVERIFY(view);
        // The set range of -1 to 2 is widened to -4 to 7 by the values that follow. clear() must
        // return to the set range, not to the widened one.
        view->setRange(-1.0, 2.0);
        view->addValue(0.5);
        view->addValue(7.0);
        view->addValue(-4.0);
        QCOMPARE(view->minimum(), -4.0);
        QCOMPARE(view->maximum(), 7.0);
        view->clear();
        QCOMPARE(view->minimum(), -1.0);
        QCOMPARE(view->maximum(), 2.0);
        QCOMPARE(view->timeFrame(), 200);
        view->redraw();
        // After clear() and a redraw, no drawn points remain.
        QVERIFY(plotted(*view).isEmpty());
        // Writing starts over at the first position, so two values stand at the right edge again.
        view->addValue(0.0);
        view->addValue(1.0);
        const QVector<Plotted> points = plotted(*view);
        QCOMPARE(points.size(), 2);
        QCOMPARE(points[0].position, 198);
        QCOMPARE(points[1].position, 199);
    }

    void timeFrame() {
        ovqt::TimeView view(nullptr);
        view.setAutoscale(false);
        view.setRange(0.0, 1000.0);
        // 250 values into 200 places: the buffer holds 50 to 249 and has wrapped.
        for (int i = 0; i < 250; ++i) view.addValue(i);

        // Lengthening the frame keeps all 200 held values, so the view holds 201 after one more
        // value.
        view.setTimeFrame(400);
        QCOMPARE(view.timeFrame(), 400);
        view.addValue(999.0);
        QVector<Plotted> points = plotted(view);
        // The old values keep their order at the right, and the next value follows the newest of them.
        QCOMPARE(points.size(), 201);
        for (int i = 0; i < 200; ++i) {
            // The oldest held value, 50, lands at position 199, and the newest old value, 249,
            // lands at 398. That leaves 399 for 999.
            QCOMPARE(points[i].position, 199 + i);
            QVERIFY2(qAbs(points[i].value - (50 + i)) < 1e-6, qPrintable(QString::number(i)));
        }
        QCOMPARE(points[200].position, 399);
        QVERIFY(qAbs(points[200].value - 999.0) < 1e-6);

        // A shorter frame keeps the newest values, and the next value replaces the oldest of them.
        view.setTimeFrame(100);
        QCOMPARE(view.timeFrame(), 100);
        view.addValue(7.0);
        points = plotted(view);
        // Shrinking to 100 keeps 151 to 249 and 999. Adding 7 then replaces 151, leaving 152 to
        // 249, 999 and 7, with 7 at the right edge.
        QCOMPARE(points.size(), 100);
        for (int i = 0; i < 98; ++i) QVERIFY2(qAbs(points[i].value - (152 + i)) < 1e-6, qPrintable(QString::number(i)));
        QVERIFY(qAbs(points[98].value - 999.0) < 1e-6);
        QVERIFY(qAbs(points[99].value - 7.0) < 1e-6);
        QCOMPARE(points[99].position, 99);

        // Zero, negative and extreme frames are ignored: the frame stays 100 and all 100 points
        // still draw.
        for (int n : {0, -1, INT_MIN}) {
            view.setTimeFrame(n);
            QCOMPARE(view.timeFrame(), 100);
            view.redraw();
            QCOMPARE(plotted(view).size(), 100);
        }
    }

    // The stored frame is clamped to the range 10 to 10000. A missing or non-numeric setting gives
    // the default of 200.
    void storedTimeFrame_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<int>("frame");
        QTest::newRow("missing") << QVariant() << 200;
        QTest::newRow("within") << QVariant(350) << 350;
        QTest::newRow("lowest") << QVariant(10) << 10;
        QTest::newRow("highest") << QVariant(10000) << 10000;
        QTest::newRow("too small") << QVariant(9) << 10;
        QTest::newRow("negative") << QVariant(-5) << 10;
        QTest::newRow("too large") << QVariant(1000000) << 10000;
        QTest::newRow("no number") << QVariant("many") << 200;
    }
    void storedTimeFrame() {
        QFETCH(QVariant, stored);
        QFETCH(int, frame);
        // Only the "missing" row leaves the key unset. It relies on init() having removed the
        // value stored by the previous row.
        if (stored.isValid()) ovqt::Settings().setValue("GraphicVariable/timeFrame", stored);
        QCOMPARE(ovqt::TimeView::storedTimeFrame(), frame);
    }

    // The x coordinate gives a time offset from t-200 at the left edge to t-0 at the right edge.
    // The y coordinate gives a value with three decimals, from the maximum at the top to the
    // minimum at the bottom.
    void toolTipText_data() {
        QTest::addColumn<QPoint>("position");
        QTest::addColumn<bool>("widened");
        QTest::addColumn<QString>("text");
        // The view is 401 × 141: right is 400, bottom 140.
        QTest::newRow("right edge, bottom") << QPoint(400, 140) << false << "(t-0, 0.000)";
        QTest::newRow("left edge, top") << QPoint(0, 0) << false << "(t-200, 1.000)";
        // Half the width, 200 of 400, reads t-100, and half the height, 70 of 140, reads 0.500.
        QTest::newRow("middle") << QPoint(200, 70) << false << "(t-100, 0.500)";
        QTest::newRow("near the right edge") << QPoint(399, 140) << false << "(t-0, 0.000)";
        QTest::newRow("widened range, top") << QPoint(400, 0) << true << "(t-0, 5.000)";
    }
    void toolTipText() {
        QFETCH(QPoint, position);
        QFETCH(bool, widened);
        QFETCH(QString, text);
        ovqt::TimeView view(nullptr);
        view.resize(401, 141);
        // Adding 5.0 widens the maximum to 5, so the top edge reads 5.000. The view is never shown
        // here, so the text depends only on its size and range.
        if (widened) view.addValue(5.0);
        QCOMPARE(view.toolTipText(position), text);
    }

    void mouseMoveShowsTheToolTip() {
        auto view = shownView();
        QVERIFY(view);
        // A point one pixel inside the right edge, near the top, so the text is expected to name a
        // recent time.
        const QPoint position(view->viewport()->width() - 1, 5);
        QMouseEvent move(QEvent::MouseMove, position, view->viewport()->mapToGlobal(position), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QVERIFY(move.isAccepted());
        // The expected text is the tool tip text, HTML-escaped and then preformatted. Depending on
        // permanentToolTips(), it is either shown at once through QToolTip, which the test waits
        // for, or stored as the widget's tool tip.
        const QString expected =
            ovqt::Operation::preformatted(ovqt::Operation::escapeHtml(view->toolTipText(position)));
        QVERIFY(expected.contains("(t-"));
        if (ovqt::Operation::permanentToolTips()) {
            OVQT_TRY_COMPARE(QToolTip::text(), expected);
        } else {
            QCOMPARE(view->toolTip(), expected);
        }
        // Hides any shown tool tip so it does not stay up into later tests.
        QToolTip::hideText();
    }

    void backgroundColor() {
        auto view = shownView();
        QVERIFY(view);
        const QColor grey = ovqt::Operation::greyColor(204);
        view->setBackgroundColor(grey);
        QCOMPARE(view->backgroundColor(), grey);
        // After a redraw, the chosen color must be the scene's solid background brush.
        view->redraw();
        QCOMPARE(view->scene()->backgroundBrush().color(), grey);
        QCOMPARE(view->scene()->backgroundBrush().style(), Qt::SolidPattern);
    }

    void screenshot() {
        auto view = shownView();
        QVERIFY(view);
        view->setRange(-1.0, 1.0);
        // 160 values of a growing sine wave, then a NaN, then 20 rising values. That is 181 values
        // in a frame of 200, so none are dropped.
        for (int i = 0; i < 160; ++i) view->addValue(std::sin(i / 12.0) * (0.4 + i / 200.0));
        view->addValue(ov::nan);
        for (int i = 0; i < 20; ++i) view->addValue(-0.9 + i / 40.0);
        ovqt::test::saveScreenshot(view.get(), "TimeView");
        // The gap of the NaN splits the line in two.
        int starts = 0;
        const auto items = view->scene()->items();
        const QPainterPath path = qgraphicsitem_cast<QGraphicsPathItem*>(items.first())->path();
        // Each moveTo begins a separate run of the line, so two starts mean exactly one break, the
        // one at the NaN.
        for (int i = 0; i < path.elementCount(); ++i) starts += path.elementAt(i).isMoveTo() ? 1 : 0;
        QCOMPARE(starts, 2);
    }
};

OVQT_TEST_MAIN(TimeViewTest)
#include "TimeViewTest.moc"
