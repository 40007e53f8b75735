/*
 * Shows one rule block of an engine and lets the user change it. The view has a title with the
 * block's position and name, and boxes for conjunction, disjunction, implication and activation.
 * It also has count, threshold and comparison editors that appear only for methods that use them,
 * and a read-only table of rules with their degrees. Until setRuleBlock binds a block, every
 * change slot returns early. Once it is bound, each edit writes into the block and emits
 * changedRuleBlock, which setRuleBlock connects to updateRuleBlock to activate the block and
 * redraw the table and counter. The actions menu and the editor dialog change the block through
 * the same boxes, with LoopGuard checks because their event loops may replace the engine.
 */
#include "RuleBlockController.h"

#include "CallbackFilter.h"
#include "ImEx.h"
#include "LoopGuard.h"
#include "Operation.h"
#include "RuleBlockEditor.h"
#include "ui_RuleBlockView.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/activation/First.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Last.h"
#include "ov/activation/Lowest.h"
#include "ov/activation/Threshold.h"
#include "ov/factory/ActivationFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"

#include <QAction>
#include <QComboBox>
#include <QCursor>
#include <QHelpEvent>
#include <QMenu>
#include <QPointer>
#include <QSignalBlocker>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace ovqt {

namespace {

// The minimise button's tooltip doubles as its state: toggleMaximizeRuleBlock compares the tooltip
// with this text to tell whether the rules are shown.
const QString kMinimize = QStringLiteral("minimize");
// Entry texts of the actions menu, which onChooseAction matches against the chosen action's text.
const QString kEnableEntry = QStringLiteral("enable");
const QString kEditEntry = QStringLiteral("edit rule block...");
const QString kOvlEntry = QStringLiteral("Ovinta Language...");
// The comparison entry First and Last are shown with; selectText leaves no entry current if the
// box holds no such text.
const QString kGreaterOrEqual = QStringLiteral(">=");

// Indexed by ov::Threshold::Comparison.
const char* const kComparisonWords[] = {"is less than",    "is less than or equal to",    "is equal to",
                                        "is not equal to", "is greater than or equal to", "is greater than"};

// Empty for a null norm; with selectText it picks the empty entry that the norm lists keep.
QString className(const ov::Norm* norm) { return norm ? QString::fromStdString(norm->className()) : QString(); }

QString className(const ov::Activation* activation) {
    return activation ? QString::fromStdString(activation->className()) : QString();
}

// Keeps the factory's order; withEmpty decides whether an empty name stays as an entry of its own,
// which the norm lists keep and the activation list drops.
QStringList namesOf(const std::vector<std::string>& names, bool withEmpty) {
    QStringList result;
    for (const std::string& name : names) {
        if (withEmpty || !name.empty()) result << QString::fromStdString(name);
    }
    return result;
}

// Each call builds a fresh list from the factory, so the boxes and the menus show the names
// available at that moment.
QStringList tnormNames() { return namesOf(ov::FactoryManager::instance()->tnorm()->available(), true); }
QStringList snormNames() { return namesOf(ov::FactoryManager::instance()->snorm()->available(), true); }
QStringList activationNames() { return namesOf(ov::FactoryManager::instance()->activation()->available(), false); }

// The methods that fire a count of rules, and those of them that also pass a threshold.
bool takesNumberOfRules(const ov::Activation* a) {
    return dynamic_cast<const ov::First*>(a) || dynamic_cast<const ov::Last*>(a) ||
           dynamic_cast<const ov::Highest*>(a) || dynamic_cast<const ov::Lowest*>(a);
}
bool isFirstOrLast(const ov::Activation* a) {
    return dynamic_cast<const ov::First*>(a) || dynamic_cast<const ov::Last*>(a);
}

// Empty for methods without a count and for null, since dynamic_cast of a null pointer gives null.
std::optional<int> numberOfRulesOf(const ov::Activation* a) {
    if (auto* m = dynamic_cast<const ov::First*>(a)) return m->getNumberOfRules();
    if (auto* m = dynamic_cast<const ov::Last*>(a)) return m->getNumberOfRules();
    if (auto* m = dynamic_cast<const ov::Highest*>(a)) return m->getNumberOfRules();
    if (auto* m = dynamic_cast<const ov::Lowest*>(a)) return m->getNumberOfRules();
    return std::nullopt;
}

// Each class is tried on its own; a method matching none of the four, or null, is left as it is.
void setNumberOfRules(ov::Activation* a, int numberOfRules) {
    if (auto* m = dynamic_cast<ov::First*>(a)) m->setNumberOfRules(numberOfRules);
    if (auto* m = dynamic_cast<ov::Last*>(a)) m->setNumberOfRules(numberOfRules);
    if (auto* m = dynamic_cast<ov::Highest*>(a)) m->setNumberOfRules(numberOfRules);
    if (auto* m = dynamic_cast<ov::Lowest*>(a)) m->setNumberOfRules(numberOfRules);
}

// Highest and Lowest have a count but no threshold, and Threshold has a threshold but no count;
// callers use the empty result to skip the value that does not apply.
std::optional<double> thresholdOf(const ov::Activation* a) {
    if (auto* m = dynamic_cast<const ov::First*>(a)) return m->getThreshold();
    if (auto* m = dynamic_cast<const ov::Last*>(a)) return m->getThreshold();
    if (auto* m = dynamic_cast<const ov::Threshold*>(a)) return m->getThreshold();
    return std::nullopt;
}

void setThreshold(ov::Activation* a, double threshold) {
    if (auto* m = dynamic_cast<ov::First*>(a)) m->setThreshold(threshold);
    if (auto* m = dynamic_cast<ov::Last*>(a)) m->setThreshold(threshold);
    if (auto* m = dynamic_cast<ov::Threshold*>(a)) m->setThreshold(threshold);
}

// The entry of exactly that text becomes current; none when there is no such entry.
void selectText(QComboBox* box, const QString& text) { box->setCurrentIndex(box->findText(text)); }

// Caps the block's size at the int maximum so the spin box and counter arithmetic cannot overflow;
// three rules simply give 3.
int ruleCount(const ov::RuleBlock& block) {
    return static_cast<int>(std::min<std::size_t>(block.numberOfRules(), std::numeric_limits<int>::max()));
}

// The share of a colour step that a degree stands for. Weights make degrees beyond 0..1 (even infinite), which
// must neither leave the colours' range nor overflow the conversion.
int degreeStep(double degree) { return static_cast<int>(std::clamp(degree * 255.0, 0.0, 255.0)); }

// Cases are checked in order. An unloaded rule is light grey and a NaN degree light red, whatever
// its enabled state. A disabled rule shades from white toward grey by its degree, and a triggered
// one toward the selected colour, e.g. degree 0.5 gives step 127. An enabled rule that did not
// trigger stays white.
QColor rowColor(const ov::Rule& rule, const RuleTableColors& colors) {
    static const QColor white(255, 255, 255);
    if (!rule.isLoaded()) return colors.grey.lighter(150);
    const double degree = rule.getActivationDegree();
    if (std::isnan(degree)) return colors.red.lighter(150);
    if (!rule.isEnabled()) return Operation::interpolateColor(degreeStep(degree), white, colors.grey);
    if (rule.isTriggered()) return Operation::interpolateColor(degreeStep(degree), white, colors.selected);
    return white;
}

// Exports the block with a two-space indent and newline line ends, the text the name label's
// tooltip shows.
QString ruleOvl(const ov::RuleBlock* block) {
    return QString::fromStdString(ov::OvlExporter("  ", "\n").toString(block));
}

}  // namespace

