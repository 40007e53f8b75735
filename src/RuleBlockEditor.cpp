/*
 * Edits a copy of one rule block, kept in the member ruleBlock, through a dialog. loadRuleBlock
 * copies the block and the engine pointer and fills the widgets, whose slots then write each
 * change straight into the copy. Rules live as plain text: every edit of the text parses all its
 * lines again into new rules, loads them against the engine, colours the area red with a tooltip
 * for those that fail, and puts the new rules into the copy in place of the old ones. A bar of
 * buttons and combo boxes writes rule text either piece by piece or one whole rule on "enter", as
 * a stored setting chooses; another button writes one line for each combination of the input
 * variables' terms. Composing needs the engine that loadRuleBlock sets and does nothing without
 * it.
 */
#include "RuleBlockEditor.h"

#include "ui_RuleBlockEditor.h"

#include "CallbackFilter.h"
#include "ImEx.h"
#include "MessageBox.h"
#include "Operation.h"
#include "Settings.h"
#include "VariableEditor.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/First.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Last.h"
#include "ov/activation/Lowest.h"
#include "ov/activation/Threshold.h"
#include "ov/factory/ActivationFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/HedgeFactory.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/hedge/Any.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStringList>
#include <QTextCursor>
#include <QToolTip>

#include <exception>
#include <limits>
#include <string>
#include <vector>

namespace ovqt {

namespace {

QString qstr(const std::string& text) { return QString::fromStdString(text); }

// Adds to the entries already there; callers that replace a list clear the box first.
void addNames(QComboBox* box, const std::vector<std::string>& names) {
    for (const std::string& name : names) box->addItem(qstr(name));
}

void addTermNames(QComboBox* box, const ov::Variable* variable) {
    for (const ov::Term* term : variable->terms()) box->addItem(qstr(term->getName()));
}

// Selects the entry of exactly that text; the box keeps its entry when none matches.
void selectText(QComboBox* box, const QString& text) {
    const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0) box->setCurrentIndex(index);
}

// An absent object gives the empty text, so selectText leaves the box on its current entry unless
// the box has an empty entry.
template <typename T>
QString classNameOf(const T* object) {
    return object ? qstr(object->className()) : QString();
}

// The activation methods that take a number of rules; a null method takes none.
bool countsRules(const ov::Activation* activation) {
    return dynamic_cast<const ov::First*>(activation) || dynamic_cast<const ov::Last*>(activation) ||
           dynamic_cast<const ov::Highest*>(activation) || dynamic_cast<const ov::Lowest*>(activation);
}

// First and Last take a threshold as well as a number of rules; Threshold takes one with a
// comparison.
bool hasThreshold(const ov::Activation* activation) {
    return dynamic_cast<const ov::First*>(activation) || dynamic_cast<const ov::Last*>(activation) ||
           dynamic_cast<const ov::Threshold*>(activation);
}

}  // namespace

