/*
 * Plots one output of the window's engine as a coloured picture over a grid of two chosen inputs,
 * with contour lines and point read-outs under the mouse. The engine given to setEngine fills the
 * three combo boxes, whose slots show each variable's range in the spin boxes and the window
 * title. onClickGenerate runs computeGrid, which sweeps both inputs, processes the engine per
 * point into _grid and reports progress 0 to 50. paintImage then colours _image from the grid
 * (progress 50 to 100), and showImage turns it into a pixmap with drawContours on top. Colour,
 * contour and size choices are kept in the settings under "Surface/", and changing colours or
 * contours repaints from the stored grid without recomputing it.
 */
#include "Surface.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFileInfo>
#include <QImageWriter>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QToolTip>

#include <cmath>
#include <limits>
#include <new>
#include <stdexcept>

#include "Application.h"
#include "CallbackFilter.h"
#include "CloseHold.h"
#include "FileDialogs.h"
#include "InputValuesMenu.h"
#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"
#include "Skins.h"
#include "ov/Operation.h"
#include "ov/imex/OvlExporter.h"
#include "ov/ov.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ui_Surface.h"

namespace ovqt {

namespace {

// Maps v linearly from [a, b] onto [c, d], e.g. scale(5, 0, 10, 0, 100) = 50; a may exceed b,
// which turns the direction round.
double scale(double v, double a, double b, double c, double d) { return (d - c) / (b - a) * (v - a) + c; }

// Progress of column i of count on [from, to]; a single column is done at once.
int progressOf(int i, int count, int from, int to) {
    // With fewer than two columns the span count - 1 would be zero, so the whole range counts as
    // done; e.g. progressOf(49, 100, 0, 50) = 50 / 99 * 49 ≈ 24.7, truncated to 24.
    if (count < 2) return to;
    return static_cast<int>(scale(i, 0, count - 1, from, to));
}

// Variables may have infinite or NaN bounds, which a spin box cannot show.
double finiteOr(double value, double fallback) { return std::isfinite(value) ? value : fallback; }

// One axis shows the chosen input's range (0 to 1 where it is not finite) and its text as the axis' tool tip.
void showAxisRange(const ov::Engine& engine, std::size_t index, const QComboBox* choice, QDoubleSpinBox* minimum,
                   QDoubleSpinBox* maximum, QLabel* minimumLabel, QLabel* maximumLabel, QWidget* axis) {
    const ov::InputVariable* input = engine.getInputVariable(index);
    minimum->setValue(finiteOr(input->getMinimum(), 0.0));
    maximum->setValue(finiteOr(input->getMaximum(), 1.0));
    // The labels copy the spin boxes' text, so they show the same rounding to the set number of
    // decimals.
    minimumLabel->setText(minimum->text());
    maximumLabel->setText(maximum->text());
    // The tool tip shows the variable picked in the combo box, written out by the exporter with
    // two-space indentation and newline line ends, then escaped so that its text is shown and not
    // read as HTML.
    const std::string text =
        ov::OvlExporter("  ", "\n").toString(engine.getInputVariable(static_cast<std::size_t>(choice->currentIndex())));
    axis->setToolTip(Operation::preformatted(Operation::escapeHtml(QString::fromStdString(text))));
}

// Often enough for the window to answer at once, rarely enough to cost nothing beside the points.
constexpr qint64 kEventMilliseconds = 50;

// Takes events by time, whatever one point costs: a point may take a microsecond or, at a fine defuzzifier
// resolution, a good part of a second, so a column may take minutes.
class EventPace {
public:
    // The clock starts here while _next is 0, so the very first takeEvents call processes events.
    EventPace() { _clock.start(); }
    // Takes the pending events but user input at the first call and then about every 50 ms; true when it did.
    bool takeEvents() {
        if (_clock.elapsed() < _next) return false;
        // Mouse and key events stay queued, so no click can start another generation or change the
        // variables while the loops run; painting and other events still go through.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        // The next deadline counts from after the events were handled, so long event handling does
        // not make the following call process events again at once.
        _next = _clock.elapsed() + kEventMilliseconds;
        return true;
    }

private:
    QElapsedTimer _clock;
    qint64 _next = 0;
};

// The work in hand ends once its window was asked to close or the program quits.
bool stopAsked(const CloseHold& hold) { return hold.closeAsked() || Application::quitting; }

}  // namespace

// The minimum starts at +infinity and the maximum at -infinity, an empty range that the first
// computed value replaces.
Surface::Surface(QWidget* parent)
    : QWidget(parent),
      _engine(""),
      _minimumZ(std::numeric_limits<double>::infinity()),
      _maximumZ(-std::numeric_limits<double>::infinity()),
      _ui(new Ui::Surface) {
    setWindowFlags(windowFlags() | Qt::Tool);
    Operation::removeContextHelpButton(this);
    _ui->setupUi(this);

    _ui->gridVariablesLayout->removeWidget(_ui->skins);
    // The skins widget is moved to row 3, spanning two columns and centred.
    _ui->gridVariablesLayout->addWidget(_ui->skins, 3, 1, 1, 2, Qt::AlignHCenter);

    _ui->skins->showStoredColors("Surface/");
    // When no button of that name exists the lookup yields null and the button keeps the skin
    // widget's own text.
    if (auto* contourButton = _ui->skins->findChild<QAbstractButton*>("btn_active_color")) {
        contourButton->setText("contour");
        contourButton->setToolTip("contour color");
    }

    // Stored values are clamped to 0–99 levels and 1–99 pixels, so a changed settings file cannot
    // ask for more.
    _ui->sbx_contours->setValue(Settings().boundedInt("Surface/contours", 3, 0, 99));
    _ui->sbx_contour_size->setValue(Settings().boundedInt("Surface/contourSize", 1, 1, 99));
    _ui->progressBar->hide();

    for (QDoubleSpinBox* box : {_ui->sbx_min_inputA, _ui->sbx_max_inputA, _ui->sbx_min_inputB, _ui->sbx_max_inputB,
                                _ui->sbx_min_output, _ui->sbx_max_output})
        box->setDecimals(ov::decimals());
    // The output range is shown only; the colours spread over the values computed, not over these
    // boxes.
    _ui->sbx_min_output->setEnabled(false);
    _ui->sbx_max_output->setEnabled(false);

    // QOverload picks the int overload of the signal, which Qt 5 also declares with a QString
    // argument.
    connect(_ui->cbx_inputA, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Surface::onChangeInputA);
    connect(_ui->cbx_inputB, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Surface::onChangeInputB);
    connect(_ui->cbx_output, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &Surface::onChangeOutput);
    for (QDoubleSpinBox* box : {_ui->sbx_min_inputA, _ui->sbx_max_inputA, _ui->sbx_min_inputB, _ui->sbx_max_inputB})
        connect(box, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this, &Surface::onChangeSpinBox);
    connect(_ui->btn_inputs, &QToolButton::clicked, this, &Surface::onClickInputs);
    connect(_ui->btn_options, &QToolButton::clicked, this, &Surface::onClickOptions);
    connect(_ui->sbx_contours, QOverload<int>::of(&QSpinBox::valueChanged), this, &Surface::setLevelsOfContours);
    connect(_ui->sbx_contour_size, QOverload<int>::of(&QSpinBox::valueChanged), this, &Surface::setWidthOfContours);
    connect(_ui->skins, &Skins::changedMinimum, this, &Surface::onChangeMinimum);
    connect(_ui->skins, &Skins::changedMaximum, this, &Surface::onChangeMaximum);
    connect(_ui->skins, &Skins::changedActive, this, &Surface::onChangeContour);
    connect(_ui->skins, &Skins::changedColors, this, &Surface::onChangeSkin);
    connect(_ui->btn_generate, &QPushButton::clicked, this, &Surface::onClickGenerate);
    // The progress bar follows the generation: computing reports 0 to 50 and painting 50 to 100.
    connect(this, &Surface::progress, _ui->progressBar, &QProgressBar::setValue);

    _ui->btn_generate->setIcon(QIcon(":/surface.png"));
    _ui->sbx_width->setValue(Settings().boundedInt("Surface/width", 256, 8, 4096));
    _ui->sbx_height->setValue(Settings().boundedInt("Surface/height", 256, 8, 4096));

    // The filter is a child of this window and so goes with it; it hands this window to
    // toolTipFilter as its user widget.
    _ui->canvas->installEventFilter(new CallbackFilter(this, &Surface::toolTipFilter, this));
    // The combo boxes are still empty here, so the title becomes just "Surface".
    updateLabels();

    _ui->lbl_x->setToolTip("horizontal axis");
    _ui->lbl_y->setToolTip("vertical axis");
    _ui->cbx_inputA->setToolTip("input variable in horizontal axis");
    _ui->cbx_inputB->setToolTip("input variable in vertical axis");
    _ui->cbx_output->setToolTip("output variable in colors");
    _ui->lbl_lvar_min->setToolTip("minimum values of the input variables");
    _ui->lbl_lvar_max->setToolTip("maximum values of the input variables");
    _ui->btn_inputs->setToolTip("change input values of unselected variables...");
    _ui->btn_options->setToolTip("options...");
    _ui->sbx_min_inputA->setToolTip("minimum value of the input variable");
    _ui->sbx_min_inputB->setToolTip("minimum value of the input variable");
    _ui->sbx_max_inputA->setToolTip("maximum value of the input variable");
    _ui->sbx_max_inputB->setToolTip("maximum value of the input variable");
    _ui->sbx_min_output->setToolTip("minimum value of the output variable");
    _ui->sbx_max_output->setToolTip("maximum value of the output variable");
    _ui->sbx_width->setToolTip("width of the surface in pixels");
    _ui->sbx_height->setToolTip("height of the surface in pixels");
    _ui->sbx_contour_size->setToolTip("size of the contour lines");
    _ui->sbx_contours->setToolTip("number of contour levels");
    _ui->ckx_stretch->setToolTip("stretch surface to fill available area");
    _ui->lbl_width->setToolTip(_ui->sbx_width->toolTip());
    _ui->lbl_height->setToolTip(_ui->sbx_height->toolTip());
    _ui->lbl_contour_size->setToolTip(_ui->sbx_contour_size->toolTip());
    _ui->lbl_contours->setToolTip(_ui->sbx_contours->toolTip());

    _ui->canvas->setMargin(0);

    const bool stretch = Settings().valueOrStoreDefault("Surface/stretchSurface", false).toBool();
    // toggled is connected before the stored state is set, so a stored true reaches
    // onStretchSurface; toggled fires only on a change, so with false the canvas keeps the form's
    // size policy.
    connect(_ui->ckx_stretch, &QCheckBox::toggled, this, &Surface::onStretchSurface);
    _ui->ckx_stretch->setChecked(stretch);
}

Surface::~Surface() {
    // An open menu of the window goes first: its views work on the engine copy.
    delete _openMenu.data();
    Operation::disconnectChildren(this);
}

// Each input starts at its minimum so that the inputs not on an axis hold a defined value during
// generation and in the inputs menu.
void Surface::setEngine(ov::Engine* engine) {
    _engine = *engine;
    QStringList inputs;
    for (ov::InputVariable* input : _engine.inputVariables()) {
        inputs.append(QString::fromStdString(input->getName()));
        input->setValue(input->getMinimum());
    }
    QStringList outputs;
    for (ov::OutputVariable* output : _engine.outputVariables())
        outputs.append(QString::fromStdString(output->getName()));

    // Adding items to an empty combo box makes item 0 current, which already runs the change slots
    // and fills the ranges.
    _ui->cbx_inputA->addItems(inputs);
    _ui->cbx_inputB->addItems(inputs);
    if (!inputs.isEmpty()) {
        _ui->cbx_inputA->setCurrentIndex(0);
        // With two or more inputs the axes start on different variables; with one input both axes
        // show the same one.
        _ui->cbx_inputB->setCurrentIndex(inputs.size() >= 2 ? 1 : 0);
    }
    _ui->cbx_output->addItems(outputs);
    if (!outputs.isEmpty()) _ui->cbx_output->setCurrentIndex(0);
}

// Values of the two inputs are set on the variables, so the engine, the variables and the output
// must belong together; on success the grid holds width columns of height points each.
void Surface::computeGrid(ov::Variable* inputA, ov::Variable* inputB, ov::Variable* output, ov::Engine* engine,
                          int width, int height) {
    // Points are computed between events, and this window is deleted once closed.
    const CloseHold hold(this);
    // Whatever ends the generation, the window must come back usable.
    struct Restore {
        // The flag makes now() run once: an early call before the error box and the destructor
        // would otherwise restore the cursor twice, popping a cursor pushed by someone else off
        // Qt's override stack.
        Surface* surface;
        bool active = true;
        void now() {
            if (!active) return;
            active = false;
            QApplication::restoreOverrideCursor();
            surface->_ui->btn_generate->setEnabled(true);
            surface->_ui->progressBar->hide();
        }
        ~Restore() { now(); }
    } restore{this};

    // Pushed once here and taken back by exactly one Restore::now.
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    _ui->btn_generate->setEnabled(false);
    _ui->progressBar->reset();
    _ui->progressBar->show();

    bool stopped = false;
    try {
        // The old picture and grid are released before the new ones are allocated, so the peak
        // memory is not both at once; swapping with an empty grid also gives back its capacity,
        // which clear would keep.
        _image = QImage();
        Grid().swap(_grid);
        _image = QImage(width, height, QImage::Format_RGB32);
        // A QImage that cannot be allocated is null instead of throwing; turning that into
        // bad_alloc sends it down the same path as a failing grid.
        if (_image.isNull()) throw std::bad_alloc();
        _grid.resize(static_cast<std::size_t>(width));
        _minimumZ = std::numeric_limits<double>::infinity();
        _maximumZ = -std::numeric_limits<double>::infinity();

        // The bounds are read once, so the whole sweep uses the same ranges.
        const double minA = _ui->sbx_min_inputA->value();
        const double maxA = _ui->sbx_max_inputA->value();
        const double minB = _ui->sbx_min_inputB->value();
        const double maxB = _ui->sbx_max_inputB->value();

        EventPace pace;
        for (int i = 0; i < width && !stopped; ++i) {
            // Column 0 gets minA and column width - 1 gets maxA; e.g. width 256 on [0, 1] puts
            // column 51 at 51 / 255 = 0.2.
            const double x = scale(i, 0, width - 1, minA, maxA);
            inputA->setValue(x);
            std::vector<Point>& column = _grid[static_cast<std::size_t>(i)];
            column.resize(static_cast<std::size_t>(height));
            for (int j = 0; j < height; ++j) {
                // Rows run downwards while values rise upwards: with height 3 on [0, 10], row 0 is
                // 10, row 1 is 5 and row 2 is 0.
                const double y = scale(j, height - 1, 0, minB, maxB);
                inputB->setValue(y);
                try {
                    engine->process();
                } catch (const std::bad_alloc&) {
                    // Running out of memory ends the whole generation in the outer handler rather
                    // than counting as a failed point.
                    throw;
                } catch (...) {
                    // A point that fails keeps whatever the output holds; the rest of the surface still counts.
                }
                const double z = output->getValue();
                // NaN is left out of the range; the negated comparisons let the first value
                // replace the infinite start values, and an infinite z may itself become the
                // minimum or maximum.
                if (!std::isnan(z)) {
                    if (!(z > _minimumZ)) _minimumZ = z;
                    if (!(z < _maximumZ)) _maximumZ = z;
                }
                column[static_cast<std::size_t>(j)] = Point{x, y, z};
                // The stop is checked only when events were taken, since only then can a close or
                // a quit have arrived.
                if (pace.takeEvents() && stopAsked(hold)) {
                    stopped = true;
                    break;
                }
            }
            // Reported per finished column; e.g. column 127 of 256 gives 50 / 255 * 127 ≈ 24.9,
            // shown as 24.
            if (!stopped) emit progress(progressOf(i, width, 0, 50));
        }
    } catch (const std::bad_alloc&) {
        dropGrid();
        // The box comes after the window is usable again, so no wait cursor hangs over it.
        restore.now();
        MessageBox::error(
            this, "Surface Error",
            Operation::preformatted(QString("Not enough memory for a surface of %1×%2 points.").arg(width).arg(height)),
            QString());
        return;
    }
    if (stopped) {
        // A part of a grid is no surface: the window goes, or the program ends.
        dropGrid();
        return;
    }
    // Painting takes over the progress from 50 to 100 and shows the picture when it completes.
    paintImage(width, height);
    // The wait cursor is the generation's own: re-colouring alone sets none and takes none back.
    restore.now();
}

// Colours every point of the stored grid into _image, which must already have width × height
// pixels; the canvas keeps its old picture until the last column is done and showImage runs.
void Surface::paintImage(int width, int height) {
    const CloseHold hold(this);
    const QColor minimum = _ui->skins->minimumColor();
    const QColor maximum = _ui->skins->maximumColor();
    const QColor nan = nanColor();
    // darker(178) divides the brightness by 1.78, so infinities get dimmed versions of the end
    // colours.
    const QColor positiveInfinity = maximum.darker(178);
    const QColor negativeInfinity = minimum.darker(178);

    // Only finite values spread the colours; infinities have colours of their own.
    const auto [low, high] = finiteRange();

    EventPace pace;
    for (int i = 0; i < width; ++i) {
        const std::vector<Point>& column = _grid.at(static_cast<std::size_t>(i));
        for (int j = 0; j < height; ++j) {
            const double z = column.at(static_cast<std::size_t>(j)).z;
            QColor color;
            if (std::isnan(z))
                color = nan;
            else if (std::isinf(z))
                color = z > 0 ? positiveInfinity : negativeInfinity;
            else {
                // The value is placed on the finite range, e.g. low 0, high 4, z 1 gives t = 0.25;
                // a flat surface, with high equal to low, is all minimum colour.
                const double t = high > low ? 1.0 / (high - low) * (z - low) : 0.0;
                color = Operation::interpolateColorF(std::clamp(t, 0.0, 1.0), minimum, maximum);
            }
            _image.setPixel(i, j, color.rgb());
        }
        emit progress(progressOf(i, width, 50, 100));
        if (pace.takeEvents() && stopAsked(hold)) {
            // The window goes, or the program ends: the picture stays as it was.
            _ui->btn_generate->setEnabled(true);
            _ui->progressBar->hide();
            return;
        }
    }
    showImage();
    _ui->btn_generate->setEnabled(true);
    _ui->progressBar->hide();
}

// Back to the state before any generation; showImage then clears the canvas.
void Surface::dropGrid() {
    _image = QImage();
    Grid().swap(_grid);
    _minimumZ = std::numeric_limits<double>::infinity();
    _maximumZ = -std::numeric_limits<double>::infinity();
    showImage();
}

void Surface::updateColors() {
    // Without a grid there is nothing to recolour, as before the first generation or after a
    // failed one.
    if (_grid.empty() || _grid.front().empty()) return;
    paintImage(static_cast<int>(_grid.size()), static_cast<int>(_grid.front().size()));
}

void Surface::showImage() {
    // The canvas is cleared and repainted first, so the old picture does not stay up while the new
    // one is built.
    _ui->canvas->setPixmap(QPixmap());
    // Set even when there is no image, which enables "swap axes" and "save surface as..." in the
    // options menu.
    _pictureGiven = true;
    _ui->canvas->repaint();
    // The tool tip text is set again by toolTipFilter on the next mouse move.
    _ui->canvas->setToolTip(QString());
    if (_image.isNull()) return;
    QPixmap pixmap = QPixmap::fromImage(_image);
    // Contours go onto the pixmap copy only, so _image keeps the plain colours and a contour
    // change needs no repainting of colours.
    drawContours(&pixmap);
    _ui->canvas->setPixmap(pixmap);
    _ui->canvas->repaint();
}

QList<double> Surface::contourLevels(double minimum, double maximum, int n) {
    QList<double> levels;
    // Levels start at the minimum and stop short of the maximum: minimum 0, maximum 10 and n 4
    // give 0, 2.5, 5 and 7.5; n of 0 or less gives none.
    for (int k = 0; k < n; ++k) levels.append(scale(k, 0, n, minimum, maximum));
    return levels;
}

// With no finite value, as with an empty grid or all NaN and infinities, the result stays
// (+infinity, -infinity) and so has low above high; callers test for that.
std::pair<double, double> Surface::finiteRange() const {
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    for (const std::vector<Point>& column : _grid)
        for (const Point& point : column)
            if (std::isfinite(point.z)) {
                low = std::min(low, point.z);
                high = std::max(high, point.z);
            }
    return {low, high};
}

void Surface::drawContours(QPaintDevice* device) const {
    // The ranges of the boxes: the file may hold any number, and each level costs a pass over the grid.
    const int n = Settings().boundedInt("Surface/contours", 5, 0, 99);
    // Infinite outputs would put every level at infinity; the finite ones give the lines that can be seen.
    const auto [low, high] = finiteRange();
    // The negated test also catches the (+infinity, -infinity) result when no value is finite.
    if (!(low <= high) || n <= 0) return;

    const QList<double> levels = contourLevels(low, high, n);
    // The rectangle and raster size are the device's pixels, which match the grid's columns and
    // rows because the pixmap comes from an image of the grid's size.
    const QwtRasterData::ContourLines lines =
        contourLines(QRectF(0, 0, device->width(), device->height()), QSize(device->width(), device->height()), levels,
                     QwtRasterData::IgnoreAllVerticesOnLevel);

    QPen pen;
    pen.setBrush(QBrush(_ui->skins->activeColor(), Qt::SolidPattern));
    pen.setWidth(Settings().boundedInt("Surface/contourSize", 1, 1, 99));
    QPainter painter(device);
    // No render hints at all: lines are drawn without antialiasing, in the plain contour colour.
    painter.setRenderHints(QPainter::RenderHints());
    painter.setPen(pen);
    for (auto it = lines.constBegin(); it != lines.constEnd(); ++it) {
        const QPolygonF& points = it.value();
        QVector<QLineF> segments;
        segments.reserve(points.size() / 2);
        // The polygon holds its points in pairs, each pair one segment; a trailing odd point is
        // skipped, as is any segment with a non-finite end.
        for (int k = 0; k + 1 < points.size(); k += 2) {
            const QPointF& a = points.at(k);
            const QPointF& b = points.at(k + 1);
            if (std::isfinite(a.x()) && std::isfinite(a.y()) && std::isfinite(b.x()) && std::isfinite(b.y()))
                segments.append(QLineF(a, b));
        }
        painter.drawLines(segments);
    }
}

double Surface::value(double x, double y) const {
    // Compared as doubles first: a negative, huge or NaN coordinate has no unsigned counterpart.
    if (!(x >= 0 && x < static_cast<double>(_grid.size()))) throw std::out_of_range("surface column outside the grid");
    // The coordinates are truncated to indices: x 3.7 reads column 3.
    const std::vector<Point>& column = _grid[static_cast<std::size_t>(x)];
    if (!(y >= 0 && y < static_cast<double>(column.size()))) throw std::out_of_range("surface row outside the grid");
    return column[static_cast<std::size_t>(y)].z;
}

bool Surface::toolTipFilter(QObject* watched, QEvent* event, QWidget* userWidget) {
    // Only mouse moves matter; returning false lets every other event go on to the canvas.
    if (event->type() != QEvent::MouseMove) return false;
    auto* surface = qobject_cast<Surface*>(userWidget);
    // During a generation the generate button is disabled, and the grid is then being rebuilt, so
    // no read-out is given.
    if (!surface || watched != surface->_ui->canvas || !surface->_ui->btn_generate->isEnabled()) return false;
    QLabel* canvas = surface->_ui->canvas;
    if (surface->_grid.empty()) {
        canvas->setToolTip(QString());
        return false;
    }
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The mouse position is shifted by one pixel before it is mapped to a point.
    const double x = mouse->pos().x() + 1;
    const double y = mouse->pos().y() + 1;
    QRect reference = canvas->rect();
    // Unstretched, the picture keeps its size and is taken as centred in the label, so its own
    // rectangle, moved to the label's centre, is the reference.
    if (!canvas->hasScaledContents()) {
        reference = canvas->pixmap(Qt::ReturnByValue).rect();
        reference.moveCenter(canvas->rect().center());
    }

    QString text;
    // A reference one pixel across has no extent to divide by: nothing to read there.
    if (reference.right() != reference.left() && reference.bottom() != reference.top()) {
        const double columns = static_cast<double>(surface->_grid.size());
        const double rows = static_cast<double>(surface->_grid.front().size());
        // The position is scaled from the reference to the grid: a stretched 512-pixel reference
        // (left 0, right 511) over 256 columns maps x 256 to 255 / 511 * 256 ≈ 127.75, so column
        // 127.
        const double fi = std::floor((columns - 1) / (reference.right() - reference.left()) * (x - reference.left()));
        const double fj = std::floor((rows - 1) / (reference.bottom() - reference.top()) * (y - reference.top()));
        // A position outside the picture gives no text and so no tip.
        if (fi >= 0 && fi < columns && fj >= 0 && fj < rows) {
            const Point& point = surface->_grid[static_cast<std::size_t>(fi)][static_cast<std::size_t>(fj)];
            text = "(" + QString::fromStdString(ov::Operation::str(point.x)) + ", " +
                   QString::fromStdString(ov::Operation::str(point.y)) +
                   ") = " + QString::fromStdString(ov::Operation::str(point.z));
        }
    }
    // Without permanent tips the label's own tool tip is set and Qt shows it on hover; otherwise
    // the tip is shown at once beside the mouse and the event is consumed.
    if (!Operation::permanentToolTips()) {
        canvas->setToolTip(text);
        return false;
    }
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(mouse->globalPos(), text, canvas);
    return true;
}

QColor Surface::nanColor() const {
    // The default black is stored on first use; text that is no valid colour gives the inverse of
    // the contour colour instead.
    const QColor color(Settings().valueOrStoreDefault("Surface/nanColor", "#000000").toString());
    return color.isValid() ? color : Operation::invertColor(_ui->skins->activeColor());
}

void Surface::onChangeInputA(int index) {
    // An index of -1 comes from an empty combo box, and nothing is shown then.
    if (index < 0 || static_cast<std::size_t>(index) >= _engine.numberOfInputVariables()) return;
    showAxisRange(_engine, static_cast<std::size_t>(index), _ui->cbx_inputA, _ui->sbx_min_inputA, _ui->sbx_max_inputA,
                  _ui->lbl_min_a, _ui->lbl_max_a, _ui->frm_horizontal_axis);
    _ui->lbl_horizontalAxis->setText(_ui->cbx_inputA->currentText());
    updateLabels();
}

void Surface::onChangeInputB(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _engine.numberOfInputVariables()) return;
    showAxisRange(_engine, static_cast<std::size_t>(index), _ui->cbx_inputB, _ui->sbx_min_inputB, _ui->sbx_max_inputB,
                  _ui->lbl_min_b, _ui->lbl_max_b, _ui->frm_vertical_axis);
    _ui->lbl_verticalAxis->setText(
        _ui->cbx_inputB->currentText().split(QString(), Qt::KeepEmptyParts).join("\n").trimmed());
    updateLabels();
}

