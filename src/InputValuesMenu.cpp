/*
 * Builds a menu of compact variable views, one for each engine input the caller does not vary, so
 * the inputs held fixed can be seen from a menu; every view and action is parented to the menu.
 */
#include "InputValuesMenu.h"

#include "ScalarSpinBox.h"
#include "VariableController.h"

#include "ov/Engine.h"
#include "ov/variable/InputVariable.h"

#include <QWidgetAction>

namespace ovqt {

std::unique_ptr<QMenu> inputValuesMenu(ov::Engine* engine, const std::function<bool(std::size_t)>& varied) {
    auto menu = std::make_unique<QMenu>();
    for (std::size_t k = 0; k < engine->numberOfInputVariables(); ++k) {
        if (varied(k)) continue;
        ov::InputVariable* input = engine->getInputVariable(k);
        // The value is read before the controller is bound to the input and is written back into
        // its value box once the range boxes are locked.
        const double value = input->getValue();
        auto* controller = new VariableController(menu.get());
        controller->setPreview(false);
        controller->setVariable(input, engine);
        controller->maximizeVariable(false);
        // findChild gives null for a name the controller lacks, so a missing button is skipped
        // rather than hidden.
        for (const char* name : {"btn_minmax", "btn_actions", "btn_options"})
            if (auto* button = controller->findChild<QWidget*>(name)) button->hide();
        controller->minimumBox()->setEnabled(false);
        controller->maximumBox()->setEnabled(false);
        controller->valueBox()->setValue(value);
        auto* action = new QWidgetAction(menu.get());
        action->setDefaultWidget(controller);
        menu->addAction(action);
    }
    // This covers both an engine with no inputs and one whose inputs are all varied.
    if (menu->actions().isEmpty()) menu->addAction("(empty)")->setEnabled(false);
    return menu;
}

}  // namespace ovqt
