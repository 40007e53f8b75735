/*
 * Pi-shaped membership term built from a rising curve between bottom-left and top-left and a
 * falling curve between top-right and bottom-right; their product is scaled by the height. The
 * curves themselves come from the shared helpers sCurve and zCurve. The four breakpoints and an
 * optional height round-trip as text through parameters() and configure().
 */
#include "ov/term/PiShape.h"

#include "SmoothSteps.h"
#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

PiShape::PiShape(const std::string& name, scalar bottomLeft, scalar topLeft, scalar topRight, scalar bottomRight,
                 scalar height)
    : Term(name, height), _bottomLeft(bottomLeft), _topLeft(topLeft), _topRight(topRight), _bottomRight(bottomRight) {}

PiShape::~PiShape() = default;

std::string PiShape::className() const { return "PiShape"; }

std::string PiShape::parameters() const {
    return detail::parameterText({_bottomLeft, _topLeft, _topRight, _bottomRight}, getHeight());
}

// Empty text keeps the current shape; the pieces map in order to bottom-left, top-left, top-right
// and bottom-right, and a fifth sets the height.
void PiShape::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    const std::size_t required = 4;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/PiShape", "ov::PiShape::configure"));
    setBottomLeft(Operation::toScalar(values[0]));
    setTopLeft(Operation::toScalar(values[1]));
    setTopRight(Operation::toScalar(values[2]));
    setBottomRight(Operation::toScalar(values[3]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity PiShape::complexity() const {
    Complexity result;
    result.comparison(7).arithmetic(11).function(2);
    return result;
}

scalar PiShape::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    // One reading of the tolerance serves every comparison of the call.
    const scalar tolerance = macheps();
    // Both curves are evaluated at every x and multiplied, so the result equals the height exactly
    // where the two curve values multiply to 1, and is zero wherever either curve is zero.
    const scalar rise = detail::sCurve(x, _bottomLeft, _topLeft, tolerance);
    const scalar fall = detail::zCurve(x, _topRight, _bottomRight, tolerance);
    return rise * getHeight() * fall;
}

PiShape* PiShape::clone() const { return new PiShape(*this); }

void PiShape::setBottomLeft(scalar bottomLeft) { _bottomLeft = bottomLeft; }

scalar PiShape::getBottomLeft() const { return _bottomLeft; }

void PiShape::setTopLeft(scalar topLeft) { _topLeft = topLeft; }

scalar PiShape::getTopLeft() const { return _topLeft; }

void PiShape::setTopRight(scalar topRight) { _topRight = topRight; }

scalar PiShape::getTopRight() const { return _topRight; }

void PiShape::setBottomRight(scalar bottomRight) { _bottomRight = bottomRight; }

scalar PiShape::getBottomRight() const { return _bottomRight; }

Term* PiShape::constructor() { return new PiShape; }

}  // namespace ov