void Surface::onChangeOutput(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= _engine.numberOfOutputVariables()) return;
    // The output's range is only shown, since the output spin boxes are disabled.
    const ov::OutputVariable* output = _engine.getOutputVariable(static_cast<std::size_t>(index));
    _ui->sbx_min_output->setValue(finiteOr(output->getMinimum(), 0.0));
    _ui->sbx_max_output->setValue(finiteOr(output->getMaximum(), 1.0));
    updateLabels();
}

void Surface::onChangeMinimum(const QColor& color) {
    // Each colour is stored before the recolouring, so it outlives a window closed during the
    // repaint.
    Settings().setValue("Surface/minimumColor", color.name());
    updateColors();
}

void Surface::onChangeMaximum(const QColor& color) {
    Settings().setValue("Surface/maximumColor", color.name());
    updateColors();
}

void Surface::onChangeContour(const QColor& color) {
    Settings().setValue("Surface/contourColor", color.name());
    updateColors();
}

void Surface::onChangeSkin() {
    {
        // The settings object is scoped to the block, so it is gone before the possibly long
        // repaint starts.
        Settings settings;
        settings.setValue("Surface/minimumColor", _ui->skins->minimumColor().name());
        settings.setValue("Surface/maximumColor", _ui->skins->maximumColor().name());
        settings.setValue("Surface/contourColor", _ui->skins->activeColor().name());
    }
    updateColors();
}

