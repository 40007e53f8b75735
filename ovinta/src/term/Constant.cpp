#include "ov/term/Constant.h"

#include "ov/Operation.h"

namespace ov {

Constant::Constant(const std::string& name, scalar value) : Term(name, 1.0), _value(value) {}

Constant::~Constant() = default;

std::string Constant::className() const { return "Constant"; }

std::string Constant::parameters() const { return Operation::str(_value); }

void Constant::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    // The whole text must be one number: a height has no meaning for a constant.
    setValue(Operation::toScalar(parameters));
}

Complexity Constant::complexity() const { return Complexity(); }

Constant* Constant::clone() const { return new Constant(*this); }

void Constant::setValue(scalar value) { _value = value; }

scalar Constant::getValue() const { return _value; }

Term* Constant::constructor() { return new Constant; }

}  // namespace ov
