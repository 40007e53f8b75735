/*
 * Models a sharp peak at a center that decays exponentially on both sides, its narrowness set by
 * width and its top by the height. parameters and configure use center, width, then an optional
 * height.
 */
#include "ov/term/Spike.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Spike::Spike(const std::string& name, scalar center, scalar width, scalar height)
    : Term(name, height), _center(center), _width(width) {}

Spike::~Spike() = default;

std::string Spike::className() const { return "Spike"; }

std::string Spike::parameters() const { return detail::parameterText({_center, _width}, getHeight()); }

void Spike::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/Spike", "ov::Spike::configure"));
    setCenter(Operation::toScalar(values[0]));
    setWidth(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Spike::complexity() const {
    Complexity result;
    result.comparison(1).arithmetic(4).function(2);
    return result;
}

scalar Spike::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // At the center the result is the height, and at a distance of width/10 it is the height times
    // e⁻¹, about 0.37. A zero width makes the factor infinite, so the center itself gives NaN (0
    // times infinity) and every other x gives 0.
    return std::exp(-std::abs((x - _center) * (10.0 / _width))) * getHeight();
}

Spike* Spike::clone() const { return new Spike(*this); }

void Spike::setCenter(scalar center) { _center = center; }

scalar Spike::getCenter() const { return _center; }

void Spike::setWidth(scalar width) { _width = width; }

scalar Spike::getWidth() const { return _width; }

Term* Spike::constructor() { return new Spike; }

}  // namespace ov