// The value passed is not used; all four labels are refreshed from the spin boxes' text.
void Surface::onChangeSpinBox(double) {
    _ui->lbl_min_a->setText(_ui->sbx_min_inputA->text());
    _ui->lbl_max_a->setText(_ui->sbx_max_inputA->text());
    _ui->lbl_min_b->setText(_ui->sbx_min_inputB->text());
    _ui->lbl_max_b->setText(_ui->sbx_max_inputB->text());
}

void Surface::updateLabels() {
    QString text;
    auto nameIn = [](const QComboBox* box) { return box->currentText(); };
    if (_ui->cbx_inputA->count() > 0) text += "(" + nameIn(_ui->cbx_inputA);
    if (_ui->cbx_inputB->count() > 0) text += ", " + nameIn(_ui->cbx_inputB) + ")";
    if (_ui->cbx_output->count() > 0) text += " = " + nameIn(_ui->cbx_output);
    // E.g. inputs a and b with output z give the title "Surface: (a, b) = z".
    setWindowTitle(text.isEmpty() ? QString("Surface") : "Surface: " + text);
    onChangeSpinBox(0.0);
}

std::unique_ptr<QMenu> Surface::inputsMenu() {
    const int a = _ui->cbx_inputA->currentIndex();
    const int b = _ui->cbx_inputB->currentIndex();
    // The predicate picks out the two inputs on the axes by index, leaving the others for the
    // menu.
    return inputValuesMenu(&_engine,
                           [a, b](std::size_t k) { return static_cast<int>(k) == a || static_cast<int>(k) == b; });
}