// Writes one row per non-null rule with its number, escaped text and degree. Numbers count null
// slots too, so each row keeps its rule's position. The reserve assumes about 160 characters a row
// for at most 10000 rows, plus 64 for the frame. With error set, the table is red with white text
// and rows get no colour of their own.
QString ruleTableHtml(const ov::RuleBlock& block, bool error, const RuleTableColors& colors) {
    QString html;
    html.reserve(160 * static_cast<int>(std::min<std::size_t>(block.numberOfRules(), 10000)) + 64);
    html += error ? "<table style='background-color: " + colors.red.name() + "; color: white'>" : "<table>";
    const std::vector<ov::Rule*>& rules = block.rules();
    for (std::size_t i = 0; i < rules.size(); ++i) {
        const ov::Rule* rule = rules[i];
        if (rule == nullptr) continue;
        html += error ? QStringLiteral("<tr>") : "<tr bgcolor='" + rowColor(*rule, colors).name() + "'>";
        html += "<td align='center' width='5%'>" + QString::number(i + 1) + "</td>";
        // Rule texts hold comparisons and ampersands in comments; raw, they would break the table.
        html += "<td width='85%' style='padding-left:10px'>" +
                Operation::escapeHtml(QString::fromStdString(rule->getText())) + "</td>";
        // An unloaded rule shows 0 rather than whatever degree it still holds.
        const double degree = rule->isLoaded() ? rule->getActivationDegree() : 0.0;
        html += "<td align='center' width='10%'>" + QString::fromStdString(ov::Operation::str(degree)) + "</td>";
        html += "</tr>";
    }
    html += "</table>";
    return html;
}

