/*
 * Computes a raised-cosine membership: zero outside center ± width/2, and (cos(2 pi (x - center) /
 * width) + 1) / 2 times the height inside. It peaks at the center and reaches zero at both edges.
 * configure reads center and width, and a third value when present sets the height.
 */
#include "ov/term/Cosine.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Cosine::Cosine(const std::string& name, scalar center, scalar width, scalar height)
    : Term(name, height), _center(center), _width(width) {}

Cosine::~Cosine() = default;

std::string Cosine::className() const { return "Cosine"; }

std::string Cosine::parameters() const { return detail::parameterText({_center, _width}, getHeight()); }

void Cosine::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/Cosine", "ov::Cosine::configure"));
    setCenter(Operation::toScalar(values[0]));
    setWidth(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Cosine::complexity() const {
    Complexity result;
    result.comparison(3).arithmetic(12).function(2);
    return result;
}

scalar Cosine::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    // With the tolerance, x just past an edge still counts as inside, where the formula gives
    // almost zero anyway.
    if (Operation::isLt(x, _center - _width * 0.5, tolerance) ||
        Operation::isGt(x, _center + _width * 0.5, tolerance)) {
        return h * 0.0;
    }
    // Pi is computed as 4 * atan(1). Example: with center 0, width 4 and x = 1, the cosine of pi *
    // 0.5 * 1 is 0, so the result is 0.5 h.
    const scalar pi = 4.0 * std::atan(1.0);
    return (std::cos(pi * (2.0 / _width) * (x - _center)) + 1.0) * 0.5 * h;
}

Cosine* Cosine::clone() const { return new Cosine(*this); }

void Cosine::setCenter(scalar center) { _center = center; }

scalar Cosine::getCenter() const { return _center; }

void Cosine::setWidth(scalar width) { _width = width; }

scalar Cosine::getWidth() const { return _width; }

Term* Cosine::constructor() { return new Cosine; }

}  // namespace ov
