/*
 * Edits a clone of a variable in a modal dialog. edit clones the caller's variable, resets its
 * value, binds a VariableController in preview mode to the clone and adds a term editor below it,
 * then loadWidgets fills the form from the clone. From then on each widget's slot writes its
 * change straight into the clone, and takeVariable hands the clone back to the caller. The view
 * and the term editor point into the clone, so each time the clone is replaced or released they
 * are destroyed first. Event filters swallow Return and Enter, and show the clone's OVL text as
 * the tool tip of the two labels.
 */
#include "VariableEditor.h"

#include "ui_VariableEditor.h"

#include "CallbackFilter.h"
#include "GraphicVariable.h"
#include "ImEx.h"
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "TermEditor.h"
#include "VariableController.h"

#include "ov/Operation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/ov.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolTip>
#include <QVBoxLayout>

#include <string>

namespace ovqt {

namespace {

// Combo entries are looked up by case-sensitive exact text, so a class name matches only the entry
// of that same name.
constexpr Qt::MatchFlags exactly = Qt::MatchExactly | Qt::MatchCaseSensitive;

// The empty item stands for no operator.
QString classNameOf(const ov::SNorm* norm) { return norm ? QString::fromStdString(norm->className()) : QString(); }
QString classNameOf(const ov::Defuzzifier* defuzzifier) {
    return defuzzifier ? QString::fromStdString(defuzzifier->className()) : QString();
}

}  // namespace

// Builds the form without a clone. The clone-dependent parts are set later by edit and
// loadWidgets.
VariableEditor::VariableEditor(QWidget* parent) : QDialog(parent), _ui(std::make_unique<Ui::VariableEditor>()) {
    Operation::removeContextHelpButton(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    _ui->setupUi(this);
    setWindowTitle(tr("Editor"));
    setModal(true);

    // The dialog filters its own events, so Return and Enter that reach it are swallowed by
    // returnKeyFilter instead of accepting the dialog.
    installEventFilter(new CallbackFilter(this, &VariableEditor::returnKeyFilter, this));
    _ui->lbl_name->installEventFilter(new CallbackFilter(this, &VariableEditor::toolTipFilter, this));
    _ui->lbl_description->installEventFilter(new CallbackFilter(this, &VariableEditor::toolTipFilter, this));

    // The default value box is made in code and added to the frame's layout. It is only read and
    // written for outputs.
    _defaultValueBox = new ScalarSpinBox(_ui->frm_default_value);
    _defaultValueBox->setAlignment(Qt::AlignCenter);
    // Text that is out of range is corrected to the nearest allowed value rather than to the last
    // valid one.
    _defaultValueBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    _defaultValueBox->setDecimals(ov::decimals());
    _defaultValueBox->setSingleStep(Operation::decimalStep());
    // Without keyboard tracking, valueChanged fires only when the value is committed, so partial
    // typing never reaches the clone's default value.
    _defaultValueBox->setKeyboardTracking(false);
    _defaultValueBox->setAccelerated(true);
    _defaultValueBox->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    _ui->frm_default_value->layout()->addWidget(_defaultValueBox);

    {
        // Filling the combos emits no currentIndexChanged. Without a clone the slots would return
        // anyway.
        const QSignalBlocker aggregationBlocker(_ui->cbx_aggregation);
        const QSignalBlocker defuzzifierBlocker(_ui->cbx_defuzzifier);
        for (const std::string& name : ov::FactoryManager::instance()->snorm()->available()) {
            _ui->cbx_aggregation->addItem(QString::fromStdString(name));
        }
        for (const std::string& name : ov::FactoryManager::instance()->defuzzifier()->available()) {
            _ui->cbx_defuzzifier->addItem(QString::fromStdString(name));
        }
        // Apart the empty item, and the weighted defuzzifiers apart from the integral ones.
        _ui->cbx_defuzzifier->insertSeparator(1);
        // The index is searched after the first separator was inserted, so it already counts it.
        // For example, with the items empty, A, B and WeightedAverage, the first separator sits at
        // 1, WeightedAverage is then found at 4, and the second separator goes just above it. When
        // the name is missing (-1), no second separator is added.
        const int weighted =
            _ui->cbx_defuzzifier->findText(QString::fromStdString(ov::WeightedAverage().className()), exactly);
        if (weighted >= 0) _ui->cbx_defuzzifier->insertSeparator(weighted);
    }
    // The box stays disabled until loadWidgets finds an integral defuzzifier.
    _ui->sbx_resolution->setEnabled(false);
    // The OVL button never becomes the default button, so focusing it does not make Enter press
    // it.
    _ui->btn_ovl->setAutoDefault(false);

    _ui->ckx_enabled->setToolTip(tr("enable variable"));
    _ui->ckx_range->setToolTip(tr("lock values to the range of the variable"));
    _ui->ckx_previous->setToolTip(tr("lock output value from previous defuzzification"));
    _ui->sbx_resolution->setToolTip(tr("resolution of the integral defuzzifier"));
    _ui->cbx_aggregation->setToolTip(tr("aggregation"));
    _ui->cbx_defuzzifier->setToolTip(tr("defuzzifier"));
    _ui->frm_default_value->setToolTip(tr("default value"));

    connect(_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(_ui->ckx_enabled, &QCheckBox::clicked, this, &VariableEditor::onChangeEnabled);
    // textChanged also fires for the setText calls in loadWidgets, which is how a loaded name
    // passes validName.
    connect(_ui->led_name, &QLineEdit::textChanged, this, &VariableEditor::onChangeName);
    connect(_ui->led_description, &QLineEdit::textChanged, this, &VariableEditor::onChangeDescription);
    connect(_defaultValueBox, &ScalarSpinBox::valueChanged, this, &VariableEditor::onChangeDefaultValue);
    // clicked fires only on user clicks. The slot reads the box's checked state itself.
    connect(_ui->ckx_range, &QCheckBox::clicked, this, &VariableEditor::onChangeLockRange);
    connect(_ui->ckx_previous, &QCheckBox::clicked, this, &VariableEditor::onChangeLockPrevious);
    // Any change of index, whether by user or code, rebuilds the operator. This is why loadWidgets
    // blocks these signals.
    connect(_ui->cbx_aggregation, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VariableEditor::onChangeAggregation);
    connect(_ui->cbx_defuzzifier, qOverload<int>(&QComboBox::currentIndexChanged), this,
            &VariableEditor::onChangeDefuzzifier);
    connect(_ui->sbx_resolution, qOverload<int>(&QSpinBox::valueChanged), this, &VariableEditor::onChangeResolution);
    connect(_ui->btn_ovl, &QPushButton::clicked, this, &VariableEditor::onClickOvl);
}

VariableEditor::~VariableEditor() { Operation::disconnectChildren(this); }

ov::Variable* VariableEditor::variable() const { return _variable.get(); }

ov::InputVariable* VariableEditor::inputVariable() const { return _inputVariable; }

ov::OutputVariable* VariableEditor::outputVariable() const { return _outputVariable; }

ov::Engine* VariableEditor::engine() const { return _engine; }

VariableController* VariableEditor::variableController() const { return _view.get(); }

QWidget* VariableEditor::termEditor() const { return _termEditor.get(); }

ScalarSpinBox* VariableEditor::defaultValueBox() const { return _defaultValueBox; }

void VariableEditor::edit(ov::Variable* variable, ov::Engine* engine) {
    _engine = engine;
    // The old term editor and view go first: they point into the clone about to be replaced.
    _termEditor.reset();
    _view.reset();
    // Only the clone is edited. The caller's variable stays as it was until the caller assigns the
    // result.
    _variable.reset(variable->clone());
    _inputVariable = dynamic_cast<ov::InputVariable*>(_variable.get());
    _outputVariable = dynamic_cast<ov::OutputVariable*>(_variable.get());

    if (_inputVariable != nullptr) {
        setWindowTitle(tr("Editor: Input Variable"));
    } else if (_outputVariable != nullptr) {
        setWindowTitle(tr("Editor: Output Variable"));
        // An output clone is cleared before it is shown.
        _outputVariable->clear();
    }
    // The clone opens with its value at the start of its range.
    _variable->setValue(_variable->getMinimum());

    show();

    // On a second edit the frame's layout already exists. The old view and term editor, deleted
    // above, have already left it.
    auto* layout = qobject_cast<QVBoxLayout*>(_ui->frm_container->layout());
    if (layout == nullptr) {
        layout = new QVBoxLayout(_ui->frm_container);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(3);
    }
    _view = std::make_unique<VariableController>(this);
    // In preview the clone's output is set by hand, like an input, and is never defuzzified.
    _view->setPreview(true);
    layout->addWidget(_view.get());
    // Connected before setVariable below. Otherwise the first graph would stay unselectable and
    // would still offer the over-time view.
    connect(_view.get(), &VariableController::changedView, this, &VariableEditor::onChangeView);

    // Created before binding and told about it after binding, as termEditorBound expects.
    _termEditor.reset(createTermEditor(_view.get()));
    // Binding opens the default view, whose changedView already runs onChangeView.
    _view->setVariable(_variable.get(), engine);
    if (_termEditor != nullptr) {
        termEditorBound(_termEditor.get());
        layout->addWidget(_termEditor.get(), 0, Qt::AlignTop);
    }

    // The dialog has its own title row and its own actions.
    if (auto* title = _view->findChild<QWidget*>("frm_title")) title->hide();
    if (auto* actions = _view->findChild<QWidget*>("btn_actions")) actions->hide();

    // Runs after binding, so name and default value are normalised into a clone the view already
    // shows.
    loadWidgets();

    // The aggregation, defuzzifier, default and lock-previous row exists only for outputs.
    _ui->frm_output->setVisible(_outputVariable != nullptr);
    _ui->led_name->setFocus(Qt::OtherFocusReason);
}

void VariableEditor::loadWidgets() {
    {
        const QSignalBlocker enabledBlocker(_ui->ckx_enabled);
        const QSignalBlocker rangeBlocker(_ui->ckx_range);
        _ui->ckx_enabled->setChecked(_variable->isEnabled());
        _ui->ckx_range->setChecked(_variable->isLockValueInRange());
    }
    // Emptied quietly first, so that only a non-empty text passes the slot, whatever an earlier edit left: an
    // empty name stays empty instead of turning into the valid name of nothing.
    for (QLineEdit* line : {_ui->led_name, _ui->led_description}) {
        const QSignalBlocker blocker(line);
        line->clear();
        line->setToolTip(QString());
    }
    // Goes through onChangeName, so the clone stores the name as ov::Operation::validName returns
    // it, and the tool tip shows the text as written.
    _ui->led_name->setText(QString::fromStdString(_variable->getName()));
    _ui->led_description->setText(QString::fromStdString(_variable->getDescription()));
    // A text longer than its box shows its beginning, not its end.
    _ui->led_name->setCursorPosition(0);
    _ui->led_description->setCursorPosition(0);

    // An input has no default value, aggregation, defuzzifier or resolution.
    if (_outputVariable == nullptr) return;
    {
        // From NaN, so that every finite default is stored at the box's decimals.
        const QSignalBlocker blocker(_defaultValueBox);
        _defaultValueBox->setValue(ov::nan);
    }
    _defaultValueBox->setValue(_outputVariable->getDefaultValue());

    // Without signals: a new operator from the factory would lose a weighted defuzzifier's type, and the box's
    // limits would change a resolution below 10 or above 10000000.
    const QSignalBlocker previousBlocker(_ui->ckx_previous);
    const QSignalBlocker aggregationBlocker(_ui->cbx_aggregation);
    const QSignalBlocker defuzzifierBlocker(_ui->cbx_defuzzifier);
    const QSignalBlocker resolutionBlocker(_ui->sbx_resolution);
    _ui->ckx_previous->setChecked(_outputVariable->isLockPreviousValue());
    // A class name with no matching entry gives -1, which leaves the combo with no current entry.
    _ui->cbx_aggregation->setCurrentIndex(
        _ui->cbx_aggregation->findText(classNameOf(_outputVariable->getAggregation()), exactly));

    const ov::Defuzzifier* defuzzifier = _outputVariable->getDefuzzifier();
    const auto* integral = dynamic_cast<const ov::IntegralDefuzzifier*>(defuzzifier);
    // The resolution is editable only while the defuzzifier is integral.
    _ui->sbx_resolution->setEnabled(integral != nullptr);
    _ui->cbx_defuzzifier->setCurrentIndex(_ui->cbx_defuzzifier->findText(classNameOf(defuzzifier), exactly));
    // A weighted defuzzifier leaves the default resolution in the box. onChangeDefuzzifier later
    // gives that value to an integral one chosen in its place.
    _ui->sbx_resolution->setValue(integral != nullptr ? integral->getResolution()
                                                      : ov::IntegralDefuzzifier::defaultResolution());
}

ov::Variable* VariableEditor::takeVariable() {
    if (_variable == nullptr) return nullptr;
    if (_inputVariable != nullptr) {
        // Resets the value of the clone being handed over: an input goes to its minimum, and an
        // output below gets NaN for both its value and its previous value.
        _inputVariable->setValue(_inputVariable->getMinimum());
    } else if (_outputVariable != nullptr) {
        _outputVariable->setPreviousValue(ov::nan);
        _outputVariable->setValue(ov::nan);
    }
    // The view and the term editor would otherwise keep pointing into a variable the caller may delete.
    _termEditor.reset();
    _view.reset();
    // These alias the clone being released and must not outlive the editor's ownership of it.
    _inputVariable = nullptr;
    _outputVariable = nullptr;
    return _variable.release();
}

void VariableEditor::onChangeName(const QString& text) {
    // Shown as typed: text with markup must not be read as rich text.
    _ui->led_name->setToolTip(text.isEmpty() ? QString() : Operation::preformatted(Operation::escapeHtml(text)));
    if (_variable != nullptr) _variable->setName(ov::Operation::validName(text.toStdString()));
}

void VariableEditor::onChangeDescription(const QString& text) {
    _ui->led_description->setToolTip(text.isEmpty() ? QString() : Operation::preformatted(Operation::escapeHtml(text)));
    // Unlike the name, the description is stored exactly as typed.
    if (_variable != nullptr) _variable->setDescription(text.toStdString());
}

void VariableEditor::onChangeEnabled(bool enabled) {
    // The check box acts through the view's enableVariable, not on the clone directly.
    if (_view != nullptr) _view->enableVariable(enabled);
}

void VariableEditor::onChangeDefaultValue(double value) {
    if (_outputVariable != nullptr) _outputVariable->setDefaultValue(value);
}

void VariableEditor::onChangeLockRange() {
    if (_variable != nullptr) _variable->setLockValueInRange(_ui->ckx_range->isChecked());
}

void VariableEditor::onChangeLockPrevious() {
    if (_outputVariable != nullptr) _outputVariable->setLockPreviousValue(_ui->ckx_previous->isChecked());
}

void VariableEditor::onChangeAggregation(int /*index*/) {
    if (_outputVariable == nullptr) return;
    // Every change builds a fresh operator from the factory by the combo's current text and hands
    // it to the clone in place of the old one.
    _outputVariable->setAggregation(
        ov::FactoryManager::instance()->snorm()->constructObject(_ui->cbx_aggregation->currentText().toStdString()));
}

void VariableEditor::onChangeDefuzzifier(int /*index*/) {
    if (_outputVariable == nullptr) return;
    ov::Defuzzifier* defuzzifier = ov::FactoryManager::instance()->defuzzifier()->constructObject(
        _ui->cbx_defuzzifier->currentText().toStdString());
    // Only integral defuzzifiers have a resolution. A weighted one gets none, and the box is
    // disabled for it.
    auto* integral = dynamic_cast<ov::IntegralDefuzzifier*>(defuzzifier);
    // The new integral defuzzifier takes the box's resolution, so the value carries over when
    // switching between integral kinds.
    if (integral != nullptr) integral->setResolution(_ui->sbx_resolution->value());
    _outputVariable->setDefuzzifier(defuzzifier);
    _ui->sbx_resolution->setEnabled(integral != nullptr);
}

void VariableEditor::onChangeResolution(int value) {
    if (_outputVariable == nullptr) return;
    // Adjusts the current defuzzifier in place, without building a new one. A weighted defuzzifier
    // is left untouched.
    if (auto* integral = dynamic_cast<ov::IntegralDefuzzifier*>(_outputVariable->getDefuzzifier())) {
        integral->setResolution(value);
    }
}

void VariableEditor::onChangeView() {
    if (_view == nullptr) return;
    if (GraphicVariable* graph = _view->graphicVariable()) {
        graph->setSelectable(true);
        // UniqueConnection stops a second run of onChangeView for the same graph from opening the
        // term twice.
        connect(graph, &GraphicVariable::selectedTerm, this, &VariableEditor::editTerm, Qt::UniqueConnection);
    }
    // For example, a mask of 15 (all four views) becomes 7. The current view is not changed here.
    _view->setAvailableViews(_view->availableViews() & ~VariableController::OverTime);
}

void VariableEditor::onClickOvl() {
    if (_inputVariable != nullptr) {
        // The typed pointer selects the input or output form of showOvl. A clone of neither kind
        // shows nothing.
        ImEx::showOvl(this, _inputVariable);
    } else if (_outputVariable != nullptr) {
        ImEx::showOvl(this, _outputVariable);
    }
}

void VariableEditor::showEvent(QShowEvent* event) { QDialog::showEvent(event); }

QWidget* VariableEditor::createTermEditor(VariableController* view) {
    // Parented to the dialog but deleted through _termEditor, together with the view it edits.
    auto* terms = new TermEditor(this);
    terms->setVariableController(view);
    return terms;
}

void VariableEditor::termEditorBound(QWidget* termEditor) {
    // The cast succeeds only for TermEditor, so another widget from an overriding createTermEditor
    // is left alone.
    if (auto* terms = qobject_cast<TermEditor*>(termEditor)) terms->updateButtons();
}

void VariableEditor::editTerm(int index) {
    if (auto* terms = qobject_cast<TermEditor*>(_termEditor.get())) terms->editTerm(index);
}

// context is unused. The same filter serves any widget it is installed on.
bool VariableEditor::returnKeyFilter(QObject* watched, QEvent* event, QWidget* /*context*/) {
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Ignored and consumed: neither the watched object nor the dialog's default button
            // sees the key.
            event->ignore();
            return true;
        }
    }
    // Every other event goes to the watched object's own eventFilter, with the object passed as
    // the one being watched.
    return watched->eventFilter(watched, event);
}

bool VariableEditor::toolTipFilter(QObject* watched, QEvent* event, QWidget* context) {
    auto* editor = qobject_cast<VariableEditor*>(context);
    // Acts only for tool-tip events, only over the two labels and only while a clone is held.
    if (editor == nullptr || event->type() != QEvent::ToolTip) return false;
    if (watched != editor->_ui->lbl_name && watched != editor->_ui->lbl_description) return false;
    if (editor->_variable == nullptr) return false;
    // The exporter indents with two spaces and breaks lines with newlines.
    const ov::OvlExporter exporter("  ", "\n");
    std::string text;
    // The most specific overload is chosen, so an input or output exports as its own kind.
    if (editor->_inputVariable != nullptr) {
        text = exporter.toString(editor->_inputVariable);
    } else if (editor->_outputVariable != nullptr) {
        text = exporter.toString(editor->_outputVariable);
    } else {
        text = exporter.toString(editor->_variable.get());
    }
    // Shown at the pointer's global position, escaped, so the OVL text appears verbatim.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Operation::preformatted(Operation::escapeHtml(QString::fromStdString(text))), editor);
    return false;
}

}  // namespace ovqt
