/*
 * Models a bump built as the product of two logistic curves, scaled by the height. One curve is
 * centred at left with slope rising, the other at right with slope falling. configure and
 * parameters share the order left, rising, falling, right, then an optional height.
 */
#include "ov/term/SigmoidProduct.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

SigmoidProduct::SigmoidProduct(const std::string& name, scalar left, scalar rising, scalar falling, scalar right,
                               scalar height)
    : Term(name, height), _left(left), _rising(rising), _falling(falling), _right(right) {}

SigmoidProduct::~SigmoidProduct() = default;

std::string SigmoidProduct::className() const { return "SigmoidProduct"; }

std::string SigmoidProduct::parameters() const {
    return detail::parameterText({_left, _rising, _falling, _right}, getHeight());
}

void SigmoidProduct::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 4;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/SigmoidProduct", "ov::SigmoidProduct::configure"));
    setLeft(Operation::toScalar(values[0]));
    setRising(Operation::toScalar(values[1]));
    setFalling(Operation::toScalar(values[2]));
    setRight(Operation::toScalar(values[3]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity SigmoidProduct::complexity() const {
    Complexity result;
    result.comparison(1).arithmetic(10).function(2);
    return result;
}

scalar SigmoidProduct::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    const scalar a = 1.0 + std::exp(-((x - _right) * _falling));
    const scalar b = 1.0 + std::exp(-((x - _left) * _rising));
    // Dividing the height once by the product of both denominators equals the height times the two
    // logistic values. With x equal to both left and right, each exponent is 0 and each factor is
    // 2, so the result is a quarter of the height.
    return getHeight() / (a * b);
}

SigmoidProduct* SigmoidProduct::clone() const { return new SigmoidProduct(*this); }

void SigmoidProduct::setLeft(scalar left) { _left = left; }

scalar SigmoidProduct::getLeft() const { return _left; }

void SigmoidProduct::setRising(scalar rising) { _rising = rising; }

scalar SigmoidProduct::getRising() const { return _rising; }

void SigmoidProduct::setFalling(scalar falling) { _falling = falling; }

scalar SigmoidProduct::getFalling() const { return _falling; }

void SigmoidProduct::setRight(scalar right) { _right = right; }

scalar SigmoidProduct::getRight() const { return _right; }

Term* SigmoidProduct::constructor() { return new SigmoidProduct; }

}  // namespace ov
