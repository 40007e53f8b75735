/*
 * Ramp term defined by a start point, an end point and an optional height. Because it is monotonic
 * it can be inverted, which tsukamoto() does by mapping an activation degree straight back to a
 * position between start and end.
 */
#include "ov/term/Ramp.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Ramp::Ramp(const std::string& name, scalar start, scalar end, scalar height)
    : Term(name, height), _start(start), _end(end) {}

Ramp::~Ramp() = default;

std::string Ramp::className() const { return "Ramp"; }

std::string Ramp::parameters() const { return detail::parameterText({_start, _end}, getHeight()); }

void Ramp::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/Ramp", "ov::Ramp::configure"));
    setStart(Operation::toScalar(values[0]));
    setEnd(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Ramp::complexity() const {
    Complexity result;
    result.comparison(5).arithmetic(4).function(0);
    return result;
}

scalar Ramp::tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const {
    (void)minimum;
    (void)maximum;
    // The range bounds are not needed because the ramp is inverted directly; example: start 0, end
    // 10 and degree 0.25 give 2.5.
    return _start + activationDegree * (_end - _start);
}

bool Ramp::isMonotonic() const { return true; }

Ramp* Ramp::clone() const { return new Ramp(*this); }

void Ramp::setStart(scalar start) { _start = start; }

scalar Ramp::getStart() const { return _start; }

void Ramp::setEnd(scalar end) { _end = end; }

scalar Ramp::getEnd() const { return _end; }

Binary::Direction Ramp::directionType() const {
    // The sign of end minus start picks the direction: start 5 and end 2 give -3 and Negative,
    // while equal or non-finite ends give Zero.
    const scalar difference = _end - _start;
    if (!Operation::isFinite(difference) || Operation::isEq(difference, 0.0)) return Binary::Zero;
    if (difference > 0.0) return Binary::Positive;
    return Binary::Negative;
}

Term* Ramp::constructor() { return new Ramp; }

}  // namespace ov
