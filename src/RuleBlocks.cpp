/*
 * Keeps a panel of rule-block views in step with a bound engine. setEngine makes one
 * RuleBlockController per engine block, and _views stays index-aligned with the engine's blocks,
 * so one position addresses both a view and its block. Adding works on an editor's copy; editing
 * and sorting go through an ItemBox; removal works in descending positions. Add and remove refresh
 * the engine, and add, edit and remove emit changedRuleBlock, whose first listener updates the
 * buttons. Menus and dialogs run modally under a LoopGuard, and a choice made after it no longer
 * stands, as when the engine was replaced, is dropped.
 */
#include "RuleBlocks.h"

#include "CallbackFilter.h"
#include "ImEx.h"
#include "ItemBox.h"
#include "LoopGuard.h"
#include "MessageBox.h"
#include "Operation.h"
#include "RuleBlockController.h"
#include "RuleBlockEditor.h"
#include "ui_ElementContainer.h"

#include "ov/Engine.h"
#include "ov/activation/Activation.h"
#include "ov/factory/ActivationFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/RuleBlock.h"

#include <QAction>
#include <QCursor>
#include <QHelpEvent>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QToolTip>
#include <QVBoxLayout>

#include <set>
#include <string>
#include <utility>

namespace ovqt {

namespace {

// The title menu's entry texts double as command keys: the chosen action is dispatched by
// comparing its text with these, so they must stay distinct from one another.
const QString kMinimize = QStringLiteral("minimize");
const QString kMaximize = QStringLiteral("maximize");
const QString kEnable = QStringLiteral("enable");
const QString kDisable = QStringLiteral("disable");
const QString kOvl = QStringLiteral("Ovinta Language...");

// A missing norm yields the empty name, so blocks without that operator gather under "" in the
// sets of used names; two blocks without a disjunction give the set {""}.
std::string classNameOf(const ov::Norm* norm) { return norm ? norm->className() : std::string(); }

}  // namespace

RuleBlocks::RuleBlocks(QWidget* parent) : QWidget(parent), _ui(std::make_unique<Ui::ElementContainer>()) {
    _ui->setupUi(this);

    // The panel is both the filter's parent and its user widget; ruleBlocksToolTip recovers the
    // panel from that widget.
    _ui->lbl_name->installEventFilter(new CallbackFilter(this, &RuleBlocks::ruleBlocksToolTip, this));

    _ui->lbl_name->setText(tr("rule blocks"));
    _ui->btn_actions->setToolTip(tr("actions on all rule blocks..."));
    _ui->btn_actions->setIcon(QIcon(":/ruleblock.png"));
    _ui->btn_add->setToolTip(tr("add rule block..."));
    _ui->btn_edit->setToolTip(tr("edit rule blocks..."));
    _ui->btn_remove->setToolTip(tr("remove rule blocks..."));
    // Until setEngine finds blocks there is nothing to edit or remove; updateButtons enables these
    // once views exist.
    _ui->btn_edit->setEnabled(false);
    _ui->btn_remove->setEnabled(false);

    connect(_ui->btn_actions, &QToolButton::clicked, this, &RuleBlocks::onClickRuleBlockActions);
    connect(_ui->btn_add, &QToolButton::clicked, this, &RuleBlocks::onClickAdd);
    connect(_ui->btn_edit, &QToolButton::clicked, this, &RuleBlocks::onClickEdit);
    connect(_ui->btn_remove, &QToolButton::clicked, this, &RuleBlocks::onClickRemove);
    // Made before anyone else listens, so the buttons are right before the engine is evaluated.
    connect(this, &RuleBlocks::changedRuleBlock, this, &RuleBlocks::updateButtons);
}

RuleBlocks::~RuleBlocks() { Operation::disconnectChildren(this); }

ov::Engine* RuleBlocks::engine() const { return _engine; }

void RuleBlocks::setEngine(ov::Engine* engine) {
    // A second binding without clearing would keep views of blocks that may be gone.
    if (!_views.empty() || _ui->container->layout() != nullptr) clear();
    _engine = engine;
    // Made even for a null engine, so the next setEngine finds it and clears first.
    auto* layout = new QVBoxLayout(_ui->container);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(0, 1, 0, 1);

    if (_engine == nullptr) return;
    for (ov::RuleBlock* ruleBlock : _engine->ruleBlocks()) addController(ruleBlock);
    // Called directly because addController only relays later changes and emits nothing itself.
    updateButtons();
}

void RuleBlocks::clear() {
    // Deleting the layout leaves its widgets alive; the views are deleted separately below.
    delete _ui->container->layout();
    // The views are moved out first, so _views is already empty while each view is deleted;
    // clear() then gives the moved-from vector a known empty state.
    const std::vector<RuleBlockController*> views = std::move(_views);
    _views.clear();
    for (RuleBlockController* view : views) delete view;
}

// Returns a copy, so callers may iterate it while the panel changes.
std::vector<RuleBlockController*> RuleBlocks::controllers() const { return _views; }

RuleBlockController* RuleBlocks::addController(ov::RuleBlock* ruleBlock) {
    auto* view = new RuleBlockController(this);
    view->setRuleBlock(ruleBlock, _engine);
    _views.push_back(view);
    // Before any layout exists the view is still parented to the panel, just not placed.
    if (QLayout* layout = _ui->container->layout()) layout->addWidget(view);
    // Relayed only now, so binding the view does not evaluate the engine.
    connect(view, &RuleBlockController::changedRuleBlock, this, &RuleBlocks::changedRuleBlock);
    return view;
}

void RuleBlocks::updateRuleBlocks() {
    // A copy is iterated, so changes to _views made while a view updates cannot invalidate the
    // loop.
    const std::vector<RuleBlockController*> views = _views;
    for (RuleBlockController* view : views) view->updateRuleBlock();
}

void RuleBlocks::updateButtons() {
    _ui->btn_add->setEnabled(true);
    _ui->btn_edit->setEnabled(!_views.empty());
    _ui->btn_remove->setEnabled(!_views.empty());
}

bool RuleBlocks::ruleBlocksToolTip(QObject* watched, QEvent* event, QWidget* userWidget) {
    auto* panel = qobject_cast<RuleBlocks*>(userWidget);
    // Only tool-tip events on this panel's title label are answered; every other event passes
    // through untouched.
    if (panel == nullptr || event->type() != QEvent::ToolTip || watched != panel->_ui->lbl_name) return false;
    if (panel->_engine == nullptr || panel->_engine->ruleBlocks().empty()) return false;
    // The text is HTML-escaped and preformatted below, so angle brackets in names show literally
    // and the line breaks and two-space indents survive.
    const std::string text = ov::OvlExporter("  ", "\n").toString(panel->_engine->ruleBlocks());
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       Operation::preformatted(Operation::escapeHtml(QString::fromStdString(text))), panel);
    // Not consumed, even after showing the text, so the label still receives the event.
    return false;
}

