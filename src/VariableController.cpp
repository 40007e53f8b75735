/*
 * Binds one variable of an engine to a panel: its name, a value box, minimum and maximum boxes, a
 * value slider, a membership slider, a view widget and, for output variables, the aggregation and
 * defuzzifier boxes. setVariable fills the panel and has to come first, since most handlers return
 * at once while no variable is bound. A change of value, minimum or maximum reaches the variable
 * through the spin boxes' valueChanged signals, and updateVariable then defuzzifies an output
 * variable, moves both sliders, feeds the over-time plot and emits updateScene so the graph
 * repaints. The actions and options menus are built afresh on every click, and the chosen entry is
 * matched by its text; a LoopGuard tells, after each nested event loop, whether the panel may
 * still act. setView replaces the view widget with a GraphicVariable or a TimeView and moves the
 * value box and the two sliders between the horizontal and vertical frames.
 */
#include "VariableController.h"

#include "ui_VariableView.h"

#include "CallbackFilter.h"
#include "FileDialogs.h"
#include "GraphicGuide.h"
#include "GraphicVariable.h"
#include "ImEx.h"
#include "LoopGuard.h"
#include "MessageBox.h"
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "Settings.h"
#include "TimeView.h"
#include "VariableEditor.h"

#include "ov/Operation.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <QAction>
#include <QBoxLayout>
#include <QColor>
#include <QComboBox>
#include <QCursor>
#include <QEvent>
#include <QFileInfo>
#include <QGraphicsScene>
#include <QHelpEvent>
#include <QIcon>
#include <QImageWriter>
#include <QInputDialog>
#include <QLabel>
#include <QMenu>
#include <QPalette>
#include <QPixmap>
#include <QPointer>
#include <QSignalBlocker>
#include <QSlider>
#include <QStringList>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace ovqt {

namespace {

// Positions of each slider when the settings hold no number for the resolution.
constexpr int defaultSliderResolution = 1000;
// The views drawn by a GraphicVariable, as a mask; OverTime alone is drawn by a TimeView.
constexpr int graphViews = VariableController::Integral | VariableController::Ordinal | VariableController::Cardinal;

// Half away from zero, then cut to the slider's positions before the conversion, so no value, however far
// beyond the range, overflows the integer; a position that is no number is the slider's minimum.
int sliderPosition(double position, int minimum, int maximum) {
    if (std::isnan(position)) return minimum;
    // Rounds half away from zero before clamping: 2.5 gives 3, -2.5 gives -3, and 1e30 gives the
    // maximum instead of an integer overflow.
    const double rounded = position > 0.0 ? std::floor(position + 0.5) : std::ceil(position - 0.5);
    return static_cast<int>(std::max<double>(minimum, std::min<double>(rounded, maximum)));
}

// Truncated towards zero, cut the same way.
int truncatedSliderPosition(double position, int minimum, int maximum) {
    if (std::isnan(position)) return minimum;
    // Example: -2.7 gives -2 and 2.7 gives 2, before the clamp to the slider's positions.
    return static_cast<int>(std::max<double>(minimum, std::min<double>(std::trunc(position), maximum)));
}

// Gives a spin box the settings every box of the panel shares and adds it to the frame's layout,
// which frameLayout must have created before.
void setupBox(ScalarSpinBox* box, QWidget* frame, int minimumWidth) {
    box->setAccelerated(true);
    box->setAlignment(Qt::AlignCenter);
    box->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    box->setIgnoreNaN(false);
    box->setIgnoreInfinity(false);
    box->setDecimals(ov::decimals());
    box->setFocusPolicy(Qt::WheelFocus);
    box->setFrame(true);
    // With keyboard tracking off, valueChanged fires once editing ends rather than on each
    // keystroke, so the variable never takes a half-typed number.
    box->setKeyboardTracking(false);
    box->setInvertedControls(false);
    box->setWrapping(false);
    box->setMinimumWidth(minimumWidth);
    box->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Maximum);
    frame->layout()->addWidget(box);
}

