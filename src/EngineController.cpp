/*
 * Holds the editor's working copy of an engine and the widgets over it: a header with the engine's
 * name, description and inference type, and panels of inputs, outputs and rule blocks in two
 * splitters. setEngine copies a given engine into that one member and rebinds every panel to it,
 * while repaintEngine rebuilds the variable views and keeps their view modes and input values.
 * Value changes only evaluate; structural changes also refresh the header and emit
 * afterChangeEngine. The constructor builds no widgets, so createWidgets must run once after it.
 */
#include "EngineController.h"

#include "CallbackFilter.h"
#include "ImEx.h"
#include "LoopGuard.h"
#include "Operation.h"
#include "RuleBlockController.h"
#include "RuleBlocks.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"
#include "Variables.h"

#include "ov/imex/OvlExporter.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QCursor>
#include <QFrame>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>
#include <QSplitter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

#include <string>
#include <utility>
#include <vector>

namespace ovqt {

namespace {

// The menu texts double as the actions' identity: onClickActions decides what to do by comparing
// the chosen action's text with these.
const QString kMinimize = QStringLiteral("minimize");
const QString kMaximize = QStringLiteral("maximize");
const QString kEnable = QStringLiteral("enable");
const QString kDisable = QStringLiteral("disable");
const QString kOvl = QStringLiteral("Ovinta Language...");

// A centred header edit with an empty tool tip; the name and description handlers later fill the
// tool tip with the typed text.
QLineEdit* headerEdit(QWidget* parent, const QString& name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    edit->setToolTip(QString());
    edit->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    return edit;
}

}  // namespace

// The engine starts with an empty name and no widgets exist yet.
EngineController::EngineController(QWidget* parent) : QWidget(parent), _engine("") {}

EngineController::~EngineController() {
    Operation::disconnectChildren(this);
    // The working engine is destroyed before the child widgets: the views that point into it must go first,
    // while a view's last commit (typed text on focus-out) still finds its variable.
    clearPanels();
    // Deleting the frame here takes the header, splitters and panels with it while _engine still
    // exists; left to the QWidget base destructor, they would outlive the engine member, which is
    // destroyed before it.
    delete _mainFrame;
}

void EngineController::clearPanels() {
    if (_outputs) _outputs->clear();
    if (_inputs) _inputs->clear();
    if (_ruleBlocks) _ruleBlocks->clear();
}

void EngineController::createWidgets() {
    _mainFrame = new QFrame(this);
    // The size is set before the splitters, whose proportions below are computed from width() and
    // height().
    setMinimumSize(640, 480);
    setGeometry(0, 0, 800, 600);
    auto* mainLayout = new QVBoxLayout(_mainFrame);
    mainLayout->setContentsMargins(3, 3, 3, 3);
    mainLayout->setSpacing(1);

    _headerFrame = new QFrame(_mainFrame);
    _headerFrame->setObjectName("frm_engineHeader");
    _headerFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);
    _actionsButton = new QToolButton(_headerFrame);
    _actionsButton->setObjectName("btn_engineActions");
    _actionsButton->setText(QString());
    _actionsButton->setIcon(QIcon(":/engine.png"));
    _actionsButton->setToolTip(tr("general actions..."));
    _nameLabel = new QLabel(tr("name:"), _headerFrame);
    _nameLabel->setObjectName("lbl_engineName");
    // The filter is a child of the label and goes with it; the controller passed as user widget
    // lets the static callback reach this engine.
    _nameLabel->installEventFilter(new CallbackFilter(_nameLabel, &EngineController::engineToolTip, this));
    _nameEdit = headerEdit(_headerFrame, "led_engineName");
    _descriptionLabel = new QLabel(tr("description:"), _headerFrame);
    _descriptionLabel->setObjectName("lbl_engineDescription");
    _descriptionLabel->installEventFilter(
        new CallbackFilter(_descriptionLabel, &EngineController::engineToolTip, this));
    _descriptionEdit = headerEdit(_headerFrame, "led_engineDescription");
    _typeLabel = new QLabel(tr("unknown"), _headerFrame);
    _typeLabel->setObjectName("lbl_engineType");
    _typeLabel->setFrameShape(QFrame::Box);
    _typeLabel->setFrameShadow(QFrame::Sunken);
    _typeLabel->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Minimum);

    auto* headerLayout = new QHBoxLayout(_headerFrame);
    headerLayout->setContentsMargins(3, 3, 3, 3);
    headerLayout->setSpacing(6);
    for (QWidget* widget : std::vector<QWidget*>{_actionsButton, _nameLabel, _nameEdit, _descriptionLabel,
                                                 _descriptionEdit, _typeLabel}) {
        headerLayout->addWidget(widget);
    }
    mainLayout->addWidget(_headerFrame);

    _inputs = new Variables(Variables::Input, this);
    _outputs = new Variables(Variables::Output, this);
    _ruleBlocks = new RuleBlocks(this);

    auto* vertical = new QSplitter(Qt::Vertical, _mainFrame);
    vertical->setHandleWidth(6);
    auto* horizontal = new QSplitter(Qt::Horizontal, vertical);
    horizontal->setHandleWidth(6);
    horizontal->addWidget(_inputs);
    horizontal->addWidget(_outputs);
    vertical->addWidget(horizontal);
    vertical->addWidget(_ruleBlocks);
    mainLayout->addWidget(vertical);

    // With the 800 by 600 geometry set above, the columns get 400 and 400 pixels and the rows 360
    // and 240.
    horizontal->setSizes({static_cast<int>(width() * 0.5), static_cast<int>(width() * 0.5)});
    vertical->setSizes({static_cast<int>(height() * 0.6), static_cast<int>(height() * 0.4)});

    _layout = new QHBoxLayout(this);
    _layout->setContentsMargins(0, 0, 0, 0);
    _layout->setSpacing(3);
    _layout->addWidget(_mainFrame);

    // The evaluation is the first receiver, so whoever listens later sees the evaluated engine.
    connect(this, &EngineController::afterChangeEngine, this, &EngineController::processEngine);
    // Value changes only evaluate; structural changes from either panel or the rule blocks go
    // through onChangeEngine, which also refreshes the header and announces the change.
    connect(_inputs, &Variables::valueChanged, this, &EngineController::processEngine);
    connect(_outputs, &Variables::valueChanged, this, &EngineController::processEngine);
    connect(_inputs, &Variables::changedVariable, this, &EngineController::onChangeEngine);
    connect(_outputs, &Variables::changedVariable, this, &EngineController::onChangeEngine);
    connect(_ruleBlocks, &RuleBlocks::changedRuleBlock, this, &EngineController::onChangeEngine);
    connect(_actionsButton, &QToolButton::clicked, this, &EngineController::onClickActions);
    connect(_nameEdit, &QLineEdit::textChanged, this, &EngineController::onChangeEngineName);
    connect(_descriptionEdit, &QLineEdit::textChanged, this, &EngineController::onChangeEngineDescription);
}

