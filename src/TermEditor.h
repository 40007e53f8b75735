// The panel under the variable editor's view that edits the terms of the view's variable: type, name, height
// and parameters of the picked term, copies of it spread over the range, removing and sorting. Every change goes
// straight into the variable, and the panel redraws the view itself; it emits no signals.
#pragma once

#include "ov/ov.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QButtonGroup;
class QHBoxLayout;
class QMenu;
class QPlainTextEdit;

namespace ov {
class Term;
class Variable;
}  // namespace ov

namespace Ui {
class TermEditor;
}

namespace ovqt {

class VariableController;

class TermEditor : public QWidget {
    Q_OBJECT
public:
    // Where the defaults of a newly typed term are drawn from.
    struct Extent {
        ov::scalar start;
        ov::scalar end;
        ov::scalar height;
    };

    explicit TermEditor(QWidget* parent = nullptr);
    // Frees only its own lists: the terms it made, copies included, belong to the variable.
    ~TermEditor() override;

    // The view whose variable and engine are edited; not owned. Stores the pointer only.
    void setVariableController(VariableController* view);
    VariableController* variableController() const;

    int editedTermIndex() const;
    bool isEditing() const;
    Extent extent() const;
    // The editors of the edited term in parameter order: one box per value, the formula editor of a Function,
    // or the points editor with the x and y boxes of a Discrete term. They belong to frm_container.
    const QList<QWidget*>& parameterEditors() const;
    // The copies now in the variable, in the order made; the variable owns them.
    const std::vector<ov::Term*>& copies() const;

    // Visible and enabled states after the term combo and the variable's number of terms.
    void updateButtons();
    // Remembers the term's extent and height (null: the middle half of the range, height 1); the open-ended kinds
    // give their height only, the function kinds nothing; a degenerate extent becomes [0, 1].
    void storeExtent(const ov::Term* term);
    // Moves the term's defining points by x and returns its reference point; 0 only measures.
    ov::scalar shiftTerm(ov::Term* term, ov::scalar x) const;
    // The separation of each distribution mode, written into the separation box without its signal.
    void separationSymmetric();
    void separationToRange();
    void separationToNextTerm();
    // Clones the edited term as often as the copies box says, named and moved, into the variable.
    void createCopies();

    // The insert menus of the formula editor, without parent; each entry's data is the text it inserts.
    std::unique_ptr<QMenu> createVariablesMenu() const;
    std::unique_ptr<QMenu> createOperatorsMenu() const;
    std::unique_ptr<QMenu> createFunctionsMenu() const;
    // Inserts at the formula editor's cursor, over any selection, and focuses it; nothing without one.
    void insertIntoFormula(const QString& text);

public slots:
    void editTerm(int termIndex);
    void onChangeTerm(int index);
    void onChangeName(const QString& name);
    void onChangeValue(double value);
    void onChangeHeight(double value);
    void onChangeDiscrete();
    void onChangeDiscreteValue();
    void onClickDiscreteInsert();
    void onChangeFunction();
    void onClickFunctionVariables();
    void onClickFunctionOperators();
    void onClickFunctionFunctions();
    void onFlipTerm();
    void onClickDone();
    void onToggleSortTerms(bool toggled);
    void onClickDuplicate();
    void onClickSort();
    void onClickRemove();
    void updateCopies();
    void onCheckAutomaticNames();
    void onFlipDirection();

private:
    ov::Variable* variable() const;
    // The edited term, null while editedTermIndex lies outside the term list.
    ov::Term* editedTerm() const;
    void createParameterEditors(ov::Term* term, bool useDefaults, Extent extent);
    void createDiscreteEditors(QHBoxLayout* layout, const QString& points, ov::scalar height);
    void createFormulaEditor(QHBoxLayout* layout, const QString& formula);
    void addHeightEditor(QWidget* row, ov::scalar height);
    void clearContainer();
    void reset();
    // Takes the copies out of the variable and deletes them.
    void removeCopies();
    void hideCopies();
    // Offers the views the terms allow, never over time; switches to the default view when the current one is
    // gone and says so in a tool tip under the anchor.
    void adjustViews(QWidget* anchor);
    void runMenu(const std::unique_ptr<QMenu>& menu);
    QPlainTextEdit* formulaEditor() const;
    QPlainTextEdit* pointsEditor() const;
    void markError(QWidget* editor, bool error);

    VariableController* _view = nullptr;
    int _editedTermIndex = -1;
    bool _editing = false;
    Extent _extent;
    QList<QWidget*> _parameterEditors;
    std::vector<ov::Term*> _copies;
    QButtonGroup* _modes = nullptr;
    std::unique_ptr<Ui::TermEditor> _ui;
};

}  // namespace ovqt