QBoxLayout* frameLayout(QWidget* frame, QBoxLayout::Direction direction) {
    // Constructing the layout with the frame as parent installs it on the frame; setupBox and
    // moveInto rely on every frame having one.
    auto* layout = new QBoxLayout(direction, frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// Moves the widget into the frame's layout; shown at once rather than at the next pass of the event loop.
void moveInto(QWidget* widget, QWidget* frame) {
    // Taken out of the old frame's layout first, so that layout keeps no slot for it; adding it to
    // the new layout makes the frame its parent.
    if (QLayout* old = widget->parentWidget() != nullptr ? widget->parentWidget()->layout() : nullptr) {
        old->removeWidget(widget);
    }
    frame->layout()->addWidget(widget);
    widget->show();
}

// Library text made into escaped HTML for the panel's labels and tool tips.
QString html(const std::string& text) { return Operation::escapeHtml(QString::fromStdString(text)); }

// The menus' entries, recognised by their text when chosen.
const QString kEnable = "enable";
// The strings are shown untranslated and compared exactly by onChooseAction and onChooseOption, so
// renaming one renames both the entry and what selects its handling.
const QString kEdit = "edit variable...";
const QString kLockRange = "lock value in range";
const QString kLockPrevious = "lock previous value";
// A prefix: the three value entries are this followed by kMinimum, kMean or kMaximum, and
// setValueTo receives the part after it.
const QString kValueTo = "value to ";
const QString kMinimum = "minimum";
const QString kMean = "mean";
const QString kMaximum = "maximum";
const QString kAggregation = "aggregation";
const QString kDefuzzifier = "defuzzifier";
const QString kOvl = "Ovinta Language...";
// Compared with the factory's names to place a separator before the weighted defuzzifiers in the
// actions menu.
const QString kWeightedAverage = "WeightedAverage";
const QString kViewIntegral = "view: integral";
const QString kViewOrdinal = "view: ordinal";
const QString kViewCardinal = "view: cardinal";
const QString kViewTime = "view: over time";
const QString kTimeFrame = "time frame...";
const QString kAutoscale = "autoscale";
const QString kClear = "clear";
const QString kSaveView = "save view as...";
const QString kVerticalGuide = "vertical guide";
const QString kHorizontalGuide = "horizontal guide";

}  // namespace

// The designed widgets exist once setupUi returns; everything below configures or extends them.
VariableController::VariableController(QWidget* parent) : QWidget(parent), _ui(std::make_unique<Ui::VariableView>()) {
    _ui->setupUi(this);

    // Each frame gets its layout here, before setupBox and moveInto add widgets to it.
    frameLayout(_ui->frm_view, QBoxLayout::LeftToRight);
    frameLayout(_ui->frm_hminimum, QBoxLayout::LeftToRight);
    frameLayout(_ui->frm_hvalue, QBoxLayout::LeftToRight);
    frameLayout(_ui->frm_hmaximum, QBoxLayout::LeftToRight);
    // In the over-time view this vertical frame holds the value box, pinned to its top.
    frameLayout(_ui->frm_vvalue, QBoxLayout::TopToBottom)->setAlignment(Qt::AlignTop);

    _ui->lbl_name->setMinimumSize(60, _ui->lbl_name->sizeHint().height());
    _ui->cbx_aggregation->setToolTip(tr("aggregation"));
    _ui->cbx_defuzzifier->setToolTip(tr("defuzzifier"));
    _ui->btn_options->setToolTip(tr("options..."));

    _valueBox = new ScalarSpinBox(_ui->frm_hvalue);
    setupBox(_valueBox, _ui->frm_hvalue, 120);
    // The value box shows NaN until a variable is bound.
    _valueBox->setValue(ov::nan);

    _minimumBox = new ScalarSpinBox(_ui->frm_hminimum);
    setupBox(_minimumBox, _ui->frm_hminimum, 90);
    _minimumBox->setToolTip(tr("minimum"));
    // Both range boxes start unbounded, at minus and plus infinity.
    _minimumBox->setValue(-ov::inf);
    _minimumBox->setSingleStep(10.0 * Operation::decimalStep());

    _maximumBox = new ScalarSpinBox(_ui->frm_hmaximum);
    setupBox(_maximumBox, _ui->frm_hmaximum, 90);
    _maximumBox->setToolTip(tr("maximum"));
    _maximumBox->setValue(ov::inf);
    _maximumBox->setSingleStep(10.0 * Operation::decimalStep());

    _ui->frm_title->setAutoFillBackground(false);
    // The membership slider only shows a degree and is never handed to the user.
    _ui->sld_vertical->setEnabled(false);

    // One filter serves the value slider and both combo boxes; wheelFilter tells them apart by the
    // watched object.
    auto* wheel = new CallbackFilter(this, &VariableController::wheelFilter, this);
    _ui->sld_horizontal->installEventFilter(wheel);
    // The setting is stored with false when it is absent.
    _ui->sld_horizontal->setInvertedControls(
        Settings().valueOrStoreDefault("GraphicVariable/invertedControls", false).toBool());

    bool isNumber = false;
    int resolution =
        Settings().valueOrStoreDefault("GraphicVariable/sliderResolution", defaultSliderResolution).toInt(&isNumber);
    // A slider of no positions would divide by zero in both mappings; a million is finer than any screen.
    if (!isNumber) resolution = defaultSliderResolution;
    resolution = std::clamp(resolution, 1, 1000000);
    for (QSlider* slider : {_ui->sld_horizontal, _ui->sld_vertical}) {
        slider->setRange(0, resolution);
        // Page step is 5% and single step 1% of the positions: a resolution of 1000 gives 50 and
        // 10.
        slider->setPageStep(static_cast<int>(resolution * 0.05));
        slider->setSingleStep(static_cast<int>(resolution * 0.01));
        slider->setValue(0);
    }

    _ui->lbl_description->setMargin(3);
    _ui->mainframe->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    _ui->frm_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    {
        // Blocked so the first item that becomes current while the boxes fill does not reach the
        // change handlers.
        const QSignalBlocker aggregationBlocker(_ui->cbx_aggregation);
        const QSignalBlocker defuzzifierBlocker(_ui->cbx_defuzzifier);
        // All names at once: each insertion restarts a timer of the box, and each restart searches the timers of
        // every view built before in the same pass.
        const auto names = [](const std::vector<std::string>& available) {
            QStringList list;
            for (const std::string& name : available) list.append(QString::fromStdString(name));
            return list;
        };
        _ui->cbx_aggregation->addItems(names(ov::FactoryManager::instance()->snorm()->available()));
        _ui->cbx_defuzzifier->addItems(names(ov::FactoryManager::instance()->defuzzifier()->available()));
        // A separator after the first defuzzifier name; the insertion shifts the later indexes, so
        // the search for WeightedAverage runs after it and a second separator goes just before
        // that name.
        _ui->cbx_defuzzifier->insertSeparator(1);
        const int weighted =
            _ui->cbx_defuzzifier->findText("WeightedAverage", Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (weighted >= 0) _ui->cbx_defuzzifier->insertSeparator(weighted);
    }

    _ui->cbx_aggregation->installEventFilter(wheel);
    _ui->cbx_defuzzifier->installEventFilter(wheel);
    // The name label's tool tip is built on demand by toolTipFilter from the bound variable.
    _ui->lbl_name->installEventFilter(new CallbackFilter(this, &VariableController::toolTipFilter, this));

    // These boxes are the only path by which typed values reach the variable.
    connect(_valueBox, &ScalarSpinBox::valueChanged, this, &VariableController::onChangeValue);
    connect(_minimumBox, &ScalarSpinBox::valueChanged, this, &VariableController::onChangeMinimum);
    connect(_maximumBox, &ScalarSpinBox::valueChanged, this, &VariableController::onChangeMaximum);
    connect(_ui->sld_horizontal, &QSlider::valueChanged, this, &VariableController::onChangeHSlider);
    connect(_ui->sld_vertical, &QSlider::valueChanged, this, &VariableController::onChangeVSlider);
    connect(_ui->btn_minmax, &QToolButton::clicked, this, &VariableController::toggleMaximizeVariable);
    connect(_ui->lbl_description, &QLabel::linkActivated, this, &VariableController::toggleFuzzyDescription);
    connect(_ui->btn_actions, &QToolButton::clicked, this, &VariableController::onClickActions);
    connect(_ui->btn_options, &QToolButton::clicked, this, &VariableController::onClickOptions);
    connect(_ui->cbx_aggregation, &QComboBox::currentTextChanged, this, &VariableController::onChangeAggregation);
    connect(_ui->cbx_defuzzifier, &QComboBox::currentTextChanged, this, &VariableController::onChangeDefuzzifier);
    // The new view widget has its size only once the layout ran in the event loop.
    connect(this, &VariableController::changedView, this, &VariableController::updateScrollBarTicks,
            Qt::QueuedConnection);
}

VariableController::~VariableController() { Operation::disconnectChildren(this); }

void VariableController::setPreview(bool preview) { _preview = preview; }

bool VariableController::isPreview() const { return _preview; }

ov::Variable* VariableController::variable() const { return _variable; }

ov::InputVariable* VariableController::inputVariable() const { return _inputVariable; }

ov::OutputVariable* VariableController::outputVariable() const { return _outputVariable; }

ov::Engine* VariableController::engine() const { return _engine; }

QWidget* VariableController::viewWidget() const { return _viewWidget; }

// Null unless the view widget is a GraphicVariable; timeView works the same for a TimeView, so at
// most one of the two is non-null.
GraphicVariable* VariableController::graphicVariable() const { return qobject_cast<GraphicVariable*>(_viewWidget); }

TimeView* VariableController::timeView() const { return qobject_cast<TimeView*>(_viewWidget); }

ScalarSpinBox* VariableController::valueBox() const { return _valueBox; }

ScalarSpinBox* VariableController::minimumBox() const { return _minimumBox; }

ScalarSpinBox* VariableController::maximumBox() const { return _maximumBox; }

bool VariableController::isFuzzyOutputShown() const { return _fuzzyOutputShown; }

void VariableController::setVariable(ov::Variable* variable, ov::Engine* engine) {
    _variable = variable;
    // The two casts set at most one of the input and output pointers; a variable of neither kind
    // leaves both null.
    _inputVariable = dynamic_cast<ov::InputVariable*>(variable);
    _outputVariable = dynamic_cast<ov::OutputVariable*>(variable);
    _engine = engine;
    show();
    // A null variable only shows the panel and leaves every widget as it was.
    if (_variable == nullptr) return;

    // The available views come from the terms before defaultView reads them.
    setAvailableViews(computeAvailableViews());
    setView(defaultView());

    // Blocks only this panel's own signals: the boxes still call the handlers, but their emits go
    // nowhere until the previous state is restored at the end.
    const bool wereBlocked = blockSignals(true);
    _ui->lbl_name->setText(QString::fromStdString(_variable->getName()));
    // Each box that changes announces it, so the variable takes the boxes' rounded values.
    _minimumBox->setValue(_variable->getMinimum());
    _maximumBox->setValue(_variable->getMaximum());
    // The value comes after the range, so onChangeValue places the slider on the range just set.
    _valueBox->setValue(_variable->getValue());

    if (_inputVariable != nullptr) {
        _ui->btn_actions->setToolTip(tr("actions on input variable..."));
        _valueBox->setToolTip(tr("input value"));
    } else if (_outputVariable != nullptr) {
        _ui->btn_actions->setToolTip(tr("actions on output variable..."));
        _valueBox->setToolTip(tr("defuzzified output value"));
    }
    {
        const QSignalBlocker aggregationBlocker(_ui->cbx_aggregation);
        const QSignalBlocker defuzzifierBlocker(_ui->cbx_defuzzifier);
        QString aggregation;
        QString defuzzifier;
        if (_outputVariable != nullptr) {
            if (const ov::SNorm* norm = _outputVariable->getAggregation()) {
                aggregation = QString::fromStdString(norm->className());
            }
            if (const ov::Defuzzifier* current = _outputVariable->getDefuzzifier()) {
                defuzzifier = QString::fromStdString(current->className());
            }
        }
        const auto exactly = Qt::MatchExactly | Qt::MatchCaseSensitive;
        // findText gives -1 for an empty or unknown name, and index -1 leaves the box with no
        // current item.
        _ui->cbx_aggregation->setCurrentIndex(_ui->cbx_aggregation->findText(aggregation, exactly));
        _ui->cbx_defuzzifier->setCurrentIndex(_ui->cbx_defuzzifier->findText(defuzzifier, exactly));
    }
    // The operator boxes appear for output variables only.
    _ui->frm_fuzzyOperators->setVisible(_outputVariable != nullptr);

    enableVariable(_variable->isEnabled());
    // Every newly bound variable starts maximized.
    maximizeVariable(true);
    updateValueStep();
    updateScrollBarTicks();
    updateFuzzyDescription();

    // Outside preview an output's value is the engine's result, so the box is read-only and the
    // slider disabled; in preview the output takes values like an input.
    const bool outputShown = _outputVariable != nullptr && !_preview;
    _ui->sld_horizontal->setEnabled(_inputVariable != nullptr || _preview);
    _valueBox->setReadOnly(outputShown);
    if (outputShown) _valueBox->setButtonSymbols(QAbstractSpinBox::NoButtons);

    // The previous state is restored rather than signals simply unblocked, so a caller that had
    // blocked them keeps them blocked.
    blockSignals(wereBlocked);
    // Emitted once here after the silent filling, so the graph repaints a single time.
    emit updateScene();
}

void VariableController::updateVariable() {
    if (_variable == nullptr) return;
    if (_outputVariable != nullptr && !_preview) {
        try {
            _outputVariable->defuzzify();
            // A successful defuzzification restores the box's normal look and tool tip, undoing
            // any earlier error styling.
            _valueBox->setAutoFillBackground(true);
            _valueBox->setToolTip(tr("defuzzified output value"));
            _valueBox->setPalette(_ui->mainframe->palette());
        } catch (const std::exception& error) {
            // A failure puts the error text into the tool tip and colours the box red with white
            // text.
            _valueBox->setToolTip(Operation::preformatted(html(error.what())));
            _valueBox->setAutoFillBackground(false);
            QPalette palette = this->palette();
            palette.setColor(QPalette::Base, Operation::redColor());
            palette.setColor(QPalette::Text, Qt::white);
            _valueBox->setPalette(palette);
        }
        // The library keeps the fallback value before it throws, so the box shows what the engine holds.
        const QSignalBlocker blocker(_valueBox);
        // Blocked so setting the box here does not call onChangeValue, which would run this method
        // again.
        _valueBox->setValue(_outputVariable->getValue());
    }

    const double value = _variable->getValue();
    colorValueSlider(value);
    // Each update adds exactly one sample to the plot, so the plot advances per update, not per
    // unit of time.
    if (TimeView* plot = timeView()) plot->addValue(value);
    // Colour is set before placement because placeValueSlider returns early on NaN and leaves the
    // slider where it was.
    placeValueSlider(value);

    updateVerticalSlider();
    updateFuzzyDescription();
    emit updateScene();
}

void VariableController::sliderRange(double& low, double& high) const {
    // In the over-time view the slider follows the plot's shown range, which autoscaling may
    // widen; otherwise it follows the variable's range.
    const TimeView* plot = _view == OverTime ? timeView() : nullptr;
    if (plot != nullptr) {
        low = plot->minimum();
        high = plot->maximum();
    } else {
        low = _variable->getMinimum();
        high = _variable->getMaximum();
    }
}

void VariableController::colorValueSlider(double value) {
    QSlider* slider = _ui->sld_horizontal;
    const bool isNaN = std::isnan(value);
    const bool above = ov::Operation::isGt(value, _variable->getMaximum());
    const bool below = ov::Operation::isLt(value, _variable->getMinimum());
    // The background is filled only for NaN or a value outside the range; otherwise it is not
    // painted at all.
    slider->setAutoFillBackground(isNaN || above || below);
    QPalette palette = slider->palette();
    if (isNaN) {
        palette.setColor(QPalette::Window, Operation::greyColor(204).lighter(102));
    } else if (above) {
        palette.setColor(QPalette::Window, Operation::maximumColor().darker(128));
    } else if (below) {
        palette.setColor(QPalette::Window, Operation::minimumColor().darker(128));
    }
    slider->setPalette(palette);
}

void VariableController::placeValueSlider(double value) {
    QSlider* slider = _ui->sld_horizontal;
    if (std::isnan(value)) return;
    const int smin = slider->minimum();
    const int smax = slider->maximum();
    int position = smin;
    // Infinite values go straight to an end, where the mapping below would yield NaN or infinity.
    if (std::isinf(value)) {
        position = value > 0.0 ? smax : smin;
    } else {
        double low = 0.0;
        double high = 0.0;
        sliderRange(low, high);
        // Linear mapping: range 0..10, positions 0..1000 and value 2.5 give position 250. A
        // zero-wide range yields NaN or infinity, which sliderPosition turns into the minimum or
        // an end.
        position = sliderPosition(double(smax - smin) / (high - low) * (value - low) + smin, smin, smax);
    }
    // Blocked so this move does not come back through onChangeHSlider into the box.
    const QSignalBlocker blocker(slider);
    slider->setValue(position);
}

void VariableController::onChangeValue(double value) {
    if (_variable == nullptr) return;
    // An output variable outside preview keeps its defuzzified value; the box change then only
    // refreshes the panel.
    if (_inputVariable != nullptr || _preview) _variable->setValue(value);
    updateVariable();
    emit valueChanged();
}

void VariableController::onChangeHSlider(int position) {
    if (_variable == nullptr) return;
    const QSlider* slider = _ui->sld_horizontal;
    const int smin = slider->minimum();
    const int smax = slider->maximum();
    double low = 0.0;
    double high = 0.0;
    sliderRange(low, high);
    // Inverse of placeValueSlider: position 250 of 0..1000 on the range 0..10 gives 2.5.
    const double value = (high - low) / double(smax - smin) * double(position - smin) + low;
    // A value already beyond the end the slider was moved to stays as it is.
    const double current = _valueBox->value();
    // Example: on the range 0..10 a value of 15 stays 15 when the slider is dragged to its right
    // end, instead of becoming 10.
    if (position == smax && ov::Operation::isGt(current, value)) return;
    if (position == smin && ov::Operation::isLt(current, value)) return;
    // Through the box, whose valueChanged calls onChangeValue only when the rounded value differs.
    _valueBox->setValue(value);
}

void VariableController::onChangeVSlider(int /*position*/) {}

void VariableController::onChangeMinimum(double value) {
    if (_variable == nullptr) return;
    _variable->setMinimum(value);
    // The box's step depends on the range, so it follows each range change.
    updateValueStep();
    updateVariable();
    emit changedVariable();
}

void VariableController::onChangeMaximum(double value) {
    if (_variable == nullptr) return;
    _variable->setMaximum(value);
    updateValueStep();
    updateVariable();
    emit changedVariable();
}

void VariableController::updateValueStep() {
    if (_variable == nullptr) return;
    const QSlider* slider = _ui->sld_horizontal;
    // Example: a single step of 10 of 1000 positions on a range of 0..100 gives a step of 1.0.
    double step = slider->singleStep() * (_variable->range() / double(slider->maximum() - slider->minimum()));
    // An infinite or undefined range has no step of its own; a step of NaN or infinity would stick the box.
    if (!std::isfinite(step) || step <= Operation::decimalStep()) step = Operation::decimalStep();
    _valueBox->setSingleStep(step);
}

void VariableController::updateVerticalSlider() {
    if (_variable == nullptr) return;
    QSlider* slider = _ui->sld_vertical;
    const int smin = slider->minimum();
    const int smax = slider->maximum();
    const double span = double(smax - smin);
    // Full height stays for inputs in every view but the integral one.
    int position = smax;
    if (_outputVariable == nullptr || _preview) {
        if (_view == Integral) {
            double y = 0.0;
            // The degree of the term with the highest membership at the current value lands in y;
            // when no term is found the slider drops to the bottom.
            const ov::Term* term = _variable->highestMembership(_variable->getValue(), &y);
            position = term != nullptr ? sliderPosition(span * y + smin, smin, smax) : smin;
        }
    } else {
        double y = 1.0;
        if (_view == Integral) {
            try {
                // The degree of the current value in the aggregated fuzzy output; a throw counts
                // as full membership.
                y = _outputVariable->fuzzyOutput()->membership(_variable->getValue());
            } catch (const std::exception&) {
                y = 1.0;
            }
            if (!std::isfinite(y)) y = 0.0;
            // NaN or infinity becomes 0, and any other degree is clamped to 0..1.
            y = std::max(0.0, std::min(y, 1.0));
        }
        // Truncated, not rounded: a degree of 0.9995 over 1000 positions gives 999.
        position = truncatedSliderPosition(span * y + smin, smin, smax);
    }
    slider->setValue(position);
}

void VariableController::updateFuzzyDescription() {
    if (_variable == nullptr) return;
    QLabel* label = _ui->lbl_description;
    const QString mu = QString::fromUtf8("\u03bc");
    const QString yTilde = QString::fromUtf8("\u1ef9");
    // Inputs show their fuzzified input value, other variables and outputs in preview the
    // memberships of the value, and an output outside preview a link that toggles between two
    // texts.
    if (_inputVariable != nullptr) {
        const std::string text = _inputVariable->fuzzyInputValue();
        label->setText(mu + "(x) = " + html(text));
        label->setToolTip(Operation::preformatted(mu + "(x) = " + html(text)));
        return;
    }
    if (_outputVariable == nullptr || _preview) {
        const std::string text = _variable->fuzzify(_variable->getValue());
        label->setText(mu + "(y) = " + html(text));
        label->setToolTip(Operation::preformatted(mu + "(y) = " + html(text)));
        return;
    }
    // Makes the link clickable; a click arrives through linkActivated at toggleFuzzyDescription.
    label->setTextInteractionFlags(label->textInteractionFlags() | Qt::LinksAccessibleByMouse);
    // Term names are the user's: escaped, so a name is never read as markup.
    const QString fuzzyOutput = html(_outputVariable->fuzzyOutputValue());
    const QString memberships = html(_variable->fuzzify(_variable->getValue()));
    label->setToolTip(Operation::preformatted(yTilde + " = " + fuzzyOutput + "\n" + mu + "(y) = " + memberships));
    // The link colour is a darker shade of the selection colour, written as hex.
    const QString link =
        "<a href='#' style='color:" + Operation::selectedColor().darker(178).name(QColor::HexRgb) + "'>";
    // The label shows one of the two texts, while the tool tip always holds both.
    if (_fuzzyOutputShown) {
        label->setText(link + yTilde + "</a> = " + fuzzyOutput);
    } else {
        label->setText(link + mu + "(y)</a> = " + memberships);
    }
}

void VariableController::toggleFuzzyDescription() {
    _fuzzyOutputShown = !_fuzzyOutputShown;
    updateFuzzyDescription();
}

void VariableController::enableVariable(bool enable) {
    // The panel's look changes even when no variable is bound.
    if (_variable != nullptr) _variable->setEnabled(enable);
    QFrame* title = _ui->frm_title;
    title->setAutoFillBackground(!enable);
    QPalette palette = _ui->mainframe->palette();
    // A disabled variable gets a grey title; an enabled one takes the main frame's palette.
    if (!enable) palette.setColor(QPalette::Window, Operation::greyColor(204));
    title->setPalette(palette);

    // Only one of the two view kinds can exist, so only one background changes.
    if (GraphicVariable* graph = graphicVariable()) {
        graph->scene()->setBackgroundBrush(enable ? QColor(Qt::white) : Operation::greyColor(204));
    } else if (TimeView* plot = timeView()) {
        plot->setBackgroundColor(enable ? Operation::minimumColor() : Operation::greyColor(204));
    }
    // Emitted on every call, also from setVariable and setView.
    emit changedVariable();
}

void VariableController::maximizeVariable(bool maximize) {
    // Minimizing hides the view and the membership slider and pins the main frame to the top.
    _ui->frm_view->setVisible(maximize);
    _ui->frm_vslider->setVisible(maximize);
    _ui->btn_minmax->setIcon(QIcon(maximize ? ":/minimize.png" : ":/maximize.png"));
    _ui->btn_minmax->setToolTip(maximize ? tr("minimize") : tr("maximize"));
    _ui->btn_minmax->setIconSize(QSize(16, 16));
    _ui->verticalLayout_2->setAlignment(_ui->mainframe, maximize ? Qt::Alignment() : Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, maximize ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

// The tool tip holds the state: "minimize" means the panel is maximized, so a click minimizes it;
// both sides go through tr, so they compare equal.
void VariableController::toggleMaximizeVariable() { maximizeVariable(_ui->btn_minmax->toolTip() != tr("minimize")); }

void VariableController::updateTicks(QSlider* slider) {
    const int length = slider->orientation() == Qt::Horizontal ? slider->width() : slider->height();
    // Roughly one tick per 20 pixels: a 200-pixel slider with 1000 positions gets an interval of
    // 1000 / 11 = 90; the +1 keeps the divisor above zero for sliders under 20 pixels.
    slider->setTickInterval((slider->maximum() - slider->minimum()) / (length / 20 + 1));
}

void VariableController::updateScrollBarTicks() {
    updateTicks(_ui->sld_horizontal);
    updateTicks(_ui->sld_vertical);
}

void VariableController::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Tick spacing depends on the slider's length, so it follows each resize.
    updateScrollBarTicks();
}

void VariableController::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    updateScrollBarTicks();
}

std::unique_ptr<QMenu> VariableController::createActionsMenu() {
    auto menu = std::make_unique<QMenu>();
    // With no variable bound, the checkable entries all start unchecked.
    const bool bound = _variable != nullptr;
    QAction* enable = menu->addAction(kEnable);
    enable->setCheckable(true);
    enable->setChecked(bound && _variable->isEnabled());
    menu->addSeparator();
    menu->addAction(kEdit);
    menu->addSeparator();
    QAction* lockRange = menu->addAction(kLockRange);
    lockRange->setCheckable(true);
    lockRange->setChecked(bound && _variable->isLockValueInRange());
    if (_outputVariable != nullptr) {
        // Locking the previous value exists for output variables only.
        QAction* lockPrevious = menu->addAction(kLockPrevious);
        lockPrevious->setCheckable(true);
        lockPrevious->setChecked(_outputVariable->isLockPreviousValue());
    }
    menu->addSeparator();
    if (_inputVariable != nullptr) {
        menu->addAction(kValueTo + kMinimum);
        menu->addAction(kValueTo + kMean);
        menu->addAction(kValueTo + kMaximum);
    }
    if (_outputVariable != nullptr) {
        const ov::SNorm* aggregation = _outputVariable->fuzzyOutput()->getAggregation();
        const ov::Defuzzifier* defuzzifier = _outputVariable->getDefuzzifier();
        const QString currentAggregation =
            aggregation != nullptr ? QString::fromStdString(aggregation->className()) : QString();
        const QString currentDefuzzifier =
            defuzzifier != nullptr ? QString::fromStdString(defuzzifier->className()) : QString();
        const ov::FactoryManager* factories = ov::FactoryManager::instance();
        // The entries act while the menu runs, when the engine may have been replaced.
        const LoopGuard guard(this);

        QMenu* aggregations = menu->addMenu(kAggregation);
        for (const std::string& name : factories->snorm()->available()) {
            const QString text = QString::fromStdString(name);
            QAction* action = aggregations->addAction(text);
            action->setCheckable(true);
            action->setChecked(text == currentAggregation);
            // Runs inside exec; it only selects the combo box item, whose currentTextChanged
            // signal then calls onChangeAggregation.
            connect(action, &QAction::triggered, this, [this, text, guard] {
                if (guard.stands()) onMenuChangeAggregation(text);
            });
            if (text.isEmpty()) aggregations->addSeparator();
        }

        QMenu* defuzzifiers = menu->addMenu(kDefuzzifier);
        for (const std::string& name : factories->defuzzifier()->available()) {
            const QString text = QString::fromStdString(name);
            // The weighted defuzzifiers apart from the integral ones, as in the combo box.
            if (text == kWeightedAverage) defuzzifiers->addSeparator();
            QAction* action = defuzzifiers->addAction(text);
            action->setCheckable(true);
            action->setChecked(text == currentDefuzzifier);
            connect(action, &QAction::triggered, this, [this, text, guard] {
                if (guard.stands()) onMenuChangeDefuzzifier(text);
            });
            if (text.isEmpty()) defuzzifiers->addSeparator();
        }
    }
    menu->addSeparator();
    // Opens the variable in the library's language through ImEx.
    menu->addAction(kOvl);
    return menu;
}

// Receives the chosen entry's text; aggregation and defuzzifier entries have already acted through
// their own signals and match none of these texts.
void VariableController::onChooseAction(const QString& text) {
    if (_variable == nullptr) return;
    if (text == kEnable) {
        enableVariable(!_variable->isEnabled());
    } else if (text == kEdit) {
        onRequestEdit();
    } else if (text == kLockRange) {
        _variable->setLockValueInRange(!_variable->isLockValueInRange());
        // The value the user chose is held by the box; the variable now takes it within its range.
        if (_inputVariable != nullptr || _preview) _variable->setValue(_valueBox->value());
        updateVariable();
        emit valueChanged();
        updateVariable();
        emit changedVariable();
    } else if (text == kLockPrevious) {
        if (_outputVariable == nullptr) return;
        _outputVariable->setLockPreviousValue(!_outputVariable->isLockPreviousValue());
        updateVariable();
        emit changedVariable();
    } else if (text.startsWith(kValueTo, Qt::CaseSensitive)) {
        // The part after the prefix names the end: "value to mean" gives "mean".
        if (_inputVariable != nullptr) setValueTo(text.mid(kValueTo.size()));
    } else if (text == kOvl) {
        if (_inputVariable != nullptr) {
            ImEx::showOvl(this, _inputVariable);
        } else if (_outputVariable != nullptr) {
            ImEx::showOvl(this, _outputVariable);
        }
    }
}

void VariableController::setValueTo(const QString& end) {
    double value = 0.0;
    if (end == kMinimum) {
        value = _variable->getMinimum();
    } else if (end == kMean) {
        // Example: a range of -1..3 gives 1.
        value = (_variable->getMaximum() + _variable->getMinimum()) * 0.5;
    } else if (end == kMaximum) {
        value = _variable->getMaximum();
    } else {
        // An unknown end changes nothing.
        return;
    }
    // Through the box, which rounds the value and passes it on to the variable when it changed.
    _valueBox->setValue(value);
    // Runs even when the box kept its value and sent no signal.
    updateVariable();
}

void VariableController::onClickActions() {
    if (_variable == nullptr) return;
    const std::unique_ptr<QMenu> menu = createActionsMenu();
    // The menu runs an event loop of its own, in which the engine and this view may be replaced.
    const LoopGuard guard(this);
    const QAction* chosen = menu->exec(QCursor::pos() + QPoint(1, 0));
    // The text is compared only after the guard confirms the panel still stands.
    if (chosen && guard.stands()) onChooseAction(chosen->text());
}

std::unique_ptr<QMenu> VariableController::createOptionsMenu() {
    auto menu = std::make_unique<QMenu>();
    const struct {
        View view;
        const QString& text;
    } views[] = {{Integral, kViewIntegral}, {Ordinal, kViewOrdinal}, {Cardinal, kViewCardinal}, {OverTime, kViewTime}};
    for (const auto& entry : views) {
        QAction* action = menu->addAction(entry.text);
        action->setCheckable(true);
        action->setChecked(_view == entry.view);
        // Views absent from the mask show disabled.
        action->setEnabled((_availableViews & entry.view) != 0);
    }
    // Time frame, autoscale and clear are offered only while the over-time plot is shown.
    if (const TimeView* plot = timeView()) {
        menu->addSeparator();
        menu->addAction(kTimeFrame);
        QAction* autoscale = menu->addAction(kAutoscale);
        autoscale->setCheckable(true);
        autoscale->setChecked(plot->isAutoscale());
        menu->addAction(kClear);
    }
    if (_viewWidget != nullptr) {
        menu->addSeparator();
        menu->addAction(kSaveView);
    }
    if (const GraphicVariable* graph = graphicVariable()) {
        const GraphicGuide* guide = graph->guide();
        menu->addSeparator();
        QAction* vertical = menu->addAction(kVerticalGuide);
        vertical->setCheckable(true);
        // A graph without a guide shows both guide entries unchecked.
        vertical->setChecked(guide != nullptr && guide->isVertical());
        QAction* horizontal = menu->addAction(kHorizontalGuide);
        // The other views draw bars, whose height the horizontal line would only repeat.
        const bool integral = _view == Integral;
        horizontal->setEnabled(integral);
        horizontal->setCheckable(true);
        horizontal->setChecked(integral && guide != nullptr && guide->isHorizontal());
    }
    return menu;
}

void VariableController::onChooseOption(const QString& text) {
    if (_variable == nullptr) return;
    if (text == kViewIntegral) {
        setView(Integral);
    } else if (text == kViewOrdinal) {
        setView(Ordinal);
    } else if (text == kViewCardinal) {
        setView(Cardinal);
    } else if (text == kViewTime) {
        setView(OverTime);
    } else if (text == kSaveView) {
        saveViewAs();
    } else if (text == kTimeFrame) {
        askTimeFrame();
    } else if (text == kAutoscale) {
        if (TimeView* plot = timeView()) {
            plot->setAutoscale(!plot->isAutoscale());
            // Stored so the next plot that setView creates starts with the same choice.
            Settings().setValue("GraphicVariable/timeAutoscale", plot->isAutoscale());
            // setAutoscale does not redraw; switching off has just put the shown range back to the
            // set one.
            plot->redraw();
        }
    } else if (text == kClear) {
        if (TimeView* plot = timeView()) {
            plot->clear();
            // clear leaves the redraw to its owner.
            plot->redraw();
        }
    } else if (text == kVerticalGuide) {
        toggleGuide(true);
    } else if (text == kHorizontalGuide) {
        toggleGuide(false);
    }
}

void VariableController::toggleGuide(bool vertical) {
    const GraphicVariable* graph = graphicVariable();
    GraphicGuide* guide = graph != nullptr ? graph->guide() : nullptr;
    if (guide == nullptr) return;
    // Flips the current state of the chosen direction only.
    const bool draw = !(vertical ? guide->isVertical() : guide->isHorizontal());
    // The graph reads the key whenever it loads its terms, so the choice outlives this guide.
    const QString kind = _inputVariable != nullptr ? "input" : "output";
    Settings().setValue("GraphicVariable/" + kind + (vertical ? "VerticalGuide" : "HorizontalGuide"), draw);
    if (vertical) {
        guide->setVertical(draw);
    } else {
        guide->setHorizontal(draw);
    }
    emit updateScene();
}

void VariableController::saveViewAs() {
    if (_viewWidget == nullptr) return;
    // Starts in the last folder used, storing "." when there is none.
    const QString folder = Settings().valueOrStoreDefault("recentLocation", ".").toString();
    QStringList formats;
    // One pattern for each image format Qt can write.
    for (const QByteArray& format : QImageWriter::supportedImageFormats()) {
        formats.append("*." + QString::fromUtf8(format));
    }
    const QString filters = QStringList{"All files (*.*)", "Common formats (*.png *.jpg *.jpeg *.bmp)",
                                        "Supported formats (" + formats.join(' ') + ")"}
                                .join(";;");
    const LoopGuard guard(this);
    QString fileName = FileDialogs::getSaveFileName(this, "Save view as", folder, filters);
    // The view, or the variable it draws, may have gone while the dialog was open.
    if (fileName.isEmpty() || !guard.stands()) return;
    // The folder is remembered even if saving then fails.
    Settings().setValue("recentLocation", QFileInfo(fileName).absolutePath());

    // Renders the current view widget into a pixmap.
    const QPixmap pixmap = _viewWidget->grab();
    QWidget* parent = Operation::mainWindowOf(this);
    // savePixmap may complete the name with a format the user picked; the message names the file written.
    if (Operation::savePixmap(pixmap, fileName, parent)) {
        MessageBox::information(parent, "Save View As", Operation::preformatted("View successfully saved."), fileName,
                                QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    } else {
        MessageBox::error(parent, "Save View As", Operation::preformatted("View could not be saved."), fileName,
                          QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    }
}

void VariableController::askTimeFrame() {
    // A QPointer becomes null when the plot is destroyed during the dialog.
    const QPointer<TimeView> plot = timeView();
    if (plot == nullptr) return;
    bool accepted = false;
    // The dialog allows 10..10000 in steps of 10, the same bounds storedTimeFrame clamps to.
    const int frame = QInputDialog::getInt(this, "Time View", "Select the size of the time frame", plot->timeFrame(),
                                           10, 10000, 10, &accepted);
    // The plot may have been replaced while the dialog ran its own event loop.
    if (!accepted || plot == nullptr || timeView() != plot) return;
    plot->setTimeFrame(frame);
    // Stored so new plots start with this frame.
    Settings().setValue("GraphicVariable/timeFrame", frame);
}

void VariableController::onClickOptions() {
    if (_variable == nullptr) return;
    const std::unique_ptr<QMenu> menu = createOptionsMenu();
    // The menu runs an event loop of its own, in which the engine and this view may be replaced.
    const LoopGuard guard(this);
    const QAction* chosen = menu->exec(QCursor::pos() + QPoint(1, 0));
    if (chosen && guard.stands()) onChooseOption(chosen->text());
}

void VariableController::onRequestEdit() {
    if (_variable == nullptr) return;
    const LoopGuard guard(this);
    VariableEditor editor(Operation::mainWindowOf(this));
    editor.edit(_variable, _engine);
    // An engine replaced while the editor was open took this view and its variable: the copy has no place.
    if (editor.exec() != QDialog::Accepted || !guard.stands()) return;
    // Owned here and destroyed when the method ends, after its content has been assigned.
    const std::unique_ptr<ov::Variable> edited(editor.takeVariable());
    if (edited == nullptr) return;

    // Assigned, not replaced: the engine, the panel and every other pointer keep pointing at this variable.
    if (_inputVariable != nullptr) {
        // Only the Variable part is assigned, so members the input class adds keep their values.
        static_cast<ov::Variable&>(*_inputVariable) = *edited;
    } else if (_outputVariable != nullptr) {
        const auto* output = dynamic_cast<const ov::OutputVariable*>(edited.get());
        // An edited variable that is not an output leaves the output unchanged.
        if (output == nullptr) return;
        *_outputVariable = *output;
    } else {
        *_variable = *edited;
    }
    // The rules pointed at the terms just replaced.
    if (_engine != nullptr) Operation::refreshEngine(_engine);

    // Noted before setVariable resets the view to its default.
    const int noted = _view;
    setVariable(_variable, _engine);
    // The noted view stays if the new terms still allow it, otherwise the default; setVariable has
    // already built one widget, so this builds another.
    setView((noted & _availableViews) != 0 ? noted : defaultView());
    emit changedVariable();
}

void VariableController::onChangeAggregation(const QString& aggregation) {
    if (_outputVariable == nullptr) return;
    _outputVariable->setAggregation(
        ov::FactoryManager::instance()->snorm()->constructObject(aggregation.toStdString()));
    updateVariable();
    emit valueChanged();
    emit changedVariable();
}

void VariableController::onChangeDefuzzifier(const QString& defuzzifier) {
    if (_outputVariable == nullptr) return;
    // An integral defuzzifier hands its resolution on to the new one; otherwise the library
    // default is used.
    int resolution = ov::IntegralDefuzzifier::defaultResolution();
    if (const auto* integral = dynamic_cast<const ov::IntegralDefuzzifier*>(_outputVariable->getDefuzzifier())) {
        resolution = integral->getResolution();
    }
    _outputVariable->setDefuzzifier(ov::FactoryManager::instance()->defuzzifier()->constructDefuzzifier(
        defuzzifier.toStdString(), resolution, ov::WeightedDefuzzifier::Automatic));
    updateVariable();
    emit valueChanged();
    emit changedVariable();
}

void VariableController::onMenuChangeAggregation(const QString& aggregation) {
    // If the text differs from the current one, currentTextChanged fires and onChangeAggregation
    // applies it.
    _ui->cbx_aggregation->setCurrentIndex(
        _ui->cbx_aggregation->findText(aggregation, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

void VariableController::onMenuChangeDefuzzifier(const QString& defuzzifier) {
    _ui->cbx_defuzzifier->setCurrentIndex(
        _ui->cbx_defuzzifier->findText(defuzzifier, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

int VariableController::computeAvailableViews() const {
    if (_variable == nullptr) return 0;
    // Over time is always available, whatever the terms.
    int mask = OverTime;
    const std::vector<ov::Term*>& terms = _variable->terms();
    for (const ov::Term* term : terms) {
        if (dynamic_cast<const ov::Function*>(term) != nullptr) {
            mask |= Integral | Ordinal | Cardinal;
        } else if (dynamic_cast<const ov::Constant*>(term) != nullptr ||
                   dynamic_cast<const ov::Linear*>(term) != nullptr) {
            // Example: a Constant and a term of any other class together give all four views.
            mask |= Ordinal | Cardinal;
        } else {
            mask |= Integral | Ordinal;
        }
    }
    // A variable without terms offers every view.
    if (terms.empty()) mask |= Integral | Ordinal | Cardinal;
    return mask;
}

int VariableController::defaultView() const {
    // A weighted defuzzifier picks Cardinal without checking the mask.
    if (_outputVariable != nullptr &&
        dynamic_cast<const ov::WeightedDefuzzifier*>(_outputVariable->getDefuzzifier()) != nullptr) {
        return Cardinal;
    }
    // Order of preference; 0 comes only from an empty mask, which computeAvailableViews never
    // gives for a bound variable because OverTime is always in it.
    for (int view : {Integral, Cardinal, Ordinal, OverTime}) {
        if ((_availableViews & view) != 0) return view;
    }
    return 0;
}

int VariableController::availableViews() const { return _availableViews; }

void VariableController::setAvailableViews(int mask) { _availableViews = mask; }

int VariableController::view() const { return _view; }

void VariableController::setView(int view) {
    if (_variable == nullptr) return;
    // The view is stored first, while graphicVariable and timeView still read the old widget.
    _view = view;
    const GraphicVariable* oldGraph = graphicVariable();
    // The selected term carries over to the new graph.
    const int selected = oldGraph != nullptr ? oldGraph->selectedIndex() : -1;

    {
        // Blocks this panel's signals during the swap, so no updateScene reaches a graph half
        // built.
        const QSignalBlocker blocker(this);
        if (_viewWidget != nullptr) {
            // The old scene is disconnected, so updateScene reaches only the current graph.
            if (oldGraph != nullptr) disconnect(this, &VariableController::updateScene, oldGraph->scene(), nullptr);
            _ui->frm_view->layout()->removeWidget(_viewWidget);
            _viewWidget->hide();
            // This may run inside a signal of the old widget (a picked term), which must outlive its handler.
            _viewWidget->deleteLater();
            _viewWidget = nullptr;
        }
        if ((view & graphViews) != 0) {
            auto* graph = new GraphicVariable(this);
            graph->setSelectedIndex(selected);
            // Mode 1 for the integral view, 2 for ordinal and 3 for cardinal.
            int mode = 1;
            if (view == Ordinal) mode = 2;
            if (view == Cardinal) mode = 3;
            graph->setMode(mode);
            graph->reloadTerms(_variable, Operation::minimumColor(), Operation::maximumColor());
            // Every updateScene of this panel repaints the graph's whole scene.
            connect(this, &VariableController::updateScene, graph->scene(),
                    qOverload<const QRectF&>(&QGraphicsScene::update));
            _viewWidget = graph;
        } else if (view == OverTime) {
            auto* plot = new TimeView(this);
            // Autoscale comes from the settings, true when none is stored.
            plot->setAutoscale(Settings().valueOrStoreDefault("GraphicVariable/timeAutoscale", true).toBool());
            _viewWidget = plot;
        }
        // A view of none of these kinds leaves no widget in the frame.
        if (_viewWidget != nullptr) {
            _viewWidget->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            _ui->frm_view->layout()->addWidget(_viewWidget);
        }
    }

    const bool overTime = view == OverTime;
    _ui->frm_hvalue->setVisible(!overTime);
    _ui->frm_hminimum->setVisible(!overTime);
    _ui->frm_hmaximum->setVisible(!overTime);
    // Separators between hidden boxes would stand alone in an empty row.
    _ui->line->setVisible(!overTime);
    _ui->line_2->setVisible(!overTime);
    _ui->frm_vvalue->setVisible(overTime);

    QSlider* valueSlider = _ui->sld_horizontal;
    QSlider* membershipSlider = _ui->sld_vertical;
    if ((view & graphViews) != 0) {
        // The value box returns to the horizontal row only if the over-time view had moved it out.
        if (_valueBox->parentWidget() == _ui->frm_vvalue) {
            moveInto(_valueBox, _ui->frm_hvalue);
            _ui->frm_hvalue->setVisible(true);
        }
        // The sliders swap places and orientation only when they are not yet in place.
        if (valueSlider->parentWidget() != _ui->frm_hslider) {
            valueSlider->setOrientation(Qt::Horizontal);
            moveInto(valueSlider, _ui->frm_hslider);
            membershipSlider->setOrientation(Qt::Vertical);
            moveInto(membershipSlider, _ui->frm_vslider);
        }
        valueSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
        membershipSlider->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Expanding);
    } else if (overTime) {
        TimeView* plot = timeView();
        // Each time this view is chosen, the plot takes the variable's range and the stored time
        // frame.
        plot->setRange(_variable->getMinimum(), _variable->getMaximum());
        plot->setTimeFrame(TimeView::storedTimeFrame());
        if (_valueBox->parentWidget() == _ui->frm_hvalue) moveInto(_valueBox, _ui->frm_vvalue);
        if (valueSlider->parentWidget() != _ui->frm_vslider) {
            valueSlider->setOrientation(Qt::Vertical);
            moveInto(valueSlider, _ui->frm_vslider);
            membershipSlider->setOrientation(Qt::Horizontal);
            moveInto(membershipSlider, _ui->frm_hslider);
        }
        valueSlider->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Expanding);
        membershipSlider->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    }
    // In every view but the integral one the membership slider sits at its top.
    if ((view & (Ordinal | Cardinal | OverTime)) != 0) membershipSlider->setValue(membershipSlider->maximum());
    valueSlider->setFocus(Qt::OtherFocusReason);

    updateGuide();
    // Reapplied so the new widget gets the enabled or disabled background.
    enableVariable(_variable->isEnabled());
    // Queued to updateScrollBarTicks, which then measures the laid-out widget.
    emit changedView();
}

void VariableController::updateGuide() {
    const GraphicVariable* graph = graphicVariable();
    if (graph == nullptr || _variable == nullptr) return;
    GraphicGuide* guide = graph->guide();
    if (guide == nullptr) return;
    // A disabled variable hides the guide and leaves its mode as it was.
    guide->setVisible(_variable->isEnabled());
    if (!_variable->isEnabled()) return;
    if (_outputVariable != nullptr) {
        // Integral view: mode 1 for outputs outside preview and 0 for outputs in preview and for
        // inputs; every other view uses mode 2.
        guide->setMode(_view == Integral ? (_preview ? 0 : 1) : 2);
    } else {
        guide->setMode(_view == Integral ? 0 : 2);
    }
}

void VariableController::clearSelection() {
    GraphicVariable* graph = graphicVariable();
    if ((_view & graphViews) == 0 || graph == nullptr) return;
    graph->setSelectedIndex(-1);
    // Reloaded so the terms are drawn without a selection.
    graph->reloadTerms(_variable, Operation::minimumColor(), Operation::maximumColor());
    emit updateScene();
}

bool VariableController::wheelFilter(QObject* watched, QEvent* event, QWidget* userWidget) {
    if (event->type() != QEvent::Wheel) return false;
    auto* view = qobject_cast<VariableController*>(userWidget);
    if (view == nullptr) return false;
    QSlider* slider = view->_ui->sld_horizontal;
    if (watched == slider) {
        // Handled here and now, so the panel behind the slider does not scroll as well.
        static_cast<QObject*>(slider)->event(event);
        // A disabled slider leaves the event unhandled, so it goes on as usual.
        if (!slider->isEnabled()) return false;
        event->accept();
        return true;
    }
    if (watched == view->_ui->cbx_aggregation || watched == view->_ui->cbx_defuzzifier) {
        // Never a new operator by a stray wheel turn; the event goes on to the parents, so a panel scrolls.
        event->ignore();
        // Returning true keeps the event from the combo box, while ignoring it lets it travel on
        // to the parents.
        return true;
    }
    return false;
}

bool VariableController::toolTipFilter(QObject* watched, QEvent* event, QWidget* userWidget) {
    auto* view = qobject_cast<VariableController*>(userWidget);
    // Acts only on tool-tip events of the name label.
    if (event->type() != QEvent::ToolTip || view == nullptr || watched != view->_ui->lbl_name) return false;
    const ov::Variable* variable = view->_variable;
    if (variable == nullptr) return false;
    // Exports with two-space indentation and one line per property.
    const ov::OvlExporter exporter("  ", "\n");
    std::string text;
    if (view->_inputVariable != nullptr) {
        // Exported through the most specific type, so properties of inputs or outputs appear.
        text = exporter.toString(view->_inputVariable);
    } else if (view->_outputVariable != nullptr) {
        text = exporter.toString(view->_outputVariable);
    } else {
        text = exporter.toString(variable);
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Operation::preformatted(Operation::escapeHtml(QString::fromStdString(text))), view);
    return false;
}

}  // namespace ovqt