QString Surface::runMenu(std::unique_ptr<QMenu> menu) {
    const QPointer<Surface> window(this);
    // Held by the window too, which deletes it when it goes first: the menu's loop may delete the window.
    const QPointer<QMenu> open(menu.release());
    _openMenu = open;
    // exec runs a nested event loop, during which the window may be deleted; the menu then goes
    // with it and the QPointers turn null.
    QAction* chosen = open->exec(QCursor::pos() + QPoint(1, 0));
    if (!window) return QString();
    // Nothing chosen, or the menu closed, gives an empty text.
    const QString text = chosen != nullptr ? chosen->text() : QString();
    delete open.data();
    return text;
}

void Surface::onClickInputs() { runMenu(inputsMenu()); }

std::unique_ptr<QMenu> Surface::optionsMenu() {
    auto menu = std::make_unique<QMenu>();
    // The entries are matched by their exact text in onOptionChosen, so both places must spell
    // them alike.
    menu->addAction(_ui->frm_controls->isVisible() ? "hide controls" : "show controls");
    menu->addSeparator();
    menu->addAction("swap axes")->setEnabled(_pictureGiven);
    menu->addSeparator();
    menu->addAction("save surface as...")->setEnabled(_pictureGiven);
    menu->addSeparator();
    menu->addAction("about contours...");
    return menu;
}

