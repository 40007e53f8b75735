#include "EngineController.h"

#include "Operation.h"

#include "ov/variable/InputVariable.h"

#include <QSignalBlocker>

namespace ovqt {

EngineController::EngineController(QWidget* parent) : QWidget(parent), _engine("") {}

EngineController::~EngineController() = default;

void EngineController::createWidgets() {
    connect(this, &EngineController::afterChangeEngine, this, &EngineController::processEngine);
}

ov::Engine* EngineController::engine() { return &_engine; }

void EngineController::setEngine(const ov::Engine* engine) {
    emit beforeChangeEngine();
    {
        const QSignalBlocker blocker(this);
        _engine = *engine;
        // Every input starts at the minimum of its range, as its view would set it.
        for (ov::InputVariable* input : _engine.inputVariables()) {
            if (input) input->setValue(input->getMinimum());
        }
    }
    emit afterChangeEngine();
}

void EngineController::updateButtons() {}

void EngineController::processEngine() {
    try {
        _engine.process();
    } catch (const std::exception&) {
        // An engine that is not ready yet shows no outputs; the views report their own errors.
    }
}

void EngineController::repaintEngine() {}

void EngineController::onChangeEngine() {
    Operation::refreshEngine(&_engine);
    emit afterChangeEngine();
}

}  // namespace ovqt