void RuleBlocks::onClickRuleBlockActions() {
    // The display and enable entries need blocks, while the operator submenus need views, because
    // those submenus act through the views' boxes.
    const bool anyBlock = _engine != nullptr && !_engine->ruleBlocks().empty();
    const bool anyView = !_views.empty();

    // The operators the blocks use; a block without one counts as the empty name, except for activation.
    std::set<std::string> conjunctions;
    std::set<std::string> disjunctions;
    std::set<std::string> implications;
    std::set<std::string> activations;
    if (_engine != nullptr) {
        for (const ov::RuleBlock* block : _engine->ruleBlocks()) {
            conjunctions.insert(classNameOf(block->getConjunction()));
            disjunctions.insert(classNameOf(block->getDisjunction()));
            implications.insert(classNameOf(block->getImplication()));
            // A null activation adds nothing, so no empty activation name ever appears; this
            // matches the activation submenu, which is built without an empty entry.
            if (const ov::Activation* activation = block->getActivation()) activations.insert(activation->className());
        }
    }

    QMenu menu;
    menu.addAction(kMinimize)->setEnabled(anyBlock);
    menu.addAction(kMaximize)->setEnabled(anyBlock);
    menu.addSeparator();
    menu.addAction(kEnable)->setEnabled(anyBlock);
    menu.addAction(kDisable)->setEnabled(anyBlock);
    menu.addSeparator();

    using Slot = void (RuleBlocks::*)(const QString&);
    // The entries act while the menu runs, and the choice after it: the engine may have been replaced by then.
    const LoopGuard guard(this);
    // An entry is checked only when every block uses the same name: with conjunctions {A, B}
    // nothing is checked, and with {""} the empty entry is. The empty entry, when shown, is
    // followed by a separator.
    const auto addSubmenu = [this, &menu, anyView, &guard](const QString& title, const std::vector<std::string>& names,
                                                           const std::set<std::string>& used, bool withEmpty,
                                                           Slot slot) {
        QMenu* submenu = menu.addMenu(title);
        submenu->menuAction()->setEnabled(anyView);
        for (const std::string& name : names) {
            if (name.empty() && !withEmpty) continue;
            const QString text = QString::fromStdString(name);
            QAction* action = submenu->addAction(text);
            action->setCheckable(true);
            action->setChecked(used.size() == 1 && *used.begin() == name);
            // Each entry tests the guard when triggered, so a submenu choice does nothing once the
            // guard no longer stands.
            connect(action, &QAction::triggered, this, [this, slot, text, guard] {
                if (guard.stands()) (this->*slot)(text);
            });
            if (name.empty()) submenu->addSeparator();
        }
    };
    // Conjunction and implication both list the t-norms; disjunction lists the s-norms.
    const ov::FactoryManager* factories = ov::FactoryManager::instance();
    addSubmenu(tr("conjunction"), factories->tnorm()->available(), conjunctions, true,
               &RuleBlocks::onMenuChangeConjunction);
    addSubmenu(tr("disjunction"), factories->snorm()->available(), disjunctions, true,
               &RuleBlocks::onMenuChangeDisjunction);
    addSubmenu(tr("implication"), factories->tnorm()->available(), implications, true,
               &RuleBlocks::onMenuChangeImplication);
    addSubmenu(tr("activation"), factories->activation()->available(), activations, false,
               &RuleBlocks::onMenuChangeActivation);
    menu.addSeparator();
    menu.addAction(kOvl)->setEnabled(anyBlock);

    const QAction* chosen = menu.exec(QCursor::pos() + QPoint(1, 0));
    // Entries of the submenus have already acted through their own connections.
    if (chosen == nullptr || !menu.actions().contains(const_cast<QAction*>(chosen)) || !guard.stands()) return;
    const QString text = chosen->text();
    // A copy, because maximizing or enabling a view may change _views while the loop runs.
    const std::vector<RuleBlockController*> views = _views;
    if (text == kMinimize || text == kMaximize) {
        for (RuleBlockController* view : views) view->maximizeRuleBlock(text == kMaximize);
    } else if (text == kEnable || text == kDisable) {
        for (RuleBlockController* view : views) view->enableRuleBlock(text == kEnable);
    } else if (text == kOvl && _engine != nullptr) {
        ImEx::showOvl(this, _engine->ruleBlocks());
    }
}

