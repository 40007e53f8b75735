#include "LoopGuard.h"

#include "EngineController.h"

namespace ovqt {

namespace {

EngineController* controllerOf(QObject* object) {
    for (; object != nullptr; object = object->parent()) {
        if (auto* controller = qobject_cast<EngineController*>(object)) return controller;
    }
    return nullptr;
}

}  // namespace

LoopGuard::LoopGuard(QWidget* widget) : _widget(widget) {
    if (EngineController* controller = controllerOf(widget)) {
        _controller = controller;
        _underController = true;
        _generation = controller->generation();
    }
}

bool LoopGuard::stands() const {
    if (_widget.isNull()) return false;
    if (!_underController) return true;
    // The widget may outlive what it showed (a panel, the controller itself): the count tells that it changed.
    const auto* controller = static_cast<const EngineController*>(_controller.data());
    return controller != nullptr && controller->generation() == _generation;
}

}  // namespace ovqt