RuleBlockEditor::RuleBlockEditor(QWidget* parent) : QDialog(parent), ruleBlock(""), _ui(new Ui::RuleBlockEditor) {
    Operation::removeContextHelpButton(this);
    _ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::Dialog);
    setWindowTitle(tr("Editor: Rule Block"));

    // The labels of name and description show, as a tooltip, the copy as it would be exported.
    installEventFilter(new CallbackFilter(this, &VariableEditor::returnKeyFilter, this));
    _ui->lbl_name->installEventFilter(new CallbackFilter(this, &RuleBlockEditor::ruleBlockToolTip, this));
    _ui->lbl_description->installEventFilter(new CallbackFilter(this, &RuleBlockEditor::ruleBlockToolTip, this));

    layout()->setAlignment(Qt::AlignTop);
    layout()->setSizeConstraint(QLayout::SetMinimumSize);

    // clicked, unlike toggled, comes only from the user, so setChecked in loadRuleBlock writes
    // nothing back through this slot.
    connect(_ui->ckx_enabled, &QCheckBox::clicked, this, &RuleBlockEditor::onChangeEnable);
    // textChanged also follows setText, so loading the name and description sets their tooltips
    // too.
    connect(_ui->led_name, &QLineEdit::textChanged, this, &RuleBlockEditor::onChangeName);
    connect(_ui->led_description, &QLineEdit::textChanged, this, &RuleBlockEditor::onChangeDescription);

    _ui->ckx_enabled->setToolTip(tr("enable rule block"));
    _ui->cbx_conjunction->setToolTip(tr("conjunction"));
    _ui->cbx_disjunction->setToolTip(tr("disjunction"));
    _ui->cbx_implication->setToolTip(tr("implication"));
    _ui->cbx_activation->setToolTip(tr("activation"));
    _ui->sbx_numberOfRules->setToolTip(tr("number of rules"));
    _ui->sbx_threshold->setToolTip(tr("threshold"));
    _ui->cbx_iv->setToolTip(tr("input or output variable"));
    _ui->cbx_iv_hedge->setToolTip(tr("hedge"));
    _ui->cbx_ov_hedge->setToolTip(tr("hedge"));
    _ui->cbx_iv_term->setToolTip(tr("term"));
    _ui->cbx_ov_term->setToolTip(tr("term"));
    _ui->cbx_iv_andor->setToolTip(tr("conjunction/disjunction"));
    _ui->cbx_ov->setToolTip(tr("output variable"));
    _ui->sbx_weight->setToolTip(tr("weight"));
    _ui->btn_enter->setToolTip(tr("if \"%1\" is checked, writes into the rules area the rule currently set up\n"
                                  "otherwise, starts a new line in the rules area")
                                   .arg(_ui->ckx_enter_rule->text()));
    _ui->ckx_enter_rule->setToolTip(
        tr("writes rules progressively or at once:\n"
           "if checked, clicking on \"enter\" will write into the rules area the whole rule currently set up\n"
           "otherwise, selecting a component (or right-clicking an already selected component) will write its "
           "corresponding value into the rules area"));
    _ui->frm_actions->setToolTip(tr("Consequent"));
    _ui->lbl_cursor->setToolTip(tr("line/lines"));
    _ui->btn_ovl->setToolTip(tr("Ovinta Language"));

    // Adding to an empty box makes its first entry current; the blockers keep that from emitting
    // while the lists are filled.
    ov::FactoryManager* factories = ov::FactoryManager::instance();
    {
        const QSignalBlocker implication(_ui->cbx_implication);
        const QSignalBlocker conjunction(_ui->cbx_conjunction);
        const QSignalBlocker disjunction(_ui->cbx_disjunction);
        addNames(_ui->cbx_conjunction, factories->tnorm()->available());
        addNames(_ui->cbx_implication, factories->tnorm()->available());
        addNames(_ui->cbx_disjunction, factories->snorm()->available());
    }
    // Each box passes itself so that onChangeNorm knows which of the three operators to replace.
    for (QComboBox* box : {_ui->cbx_implication, _ui->cbx_conjunction, _ui->cbx_disjunction}) {
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                [this, box](int index) { onChangeNorm(box->itemText(index), box); });
    }

    {
        const QSignalBlocker blocker(_ui->cbx_activation);
        // Empty names are left out, so "no activation" shows only as no current entry.
        for (const std::string& name : factories->activation()->available()) {
            if (!name.empty()) _ui->cbx_activation->addItem(qstr(name));
        }
        selectText(_ui->cbx_activation, qstr(ov::General().className()));
    }
    connect(_ui->cbx_activation, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onChangeActivation(_ui->cbx_activation->itemText(index)); });

    connect(_ui->sbx_numberOfRules, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &RuleBlockEditor::onChangeActivationNumberOfRules);
    // loadRuleBlock and onChangeRules replace the maximum with the number of rules in the copy.
    _ui->sbx_numberOfRules->setRange(1, 9);
    _ui->sbx_numberOfRules->hide();
    connect(_ui->sbx_threshold, QOverload<double>::of(&QDoubleSpinBox::valueChanged), this,
            &RuleBlockEditor::onChangeActivationThreshold);
    // Two decimals in [0, 1]: a threshold of 0.456 comes back as 0.46 and one of 1.5 as 1.00 once
    // the method is rebuilt from the box.
    _ui->sbx_threshold->setDecimals(2);
    _ui->sbx_threshold->setRange(0.0, 1.0);
    _ui->sbx_threshold->setSingleStep(0.1);
    _ui->sbx_threshold->setValue(0.0);
    _ui->sbx_threshold->hide();
    {
        const QSignalBlocker blocker(_ui->cbx_comparison);
        // A method built only to ask which comparison operators it knows; ">=" is selected as the
        // default.
        const ov::Threshold threshold(">=", 0.0);
        addNames(_ui->cbx_comparison, threshold.availableComparisonOperators());
        selectText(_ui->cbx_comparison, ">=");
    }
    _ui->cbx_comparison->hide();
    connect(_ui->cbx_comparison, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int index) { onChangeActivationComparison(_ui->cbx_comparison->itemText(index)); });

    // The rules area and the keyword buttons share a monospace font so that composed text lines
    // up.
    const QFont monospace = Operation::monospaceFont();
    for (QWidget* widget :
         std::initializer_list<QWidget*>{_ui->pte_rules, _ui->lbl_cursor, _ui->btn_if, _ui->btn_iv_is, _ui->btn_then,
                                         _ui->btn_ov_is, _ui->btn_ov_and, _ui->btn_with}) {
        widget->setFont(monospace);
    }
    // The mode is read from the settings; the first read stores false as the default.
    _ui->ckx_enter_rule->setChecked(Settings().valueOrStoreDefault("RuleBlock/enterWritesRule", false).toBool());
    _ui->btn_combinations->setToolTip(
        tr("generate combinations of rules based on the input variables and their terms"));

    // Every change of the text, typed or inserted, parses all rules again through onChangeRules.
    connect(_ui->pte_rules, &QPlainTextEdit::textChanged, this, &RuleBlockEditor::onChangeRules);
    connect(_ui->pte_rules, &QPlainTextEdit::cursorPositionChanged, this, &RuleBlockEditor::onChangeCursorRules);

    // Each keyword button writes its own caption.
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{
             _ui->btn_if, _ui->btn_iv_is, _ui->btn_then, _ui->btn_ov_is, _ui->btn_ov_and, _ui->btn_with}) {
        connect(button, &QAbstractButton::clicked, this, [this, button] { appendOnClick(button); });
    }
    // textActivated follows only the user's choice, so refilling these boxes in reloadToolbar
    // writes nothing into the rules.
    connect(_ui->cbx_iv, &QComboBox::textActivated, this, &RuleBlockEditor::onActivateInputVariable);
    for (QComboBox* box :
         {_ui->cbx_iv_hedge, _ui->cbx_iv_term, _ui->cbx_iv_andor, _ui->cbx_ov_hedge, _ui->cbx_ov_term}) {
        connect(box, &QComboBox::textActivated, this, [this, box](const QString& text) { append(text, box); });
    }
    connect(_ui->cbx_ov, &QComboBox::textActivated, this, &RuleBlockEditor::onActivateOutputVariable);
    connect(_ui->btn_enter, &QAbstractButton::clicked, this, &RuleBlockEditor::onClickEnter);
    connect(_ui->btn_undo, &QAbstractButton::clicked, this, &RuleBlockEditor::undoOnClick);
    connect(_ui->ckx_enter_rule, &QAbstractButton::clicked, this, &RuleBlockEditor::onCheckEnterWritesRule);
    connect(_ui->btn_combinations, &QAbstractButton::clicked, this, &RuleBlockEditor::onClickCombinations);
    connect(_ui->btn_ovl, &QAbstractButton::clicked, this, &RuleBlockEditor::onClickOvl);
    connect(_ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // One filter object serves all these widgets; builderEventFilter tells them apart by the
    // watched object.
    auto* builderFilter = new CallbackFilter(this, &RuleBlockEditor::builderEventFilter, this);
    for (QWidget* widget : std::initializer_list<QWidget*>{
             _ui->btn_if, _ui->cbx_iv, _ui->btn_iv_is, _ui->cbx_iv_hedge, _ui->cbx_iv_term, _ui->cbx_iv_andor,
             _ui->btn_then, _ui->cbx_ov, _ui->btn_ov_is, _ui->cbx_ov_hedge, _ui->cbx_ov_term, _ui->btn_ov_and,
             _ui->btn_with, _ui->sbx_weight, _ui->btn_enter, _ui->btn_undo}) {
        widget->installEventFilter(builderFilter);
    }
}