void Surface::onClickOptions() {
    // Empty also when the window went meanwhile: then nothing here may touch it.
    const QString chosen = runMenu(optionsMenu());
    if (!chosen.isEmpty()) onOptionChosen(chosen);
}

void Surface::onOptionChosen(const QString& text) {
    if (text == "show controls")
        _ui->frm_controls->show();
    else if (text == "hide controls")
        _ui->frm_controls->hide();
    else if (text == "swap axes")
        swapAxes();
    else if (text == "save surface as...")
        saveSurface();
    else if (text == "about contours...")
        MessageBox::information(
            this, "About contours",
            Operation::preformatted("<div align='center'>The contours are based in part on the work of<br>"
                                    "the <a href='https://qwt.sourceforge.io'>Qwt project</a>.</div>"),
            QString());
}

// Setting a combo box runs its change slot, which resets that axis' spin boxes to the variable's
// range; so the ranges are saved first and written after each combo change.
void Surface::swapAxes() {
    const int indexA = _ui->cbx_inputA->currentIndex();
    const double minA = _ui->sbx_min_inputA->value();
    const double maxA = _ui->sbx_max_inputA->value();
    const int indexB = _ui->cbx_inputB->currentIndex();

    _ui->cbx_inputA->setCurrentIndex(indexB);
    _ui->sbx_min_inputA->setValue(_ui->sbx_min_inputB->value());
    _ui->sbx_max_inputA->setValue(_ui->sbx_max_inputB->value());
    _ui->cbx_inputB->setCurrentIndex(indexA);
    _ui->sbx_min_inputB->setValue(minA);
    _ui->sbx_max_inputB->setValue(maxA);
    // Regenerates at once with the axes swapped; a click on a disabled button does nothing.
    _ui->btn_generate->click();
}

