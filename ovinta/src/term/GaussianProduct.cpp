/*
 * Membership term joining two half Gaussians. The curve of mean A and deviation A shapes values
 * left of mean A, and the curve of mean B and deviation B shapes values right of mean B. The two
 * factors are multiplied with the height. configure() takes the four values in the order
 * parameters() writes them, followed by an optional height.
 */
#include "ov/term/GaussianProduct.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

GaussianProduct::GaussianProduct(const std::string& name, scalar meanA, scalar standardDeviationA, scalar meanB,
                                 scalar standardDeviationB, scalar height)
    : Term(name, height),
      _meanA(meanA),
      _standardDeviationA(standardDeviationA),
      _meanB(meanB),
      _standardDeviationB(standardDeviationB) {}

GaussianProduct::~GaussianProduct() = default;

std::string GaussianProduct::className() const { return "GaussianProduct"; }

std::string GaussianProduct::parameters() const {
    return detail::parameterText({_meanA, _standardDeviationA, _meanB, _standardDeviationB}, getHeight());
}

// Empty text changes nothing; the pieces map in order to mean A, deviation A, mean B and deviation
// B, and a fifth piece sets the height.
void GaussianProduct::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 4;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/GaussianProduct", "ov::GaussianProduct::configure"));
    setMeanA(Operation::toScalar(values[0]));
    setStandardDeviationA(Operation::toScalar(values[1]));
    setMeanB(Operation::toScalar(values[2]));
    setStandardDeviationB(Operation::toScalar(values[3]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity GaussianProduct::complexity() const {
    Complexity result;
    result.comparison(3).arithmetic(20).function(2);
    return result;
}

scalar GaussianProduct::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    // Each factor stays 1 unless x lies past its own mean, so between mean A and mean B the result
    // is the plain height. Example with means 2 and 4 and deviations 1: x 3 gives the height, and
    // x 1 gives exp(-0.5) times it.
    scalar a = 1.0;
    if (Operation::isLt(x, _meanA, tolerance)) {
        a = std::exp((x - _meanA) * (x - _meanA) / (-2.0 * _standardDeviationA * _standardDeviationA));
    }
    // When mean A exceeds mean B, an x between them passes both tests and both factors shrink the
    // result.
    scalar b = 1.0;
    if (Operation::isGt(x, _meanB, tolerance)) {
        b = std::exp((x - _meanB) * (x - _meanB) / (-2.0 * _standardDeviationB * _standardDeviationB));
    }
    return a * getHeight() * b;
}

GaussianProduct* GaussianProduct::clone() const { return new GaussianProduct(*this); }

void GaussianProduct::setMeanA(scalar meanA) { _meanA = meanA; }

scalar GaussianProduct::getMeanA() const { return _meanA; }

void GaussianProduct::setStandardDeviationA(scalar standardDeviationA) { _standardDeviationA = standardDeviationA; }

scalar GaussianProduct::getStandardDeviationA() const { return _standardDeviationA; }

void GaussianProduct::setMeanB(scalar meanB) { _meanB = meanB; }

scalar GaussianProduct::getMeanB() const { return _meanB; }

void GaussianProduct::setStandardDeviationB(scalar standardDeviationB) { _standardDeviationB = standardDeviationB; }

scalar GaussianProduct::getStandardDeviationB() const { return _standardDeviationB; }

Term* GaussianProduct::constructor() { return new GaussianProduct; }

}  // namespace ov
