/*
 * Models a bump built as the absolute difference of two logistic curves, scaled by the height. One
 * curve is centred at left with slope rising, the other at right with slope falling. configure and
 * parameters use the order left, rising, falling, right, then an optional height.
 */
#include "ov/term/SigmoidDifference.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

SigmoidDifference::SigmoidDifference(const std::string& name, scalar left, scalar rising, scalar falling, scalar right,
                                     scalar height)
    : Term(name, height), _left(left), _rising(rising), _falling(falling), _right(right) {}

SigmoidDifference::~SigmoidDifference() = default;

std::string SigmoidDifference::className() const { return "SigmoidDifference"; }

std::string SigmoidDifference::parameters() const {
    return detail::parameterText({_left, _rising, _falling, _right}, getHeight());
}

void SigmoidDifference::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 4;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/SigmoidDifference", "ov::SigmoidDifference::configure"));
    setLeft(Operation::toScalar(values[0]));
    setRising(Operation::toScalar(values[1]));
    setFalling(Operation::toScalar(values[2]));
    setRight(Operation::toScalar(values[3]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity SigmoidDifference::complexity() const {
    Complexity result;
    result.comparison(1).arithmetic(10).function(3);
    return result;
}

scalar SigmoidDifference::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    const scalar a = 1.0 / (1.0 + std::exp(-((x - _left) * _rising)));
    const scalar b = 1.0 / (1.0 + std::exp(-((x - _right) * _falling)));
    // The absolute value keeps the result non-negative whichever curve is larger. With left 2,
    // right 8 and steep positive slopes, x = 5 gives a near 1 and b near 0, so the result is about
    // the full height.
    return std::abs(a - b) * getHeight();
}

// The caller owns the returned copy.
SigmoidDifference* SigmoidDifference::clone() const { return new SigmoidDifference(*this); }

void SigmoidDifference::setLeft(scalar left) { _left = left; }

scalar SigmoidDifference::getLeft() const { return _left; }

void SigmoidDifference::setRising(scalar rising) { _rising = rising; }

scalar SigmoidDifference::getRising() const { return _rising; }

void SigmoidDifference::setFalling(scalar falling) { _falling = falling; }

scalar SigmoidDifference::getFalling() const { return _falling; }

void SigmoidDifference::setRight(scalar right) { _right = right; }

scalar SigmoidDifference::getRight() const { return _right; }

Term* SigmoidDifference::constructor() { return new SigmoidDifference; }

}  // namespace ov
