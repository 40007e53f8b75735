/*
 * Lists the input or the output variables of a bound engine, one VariableController per variable,
 * in a vertical container. _views stays parallel to the engine's list of that kind, position for
 * position. setEngine builds the views and clear deletes them. Adding, editing and removing go
 * through a VariableEditor, an ItemBox or a message box, each run in its own event loop. A
 * LoopGuard then tells whether the panel still stands afterwards, before the engine is touched.
 * changedVariable refreshes the buttons first, and only input views relay valueChanged.
 */
#include "Variables.h"

#include "CallbackFilter.h"
#include "ImEx.h"
#include "ItemBox.h"
#include "LoopGuard.h"
#include "MessageBox.h"
#include "Operation.h"
#include "ScalarSpinBox.h"
#include "VariableController.h"
#include "VariableEditor.h"
#include "ui_ElementContainer.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QCursor>
#include <QEvent>
#include <QIcon>
#include <QMenu>
#include <QVBoxLayout>

#include <limits>
#include <set>
#include <utility>

namespace ovqt {

namespace {

// Keeps a variable taken out of the engine alive until the view that showed it is gone: views are deleted by
// the event loop, and until then they still point at their variable.
class VariableDisposal : public QObject {
public:
    // The only thing this object does is own the variable, which dies with it.
    VariableDisposal(ov::Variable* variable, QObject* parent) : QObject(parent), _variable(variable) {}

private:
    std::unique_ptr<ov::Variable> _variable;
};

// The disposal is a child of owner. When the view is destroyed, the disposal is queued for
// deletion in turn, so the variable outlives the view by one more pass of the event loop.
void disposeLater(VariableController* view, ov::Variable* variable, QObject* owner) {
    auto* disposal = new VariableDisposal(variable, owner);
    QObject::connect(view, &QObject::destroyed, disposal, &QObject::deleteLater);
    view->deleteLater();
}

// Upcasts each input or output pointer to ov::Variable*, in the same order.
template <class T>
std::vector<ov::Variable*> asVariables(const std::vector<T*>& variables) {
    return std::vector<ov::Variable*>(variables.begin(), variables.end());
}

}  // namespace

// kind is Input or Output. It decides the labels, which engine list is shown and which signals are
// relayed.
Variables::Variables(int kind, QWidget* parent)
    : QWidget(parent), _kind(kind), _ui(std::make_unique<Ui::ElementContainer>()) {
    _ui->setupUi(this);

    auto* filter = new CallbackFilter(this, &Variables::tooltipRequest, this);
    _ui->lbl_name->installEventFilter(filter);

    const bool input = _kind == Input;
    _ui->lbl_name->setText(input ? tr("input variables") : tr("output variables"));
    _ui->btn_add->setToolTip(input ? tr("add input variable...") : tr("add output variable..."));
    _ui->btn_edit->setToolTip(input ? tr("edit input variables...") : tr("edit output variables..."));
    _ui->btn_remove->setToolTip(input ? tr("remove input variables...") : tr("remove output variables..."));
    _ui->btn_actions->setIcon(QIcon(":/input.png"));
    _ui->btn_actions->setToolTip(tr("actions..."));
    // Edit and Remove stay disabled until updateButtons finds views.
    _ui->btn_edit->setEnabled(false);
    _ui->btn_remove->setEnabled(false);

    connect(_ui->btn_actions, &QToolButton::clicked, this, &Variables::onClickActions);
    connect(_ui->btn_add, &QToolButton::clicked, this, &Variables::onClickAdd);
    connect(_ui->btn_edit, &QToolButton::clicked, this, &Variables::onClickEdit);
    connect(_ui->btn_remove, &QToolButton::clicked, this, &Variables::onClickRemove);
    // Made before anyone else listens, so the buttons are right before the engine is evaluated.
    connect(this, &Variables::changedVariable, this, &Variables::updateButtons);
}

Variables::~Variables() { Operation::disconnectChildren(this); }

int Variables::kind() const { return _kind; }

ov::Engine* Variables::engine() const { return _engine; }

QString Variables::kindName() const { return _kind == Input ? tr("Input") : tr("Output"); }

// Empty without an engine. Otherwise it is the engine's list of this panel's kind, in engine
// order.
std::vector<ov::Variable*> Variables::engineVariables() const {
    if (_engine == nullptr) return {};
    return _kind == Input ? asVariables(_engine->inputVariables()) : asVariables(_engine->outputVariables());
}

// The OVL text of every variable of this kind, as shown in the label's tool tip.
std::string Variables::variablesText() const {
    if (_engine == nullptr) return std::string();
    const ov::OvlExporter exporter("  ", "\n");
    return _kind == Input ? exporter.toString(_engine->inputVariables())
                          : exporter.toString(_engine->outputVariables());
}

void Variables::setEngine(ov::Engine* engine) {
    // A second binding without clearing would keep views of variables that may be gone.
    if (!_views.empty() || _ui->container->layout() != nullptr) clear();
    _engine = engine;
    // clear deleted the layout, so a fresh one is made here, even when no engine follows.
    containerLayout();

    if (_engine == nullptr) return;
    // A view shown in a shown container lays out the whole container again: built hidden, it is laid out once.
    const bool hidden = _ui->container->isHidden();
    _ui->container->hide();
    for (ov::Variable* variable : engineVariables()) addController(variable);
    _ui->container->setVisible(!hidden);
    // Called directly because addController does not emit changedVariable.
    updateButtons();
}

void Variables::clear() {
    // Deleting the layout leaves the views as children of the container. They are deleted below.
    delete _ui->container->layout();
    // Hidden all at once: a view that loses the focus commits its typed value while every view still stands.
    const bool hidden = _ui->container->isHidden();
    _ui->container->hide();
    // _views is already empty while the views are deleted, so anything that runs meanwhile sees no
    // views.
    const std::vector<VariableController*> views = std::move(_views);
    _views.clear();
    // Deleted now rather than by the event loop: by then the views replacing them would fill the application's
    // lists of posted events, timers and widgets to repaint, which every deleted widget searches.
    for (VariableController* view : views) {
        // Cut from this panel first, so a view's last signals during its deletion do not reach it.
        disconnect(view, nullptr, this, nullptr);
        delete view;
    }
    _ui->container->setVisible(!hidden);
}

// Made on first use. setEngine, addController and clear depend on it being recreated after clear.
QLayout* Variables::containerLayout() {
    if (QLayout* existing = _ui->container->layout()) return existing;
    auto* layout = new QVBoxLayout(_ui->container);
    layout->setAlignment(Qt::AlignTop);
    layout->setContentsMargins(0, 1, 0, 1);
    layout->setSpacing(3);
    return layout;
}

std::vector<VariableController*> Variables::controllers() const { return _views; }

VariableController* Variables::addController(ov::Variable* variable) {
    auto* view = new VariableController(this);
    containerLayout()->addWidget(view);
    _views.push_back(view);

    // Outside preview an output is defuzzified by the engine rather than set by hand.
    view->setPreview(false);
    // The engine's variable itself is moved to its minimum before the view is bound.
    variable->setValue(variable->getMinimum());
    view->setVariable(variable, _engine);

    // Relayed only now, so what the view says while it is being bound does not evaluate the engine.
    if (_kind == Input) connect(view, &VariableController::valueChanged, this, &Variables::valueChanged);
    connect(view, &VariableController::changedVariable, this, &Variables::changedVariable);
    return view;
}

void Variables::updateVariables() {
    // Copied, since a view's refresh may emit signals whose handlers change _views.
    const std::vector<VariableController*> views = _views;
    for (VariableController* view : views) view->updateVariable();
}

void Variables::updateButtons() {
    // Add stays enabled even without an engine. onClickAdd then does nothing.
    _ui->btn_add->setEnabled(true);
    _ui->btn_edit->setEnabled(!_views.empty());
    _ui->btn_remove->setEnabled(!_views.empty());
}

bool Variables::tooltipRequest(QObject* watched, QEvent* event, QWidget* owner) {
    auto* panel = qobject_cast<Variables*>(owner);
    // Acts only for tool-tip events over the name label of a Variables panel.
    if (panel == nullptr || event->type() != QEvent::ToolTip || watched != panel->_ui->lbl_name) return false;
    if (panel->_views.empty() || panel->_engine == nullptr) {
        panel->setToolTip(QString());
        return false;
    }
    const QString text = QString::fromStdString(panel->variablesText());
    // The text goes on the panel, not on the label. The event is never consumed.
    panel->setToolTip(Operation::preformatted(Operation::escapeHtml(text)));
    return false;
}

void Variables::onClickActions() {
    const bool any = !_views.empty();
    // The entries of the submenus act while the menu runs, and the choice after it: the engine may have been
    // replaced by then.
    const LoopGuard guard(this);
    QMenu menu;
    menu.addAction(tr("minimize"));
    menu.addAction(tr("maximize"));
    menu.addSeparator();
    menu.addAction(tr("enable"));
    menu.addAction(tr("disable"));
    menu.addSeparator();
    if (_kind == Input) {
        menu.addAction(tr("values to minimum"));
        menu.addAction(tr("values to mean"));
        menu.addAction(tr("values to maximum"));
    } else {
        // These collect the distinct class names in use. An output without an aggregation or
        // defuzzifier adds nothing.
        std::set<std::string> aggregations;
        std::set<std::string> defuzzifiers;
        if (_engine != nullptr) {
            for (const ov::OutputVariable* output : _engine->outputVariables()) {
                if (const ov::SNorm* norm = output->fuzzyOutput()->getAggregation()) {
                    aggregations.insert(norm->className());
                }
                if (const ov::Defuzzifier* defuzzifier = output->getDefuzzifier()) {
                    defuzzifiers.insert(defuzzifier->className());
                }
            }
        }
        const ov::FactoryManager* factories = ov::FactoryManager::instance();
        const std::string weighted = ov::WeightedAverage().className();

        QMenu* aggregation = menu.addMenu(tr("aggregation"));
        for (const std::string& name : factories->snorm()->available()) {
            const QString text = QString::fromStdString(name);
            QAction* action = aggregation->addAction(text);
            action->setCheckable(true);
            // Checked only when every output that has an aggregation uses this one. For example,
            // two outputs with Maximum give a set of size 1 and Maximum is checked, while Maximum
            // and Sum give size 2 and nothing is checked.
            action->setChecked(aggregations.size() == 1 && *aggregations.begin() == name);
            // guard is captured by reference. It lives until this method returns, which is after
            // exec, when these actions can fire.
            connect(action, &QAction::triggered, this, [this, text, &guard] {
                if (guard.stands()) onMenuChangedAggregation(text);
            });
            // The empty name, which stands for no operator, is set apart from the real ones.
            if (name.empty()) aggregation->addSeparator();
        }

        QMenu* defuzzifier = menu.addMenu(tr("defuzzifier"));
        for (const std::string& name : factories->defuzzifier()->available()) {
            const QString text = QString::fromStdString(name);
            // Integral defuzzifiers above, weighted ones below.
            if (name == weighted) defuzzifier->addSeparator();
            QAction* action = defuzzifier->addAction(text);
            action->setCheckable(true);
            action->setChecked(defuzzifiers.size() == 1 && *defuzzifiers.begin() == name);
            connect(action, &QAction::triggered, this, [this, text, &guard] {
                if (guard.stands()) onMenuChangedDefuzzifier(text);
            });
            if (name.empty()) defuzzifier->addSeparator();
        }
    }
    menu.addSeparator();
    menu.addAction(tr("Ovinta Language..."));
    // With no views every entry is disabled, and disabling a submenu's own action disables its
    // entries too.
    for (QAction* action : menu.actions()) action->setEnabled(any);

    const QAction* chosen = menu.exec(QCursor::pos() + QPoint(1, 0));
    if (chosen == nullptr || !guard.stands()) return;
    const QString text = chosen->text();
    // Copied, since a view's handlers may change _views while the loop runs.
    const std::vector<VariableController*> views = _views;
    if (text == tr("minimize") || text == tr("maximize")) {
        for (VariableController* view : views) view->maximizeVariable(text == tr("maximize"));
    } else if (text == tr("enable") || text == tr("disable")) {
        for (VariableController* view : views) view->enableVariable(text == tr("enable"));
    } else if (text == tr("values to minimum") || text == tr("values to mean") || text == tr("values to maximum")) {
        for (VariableController* view : views) {
            const ov::Variable* variable = view->variable();
            if (variable == nullptr) continue;
            double value = variable->getMinimum();
            if (text == tr("values to mean")) {
                // For example, a range of 0 to 1 gives 0.5. The value goes into each view's value
                // box rather than into the variable.
                value = (variable->getMinimum() + variable->getMaximum()) / 2.0;
            } else if (text == tr("values to maximum")) {
                value = variable->getMaximum();
            }
            view->valueBox()->setValue(value);
        }
    } else if (text == tr("Ovinta Language...")) {
        // The engine may be gone even though the guard still stands.
        if (_engine == nullptr) return;
        if (_kind == Input) {
            ImEx::showOvl(this, _engine->inputVariables());
        } else {
            ImEx::showOvl(this, _engine->outputVariables());
        }
    }
}

void Variables::onMenuChangedAggregation(const QString& aggregation) {
    // Aggregation and defuzzifier exist only for outputs. Each view then selects the entry in its
    // own combo.
    if (_kind != Output) return;
    const std::vector<VariableController*> views = _views;
    for (VariableController* view : views) view->onMenuChangeAggregation(aggregation);
}

void Variables::onMenuChangedDefuzzifier(const QString& defuzzifier) {
    if (_kind != Output) return;
    const std::vector<VariableController*> views = _views;
    for (VariableController* view : views) view->onMenuChangeDefuzzifier(defuzzifier);
}

void Variables::onClickAdd() {
    // Nothing to add to before an engine is bound.
    if (_engine == nullptr) return;
    const double inf = std::numeric_limits<double>::infinity();
    std::unique_ptr<ov::Variable> variable;
    if (_kind == Input) {
        // The new variable gets an empty name. setRange below then narrows it to 0 to 1 with its
        // value at 0.
        variable = std::make_unique<ov::InputVariable>("", -inf, inf);
    } else {
        variable = std::make_unique<ov::OutputVariable>("", -inf, inf);
    }
    variable->setRange(0.0, 1.0);
    variable->setValue(variable->getMinimum());

    const LoopGuard guard(this);
    // Modal over the main window. The editor works on its own clone, and variable here is only
    // read.
    VariableEditor editor(Operation::mainWindowOf(this));
    editor.edit(variable.get(), _engine);
    // A variable written for an engine that was replaced meanwhile does not belong to the new one.
    if (editor.exec() != QDialog::Accepted || !guard.stands()) return;

    // takeVariable returns a new object, so this variable is a different one from the one given to
    // edit.
    std::unique_ptr<ov::Variable> edited(editor.takeVariable());
    ov::Variable* added = edited.get();
    auto* input = dynamic_cast<ov::InputVariable*>(added);
    auto* output = dynamic_cast<ov::OutputVariable*>(added);
    // The clone must be of this panel's kind. Otherwise the exception is thrown and edited deletes
    // the clone on unwinding.
    if (_kind == Input && input != nullptr) {
        _engine->addInputVariable(input);
    } else if (_kind == Output && output != nullptr) {
        _engine->addOutputVariable(output);
    } else {
        throw ov::Exception("Expected " + kindName().toStdString() + "Variable, but received: " +
                                (added != nullptr ? added->toString() : std::string("null")),
                            OV_AT("src/Variables", "ovqt::Variables::onClickAdd"));
    }
    // Released only once the engine holds the variable, so the throw above cannot leak it.
    edited.release();

    // The engine is refreshed before the view is bound to the new variable.
    Operation::refreshEngine(_engine);
    addController(added);
    // Through the connection made in the constructor, the buttons are updated before other
    // listeners run.
    emit changedVariable();
}

void Variables::onClickEdit() {
    if (_views.empty() || _engine == nullptr) return;
    if (_views.size() == 1) {
        // With one variable there is no list to choose from: its view's editor opens directly.
        _views.front()->onRequestEdit();
        return;
    }

    ItemBox box(Operation::mainWindowOf(this));
    box.setUpEditAndSort(tr("Edit %1 Variables").arg(kindName()),
                         tr("Select the variables to edit.\nUse drag and drop to sort them."));
    if (_kind == Input) {
        box.loadItems(_engine->inputVariables());
    } else {
        box.loadItems(_engine->outputVariables());
    }
    const LoopGuard guard(this);
    box.exec();
    const int result = box.result();
    // Yes sorts the variables and then edits the selected ones. YesToAll only sorts them.
    if (result != QDialogButtonBox::Yes && result != QDialogButtonBox::YesToAll) return;
    // The engine was replaced while the box was open: its rows name variables that are gone.
    if (!guard.stands()) return;

    if (_kind == Input) {
        // Reorders the engine's own list as the rows were dragged.
        box.sortItems(_engine->inputVariables());
    } else {
        box.sortItems(_engine->outputVariables());
    }
    // The views stay in place and show the variables in their new order.
    const std::vector<ov::Variable*> variables = engineVariables();
    const std::vector<VariableController*> views = _views;
    for (std::size_t i = 0; i < views.size() && i < variables.size(); ++i) {
        // Each view is rebound to the variable now at its position, keeping _views parallel to the
        // engine.
        views[i]->setVariable(variables[i], _engine);
    }

    if (result == QDialogButtonBox::Yes) {
        std::vector<VariableController*> selected;
        for (std::size_t row : box.selectedRows()) {
            // A row past the last view is skipped.
            if (row < views.size()) selected.push_back(views[row]);
        }
        // An engine replaced while one editor is open takes the other views with it.
        for (VariableController* view : selected) {
            if (!guard.stands()) return;
            view->onRequestEdit();
        }
        if (!guard.stands()) return;
    }
    emit changedVariable();
}

void Variables::onClickRemove() {
    if (_views.empty() || _engine == nullptr) return;
    QWidget* parent = Operation::mainWindowOf(this);

    if (_views.size() == 1) {
        const ov::OvlExporter exporter("  ", "\n");
        // With one view, position 0 is the variable asked about.
        const std::string text = _kind == Input ? exporter.toString(_engine->getInputVariable(0))
                                                : exporter.toString(_engine->getOutputVariable(0));
        const LoopGuard guard(this);
        const int answer = MessageBox::warning(
            parent, tr("Remove %1 Variable").arg(kindName()),
            Operation::preformatted(tr("Do you want to remove the following variable?")), QString::fromStdString(text),
            QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
        // The question was about a variable of an engine that may have been replaced meanwhile.
        if (answer == QDialogButtonBox::Yes && guard.stands()) removeAt({0});
        return;
    }

    ItemBox box(parent);
    box.setUpRemove(tr("Remove %1 Variables").arg(kindName()),
                    Operation::preformatted(tr("Select the variables to remove.")));
    if (_kind == Input) {
        box.loadItems(_engine->inputVariables());
    } else {
        box.loadItems(_engine->outputVariables());
    }
    const LoopGuard guard(this);
    box.exec();
    if (box.result() != QDialogButtonBox::Ok || !guard.stands()) return;

    const std::vector<std::size_t> rows = box.selectedRows();
    // Reversed so that, for rows in ascending order such as 1 and 3, position 3 goes before 1 and
    // 1 still names the same view.
    removeAt(std::vector<std::size_t>(rows.rbegin(), rows.rend()));
}

void Variables::removeAt(const std::vector<std::size_t>& positions) {
    std::vector<std::pair<VariableController*, ov::Variable*>> removed;
    for (std::size_t position : positions) {
        // From the last position to the first, so the remaining positions of views and variables stay aligned.
        if (position >= _views.size()) continue;
        VariableController* view = _views[position];
        _views.erase(_views.begin() + static_cast<std::ptrdiff_t>(position));
        // Taken out of the layout and hidden now, but deleted only later through disposeLater.
        if (QLayout* layout = _ui->container->layout()) layout->removeWidget(view);
        view->hide();
        disconnect(view, nullptr, this, nullptr);
        ov::Variable* variable = nullptr;
        // Null when the engine has no variable at that position. The view is still disposed of.
        if (_kind == Input && position < _engine->numberOfInputVariables()) {
            variable = _engine->removeInputVariable(position);
        } else if (_kind == Output && position < _engine->numberOfOutputVariables()) {
            variable = _engine->removeOutputVariable(position);
        }
        removed.emplace_back(view, variable);
    }
    // With nothing removed there is no refresh and no signal.
    if (removed.empty()) return;

    Operation::refreshEngine(_engine);
    emit changedVariable();
    // The evaluation above already ran without them; a view may be inside one of its own handlers, so it goes
    // with the event loop, and its variable after it.
    for (const auto& entry : removed) disposeLater(entry.first, entry.second, this);
}

}  // namespace ovqt
