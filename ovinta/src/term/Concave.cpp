/*
 * Computes a concave membership that reaches the full height at end. When inflection ≤ end it
 * climbs as x nears end from below and stays at the height from end onward; otherwise it is
 * mirrored and falls from end upward. At x = inflection the value is half the height, and
 * tsukamoto gives the x for a degree by inverting the curve, which isMonotonic declares monotonic.
 */
#include "ov/term/Concave.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Concave::Concave(const std::string& name, scalar inflection, scalar end, scalar height)
    : Term(name, height), _inflection(inflection), _end(end) {}

Concave::~Concave() = default;

std::string Concave::className() const { return "Concave"; }

std::string Concave::parameters() const { return detail::parameterText({_inflection, _end}, getHeight()); }

void Concave::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/Concave", "ov::Concave::configure"));
    setInflection(Operation::toScalar(values[0]));
    setEnd(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Concave::complexity() const {
    Complexity result;
    result.comparison(4).arithmetic(6).function(0);
    return result;
}

scalar Concave::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    const scalar h = getHeight();
    if (Operation::isLE(_inflection, _end, tolerance)) {
        // Example: with inflection 0, end 1 and x = 0.5, the value is (1 - 0) * h / (2 - 0 - 0.5)
        // = h / 1.5, about 0.667 h.
        if (Operation::isLt(x, _end, tolerance)) return (_end - _inflection) * h / (2 * _end - _inflection - x);
        return h;
    }
    if (Operation::isGt(x, _end, tolerance)) return (_inflection - _end) * h / (_inflection - 2 * _end + x);
    return h;
}

// Example: with inflection 0, end 1 and degree 0.5, the result is -1 / 0.5 + 2 - 0 = 0, the
// inflection, where the curve is at half height. Minimum and maximum are not used.
scalar Concave::tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const {
    (void)minimum;
    (void)maximum;
    // The inverse of both branches for height 1.
    return (_inflection - _end) / activationDegree + 2 * _end - _inflection;
}

bool Concave::isMonotonic() const { return true; }

Concave* Concave::clone() const { return new Concave(*this); }

void Concave::setInflection(scalar inflection) { _inflection = inflection; }

scalar Concave::getInflection() const { return _inflection; }

void Concave::setEnd(scalar end) { _end = end; }

scalar Concave::getEnd() const { return _end; }

Term* Concave::constructor() { return new Concave; }

}  // namespace ov