RuleBlockEditor::~RuleBlockEditor() { Operation::disconnectChildren(this); }

// A null block keeps the copy already held, while the engine is replaced in any case.
void RuleBlockEditor::loadRuleBlock(const ov::RuleBlock* block, const ov::Engine* engine) {
    _engine = engine;
    if (block) ruleBlock = *block;

    // The slots run as the boxes change, as if the user chose the same values: the activation method is
    // rebuilt from what the boxes can show, so its parameters come back clamped and rounded to them.
    _ui->ckx_enabled->setChecked(ruleBlock.isEnabled());
    _ui->led_name->setText(qstr(ruleBlock.getName()));
    _ui->led_description->setText(qstr(ruleBlock.getDescription()));
    selectText(_ui->cbx_implication, classNameOf(ruleBlock.getImplication()));
    selectText(_ui->cbx_conjunction, classNameOf(ruleBlock.getConjunction()));
    selectText(_ui->cbx_disjunction, classNameOf(ruleBlock.getDisjunction()));

    // The maximum is set first so that the number of rules written below is clamped to the block's
    // count: with 3 rules, a First method of 5 rules puts 3 in the box.
    _ui->sbx_numberOfRules->setMaximum(static_cast<int>(ruleBlock.numberOfRules()));
    // Shows the parameter boxes that the copied method takes.
    updateActivationWidgets();
    const ov::Activation* activation = ruleBlock.getActivation();
    // The parameters go into the boxes before the method is selected, because selecting a
    // different entry rebuilds the method through onChangeActivation from what these boxes show.
    if (const auto* first = dynamic_cast<const ov::First*>(activation)) {
        _ui->sbx_numberOfRules->setValue(first->getNumberOfRules());
        _ui->sbx_threshold->setValue(first->getThreshold());
    } else if (const auto* last = dynamic_cast<const ov::Last*>(activation)) {
        _ui->sbx_numberOfRules->setValue(last->getNumberOfRules());
        _ui->sbx_threshold->setValue(last->getThreshold());
    } else if (const auto* highest = dynamic_cast<const ov::Highest*>(activation)) {
        _ui->sbx_numberOfRules->setValue(highest->getNumberOfRules());
    } else if (const auto* lowest = dynamic_cast<const ov::Lowest*>(activation)) {
        _ui->sbx_numberOfRules->setValue(lowest->getNumberOfRules());
    } else if (const auto* threshold = dynamic_cast<const ov::Threshold*>(activation)) {
        selectText(_ui->cbx_comparison, qstr(threshold->comparisonOperator()));
        _ui->sbx_threshold->setValue(threshold->getThreshold());
    }
    if (activation) {
        selectText(_ui->cbx_activation, classNameOf(activation));
    } else {
        _ui->cbx_activation->setCurrentIndex(-1);
    }

    // Refills the composing boxes from the engine that was just stored.
    reloadToolbar();

    // Null rules are skipped; setting the text runs onChangeRules, which replaces the copy's rules
    // with new ones parsed from this text and loaded against the engine.
    QStringList texts;
    for (const ov::Rule* rule : ruleBlock.rules()) {
        if (rule) texts.append(qstr(rule->getText()));
    }
    _ui->pte_rules->setPlainText(texts.join("\n") + "\n");
    _ui->led_name->setFocus();
}

