/*
 * Computes a bell-shaped membership h / (1 + |(x - center) / width|^(2 * slope)). It peaks at the
 * height at the center and is exactly half the height at center ± width for any slope, while the
 * slope sets how steeply it falls. configure reads center, width and slope, and a fourth value
 * when present sets the height.
 */
#include "ov/term/Bell.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Bell::Bell(const std::string& name, scalar center, scalar width, scalar slope, scalar height)
    : Term(name, height), _center(center), _width(width), _slope(slope) {}

Bell::~Bell() = default;

std::string Bell::className() const { return "Bell"; }

std::string Bell::parameters() const { return detail::parameterText({_center, _width, _slope}, getHeight()); }

void Bell::configure(const std::string& parameters) {
    // An empty text leaves every parameter unchanged.
    if (parameters.empty()) return;
    const std::size_t required = 3;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/Bell", "ov::Bell::configure"));
    setCenter(Operation::toScalar(values[0]));
    setWidth(Operation::toScalar(values[1]));
    setSlope(Operation::toScalar(values[2]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Bell::complexity() const {
    Complexity result;
    result.comparison(1).arithmetic(6).function(2);
    return result;
}

scalar Bell::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // Example: with center 0, width 2, slope 1 and x = 4, the term is |4 / 2|^2 = 4, so the result
    // is 1 / 5 = 0.2 times the height.
    return 1.0 / (1.0 + std::pow(std::abs((x - _center) / _width), 2 * _slope)) * getHeight();
}

Bell* Bell::clone() const { return new Bell(*this); }

void Bell::setCenter(scalar center) { _center = center; }

scalar Bell::getCenter() const { return _center; }

void Bell::setWidth(scalar width) { _width = width; }

scalar Bell::getWidth() const { return _width; }

void Bell::setSlope(scalar slope) { _slope = slope; }

scalar Bell::getSlope() const { return _slope; }

Term* Bell::constructor() { return new Bell; }

}  // namespace ov
