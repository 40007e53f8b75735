// The menu of the input values a window holds fixed: one compact, value-only variable view per input that the
// window does not vary, bound to the window's own engine copy.
#pragma once

#include <QMenu>

#include <cstddef>
#include <functional>
#include <memory>

namespace ov {
class Engine;
}

namespace ovqt {

// A view for every input of the engine at which varied(index) is false, in engine order, each showing the
// input's current value with its range locked; "(empty)", disabled, when every input is varied. Owned by the
// caller, the views by the menu.
std::unique_ptr<QMenu> inputValuesMenu(ov::Engine* engine, const std::function<bool(std::size_t)>& varied);

}  // namespace ovqt
