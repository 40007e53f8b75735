/*
 * An input variable whose value is set from outside; on top of the base class it adds a text
 * export and a fuzzified view of the current value.
 */
#include "ov/variable/InputVariable.h"

#include "ov/imex/OvlExporter.h"

namespace ov {

InputVariable::InputVariable(const std::string& name, scalar minimum, scalar maximum)
    : Variable(name, minimum, maximum) {}

InputVariable::~InputVariable() = default;

std::string InputVariable::toString() const { return OvlExporter("  ", "\n").toString(this); }

InputVariable* InputVariable::clone() const { return new InputVariable(*this); }

// Lists each term's membership of the current value as degree/name items joined by signs.
std::string InputVariable::fuzzyInputValue() const { return fuzzify(getValue()); }

}  // namespace ov