// Counts loaded, triggered rules only; null and unloaded rules count as not fired, although
// ruleCount includes them in the total.
int firedRules(const ov::RuleBlock& block) {
    int fired = 0;
    for (const ov::Rule* rule : block.rules()) {
        if (rule && rule->isLoaded() && rule->isTriggered()) ++fired;
    }
    return fired;
}

// Fills the operator boxes with their signals blocked and connects them only afterwards, so the
// first entries write nothing. The count, threshold and comparison editors start hidden until a
// bound block's method needs them.
RuleBlockController::RuleBlockController(QWidget* parent) : QWidget(parent), _ui(new Ui::RuleBlockView) {
    _ui->setupUi(this);
    _ui->frm_title->setAutoFillBackground(false);

    _ui->btn_actions->setToolTip("actions on rule block...");
    _ui->btn_minmax->setIcon(QIcon(":/minimize.png"));
    _ui->btn_minmax->setToolTip(kMinimize);
    connect(_ui->btn_minmax, &QToolButton::clicked, this, &RuleBlockController::toggleMaximizeRuleBlock);

    // The filter shows the block's exported text as the name label's tooltip, built fresh on each
    // tooltip event.
    _ui->lbl_name->installEventFilter(new CallbackFilter(this, &RuleBlockController::ruleBlockToolTip, this));
    // The block's name is the user's text: markup in it must show as typed.
    _ui->lbl_name->setTextFormat(Qt::PlainText);
    // One filter serves the three norm boxes; the activation box gets none, so it still changes on
    // wheel turns.
    auto* wheelFilter = new CallbackFilter(this, &RuleBlockController::comboWheelFilter, this);
    _ui->cbx_implication->installEventFilter(wheelFilter);
    _ui->cbx_conjunction->installEventFilter(wheelFilter);
    _ui->cbx_disjunction->installEventFilter(wheelFilter);

    _ui->cbx_activation->setToolTip("activation");
    _ui->cbx_conjunction->setToolTip("conjunction");
    _ui->cbx_disjunction->setToolTip("disjunction");
    _ui->cbx_implication->setToolTip("implication");

    {
        const QSignalBlocker conjunction(_ui->cbx_conjunction);
        const QSignalBlocker implication(_ui->cbx_implication);
        const QSignalBlocker disjunction(_ui->cbx_disjunction);
        const QSignalBlocker activation(_ui->cbx_activation);
        _ui->cbx_conjunction->addItems(tnormNames());
        _ui->cbx_implication->addItems(tnormNames());
        _ui->cbx_disjunction->addItems(snormNames());
        _ui->cbx_activation->addItems(activationNames());
        for (QComboBox* box : {_ui->cbx_conjunction, _ui->cbx_implication, _ui->cbx_disjunction, _ui->cbx_activation}) {
            box->setCurrentIndex(0);
        }
    }
    connectByText(_ui->cbx_conjunction, &RuleBlockController::onChangeConjunction);
    connectByText(_ui->cbx_implication, &RuleBlockController::onChangeImplication);
    connectByText(_ui->cbx_disjunction, &RuleBlockController::onChangeDisjunction);
    connectByText(_ui->cbx_activation, &RuleBlockController::onChangeActivation);

    connect(_ui->sbx_numberOfRules, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &RuleBlockController::onChangeActivationNumberOfRules);
    _ui->sbx_numberOfRules->setToolTip("number of rules");
    // Range 1 to 9 until an activation is chosen in the box; onChangeActivation then sets the
    // maximum to the block's rule count.
    _ui->sbx_numberOfRules->setRange(1, 9);
    _ui->sbx_numberOfRules->hide();

    connect(_ui->sbx_threshold, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &RuleBlockController::onChangeActivationThreshold);
    _ui->sbx_threshold->setToolTip("threshold");
    _ui->sbx_threshold->setDecimals(2);
    // The threshold is a degree in 0..1, edited in steps of 0.1 and shown with two decimals.
    _ui->sbx_threshold->setRange(0.0, 1.0);
    _ui->sbx_threshold->setSingleStep(0.1);
    _ui->sbx_threshold->hide();

    _ui->cbx_comparison->setToolTip("comparison");
    {
        const QSignalBlocker blocker(_ui->cbx_comparison);
        // A throwaway Threshold supplies the comparison texts and the default entry, so the box
        // lists exactly the engine's own operator texts.
        const ov::Threshold threshold(ov::Threshold::GreaterThanOrEqualTo, 0.0);
        for (const std::string& text : threshold.availableComparisonOperators()) {
            _ui->cbx_comparison->addItem(QString::fromStdString(text));
        }
        selectText(_ui->cbx_comparison, QString::fromStdString(threshold.comparisonOperator()));
    }
    _ui->cbx_comparison->hide();
    // Connected after filling, so the initial selection fires nothing.
    connectByText(_ui->cbx_comparison, &RuleBlockController::onChangeActivationComparison);

    connect(_ui->btn_actions, &QToolButton::clicked, this, &RuleBlockController::onClickActions);

    _ui->lbl_activation->setToolTip("number of rules triggered");
    _ui->lbl_activation->setFont(Operation::monospaceFont());
    _ui->lbl_activation->setAutoFillBackground(true);
    _ui->ted_rules->setReadOnly(true);
    _ui->ted_rules->setFont(Operation::monospaceFont());
}