// Multiplies the term counts of the input variables, where a variable with zero or one term counts
// as one. Inputs of 3, 1 and 4 terms give 12, and a null engine gives 1.
qint64 RuleBlockEditor::numberOfCombinations(const ov::Engine* engine) {
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    qint64 count = 1;
    if (!engine) return count;
    for (const ov::InputVariable* variable : engine->inputVariables()) {
        const std::size_t terms = variable->numberOfTerms();
        if (terms <= 1) continue;
        // count is at least 1, so the division is defined; when terms exceeds largest / count,
        // count * terms would pass the largest value, and the count stops there at that value.
        if (terms > static_cast<std::size_t>(largest / count)) return largest;
        count *= static_cast<qint64>(terms);
    }
    return count;
}

// Shows the copy in the exporter's text with two-space indents, escaped so that names with markup
// appear as text; returning false lets the label handle the event as well.
bool RuleBlockEditor::ruleBlockToolTip(QObject* watched, QEvent* event, QWidget* userWidget) {
    auto* editor = qobject_cast<RuleBlockEditor*>(userWidget);
    if (!editor || !event || event->type() != QEvent::ToolTip) return false;
    if (watched != editor->_ui->lbl_name && watched != editor->_ui->lbl_description) return false;
    const std::string text = ov::OvlExporter("  ", "\n").toString(&editor->ruleBlock);
    QToolTip::showText(QCursor::pos(), Operation::preformatted(Operation::escapeHtml(qstr(text))), editor);
    return false;
}

