/*
 * Models a term that is 1 up to its start, 0 from its end on, and falls between them in two
 * quadratic pieces, scaled by the height. membership hands the shape to detail::zCurve, and
 * tsukamoto inverts it by computing one candidate x for each piece. Start, end and an optional
 * height come from the constructor or from configure, and parameters writes them back in the same
 * order.
 */
#include "ov/term/ZShape.h"

#include "SmoothSteps.h"
#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

ZShape::ZShape(const std::string& name, scalar start, scalar end, scalar height)
    : Term(name, height), _start(start), _end(end) {}

ZShape::~ZShape() = default;

std::string ZShape::className() const { return "ZShape"; }

std::string ZShape::parameters() const { return detail::parameterText({_start, _end}, getHeight()); }

void ZShape::configure(const std::string& parameters) {
    // An empty text keeps the current values. Fewer than two pieces throws before any setter runs,
    // and pieces after the third are ignored.
    if (parameters.empty()) return;
    const std::size_t required = 2;
    const std::vector<std::string> values =
        detail::requireParameters(parameters, required, className(), OV_AT("src/term/ZShape", "ov::ZShape::configure"));
    setStart(Operation::toScalar(values[0]));
    setEnd(Operation::toScalar(values[1]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity ZShape::complexity() const {
    Complexity result;
    result.comparison(4).arithmetic(7).function(1);
    return result;
}

scalar ZShape::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    return detail::zCurve(x, _start, _end, macheps()) * getHeight();
}

scalar ZShape::tsukamoto(scalar activationDegree, scalar minimum, scalar maximum) const {
    (void)minimum;
    (void)maximum;
    const scalar difference = _end - _start;
    // Upper solves 1 − 2q² = degree on the first piece and lower solves 2q² = degree on the
    // second. With start 0, end 10 and degree 0.82, upper is exactly 3. Lower is about 3.6, whose
    // membership is about 0.74, so upper is returned. A tie returns lower.
    const scalar upper = _start + std::sqrt((1.0 - activationDegree) * 0.5 * difference * difference);
    const scalar lower = _end - std::sqrt(activationDegree * 0.5 * difference * difference);
    // Each piece has its own candidate; keep the one whose degree really matches.
    if (std::abs(activationDegree - membership(upper)) < std::abs(activationDegree - membership(lower))) {
        return upper;
    }
    return lower;
}

bool ZShape::isMonotonic() const { return true; }

ZShape* ZShape::clone() const { return new ZShape(*this); }

void ZShape::setStart(scalar start) { _start = start; }

scalar ZShape::getStart() const { return _start; }

void ZShape::setEnd(scalar end) { _end = end; }

scalar ZShape::getEnd() const { return _end; }

Term* ZShape::constructor() { return new ZShape; }

}  // namespace ov