// setEngine assigns into this member rather than replacing it, so the returned pointer stays valid
// for the controller's lifetime.
ov::Engine* EngineController::engine() { return &_engine; }

Variables* EngineController::inputPanel() const { return _inputs; }

Variables* EngineController::outputPanel() const { return _outputs; }

RuleBlocks* EngineController::ruleBlockPanel() const { return _ruleBlocks; }

// Raised whenever the views are rebuilt, by setEngine and repaintEngine; a handler can keep a
// value and compare it later to learn whether the views it held still stand.
quint64 EngineController::generation() const { return _generation; }

void EngineController::setEngine(const ov::Engine* engine) {
    // Raised before beforeChangeEngine, so its listeners already see the new generation.
    ++_generation;
    emit beforeChangeEngine();
    {
        // Nothing evaluates or announces until every view is bound to the new parts.
        const QSignalBlocker blocker(this);
        // The views go before the parts they point into; a view committing typed text still finds its variable.
        clearPanels();
        // A null engine or the controller's own keeps the current parts but still rebinds every
        // view: setEngine(engine()) refreshes them all.
        if (engine != nullptr && engine != &_engine) _engine = *engine;
        updateEngineInfo();
        if (_outputs) _outputs->setEngine(&_engine);
        if (_inputs) _inputs->setEngine(&_engine);
        if (_ruleBlocks) _ruleBlocks->setEngine(&_engine);
    }
    // Emitted only after the blocker ends, so listeners hear one announcement, with the evaluation
    // first.
    emit afterChangeEngine();
}