// Turns some events on the composing widgets into writes. Returning true keeps the event from the
// widget, false lets it through.
bool RuleBlockEditor::builderEventFilter(QObject* watched, QEvent* event, QWidget* userWidget) {
    auto* editor = qobject_cast<RuleBlockEditor*>(userWidget);
    if (!editor || !event) return false;
    Ui::RuleBlockEditor* ui = editor->_ui.get();
    auto* combo = qobject_cast<QComboBox*>(watched);
    switch (event->type()) {
        case QEvent::KeyRelease: {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Only Space, Return and Enter on the weight box write its text; other keys and
            // widgets pass through.
            if (watched != ui->sbx_weight || (key != Qt::Key_Space && key != Qt::Key_Return && key != Qt::Key_Enter))
                return false;
            editor->append(ui->sbx_weight->text());
            event->accept();
            return true;
        }
        case QEvent::MouseButtonRelease: {
            // A right-button release on a combo box writes its current entry again, the use that
            // the "enter writes rule" tooltip describes; on the variable boxes it also refills the
            // matching term box.
            if (!combo || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
            if (combo == ui->cbx_iv) {
                editor->onActivateInputVariable(combo->currentText());
            } else if (combo == ui->cbx_ov) {
                editor->onActivateOutputVariable(combo->currentText());
            } else {
                editor->append(combo->currentText());
            }
            event->accept();
            return true;
        }
        // The right click on the weight box writes its value instead of opening the box's own
        // context menu.
        case QEvent::ContextMenu:
            if (watched != ui->sbx_weight) return false;
            editor->append(ui->sbx_weight->text());
            event->accept();
            return true;
        case QEvent::Wheel:
            // A turn of the wheel while passing over the bar must not change a choice.
            if (!combo) return false;
            // Kept from the box, and marked ignored so that Qt passes it on to the parent widgets,
            // which can then scroll.
            event->ignore();
            return true;
        default:
            return false;
    }
}

void RuleBlockEditor::onChangeName(const QString& name) {
    ruleBlock.setName(name.toStdString());
    // A name from the engine may hold markup: shown as text.
    _ui->led_name->setToolTip(name.isEmpty() ? QString() : Operation::preformatted(Operation::escapeHtml(name)));
}

void RuleBlockEditor::onChangeDescription(const QString& description) {
    ruleBlock.setDescription(description.toStdString());
    _ui->led_description->setToolTip(
        description.isEmpty() ? QString() : Operation::preformatted(Operation::escapeHtml(description)));
}

// Implication and conjunction are built from the t-norm factory, disjunction from the s-norm
// factory; any other source changes nothing.
void RuleBlockEditor::onChangeNorm(const QString& name, QObject* source) {
    ov::FactoryManager* factories = ov::FactoryManager::instance();
    if (source == _ui->cbx_implication) {
        ruleBlock.setImplication(factories->tnorm()->constructObject(name.toStdString()));
    } else if (source == _ui->cbx_conjunction) {
        ruleBlock.setConjunction(factories->tnorm()->constructObject(name.toStdString()));
    } else if (source == _ui->cbx_disjunction) {
        ruleBlock.setDisjunction(factories->snorm()->constructObject(name.toStdString()));
    }
}

// Disabled, the rules area turns grey; enabled, it gets the dialog's palette back. The next edit
// of the rules sets the area's palette again from the dialog's, red or plain.
void RuleBlockEditor::onChangeEnable(bool enabled) {
    ruleBlock.setEnabled(enabled);
    QPalette palette = this->palette();
    if (!enabled) {
        const QColor grey = Operation::greyColor(204);
        palette.setColor(QPalette::Base, grey);
        palette.setColor(QPalette::Text, grey.lighter(178));
    }
    _ui->pte_rules->setAutoFillBackground(!enabled);
    _ui->pte_rules->setPalette(palette);
}

// The new method replaces the old one, then all three setters run and each ignores a method that
// does not take its parameter. Switching to Highest with 2 in the number box gives Highest 2; the
// comparison and threshold calls do nothing.
void RuleBlockEditor::onChangeActivation(const QString& name) {
    ruleBlock.setActivation(ov::FactoryManager::instance()->activation()->constructObject(name.toStdString()));
    updateActivationWidgets();
    // A new method starts with what the boxes show, not with its own defaults.
    onChangeActivationNumberOfRules(_ui->sbx_numberOfRules->value());
    onChangeActivationComparison(_ui->cbx_comparison->currentText());
    onChangeActivationThreshold(_ui->sbx_threshold->value());
}

// A method that takes no number of rules, or a null one, is left as it is.
void RuleBlockEditor::onChangeActivationNumberOfRules(int numberOfRules) {
    ov::Activation* activation = ruleBlock.getActivation();
    if (auto* first = dynamic_cast<ov::First*>(activation)) {
        first->setNumberOfRules(numberOfRules);
    } else if (auto* last = dynamic_cast<ov::Last*>(activation)) {
        last->setNumberOfRules(numberOfRules);
    } else if (auto* highest = dynamic_cast<ov::Highest*>(activation)) {
        highest->setNumberOfRules(numberOfRules);
    } else if (auto* lowest = dynamic_cast<ov::Lowest*>(activation)) {
        lowest->setNumberOfRules(numberOfRules);
    }
}

// The method turns the text into its own comparison through parseComparison.
void RuleBlockEditor::onChangeActivationComparison(const QString& comparison) {
    if (auto* threshold = dynamic_cast<ov::Threshold*>(ruleBlock.getActivation())) {
        threshold->setComparison(threshold->parseComparison(comparison.toStdString()));
    }
}

// Only First, Last and Threshold take a threshold.
void RuleBlockEditor::onChangeActivationThreshold(double threshold) {
    ov::Activation* activation = ruleBlock.getActivation();
    if (auto* first = dynamic_cast<ov::First*>(activation)) {
        first->setThreshold(threshold);
    } else if (auto* last = dynamic_cast<ov::Last*>(activation)) {
        last->setThreshold(threshold);
    } else if (auto* method = dynamic_cast<ov::Threshold*>(activation)) {
        method->setThreshold(threshold);
    }
}

// A null method hides all three boxes.
void RuleBlockEditor::updateActivationWidgets() {
    const ov::Activation* activation = ruleBlock.getActivation();
    _ui->sbx_numberOfRules->setVisible(countsRules(activation));
    _ui->sbx_threshold->setVisible(hasThreshold(activation));
    _ui->cbx_comparison->setVisible(dynamic_cast<const ov::Threshold*>(activation) != nullptr);
}

void RuleBlockEditor::onChangeRules() {
    std::vector<std::unique_ptr<ov::Rule>> rules;
    QStringList failures;
    // Empty lines are dropped here and lines of only whitespace by the check below, so rules are
    // numbered among the non-empty lines only: in "A", "", "B" a failure of B is reported as rule
    // 2.
    const QStringList lines = _ui->pte_rules->toPlainText().split('\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QString text = line.trimmed();
        if (text.isEmpty()) continue;
        auto rule = std::make_unique<ov::Rule>("", 1.0);
        rule->setText(text.toStdString());
        rules.push_back(std::move(rule));
    }
    // Without an engine the rules stay unloaded and nothing counts as a failure; a rule that fails
    // to load is still kept in the block.
    if (_engine) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            try {
                rules[i]->load(_engine);
            } catch (const std::exception& error) {
                failures.append(tr("rule %1: %2").arg(i + 1).arg(qstr(error.what())));
            }
        }
    }

    QPalette palette = this->palette();
    if (failures.isEmpty()) {
        _ui->pte_rules->setToolTip(QString());
        QToolTip::hideText();
    } else {
        const QString text = Operation::preformatted(Operation::escapeHtml(failures.join("\n")));
        _ui->pte_rules->setToolTip(text);
        // The tooltip shows at once, at the left edge below the line holding the cursor.
        const QPoint at = _ui->pte_rules->mapToGlobal(QPoint(0, _ui->pte_rules->cursorRect().bottom()));
        QToolTip::showText(at, text, _ui->pte_rules);
        const QColor red = Operation::redColor();
        palette.setColor(QPalette::Text, red.darker(229));
        palette.setColor(QPalette::Base, red.lighter(178));
    }
    _ui->pte_rules->setAutoFillBackground(!failures.isEmpty());
    _ui->pte_rules->setPalette(palette);

    // The old pointers are read before the swap and deleted after it; the new rules leave their
    // unique_ptrs and go to the block.
    const std::vector<ov::Rule*> previous = ruleBlock.rules();
    std::vector<ov::Rule*> replacements;
    replacements.reserve(rules.size());
    for (auto& rule : rules) replacements.push_back(rule.release());
    ruleBlock.setRules(replacements);
    for (ov::Rule* rule : previous) delete rule;
    // The number-of-rules box cannot go past the count of rules now in the copy.
    _ui->sbx_numberOfRules->setMaximum(static_cast<int>(replacements.size()));
}