RuleBlockController::~RuleBlockController() { Operation::disconnectChildren(this); }

// The slot gets the entry's text rather than its index, reading it from the box at the moment of
// the change.
void RuleBlockController::connectByText(QComboBox* box, void (RuleBlockController::*slot)(const QString&)) {
    // Every change of the entry counts, also between entries of the same text (none and the empty name).
    connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this, box, slot](int index) { (this->*slot)(box->itemText(index)); });
}

// Binds the view to the block and engine and shows them with every editor's signals blocked. It
// then connects changedRuleBlock to updateRuleBlock; the disconnect first and Qt::UniqueConnection
// keep a single connection across rebinds. A null block leaves it disconnected and the widgets as
// they were. A block missing from the engine gets the block count as its position, e.g. two blocks
// give "rule block 3"; without an engine it is "rule block 1".
void RuleBlockController::setRuleBlock(ov::RuleBlock* ruleBlock, ov::Engine* engine) {
    _ruleBlock = ruleBlock;
    _engine = engine;
    disconnect(this, &RuleBlockController::changedRuleBlock, this, &RuleBlockController::updateRuleBlock);
    if (_ruleBlock == nullptr) return;

    std::size_t position = 0;
    if (_engine) {
        while (position < _engine->numberOfRuleBlocks() && _engine->getRuleBlock(position) != _ruleBlock) {
            ++position;
        }
    }
    _ui->lbl_name->setText("rule block " + QString::number(position + 1) + ": " +
                           QString::fromStdString(_ruleBlock->getName()));

    {
        // Showing the block must not write the boxes' rounded values back into it.
        const QSignalBlocker conjunction(_ui->cbx_conjunction);
        const QSignalBlocker disjunction(_ui->cbx_disjunction);
        const QSignalBlocker implication(_ui->cbx_implication);
        const QSignalBlocker activation(_ui->cbx_activation);
        const QSignalBlocker numberOfRules(_ui->sbx_numberOfRules);
        const QSignalBlocker comparison(_ui->cbx_comparison);
        const QSignalBlocker threshold(_ui->sbx_threshold);

        selectText(_ui->cbx_conjunction, className(_ruleBlock->getConjunction()));
        selectText(_ui->cbx_disjunction, className(_ruleBlock->getDisjunction()));
        selectText(_ui->cbx_implication, className(_ruleBlock->getImplication()));
        const ov::Activation* method = _ruleBlock->getActivation();
        selectText(_ui->cbx_activation, className(method));

        // Each value is set only when the method has it; otherwise the editor keeps its last
        // value, which onChangeActivation passes on to the next method chosen.
        if (const std::optional<int> numberOfRules = numberOfRulesOf(method)) {
            _ui->sbx_numberOfRules->setValue(*numberOfRules);
        }
        if (auto* thresholdMethod = dynamic_cast<const ov::Threshold*>(method)) {
            selectText(_ui->cbx_comparison, QString::fromStdString(thresholdMethod->comparisonOperator()));
        }
        if (const std::optional<double> value = thresholdOf(method)) _ui->sbx_threshold->setValue(*value);

        // Still inside the blockers, since it may select the comparison entry for First and Last.
        updateActivationWidgets();
    }

    // The counter shows nothing fired until updateRuleBlock runs.
    _ui->lbl_activation->setText(" 0/" + QString::number(_ruleBlock->numberOfRules()) + " ");
    connect(this, &RuleBlockController::changedRuleBlock, this, &RuleBlockController::updateRuleBlock,
            Qt::UniqueConnection);
}