// Each operator change is forwarded to every view over a copy of _views, as the views' own changes
// may alter it.
void RuleBlocks::onMenuChangeConjunction(const QString& name) {
    const std::vector<RuleBlockController*> views = _views;
    for (RuleBlockController* view : views) view->onMenuChangeConjunction(name);
}

void RuleBlocks::onMenuChangeDisjunction(const QString& name) {
    const std::vector<RuleBlockController*> views = _views;
    for (RuleBlockController* view : views) view->onMenuChangeDisjunction(name);
}

void RuleBlocks::onMenuChangeImplication(const QString& name) {
    const std::vector<RuleBlockController*> views = _views;
    for (RuleBlockController* view : views) view->onMenuChangeImplication(name);
}

void RuleBlocks::onMenuChangeActivation(const QString& name) {
    const std::vector<RuleBlockController*> views = _views;
    for (RuleBlockController* view : views) view->onMenuChangeActivation(name);
}

void RuleBlocks::onClickAdd() {
    // Nothing to add to before an engine is bound.
    if (_engine == nullptr) return;
    const LoopGuard guard(this);
    RuleBlockEditor editor(Operation::mainWindowOf(this));
    {
        // The empty block lives only in this scope; loadRuleBlock keeps its own copy, which the
        // editor fills in.
        const ov::RuleBlock empty("");
        editor.loadRuleBlock(&empty, _engine);
    }
    // A block written for an engine that was replaced meanwhile does not belong to the new one.
    if (editor.exec() != QDialog::Accepted || !guard.stands()) return;

    // The engine receives a heap copy of the edited block and is refreshed before the view binds,
    // because the copied rules are not loaded against the engine until that refresh.
    auto* added = new ov::RuleBlock(editor.ruleBlock);
    _engine->addRuleBlock(added);
    Operation::refreshEngine(_engine);
    addController(added);
    emit changedRuleBlock();
}