void Surface::saveSurface() {
    const QString folder = Settings().valueOrStoreDefault("recentLocation", ".").toString();
    QStringList supported;
    for (const QByteArray& format : QImageWriter::supportedImageFormats())
        supported.append("*." + QString::fromUtf8(format));
    const QStringList filters{"All files (*.*)", "Common formats (*.png *.jpg *.jpeg *.bmp)",
                              "Supported formats (" + supported.join(" ") + ")"};
    const QPointer<Surface> window(this);
    // The dialog runs its own event loop, so the window may be gone when it returns.
    QString fileName = FileDialogs::getSaveFileName(this, "Save surface as", folder, filters.join(";;"));
    if (!window || fileName.isEmpty()) return;
    Settings().setValue("recentLocation", QFileInfo(fileName).absolutePath());
    // The canvas pixmap is saved, contours included, at the grid's size whatever the stretching.
    const QPixmap picture = _ui->canvas->pixmap(Qt::ReturnByValue);
    const bool saved = !picture.isNull() && Operation::savePixmap(picture, fileName, this);
    // Saving may have asked for a format.
    if (!window) return;
    if (saved)
        MessageBox::information(this, "Save Surface As", Operation::preformatted("Surface successfully saved."),
                                fileName);
    else
        MessageBox::error(this, "Save Surface As", Operation::preformatted("Surface could not be saved."), fileName);
}