ov::RuleBlock* RuleBlockController::ruleBlock() const { return _ruleBlock; }

ov::Engine* RuleBlockController::engine() const { return _engine; }

// The count shows for First, Last, Highest and Lowest; threshold and comparison show for First,
// Last and Threshold. With no block or no method, all three hide.
void RuleBlockController::updateActivationWidgets() {
    const ov::Activation* method = _ruleBlock ? _ruleBlock->getActivation() : nullptr;
    const bool firstOrLast = isFirstOrLast(method);
    const bool threshold = dynamic_cast<const ov::Threshold*>(method) != nullptr;
    _ui->sbx_numberOfRules->setVisible(takesNumberOfRules(method));
    _ui->sbx_threshold->setVisible(firstOrLast || threshold);
    _ui->cbx_comparison->setVisible(firstOrLast || threshold);
    // First and Last always pass degrees at or above their threshold.
    _ui->cbx_comparison->setEnabled(!firstOrLast);
    if (firstOrLast) selectText(_ui->cbx_comparison, kGreaterOrEqual);
}

// While the tooltip says minimize the rules are shown, so the toggle hides them, and the other way
// round.
void RuleBlockController::toggleMaximizeRuleBlock() { maximizeRuleBlock(_ui->btn_minmax->toolTip() != kMinimize); }

// Besides hiding the table, a minimised view pins its frame to the top and stops growing
// vertically, so it keeps only about its title's height.
void RuleBlockController::maximizeRuleBlock(bool maximize) {
    _ui->ted_rules->setVisible(maximize);
    _ui->btn_minmax->setIcon(QIcon(maximize ? ":/minimize.png" : ":/maximize.png"));
    _ui->btn_minmax->setIconSize(QSize(16, 16));
    _ui->btn_minmax->setToolTip(maximize ? kMinimize : QStringLiteral("maximize"));
    layout()->setAlignment(_ui->mainframe, maximize ? Qt::Alignment() : Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, maximize ? QSizePolicy::Expanding : QSizePolicy::Maximum);
}

// The title paints its own grey background only while disabled; enabled, it takes the frame's
// palette and fills nothing. The emit redraws the view, where updateRuleBlock copies the block's
// state onto every rule.
void RuleBlockController::enableRuleBlock(bool enable) {
    if (_ruleBlock == nullptr) return;
    _ruleBlock->setEnabled(enable);
    _ui->frm_title->setAutoFillBackground(!enable);
    QPalette palette = _ui->mainframe->palette();
    if (!enable) palette.setBrush(QPalette::Window, QBrush(Operation::greyColor(204)));
    _ui->frm_title->setPalette(palette);
    emit changedRuleBlock();
}