void RuleBlockEditor::onChangeCursorRules() {
    // Block numbers start at zero, so the cursor on the third of five lines shows "3/5".
    const int line = _ui->pte_rules->textCursor().blockNumber() + 1;
    const int lines = _ui->pte_rules->document()->blockCount();
    _ui->lbl_cursor->setText(QString("%1/%2").arg(line).arg(lines));
}

// One edit block makes each insertion a single step for undo; focus returns to the rules area at
// the new cursor.
void RuleBlockEditor::insertRuleText(const QString& text) {
    QTextCursor cursor = _ui->pte_rules->textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    _ui->pte_rules->setTextCursor(cursor);
    _ui->pte_rules->setFocus();
    _ui->pte_rules->ensureCursorVisible();
}

// Text that ends a line goes in as it is; anything else gets a trailing space, so "if" goes in as
// "if ".
void RuleBlockEditor::append(const QString& text, QObject* source) {
    if (!_engine) return;
    // In the "enter writes rule" mode the components only choose; the generated combinations still go in.
    if (_ui->ckx_enter_rule->isChecked() && source != _ui->btn_combinations) return;
    insertRuleText(text.endsWith('\n') ? text : text + ' ');
}

void RuleBlockEditor::appendOnClick(QAbstractButton* button) {
    if (!button || !_engine) return;
    append(button->text(), button);
}

