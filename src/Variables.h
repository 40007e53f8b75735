// The panel of the engine's input or output variables: one variable view per variable, in engine order, with
// a title row of actions on all of them and commands to add, edit, sort and remove variables.
#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QEvent;
class QLayout;
class QObject;

namespace ov {
class Engine;
class Variable;
}  // namespace ov

namespace Ui {
class ElementContainer;
}

namespace ovqt {

class VariableController;

class Variables : public QWidget {
    Q_OBJECT
public:
    enum Kind { Input = 0, Output = 1 };

    // An unbound panel of input (0) or output (1) variables; the kind never changes.
    Variables(int kind, QWidget* parent = nullptr);
    ~Variables() override;

    int kind() const;
    ov::Engine* engine() const;

    // Binds the engine (not owned; null binds nothing) and makes one view per variable of the panel's kind,
    // each variable set to its minimum. Views of an earlier binding are cleared first.
    void setEngine(ov::Engine* engine);
    // Drops the container's layout and every view; the views are deleted by the event loop, so this may run
    // from a view's own handler. The engine pointer stays.
    void clear();
    // The views, in engine order.
    std::vector<VariableController*> controllers() const;
    // Makes, binds and appends the view of a variable of the bound engine (not owned); sets the variable to
    // its minimum first and relays the view's signals from then on.
    VariableController* addController(ov::Variable* variable);

    // The tool tip of the title label: the panel's variables as escaped OVL, set on the panel itself so that
    // Qt shows it when the label passes the request on. Never consumes the event.
    static bool tooltipRequest(QObject* watched, QEvent* event, QWidget* owner);

signals:
    // An input value was changed by the user (input panel only).
    void valueChanged();
    // A variable itself, or the list of variables, changed.
    void changedVariable();

public slots:
    void updateVariables();
    void updateButtons();
    void onClickActions();
    void onClickAdd();
    void onClickEdit();
    void onClickRemove();
    // Selects the entry of that name in the aggregation or defuzzifier box of every output view; the input
    // panel ignores both.
    void onMenuChangedAggregation(const QString& aggregation);
    void onMenuChangedDefuzzifier(const QString& defuzzifier);

private:
    QString kindName() const;
    // The container's layout, made on first use.
    QLayout* containerLayout();
    std::vector<ov::Variable*> engineVariables() const;
    std::string variablesText() const;
    // Takes the views and engine variables at the positions (in descending order) out of panel and engine,
    // refreshes the engine and announces the change; views and variables are deleted afterwards.
    void removeAt(const std::vector<std::size_t>& positions);

    ov::Engine* _engine = nullptr;
    std::vector<VariableController*> _views;
    int _kind;
    std::unique_ptr<Ui::ElementContainer> _ui;
};

}  // namespace ovqt