void EngineController::updateButtons() {
    if (_inputs) _inputs->updateButtons();
    if (_outputs) _outputs->updateButtons();
    if (_ruleBlocks) _ruleBlocks->updateButtons();
}

void EngineController::updateEngineInfo() {
    if (_nameEdit == nullptr) return;
    const QString name = QString::fromStdString(_engine.getName());
    // Compared first, so an unchanged text leaves the edit alone and sends no textChanged back
    // into onChangeEngineName.
    if (_nameEdit->text() != name) _nameEdit->setText(name);
    const QString description = QString::fromStdString(_engine.getDescription());
    if (_descriptionEdit->text() != description) _descriptionEdit->setText(description);

    std::string typeName;
    std::string reason;
    // Fills in the type's name and the reason for it, which becomes the label's tool tip.
    _engine.type(&typeName, &reason);
    QString shown = QString::fromStdString(typeName);
    // Only these two are lower-cased: "Hybrid" shows as "hybrid", any other name as given.
    if (shown == "Hybrid" || shown == "Unknown") shown = shown.toLower();
    _typeLabel->setText(shown);
    _typeLabel->setToolTip("The inference is " + shown + " because:\n" + QString::fromStdString(reason));
}

void EngineController::processEngine() {
    // Cleared before the rule blocks fire, so the fuzzy outputs hold only this evaluation's
    // activations.
    for (ov::OutputVariable* output : _engine.outputVariables()) output->fuzzyOutput()->clear();
    // Each view catches and shows its own failure, so one broken block or output stops nothing.
    if (_ruleBlocks) _ruleBlocks->updateRuleBlocks();
    if (_inputs) _inputs->updateVariables();
    // Outputs come after the rule blocks, so their views show what this pass activated.
    if (_outputs) _outputs->updateVariables();
}

void EngineController::repaintEngine() {
    if (_inputs == nullptr || _outputs == nullptr) return;
    // The views are made anew: what a handler noted of the old ones no longer stands.
    ++_generation;
    // Each input's view mode and current value, by position; a view without a variable records
    // NaN.
    std::vector<std::pair<int, double>> inputs;
    for (const VariableController* view : _inputs->controllers()) {
        const ov::Variable* variable = view->variable();
        inputs.emplace_back(view->view(), variable ? variable->getValue() : ov::nan);
    }
    std::vector<int> outputs;
    for (const VariableController* view : _outputs->controllers()) outputs.push_back(view->view());

    _outputs->clear();
    _inputs->clear();

    // Outputs are rebound first, so the output views exist when the restored inputs below
    // evaluate.
    _outputs->setEngine(&_engine);
    const std::vector<VariableController*> outputViews = _outputs->controllers();
    // Restored by position up to the shorter list: with three old views and two new ones, only the
    // first two get their modes back.
    for (std::size_t i = 0; i < outputViews.size() && i < outputs.size(); ++i) outputViews[i]->setView(outputs[i]);

    _inputs->setEngine(&_engine);
    const std::vector<VariableController*> inputViews = _inputs->controllers();
    for (std::size_t i = 0; i < inputViews.size() && i < inputs.size(); ++i) inputViews[i]->setView(inputs[i].first);
    // Every restored value evaluates; the last evaluation runs with every input back.
    for (std::size_t i = 0; i < inputViews.size() && i < inputs.size(); ++i) {
        // The view takes the value from its box only when the user commits it: the box shows it beforehand.
        {
            const QSignalBlocker blocker(inputViews[i]->valueBox());
            inputViews[i]->valueBox()->setValue(inputs[i].second);
        }
        inputViews[i]->onChangeValue(inputs[i].second);
    }
}