// Without the mode this only starts a new line. With it, one whole rule is built from the boxes:
// the if keyword, the input, is, an optional hedge, the term, then, the output, is, an optional
// hedge, the term and, when the weight differs from 1, the with keyword and the weight. It goes in
// directly, without append's checks.
void RuleBlockEditor::onClickEnter() {
    if (!_ui->ckx_enter_rule->isChecked()) {
        append("\n", _ui->btn_enter);
        return;
    }
    const auto word = [](const std::string& keyword) { return qstr(keyword) + ' '; };
    QString rule = word(ov::Rule::ifKeyword()) + _ui->cbx_iv->currentText() + ' ' + word(ov::Rule::isKeyword());
    if (!_ui->cbx_iv_hedge->currentText().isEmpty()) rule += _ui->cbx_iv_hedge->currentText() + ' ';
    rule += _ui->cbx_iv_term->currentText() + ' ';
    rule += word(ov::Rule::thenKeyword()) + _ui->cbx_ov->currentText() + ' ' + word(ov::Rule::isKeyword());
    if (!_ui->cbx_ov_hedge->currentText().isEmpty()) rule += _ui->cbx_ov_hedge->currentText() + ' ';
    rule += _ui->cbx_ov_term->currentText() + ' ';
    const double weight = _ui->sbx_weight->value();
    if (!ov::Operation::isEq(weight, 1.0)) {
        rule += word(ov::Rule::withKeyword()) + qstr(ov::Operation::str(weight, ov::decimals(), ov::scalarFormat()));
    }
    insertRuleText(rule + '\n');
}

// One step of the area's undo, which takes back a whole inserted piece at a time.
void RuleBlockEditor::undoOnClick() { _ui->pte_rules->undo(); }

// Stored at each click, so the next editor starts in the same mode.
void RuleBlockEditor::onCheckEnterWritesRule() {
    Settings().setValue("RuleBlock/enterWritesRule", _ui->ckx_enter_rule->isChecked());
}

// The input box lists all variables of the engine, so the name is looked up among inputs first and
// then outputs. An unknown name reloads the whole bar from the engine; the name is written in
// either case.
void RuleBlockEditor::onActivateInputVariable(const QString& name) {
    if (!_engine) return;
    const std::string key = name.toStdString();
    const ov::Variable* variable = nullptr;
    if (_engine->hasInputVariable(key)) {
        variable = _engine->getInputVariable(key);
    } else if (_engine->hasOutputVariable(key)) {
        variable = _engine->getOutputVariable(key);
    }
    {
        const QSignalBlocker blocker(_ui->cbx_iv_term);
        _ui->cbx_iv_term->clear();
        if (variable) addTermNames(_ui->cbx_iv_term, variable);
    }
    if (!variable) reloadToolbar();
    append(name, _ui->cbx_iv);
}

// Only output variables have terms here; an unknown name reloads the whole bar from the engine.
void RuleBlockEditor::onActivateOutputVariable(const QString& name) {
    if (!_engine) return;
    const std::string key = name.toStdString();
    const bool found = _engine->hasOutputVariable(key);
    {
        const QSignalBlocker blocker(_ui->cbx_ov_term);
        _ui->cbx_ov_term->clear();
        if (found) addTermNames(_ui->cbx_ov_term, _engine->getOutputVariable(key));
    }
    if (!found) reloadToolbar();
    append(name, _ui->cbx_ov);
}

