/*
 * Holds the four vertices of a trapezoidal term and its height. The constructor also accepts a
 * short form of two vertices and widens it into four. configure and parameters read and write all
 * four vertices, then an optional height.
 */
#include "ov/term/Trapezoid.h"

#include "TermParameters.h"
#include "ov/Operation.h"

#include <cmath>
#include <string>
#include <vector>

namespace ov {

Trapezoid::Trapezoid(const std::string& name, scalar vertexA, scalar vertexB, scalar vertexC, scalar vertexD,
                     scalar height)
    : Term(name, height), _vertexA(vertexA), _vertexB(vertexB), _vertexC(vertexC), _vertexD(vertexD) {
    // Two vertices describe a trapezoid whose top spans the middle three fifths.
    if (std::isnan(vertexC) && std::isnan(vertexD)) {
        // These lines read the constructor arguments, not the members, so assigning _vertexB first
        // does not disturb the next two lines. A at 0 and B at 10 give vertices 0, 2, 8 and 10.
        _vertexB = (vertexB - vertexA) / 5 + vertexA;
        _vertexC = (vertexB - vertexA) * 4 / 5 + vertexA;
        _vertexD = vertexB;
    }
}

Trapezoid::~Trapezoid() = default;

std::string Trapezoid::className() const { return "Trapezoid"; }

std::string Trapezoid::parameters() const {
    return detail::parameterText({_vertexA, _vertexB, _vertexC, _vertexD}, getHeight());
}

void Trapezoid::configure(const std::string& parameters) {
    if (parameters.empty()) return;
    // configure always needs all four vertices; the two-vertex short form exists only in the
    // constructor.
    const std::size_t required = 4;
    const std::vector<std::string> values = detail::requireParameters(
        parameters, required, className(), OV_AT("src/term/Trapezoid", "ov::Trapezoid::configure"));
    setVertexA(Operation::toScalar(values[0]));
    setVertexB(Operation::toScalar(values[1]));
    setVertexC(Operation::toScalar(values[2]));
    setVertexD(Operation::toScalar(values[3]));
    if (values.size() > required) setHeight(Operation::toScalar(values[required]));
}

Complexity Trapezoid::complexity() const {
    Complexity result;
    result.comparison(7).arithmetic(4).function(1);
    return result;
}

// The caller owns the returned copy.
Trapezoid* Trapezoid::clone() const { return new Trapezoid(*this); }

void Trapezoid::setVertexA(scalar vertexA) { _vertexA = vertexA; }

scalar Trapezoid::getVertexA() const { return _vertexA; }

void Trapezoid::setVertexB(scalar vertexB) { _vertexB = vertexB; }

scalar Trapezoid::getVertexB() const { return _vertexB; }

void Trapezoid::setVertexC(scalar vertexC) { _vertexC = vertexC; }

scalar Trapezoid::getVertexC() const { return _vertexC; }

void Trapezoid::setVertexD(scalar vertexD) { _vertexD = vertexD; }

scalar Trapezoid::getVertexD() const { return _vertexD; }

Term* Trapezoid::constructor() { return new Trapezoid; }

}  // namespace ov
