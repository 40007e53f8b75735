/*
 * Computes a step membership: the full height on one side of start and zero on the other. Whether
 * direction lies above or below start picks the side, and a direction equal to start gives zero
 * everywhere. configure reads start and direction, and a third value when present sets the height.
 */
#include "ov/term/Binary.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Binary::Binary(const std::string& name, scalar start, scalar direction, scalar height)
    : Term(name, height), _start(start), _direction(direction) {}

Binary::~Binary() = default;

std::string Binary::className() const { return "Binary"; }

std::string Binary::parameters() const { return detail::parameterText({_start, _direction}, getHeight()); }

void Binary::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/Binary", "ov::Binary::configure"));
    setStart(Operation::toScalar(values[0]));
    setDirection(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Binary::complexity() const {
    Complexity result;
    result.comparison(5).arithmetic(1).function(0);
    return result;
}

scalar Binary::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    // Example: with start 5 and direction 10, an x of 5 (within the tolerance) or more gives h and
    // an x of 4 gives 0. With direction 0 instead, x of 5 or less gives h.
    if (_direction > _start && Operation::isGE(x, _start, tolerance)) return h;
    if (_direction < _start && Operation::isLE(x, _start, tolerance)) return h;
    // Multiplying rather than returning 0 makes a NaN or infinite height give NaN here.
    return h * 0.0;
}

Binary* Binary::clone() const { return new Binary(*this); }

void Binary::setStart(scalar start) { _start = start; }

scalar Binary::getStart() const { return _start; }

void Binary::setDirection(scalar direction) { _direction = direction; }

scalar Binary::getDirection() const { return _direction; }

// The three cases match the branches of membership: Zero is exactly the case where membership is
// zero everywhere.
Binary::Direction Binary::directionType() const {
    if (_direction > _start) return Positive;
    if (_direction < _start) return Negative;
    return Zero;
}

Term* Binary::constructor() { return new Binary; }

}  // namespace ov