// Copies the block's enabled flag onto each rule, activates the block, then redraws table, counter
// and counter colour. The tooltip is cleared first so an old error message does not outlive a
// later success.
void RuleBlockController::updateRuleBlock() {
    if (_ruleBlock == nullptr) return;
    _ui->ted_rules->setToolTip(QString());
    for (ov::Rule* rule : _ruleBlock->rules()) {
        if (rule) rule->setEnabled(_ruleBlock->isEnabled());
    }
    bool error = false;
    try {
        _ruleBlock->activate();
    } catch (const std::exception& ex) {
        // One block's failure shows on its table; the other views are evaluated all the same.
        error = true;
        // The message quotes rule text: shown as text.
        _ui->ted_rules->setToolTip(Operation::preformatted(Operation::escapeHtml(QString::fromStdString(ex.what()))));
    }

    const RuleTableColors colors{Operation::selectedColor(), Operation::greyColor(204), Operation::redColor()};
    _ui->ted_rules->setHtml(ruleTableHtml(*_ruleBlock, error, colors));

    const int fired = firedRules(*_ruleBlock);
    const int rules = ruleCount(*_ruleBlock);
    _ui->lbl_activation->setText(" " + QString::number(fired) + "/" + QString::number(rules) + " ");
    // With no rules the counter keeps its last palette, and the division below never sees zero.
    if (rules > 0) {
        QPalette palette = _ui->mainframe->palette();
        const QColor from = palette.color(QPalette::Window);
        const QColor to = _ruleBlock->isEnabled() ? colors.selected : colors.grey;
        // Shade by the share fired, e.g. 3 of 4 rules gives 0.75 * 255 = 191 after truncation. It
        // runs from the frame's background toward the selected colour, or toward grey while the
        // block is disabled.
        const int step = static_cast<int>(static_cast<float>(fired) / static_cast<float>(rules) * 255.0f);
        palette.setBrush(QPalette::Window, QBrush(Operation::interpolateColor(step, from, to)));
        _ui->lbl_activation->setPalette(palette);
    }
}

// Builds a new norm from the factory by the entry's name and hands it to the block, then redraws.
void RuleBlockController::onChangeConjunction(const QString& name) {
    if (_ruleBlock == nullptr) return;
    _ruleBlock->setConjunction(ov::FactoryManager::instance()->tnorm()->constructObject(name.toStdString()));
    emit changedRuleBlock();
}

void RuleBlockController::onChangeDisjunction(const QString& name) {
    if (_ruleBlock == nullptr) return;
    _ruleBlock->setDisjunction(ov::FactoryManager::instance()->snorm()->constructObject(name.toStdString()));
    emit changedRuleBlock();
}

void RuleBlockController::onChangeImplication(const QString& name) {
    if (_ruleBlock == nullptr) return;
    _ruleBlock->setImplication(ov::FactoryManager::instance()->tnorm()->constructObject(name.toStdString()));
    emit changedRuleBlock();
}

// The order matters. The method is set, then filled from the editors, then the count's maximum
// follows the rule count, and only then are the editors shown or hidden for it.
void RuleBlockController::onChangeActivation(const QString& name) {
    if (_ruleBlock == nullptr) return;
    _ruleBlock->setActivation(ov::FactoryManager::instance()->activation()->constructObject(name.toStdString()));
    ov::Activation* method = _ruleBlock->getActivation();
    // A new method starts from what the boxes show, not from its defaults.
    if (takesNumberOfRules(method)) setNumberOfRules(method, _ui->sbx_numberOfRules->value());
    // A Threshold method always starts comparing greater than or equal, whatever the comparison
    // box shows.
    if (auto* threshold = dynamic_cast<ov::Threshold*>(method)) {
        threshold->setComparison(ov::Threshold::GreaterThanOrEqualTo);
    }
    if (thresholdOf(method)) setThreshold(method, _ui->sbx_threshold->value());
    // Lowering the maximum lowers a greater value too, which writes it into the method.
    _ui->sbx_numberOfRules->setMaximum(ruleCount(*_ruleBlock));
    updateActivationWidgets();
    emit changedRuleBlock();
}

