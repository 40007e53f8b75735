/*
 * Models a logistic membership curve set by its inflection point and slope, scaled by the height.
 * membership evaluates the curve, tsukamoto solves it for x at a given degree, and directionType
 * reports the sign of the slope. configure reads inflection and slope, then an optional height, in
 * the same order that parameters writes them.
 */
#include "ov/term/Sigmoid.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Sigmoid::Sigmoid(const std::string& name, scalar inflection, scalar slope, scalar height)
    : Term(name, height), _inflection(inflection), _slope(slope) {}

Sigmoid::~Sigmoid() = default;

std::string Sigmoid::className() const { return "Sigmoid"; }

std::string Sigmoid::parameters() const { return detail::parameterText({_inflection, _slope}, getHeight()); }

void Sigmoid::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/Sigmoid", "ov::Sigmoid::configure"));
    setInflection(Operation::toScalar(values[0]));
    setSlope(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Sigmoid::complexity() const {
    Complexity result;
    result.comparison(1).arithmetic(5).function(1);
    return result;
}

scalar Sigmoid::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // At x equal to the inflection the result is half the height. A positive slope rises with x
    // and a negative one falls.
    return getHeight() / (1.0 + std::exp(-((x - _inflection) * _slope)));
}

scalar Sigmoid::tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const {
    // The curve only reaches 0 and 1 at its ends, which the range stands in for.
    if (Operation::isEq(activationDegree, 1.0)) return Operation::isGE(_slope, 0.0) ? maximum : minimum;
    // A positive or approximately zero slope counts as rising, so degree 0 maps to the minimum and
    // degree 1 to the maximum.
    if (Operation::isEq(activationDegree, 0.0)) return Operation::isGE(_slope, 0.0) ? minimum : maximum;
    // Inverts the unscaled logistic, so the height plays no part here. With inflection 5, slope 2
    // and degree 0.5, the log term is 0 and the result is 5.
    return _inflection - std::log(1.0 / activationDegree - 1.0) / _slope;
}

bool Sigmoid::isMonotonic() const { return true; }

Sigmoid* Sigmoid::clone() const { return new Sigmoid(*this); }

void Sigmoid::setInflection(scalar inflection) { _inflection = inflection; }

scalar Sigmoid::getInflection() const { return _inflection; }

void Sigmoid::setSlope(scalar slope) { _slope = slope; }

scalar Sigmoid::getSlope() const { return _slope; }

Binary::Direction Sigmoid::directionType() const {
    // A non-finite slope, NaN included, counts as Zero, just as a slope of approximately 0 does.
    if (!Operation::isFinite(_slope) || Operation::isEq(_slope, 0.0)) return Binary::Zero;
    if (_slope > 0.0) return Binary::Positive;
    return Binary::Negative;
}

Term* Sigmoid::constructor() { return new Sigmoid; }

}  // namespace ov