// Refreshes the header, evaluates and announces; the announcement also reaches processEngine
// through the connection made in createWidgets.
void EngineController::onChangeEngine() {
    updateEngineInfo();
    processEngine();
    emit afterChangeEngine();
}

void EngineController::onChangeEngineName(const QString& name) {
    _engine.setName(name.toStdString());
    // Shown as typed: a name with markup must not be read as rich text.
    _nameEdit->setToolTip(Operation::preformatted(Operation::escapeHtml(name)));
    emit afterChangeEngine();
}

void EngineController::onChangeEngineDescription(const QString& description) {
    _engine.setDescription(description.toStdString());
    _descriptionEdit->setToolTip(Operation::preformatted(Operation::escapeHtml(description)));
    emit afterChangeEngine();
}

// A CallbackFilter callback: shows the whole engine as OVL text over either header label, and
// returns false in every case, so the event still goes on to the label.
bool EngineController::engineToolTip(QObject* watched, QEvent* event, QWidget* userWidget) {
    auto* controller = qobject_cast<EngineController*>(userWidget);
    if (controller == nullptr || event->type() != QEvent::ToolTip) return false;
    if (watched != controller->_nameLabel && watched != controller->_descriptionLabel) return false;
    // Escaped and preformatted, so names holding markup show literally in the tool tip.
    const QString text = QString::fromStdString(ov::OvlExporter("  ", "\n").toString(&controller->_engine));
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Operation::preformatted(Operation::escapeHtml(text)));
    return false;
}

void EngineController::onClickActions() {
    // With no variables and no rule blocks, every entry but the OVL export is disabled.
    const bool empty =
        _engine.inputVariables().empty() && _engine.outputVariables().empty() && _engine.ruleBlocks().empty();
    QMenu menu;
    // An empty text stands for a separator: minimize, maximize, separator, enable, disable,
    // separator, then the export.
    for (const QString& text : {kMinimize, kMaximize, QString(), kEnable, kDisable, QString()}) {
        if (text.isEmpty()) {
            menu.addSeparator();
        } else {
            menu.addAction(text)->setEnabled(!empty);
        }
    }
    menu.addAction(kOvl);

    // Taken before the menu's own event loop, during which other events, a new engine among them,
    // may be handled.
    const LoopGuard guard(this);
    const QAction* chosen = menu.exec(QCursor::pos() + QPoint(1, 0));
    // The choice was made for the views of an engine that may have been replaced meanwhile.
    if (chosen == nullptr || _inputs == nullptr || !guard.stands()) return;
    const QString text = chosen->text();
    // The views are fetched only after the checks, from the panels as they now stand.
    const std::vector<VariableController*> inputs = _inputs->controllers();
    const std::vector<VariableController*> outputs = _outputs->controllers();
    const std::vector<RuleBlockController*> ruleBlocks = _ruleBlocks->controllers();
    if (text == kMinimize || text == kMaximize) {
        const bool maximize = text == kMaximize;
        for (VariableController* view : inputs) view->maximizeVariable(maximize);
        for (VariableController* view : outputs) view->maximizeVariable(maximize);
        for (RuleBlockController* view : ruleBlocks) view->maximizeRuleBlock(maximize);
    } else if (text == kEnable || text == kDisable) {
        const bool enable = text == kEnable;
        for (RuleBlockController* view : ruleBlocks) view->enableRuleBlock(enable);
        for (VariableController* view : outputs) view->enableVariable(enable);
        for (VariableController* view : inputs) view->enableVariable(enable);
    } else if (text == kOvl) {
        ImEx::showOvl(this, &_engine);
    }
}

}  // namespace ovqt
