// The central widget of the main window: it owns the working engine, evaluates it and shows it.
#pragma once

#include "ov/Engine.h"

#include <QWidget>

namespace ovqt {

class EngineController : public QWidget {
    Q_OBJECT
public:
    explicit EngineController(QWidget* parent = nullptr);
    ~EngineController() override;

    // Builds the views and their connections; called once, right after construction.
    virtual void createWidgets();
    // The working engine, owned here.
    virtual ov::Engine* engine();
    // Copies the engine (not taken over) into the working engine between the change signals.
    virtual void setEngine(const ov::Engine* engine);
    // Lets the panels enable or disable their buttons.
    virtual void updateButtons();

signals:
    void beforeChangeEngine();
    void afterChangeEngine();

public slots:
    // Evaluates the working engine and redraws every view.
    virtual void processEngine();
    // Rebuilds the variable views from the engine.
    virtual void repaintEngine();
    // A change of the engine's structure: refresh, evaluate and tell.
    virtual void onChangeEngine();

private:
    ov::Engine _engine;
};

}  // namespace ovqt