void RuleBlocks::onClickEdit() {
    QWidget* parent = Operation::mainWindowOf(this);
    if (_views.empty() || _engine == nullptr) {
        MessageBox::error(parent, tr("Edit Rule Blocks"), Operation::preformatted(tr("No rule blocks to edit.")),
                          QString(), QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    // A single block skips the selection box and opens its editor directly; no change is emitted
    // from here.
    if (_views.size() == 1) {
        _views.front()->onRequestEdit();
        return;
    }

    ItemBox box(parent);
    box.setUpEditAndSort(tr("Edit Rule Blocks"),
                         tr("Select the rule blocks to edit.\nUse drag and drop to sort them."));
    box.loadItems(_engine->ruleBlocks());
    const LoopGuard guard(this);
    box.exec();
    const int result = box.result();
    // Both results apply the new order; only Yes goes on to open the editors of the selected rows.
    if (result != QDialogButtonBox::Yes && result != QDialogButtonBox::YesToAll) return;
    // The engine was replaced while the box was open: its rows name blocks that are gone.
    if (!guard.stands()) return;

    // sortItems reorders the engine's blocks, and the views are then rebound by index, so each row
    // position names the same block in the engine and in the panel.
    box.sortItems(_engine->ruleBlocks());
    // The views stay in place and show the blocks in their new order, numbered anew.
    const std::vector<RuleBlockController*> views = _views;
    for (std::size_t i = 0; i < views.size() && i < _engine->numberOfRuleBlocks(); ++i) {
        views[i]->setRuleBlock(_engine->getRuleBlock(i), _engine);
    }

    if (result == QDialogButtonBox::Yes) {
        // Guarded: an engine replaced while one editor is open takes the other views with it.
        std::vector<QPointer<RuleBlockController>> selected;
        // Rows index the sorted list, which after rebinding matches views; rows past the number of
        // views are skipped.
        for (std::size_t row : box.selectedRows()) {
            if (row < views.size()) selected.emplace_back(views[row]);
        }
        // Each editor is modal, so the guard is checked before every one, and the pointer tells
        // whether its view was deleted meanwhile.
        for (const QPointer<RuleBlockController>& view : selected) {
            if (!guard.stands()) return;
            if (!view.isNull()) view->onRequestEdit();
        }
        if (!guard.stands()) return;
    }
    emit changedRuleBlock();
}

void RuleBlocks::onClickRemove() {
    QWidget* parent = Operation::mainWindowOf(this);
    if (_views.empty() || _engine == nullptr) {
        MessageBox::error(parent, tr("Remove Rule Blocks"), Operation::preformatted(tr("No rule blocks to remove.")),
                          QString(), QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }

    if (_views.size() == 1) {
        // With one view the confirmation shows that single block as OVL for the user to read
        // before answering.
        const std::string text = ov::OvlExporter("  ", "\n").toString(_engine->getRuleBlock(0));
        const LoopGuard guard(this);
        const int answer = MessageBox::warning(
            parent, tr("Remove Rule Block"),
            Operation::preformatted(tr("Do you want to remove the following rule block?")),
            QString::fromStdString(text), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        // The question was about a block of an engine that may have been replaced meanwhile.
        if (answer == QDialogButtonBox::Yes && guard.stands()) removeAt({0});
        return;
    }

    ItemBox box(parent);
    box.setUpRemove(tr("Remove Rule Blocks"), Operation::preformatted(tr("Select the rule blocks to remove.")));
    box.loadItems(_engine->ruleBlocks());
    const LoopGuard guard(this);
    box.exec();
    if (box.result() != QDialogButtonBox::Ok || !guard.stands()) return;

    const std::vector<std::size_t> rows = box.selectedRows();
    // removeAt needs descending positions, so the rows are handed over in the reverse of the order
    // the box returns them.
    removeAt(std::vector<std::size_t>(rows.rbegin(), rows.rend()));
}

void RuleBlocks::removeAt(const std::vector<std::size_t>& positions) {
    // Each removed view is held until the engine is refreshed; each removed block is owned here by
    // a unique_ptr from the moment the engine gives it up.
    std::vector<std::pair<RuleBlockController*, std::unique_ptr<ov::RuleBlock>>> removed;
    for (std::size_t position : positions) {
        // From the last position to the first, so the remaining positions of views and blocks stay aligned.
        if (position >= _views.size() || position >= _engine->numberOfRuleBlocks()) continue;
        // With three blocks, {2, 0} removes the third and then the first; ascending {0, 2} would
        // remove the first, then find position 2 out of range and skip it, leaving the third.
        RuleBlockController* view = _views[position];
        _views.erase(_views.begin() + static_cast<std::ptrdiff_t>(position));
        if (QLayout* layout = _ui->container->layout()) layout->removeWidget(view);
        // Disconnected before deletion, so nothing the view sends while dying is relayed as
        // changedRuleBlock.
        disconnect(view, nullptr, this, nullptr);
        removed.emplace_back(view, std::unique_ptr<ov::RuleBlock>(_engine->removeRuleBlock(position)));
    }
    // When no position was in range, the engine is not refreshed and no change is announced.
    if (removed.empty()) return;

    // The refresh runs while the removed views and blocks still exist; they are deleted only
    // afterwards.
    Operation::refreshEngine(_engine);
    // Each view goes before the block it showed.
    for (auto& entry : removed) {
        delete entry.first;
        entry.second.reset();
    }
    // The remaining views are bound anew, so their headers number the blocks by their new positions.
    const std::vector<RuleBlockController*> views = _views;
    // Bounded by both sizes, in case the views and the engine's blocks have come to differ in
    // number.
    for (std::size_t i = 0; i < views.size() && i < _engine->numberOfRuleBlocks(); ++i) {
        views[i]->setRuleBlock(_engine->getRuleBlock(i), _engine);
    }
    // Emitted once for the whole batch, after every view has been rebound.
    emit changedRuleBlock();
}

}  // namespace ovqt
