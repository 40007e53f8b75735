/*
 * Models a term that is 0 up to its start, 1 from its end on, and rises between them in two
 * quadratic pieces, scaled by the height. membership hands the shape to detail::sCurve, and
 * tsukamoto inverts it by computing one candidate x for each piece. Start, end and an optional
 * height come from the constructor or from configure, and parameters writes them back in the same
 * order.
 */
#include "ov/term/SShape.h"

#include "SmoothSteps.h"
#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

SShape::SShape(const std::string& name, scalar start, scalar end, scalar height)
    : Term(name, height), _start(start), _end(end) {}

SShape::~SShape() = default;

std::string SShape::className() const { return "SShape"; }

std::string SShape::parameters() const { return detail::parameterText({_start, _end}, getHeight()); }

void SShape::configure(const std::string& parameters) {
    // An empty text keeps the current values. Fewer than two pieces throws before any setter runs,
    // and pieces after the third are ignored.
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/SShape", "ov::SShape::configure"));
    setStart(Operation::toScalar(values[0]));
    setEnd(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity SShape::complexity() const {
    Complexity result;
    result.comparison(4).arithmetic(8).function(1);
    return result;
}

scalar SShape::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    return detail::sCurve(x, _start, _end, macheps()) * getHeight();
}

scalar SShape::tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const {
    (void)minimum;
    (void)maximum;
    const scalar difference = _end - _start;
    // Lower solves 2q² = degree on the first piece and upper solves 1 − 2q² = degree on the
    // second. With start 0, end 10 and degree 0.18, lower is exactly 3. Upper is about 3.6, whose
    // membership is about 0.26, so lower is returned. A tie returns upper.
    const scalar lower = _start + std::sqrt(activationDegree * 0.5 * difference * difference);
    const scalar upper = _end - std::sqrt((1.0 - activationDegree) * 0.5 * difference * difference);
    // Each piece has its own candidate; keep the one whose degree really matches.
    if (std::abs(activationDegree - membership(lower)) < std::abs(activationDegree - membership(upper))) {
        return lower;
    }
    return upper;
}

bool SShape::isMonotonic() const { return true; }

SShape* SShape::clone() const { return new SShape(*this); }

void SShape::setStart(scalar start) { _start = start; }

scalar SShape::getStart() const { return _start; }

void SShape::setEnd(scalar end) { _end = end; }

scalar SShape::getEnd() const { return _end; }

// Static factory for a default-constructed term; the caller owns the result.
Term* SShape::constructor() { return new SShape; }

}  // namespace ov
