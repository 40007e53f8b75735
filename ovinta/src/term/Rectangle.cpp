/*
 * Rectangle term described by a start, an end and the height inherited from Term, kept as text by
 * parameters() and configure() in that order.
 */
#include "ov/term/Rectangle.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Rectangle::Rectangle(const std::string& name, scalar start, scalar end, scalar height)
    : Term(name, height), _start(start), _end(end) {}

Rectangle::~Rectangle() = default;

std::string Rectangle::className() const { return "Rectangle"; }

std::string Rectangle::parameters() const { return detail::parameterText({_start, _end}, getHeight()); }

void Rectangle::configure(const std::string& parameters) {
    // Empty text leaves the term as it is; a third piece, when given, replaces the height.
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/Rectangle", "ov::Rectangle::configure"));
    setStart(Operation::toScalar(values[0]));
    setEnd(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Rectangle::complexity() const {
    Complexity result;
    // The cost estimate is fixed and does not depend on start or end.
    result.comparison(3).arithmetic(1).function(0);
    return result;
}

// clone() and constructor() both return newly allocated terms that the caller must delete.
Rectangle* Rectangle::clone() const { return new Rectangle(*this); }

void Rectangle::setStart(scalar start) { _start = start; }

scalar Rectangle::getStart() const { return _start; }

void Rectangle::setEnd(scalar end) { _end = end; }

scalar Rectangle::getEnd() const { return _end; }

Term* Rectangle::constructor() { return new Rectangle; }

}  // namespace ov