void Surface::setLevelsOfContours(int levels) {
    // Stored before showImage because drawContours reads the level count from the settings.
    Settings().setValue("Surface/contours", levels);
    showImage();
}

void Surface::setWidthOfContours(int width) {
    // Stored first as well: drawContours takes the pen width from the settings.
    Settings().setValue("Surface/contourSize", width);
    showImage();
}

void Surface::onStretchSurface(bool stretch) {
    _ui->canvas->setScaledContents(stretch);
    // A label asks for at least its picture's size, so a picture larger than the view would bring scroll bars
    // and show its corner only: stretched, the canvas takes the view's size whatever the picture's.
    const QSizePolicy::Policy policy = stretch ? QSizePolicy::Ignored : QSizePolicy::Expanding;
    _ui->canvas->setSizePolicy(policy, policy);
    Settings().setValue("Surface/stretchSurface", stretch);
}

void Surface::onClickGenerate() {
    // An index of -1 means the engine has no input or no output to show.
    if (_ui->cbx_inputA->currentIndex() < 0 || _ui->cbx_inputB->currentIndex() < 0 ||
        _ui->cbx_output->currentIndex() < 0) {
        MessageBox::error(this, "Engine Error", Operation::preformatted("Engine does not have enough variables."),
                          QString());
        return;
    }
    {
        Settings settings;
        settings.setValue("Surface/width", _ui->sbx_width->value());
        settings.setValue("Surface/height", _ui->sbx_height->value());
    }
    // The old picture and tip go first and the canvas is repainted, so nothing stale stays up
    // during a computation that may take minutes.
    _ui->canvas->setText(QString());
    _ui->canvas->setToolTip(QString());
    _ui->canvas->setPixmap(QPixmap());
    _pictureGiven = true;
    _ui->canvas->repaint();
    // The sizes passed are the spin boxes' values just stored, which are the image's width and
    // height in pixels.
    computeGrid(_engine.getInputVariable(static_cast<std::size_t>(_ui->cbx_inputA->currentIndex())),
                _engine.getInputVariable(static_cast<std::size_t>(_ui->cbx_inputB->currentIndex())),
                _engine.getOutputVariable(static_cast<std::size_t>(_ui->cbx_output->currentIndex())), &_engine,
                _ui->sbx_width->value(), _ui->sbx_height->value());
}

}  // namespace ovqt