// Methods without a count ignore the value, but the block is still redrawn.
void RuleBlockController::onChangeActivationNumberOfRules(int numberOfRules) {
    if (_ruleBlock == nullptr) return;
    setNumberOfRules(_ruleBlock->getActivation(), numberOfRules);
    emit changedRuleBlock();
}

// Only a Threshold method takes the parsed comparison and shows its words as the tooltip; the
// index check keeps the word table from being read out of range. For First and Last only the
// tooltip changes, fixed to the greater-or-equal words.
void RuleBlockController::onChangeActivationComparison(const QString& comparison) {
    if (_ruleBlock == nullptr) return;
    ov::Activation* method = _ruleBlock->getActivation();
    if (auto* threshold = dynamic_cast<ov::Threshold*>(method)) {
        threshold->setComparison(threshold->parseComparison(comparison.toStdString()));
        const int index = static_cast<int>(threshold->getComparison());
        if (index >= 0 && index < 6) _ui->cbx_comparison->setToolTip(kComparisonWords[index]);
    } else if (isFirstOrLast(method)) {
        _ui->cbx_comparison->setToolTip(kComparisonWords[ov::Threshold::GreaterThanOrEqualTo]);
    }
    emit changedRuleBlock();
}

void RuleBlockController::onChangeActivationThreshold(double threshold) {
    if (_ruleBlock == nullptr) return;
    setThreshold(_ruleBlock->getActivation(), threshold);
    emit changedRuleBlock();
}

// Returns a menu the caller owns. It holds the enable entry (checked while the block is enabled),
// the edit entry, one submenu per operator with the current name checked, and the export entry.
// Submenu entries do not change the block directly; they select the matching box entry, so the
// box's own slot does the work.
QMenu* RuleBlockController::createActionsMenu() {
    auto* menu = new QMenu;
    QAction* enable = menu->addAction(kEnableEntry);
    enable->setCheckable(true);
    enable->setChecked(_ruleBlock && _ruleBlock->isEnabled());
    menu->addSeparator();
    menu->addAction(kEditEntry);
    menu->addSeparator();

    using Slot = void (RuleBlockController::*)(const QString&);
    // The entries act while the menu runs, when the engine may have been replaced.
    const LoopGuard guard(this);
    // Each entry's handler holds its own copy of the guard and calls the slot only if the guard
    // still stands when the entry fires. Where separateEmpty is set, a separator follows the empty
    // name to set it apart from the others.
    const auto addSubmenu = [this, menu, &guard](const QString& title, const QStringList& names, const QString& current,
                                                 bool separateEmpty, Slot slot) {
        QMenu* submenu = menu->addMenu(title);
        for (const QString& name : names) {
            QAction* action = submenu->addAction(name);
            action->setCheckable(true);
            action->setChecked(name == current);
            connect(action, &QAction::triggered, this, [this, slot, name, guard] {
                if (guard.stands()) (this->*slot)(name);
            });
            if (separateEmpty && name.isEmpty()) submenu->addSeparator();
        }
    };
    const bool bound = _ruleBlock != nullptr;
    addSubmenu("conjunction", tnormNames(), bound ? className(_ruleBlock->getConjunction()) : QString(), true,
               &RuleBlockController::onMenuChangeConjunction);
    addSubmenu("disjunction", snormNames(), bound ? className(_ruleBlock->getDisjunction()) : QString(), true,
               &RuleBlockController::onMenuChangeDisjunction);
    addSubmenu("implication", tnormNames(), bound ? className(_ruleBlock->getImplication()) : QString(), true,
               &RuleBlockController::onMenuChangeImplication);
    // Without a method no entry is checked: the list holds no empty name.
    addSubmenu("activation", activationNames(), bound ? className(_ruleBlock->getActivation()) : QString(), false,
               &RuleBlockController::onMenuChangeActivation);
    menu->addSeparator();
    menu->addAction(kOvlEntry);
    return menu;
}

