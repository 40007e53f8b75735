/*
 * Holds the three vertices of a triangular term and its height. The constructor also accepts a
 * short form of two vertices. configure and parameters read and write all three vertices, then an
 * optional height.
 */
#include "ov/term/Triangle.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Triangle::Triangle(const std::string& name, scalar vertexA, scalar vertexB, scalar vertexC, scalar height)
    : Term(name, height), _vertexA(vertexA), _vertexB(vertexB), _vertexC(vertexC) {
    // Two vertices describe a symmetric triangle over their interval.
    if (std::isnan(vertexC)) {
        // Only a NaN third vertex triggers this. A at 0 and B at 10 give 0, 5 and 10, and _vertexC
        // takes the original B argument, not the new midpoint.
        _vertexB = (vertexA + vertexB) * 0.5;
        _vertexC = vertexB;
    }
}

Triangle::~Triangle() = default;

std::string Triangle::className() const { return "Triangle"; }

std::string Triangle::parameters() const { return detail::parameterText({_vertexA, _vertexB, _vertexC}, getHeight()); }

void Triangle::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    // configure always needs three vertices; the two-vertex short form exists only in the
    // constructor.
    const std::size_t required = 3;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/Triangle", "ov::Triangle::configure"));
    setVertexA(Operation::toScalar(values[0]));
    setVertexB(Operation::toScalar(values[1]));
    setVertexC(Operation::toScalar(values[2]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Triangle::complexity() const {
    Complexity result;
    result.comparison(6).arithmetic(4).function(0);
    return result;
}

Triangle* Triangle::clone() const { return new Triangle(*this); }

void Triangle::setVertexA(scalar vertexA) { _vertexA = vertexA; }

scalar Triangle::getVertexA() const { return _vertexA; }

void Triangle::setVertexB(scalar vertexB) { _vertexB = vertexB; }

scalar Triangle::getVertexB() const { return _vertexB; }

void Triangle::setVertexC(scalar vertexC) { _vertexC = vertexC; }

scalar Triangle::getVertexC() const { return _vertexC; }

Term* Triangle::constructor() { return new Triangle; }

}  // namespace ov
