// The term editor's menus that insert variables, operators and functions into the formula of a Function term.
#include "TermEditor.h"

#include "VariableController.h"

#include "ov/Engine.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/FunctionFactory.h"
#include "ov/term/Function.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace ovqt {

namespace {

// Shows the name, a tab and the description; the text to insert rides in the action's data, which
// runMenu reads back when the entry is chosen.
void addEntry(QMenu* menu, const ov::Function::Element* element, const QString& insert) {
    QAction* action = menu->addAction(QString::fromStdString(element->name + "\t" + element->description));
    action->setData(insert);
}

QString call(const ov::Function::Element* element) {
    // Placeholders follow the arity: arity 1 gives "name(X)", any other arity "name(X,Y)", so
    // "atan2" gives "atan2(X,Y)".
    return QString::fromStdString(element->name) + (element->arity == 1 ? "(X)" : "(X,Y)");
}

void addTitle(QMenu* menu, const QString& text) {
    // A disabled bold entry serves as a heading; it carries no data, so it can never insert
    // anything.
    QAction* title = menu->addAction(text);
    title->setEnabled(false);
    QFont font = title->font();
    font.setWeight(QFont::Bold);
    title->setFont(font);
}

void addVariable(QMenu* menu, const std::string& name) {
    QAction* action = menu->addAction(QString::fromStdString(name));
    // The name is both the entry's text and its data, so choosing it inserts the name itself.
    action->setData(action->text());
}

}  // namespace

std::unique_ptr<QMenu> TermEditor::createFunctionsMenu() const {
    const ov::FunctionFactory* factory = ov::FactoryManager::instance()->function();
    const std::vector<std::string> trigonometric = {"acos", "acosh", "asin", "asinh", "atan", "atan2", "atanh",
                                                    "cos",  "cosh",  "sin",  "sinh",  "tan",  "tanh"};
    const std::vector<std::string> relational = {"eq", "ge", "gt", "le", "lt", "neq"};
    // Three groups, in the order of the submenus: trigonometric, relational and all other
    // functions.
    std::vector<std::string> groups[3];
    for (const std::string& name : trigonometric) {
        // Only names the factory knows get an entry, so a listed name it lacks leaves no empty
        // row.
        if (factory->getObject(name) != nullptr) groups[0].push_back(name);
    }
    for (const std::string& name : relational) {
        if (factory->getObject(name) != nullptr) groups[1].push_back(name);
    }
    // Every available function in neither list falls to "Others"; a listed name the factory lacks
    // appears nowhere.
    for (const std::string& name : factory->availableFunctions()) {
        if (std::find(trigonometric.begin(), trigonometric.end(), name) == trigonometric.end() &&
            std::find(relational.begin(), relational.end(), name) == relational.end()) {
            groups[2].push_back(name);
        }
    }

    auto menu = std::make_unique<QMenu>();
    const char* titles[] = {"Trigonometric", "Relational", "Others"};
    for (int g = 0; g < 3; ++g) {
        QMenu* submenu = menu->addMenu(tr(titles[g]));
        // Sorted by name, so the order of the lists above does not matter.
        std::sort(groups[g].begin(), groups[g].end());
        for (const std::string& name : groups[g]) {
            const ov::Function::Element* element = factory->getObject(name);
            // The lookup runs again; a name whose element is null is skipped.
            if (element != nullptr) addEntry(submenu, element, call(element));
        }
    }
    return menu;
}

std::unique_ptr<QMenu> TermEditor::createOperatorsMenu() const {
    const ov::FunctionFactory* factory = ov::FactoryManager::instance()->function();
    std::vector<const ov::Function::Element*> operators;
    for (const std::string& name : factory->availableOperators()) {
        // Operator names that getObject does not resolve are dropped before sorting.
        if (const ov::Function::Element* element = factory->getObject(name)) operators.push_back(element);
    }
    // Tightest first; the description, not the symbol, orders one precedence.
    std::stable_sort(operators.begin(), operators.end(),
                     [](const ov::Function::Element* a, const ov::Function::Element* b) {
                         if (a->precedence != b->precedence) return a->precedence > b->precedence;
                         return a->description < b->description;
                     });
    auto menu = std::make_unique<QMenu>();
    for (std::size_t i = 0; i < operators.size(); ++i) {
        // The list is sorted by precedence, so a separator marks each change: precedences 100,
        // 100, 90 give one separator before the third entry.
        if (i > 0 && operators[i]->precedence != operators[i - 1]->precedence) menu->addSeparator();
        // Operators insert their bare name, without placeholders.
        addEntry(menu.get(), operators[i], QString::fromStdString(operators[i]->name));
    }
    return menu;
}

std::unique_ptr<QMenu> TermEditor::createVariablesMenu() const {
    auto menu = std::make_unique<QMenu>();
    addTitle(menu.get(), tr("Variables"));
    // "x" always heads the menu, apart from the engine's variables.
    addVariable(menu.get(), "x");
    menu->addSeparator();
    // Without a view or engine, the headings appear with nothing under them.
    const ov::Engine* engine = _view != nullptr ? _view->engine() : nullptr;
    addTitle(menu.get(), tr("Input Variables"));
    if (engine != nullptr) {
        for (const ov::InputVariable* input : engine->inputVariables()) addVariable(menu.get(), input->getName());
    }
    menu->addSeparator();
    addTitle(menu.get(), tr("Output Variables"));
    if (engine != nullptr) {
        for (const ov::OutputVariable* output : engine->outputVariables()) addVariable(menu.get(), output->getName());
    }
    return menu;
}

void TermEditor::insertIntoFormula(const QString& text) {
    QPlainTextEdit* editor = formulaEditor();
    // Without a formula editor the chosen text is dropped.
    if (editor == nullptr) return;
    // Replaces a selection; the editor's change handler reloads the formula.
    editor->insertPlainText(text);
    // Focus returns to the editor, so typing goes on after the insertion.
    editor->setFocus(Qt::OtherFocusReason);
}

void TermEditor::runMenu(const std::unique_ptr<QMenu>& menu) {
    // The menu runs an event loop of its own, in which the panel may go away.
    const QPointer<TermEditor> self(this);
    // exec blocks until the menu closes and gives null when nothing was chosen; the menu opens one
    // pixel right of the cursor.
    const QAction* chosen = menu->exec(QCursor::pos() + QPoint(1, 0));
    // Headings and other entries without data insert nothing, and nothing is inserted once the
    // editor is gone.
    if (self && chosen != nullptr && chosen->data().isValid()) insertIntoFormula(chosen->data().toString());
}

// Each click builds a fresh menu that reflects the current engine and factory; it is destroyed
// when runMenu returns.
void TermEditor::onClickFunctionVariables() { runMenu(createVariablesMenu()); }

void TermEditor::onClickFunctionOperators() { runMenu(createOperatorsMenu()); }

void TermEditor::onClickFunctionFunctions() { runMenu(createFunctionsMenu()); }

}  // namespace ovqt