// Only the three top-level texts act; any other text, such as a submenu entry's, does nothing
// here, since those act through their own connections.
void RuleBlockController::onChooseAction(const QString& text) {
    if (_ruleBlock == nullptr) return;
    if (text == kEnableEntry) {
        enableRuleBlock(!_ruleBlock->isEnabled());
    } else if (text == kEditEntry) {
        onRequestEdit();
    } else if (text == kOvlEntry) {
        ImEx::showOvl(this, _ruleBlock);
    }
}

// The unique_ptr frees the menu on every way out of this method.
void RuleBlockController::onClickActions() {
    if (_ruleBlock == nullptr) return;
    const std::unique_ptr<QMenu> menu(createActionsMenu());
    // The menu runs an event loop of its own, in which the engine and this view may be replaced.
    const LoopGuard guard(this);
    QAction* chosen = menu->exec(QCursor::pos() + QPoint(1, 0));
    if (chosen != nullptr && guard.stands()) onChooseAction(chosen->text());
}

// Selecting the box entry fires its index change, so the block changes through the same slot as a
// choice made in the box.
void RuleBlockController::onMenuChangeConjunction(const QString& name) { selectText(_ui->cbx_conjunction, name); }

void RuleBlockController::onMenuChangeDisjunction(const QString& name) { selectText(_ui->cbx_disjunction, name); }

void RuleBlockController::onMenuChangeImplication(const QString& name) { selectText(_ui->cbx_implication, name); }

void RuleBlockController::onMenuChangeActivation(const QString& name) { selectText(_ui->cbx_activation, name); }

// Runs a modal editor on the block. When it is accepted, the edited copy is assigned into the
// block, the engine refreshed and the view reshown. The editor is this view's child and may be
// deleted with it during exec. The QPointer notices that, and only a surviving editor is taken
// over by a unique_ptr, which deletes it on every later return.
void RuleBlockController::onRequestEdit() {
    if (_ruleBlock == nullptr || _engine == nullptr) return;
    // The engine can be replaced while the editor is open (a file opened from the desktop): this view and its
    // block go with it, the editor too as its child, and nothing of them may be touched afterwards.
    const LoopGuard guard(this);
    const QPointer<RuleBlockEditor> editor(new RuleBlockEditor(this));
    editor->loadRuleBlock(_ruleBlock, _engine);
    const int result = editor->exec();
    // The editor went with this view, so nothing of either may be touched.
    if (editor.isNull()) return;
    const std::unique_ptr<RuleBlockEditor> owned(editor.data());
    if (result != QDialog::Accepted || !guard.stands()) return;
    // Assigned, not replaced: the engine and the panel keep pointing at this block.
    *_ruleBlock = owned->ruleBlock;
    // setRuleBlock then reshows the title and operators, since the editor may have changed them.
    Operation::refreshEngine(_engine);
    setRuleBlock(_ruleBlock, _engine);
    emit changedRuleBlock();
}

// Reaches the view through userWidget and answers only tooltip events on that view's name label.
// Returns false in every case, so the event still goes on to the label after the tooltip is shown.
bool RuleBlockController::ruleBlockToolTip(QObject* watched, QEvent* event, QWidget* userWidget) {
    auto* view = qobject_cast<RuleBlockController*>(userWidget);
    if (view == nullptr || watched != view->_ui->lbl_name || event->type() != QEvent::ToolTip) return false;
    if (view->_ruleBlock == nullptr) return false;
    const QString text = Operation::preformatted(Operation::escapeHtml(ruleOvl(view->_ruleBlock)));
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), text, view);
    return false;
}

// Returning true keeps the box itself from seeing the wheel and changing its entry.
bool RuleBlockController::comboWheelFilter(QObject* watched, QEvent* event, QWidget* /*userWidget*/) {
    if (qobject_cast<QComboBox*>(watched) == nullptr || event->type() != QEvent::Wheel) return false;
    // Ignored, the wheel goes on to the parents, so the panel scrolls instead of the operator changing.
    event->ignore();
    return true;
}

// Passes straight to QWidget; the view does nothing of its own on resize.
void RuleBlockController::resizeEvent(QResizeEvent* event) { QWidget::resizeEvent(event); }

// Passes straight to QWidget; nothing is refreshed when the view is shown.
void RuleBlockController::showEvent(QShowEvent* event) { QWidget::showEvent(event); }

}  // namespace ovqt
