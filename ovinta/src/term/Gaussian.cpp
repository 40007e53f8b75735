/*
 * Gaussian membership term: a bell curve centred on the mean, its width set by the standard
 * deviation and its peak scaled by the height inherited from Term. Parameters travel as text,
 * written by parameters() and read back by configure() in the order mean, standard deviation, then
 * an optional height.
 */
#include "ov/term/Gaussian.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Gaussian::Gaussian(const std::string& name, scalar mean, scalar standardDeviation, scalar height)
    : Term(name, height), _mean(mean), _standardDeviation(standardDeviation) {}

Gaussian::~Gaussian() = default;

std::string Gaussian::className() const { return "Gaussian"; }

std::string Gaussian::parameters() const { return detail::parameterText({_mean, _standardDeviation}, getHeight()); }

// Empty text leaves every parameter untouched; a third piece, when present, becomes the height.
void Gaussian::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/Gaussian", "ov::Gaussian::configure"));
    setMean(Operation::toScalar(values[0]));
    setStandardDeviation(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Gaussian::complexity() const {
    Complexity result;
    result.comparison(1).arithmetic(7).function(1);
    return result;
}

scalar Gaussian::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // Example: mean 0, deviation 1, height 1 and x 1 give exp(-0.5), about 0.607; at x equal to
    // the mean the result is the full height.
    return std::exp((x - _mean) * (x - _mean) / (-2.0 * _standardDeviation * _standardDeviation)) * getHeight();
}

Gaussian* Gaussian::clone() const { return new Gaussian(*this); }

void Gaussian::setMean(scalar mean) { _mean = mean; }

scalar Gaussian::getMean() const { return _mean; }

void Gaussian::setStandardDeviation(scalar standardDeviation) { _standardDeviation = standardDeviation; }

scalar Gaussian::getStandardDeviation() const { return _standardDeviation; }

Term* Gaussian::constructor() { return new Gaussian; }

}  // namespace ov