// Writes one line for each choice of one term per input variable, every output ending in "?".
// Inputs of 2 and 3 terms give 6 lines.
void RuleBlockEditor::onClickCombinations() {
    if (!_engine || _engine->numberOfInputVariables() == 0) {
        MessageBox::error(this, tr("Combinations error"),
                          Operation::preformatted(tr("The engine has no input variables to derive rules from.")),
                          QString(), QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    // Every line is parsed again at each keystroke, and the lines multiply with every input: refuse before
    // building a text that would not fit in memory or would leave the editor unusable.
    const qint64 count = numberOfCombinations(_engine);
    // maximumCombinations caps the lines before any text is built.
    if (count > maximumCombinations) {
        MessageBox::error(this, tr("Combinations error"),
                          Operation::preformatted(tr("Too many combinations of rules: %1.").arg(count)), QString(),
                          QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }

    const std::vector<ov::InputVariable*>& inputs = _engine->inputVariables();
    const std::vector<ov::OutputVariable*>& outputs = _engine->outputVariables();
    // indices picks one term for each input; after each line the loop asks
    // ov::Operation::increment for the next choice between minimums and maximums and stops when it
    // returns false.
    std::vector<int> indices(inputs.size(), 0);
    const std::vector<int> minimums(inputs.size(), 0);
    std::vector<int> maximums;
    maximums.reserve(inputs.size());
    for (const ov::InputVariable* input : inputs) maximums.push_back(static_cast<int>(input->numberOfTerms()) - 1);

    const QString ifWord = qstr(ov::Rule::ifKeyword()) + ' ';
    const QString isWord = ' ' + qstr(ov::Rule::isKeyword()) + ' ';
    const QString andWord = qstr(ov::Rule::andKeyword()) + ' ';
    const QString thenWord = qstr(ov::Rule::thenKeyword()) + ' ';
    const QString any = qstr(ov::Any().name());
    QStringList lines;
    lines.reserve(static_cast<int>(count));
    do {
        QString line = ifWord;
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            if (i > 0) line += andWord;
            const ov::InputVariable* input = inputs[i];
            // An input without terms has maximum -1 and is written with the Any hedge's name in
            // place of a term.
            const QString term = input->numberOfTerms() > 0
                                     ? qstr(input->getTerm(static_cast<std::size_t>(indices[i]))->getName())
                                     : any;
            line += qstr(input->getName()) + isWord + term + ' ';
        }
        line += thenWord;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            if (i > 0) line += andWord;
            line += qstr(outputs[i]->getName()) + isWord + "? ";
        }
        lines.append(line);
    } while (ov::Operation::increment(indices, static_cast<int>(indices.size()) - 1, minimums, maximums));
    // Passing the combinations button as source lets the lines in even when the "enter writes
    // rule" mode is on.
    append(lines.join('\n') + '\n', _ui->btn_combinations);
}

void RuleBlockEditor::onClickOvl() { ImEx::showOvl(this, &ruleBlock); }

// Hedge boxes get the factory's hedge names and the connective box gets and/or. The input box
// lists every variable with the first variable's terms, the output box only outputs with the first
// output's terms. Each box then shows its first entry, or none when it is empty.
void RuleBlockEditor::reloadToolbar() {
    if (!_engine) return;
    for (QComboBox* box : {_ui->cbx_iv_hedge, _ui->cbx_ov_hedge}) {
        const QSignalBlocker blocker(box);
        box->clear();
        addNames(box, ov::FactoryManager::instance()->hedge()->available());
    }
    {
        const QSignalBlocker blocker(_ui->cbx_iv_andor);
        _ui->cbx_iv_andor->clear();
        _ui->cbx_iv_andor->addItems({qstr(ov::Rule::andKeyword()), qstr(ov::Rule::orKeyword())});
    }
    const std::vector<ov::Variable*> variables = _engine->variables();
    {
        const QSignalBlocker blocker(_ui->cbx_iv);
        _ui->cbx_iv->clear();
        for (const ov::Variable* variable : variables) _ui->cbx_iv->addItem(qstr(variable->getName()));
    }
    {
        const QSignalBlocker blocker(_ui->cbx_iv_term);
        _ui->cbx_iv_term->clear();
        if (!variables.empty()) addTermNames(_ui->cbx_iv_term, variables.front());
    }
    {
        const QSignalBlocker blocker(_ui->cbx_ov);
        _ui->cbx_ov->clear();
        for (const ov::OutputVariable* output : _engine->outputVariables()) {
            _ui->cbx_ov->addItem(qstr(output->getName()));
        }
    }
    {
        const QSignalBlocker blocker(_ui->cbx_ov_term);
        _ui->cbx_ov_term->clear();
        if (_engine->numberOfOutputVariables() > 0) addTermNames(_ui->cbx_ov_term, _engine->getOutputVariable(0));
    }
    for (QComboBox* box : {_ui->cbx_iv_hedge, _ui->cbx_ov_hedge, _ui->cbx_iv_andor, _ui->cbx_iv, _ui->cbx_iv_term,
                           _ui->cbx_ov, _ui->cbx_ov_term}) {
        const QSignalBlocker blocker(box);
        box->setCurrentIndex(box->count() > 0 ? 0 : -1);
    }
}

void RuleBlockEditor::showEvent(QShowEvent* event) {
    // Centred on the main window every time; the dialog's own placement would centre it on its parent, which
    // is often a small view deep in a panel.
    setGeometry(0, 0, 100, 100);
    adjustSize();
    QWidget* mainWindow = Operation::mainWindowOf(this, 0, 30);
    const QRect frame = frameGeometry();
    // Puts the frame's centre on the main window's centre: the main window's centre in global
    // coordinates minus the frame's centre offset from its top-left.
    move(mainWindow->mapToGlobal(mainWindow->rect().center()) - (frame.center() - frame.topLeft()));
    QWidget::showEvent(event);
}

}  // namespace ovqt
