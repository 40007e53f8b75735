// The dialog that edits one whole input or output variable on a clone, with a live view of the clone, and
// hands the clone to its caller, who decides what to do with it.
#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QEvent;
class QObject;
class QShowEvent;

namespace ov {
class Engine;
class InputVariable;
class OutputVariable;
class Variable;
}  // namespace ov

namespace Ui {
class VariableEditor;
}

namespace ovqt {

class ScalarSpinBox;
class VariableController;

class VariableEditor : public QDialog {
    Q_OBJECT
public:
    // A modal dialog titled "Editor" with nothing to edit until edit is called.
    explicit VariableEditor(QWidget* parent = nullptr);
    // Deletes the term editor, the view and the clone still held.
    ~VariableEditor() override;

    // Edits a clone of the variable, which is only read; the engine is not owned and is handed to the view.
    // Shows the dialog; a second call replaces the clone, the view and the term editor.
    void edit(ov::Variable* variable, ov::Engine* engine);
    // Hands the clone over (the caller owns it; null when none is held): an input at its minimum, an output
    // with value and previous value NaN. The editor holds nothing afterwards.
    ov::Variable* takeVariable();

    // The clone being edited, still owned by the editor; null before edit and after takeVariable.
    ov::Variable* variable() const;
    ov::InputVariable* inputVariable() const;
    ov::OutputVariable* outputVariable() const;
    ov::Engine* engine() const;
    // The live view of the clone, null before edit.
    VariableController* variableController() const;
    // The widget below the view that edits the clone's terms, null when none was made.
    QWidget* termEditor() const;
    ScalarSpinBox* defaultValueBox() const;

    // Callbacks for CallbackFilter. returnKeyFilter consumes Return and Enter, so they never press a dialog's
    // default button, and hands every other event to the watched object's own eventFilter. toolTipFilter
    // shows the clone's OVL text over the editor's name and description labels and never consumes.
    static bool returnKeyFilter(QObject* watched, QEvent* event, QWidget* context);
    static bool toolTipFilter(QObject* watched, QEvent* event, QWidget* context);

public slots:
    void onChangeName(const QString& text);
    void onChangeDescription(const QString& text);
    void onChangeEnabled(bool enabled);
    void onChangeDefaultValue(double value);
    void onChangeLockRange();
    void onChangeLockPrevious();
    void onChangeAggregation(int index);
    void onChangeDefuzzifier(int index);
    void onChangeResolution(int value);
    // Runs after every change of the view type: the graph's terms become selectable and open in the term
    // editor, and the over-time view is never offered, since the clone is not evaluated over time.
    void onChangeView();
    void onClickOvl();

protected:
    void showEvent(QShowEvent* event) override;

    // The term editor: edit calls createTermEditor with the new view before binding it (a TermEditor on that
    // view by default) and termEditorBound after, where the term editor sets its buttons; a term picked on the
    // graph goes to editTerm (-1 for none). The widget returned (null: no term editor) goes below the view, is
    // owned by the editor and is replaced together with the view.
    virtual QWidget* createTermEditor(VariableController* view);
    virtual void termEditorBound(QWidget* termEditor);
    virtual void editTerm(int index);

private:
    // Every combo box and check box from the clone without a signal, so an unchanged clone stays itself;
    // name and default value pass their slots, which normalise them.
    void loadWidgets();

    std::unique_ptr<ov::Variable> _variable;
    ov::InputVariable* _inputVariable = nullptr;
    ov::OutputVariable* _outputVariable = nullptr;
    ov::Engine* _engine = nullptr;
    // Declared in this order so that the term editor dies before the view it edits, and both before the clone.
    std::unique_ptr<VariableController> _view;
    std::unique_ptr<QWidget> _termEditor;
    ScalarSpinBox* _defaultValueBox = nullptr;
    std::unique_ptr<Ui::VariableEditor> _ui;
};

}  // namespace ovqt
