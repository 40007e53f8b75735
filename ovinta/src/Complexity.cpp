/*
 * Counts the cost of evaluating part of an engine in three separate scalar measures: comparisons,
 * arithmetic operations and function calls. The adders and the plus, minus, multiply and divide
 * pairs change the measures in place and return this object, so calls chain. A scalar argument
 * applies the same value to all three measures. The comparisons test the three measures together
 * within a tolerance, and sum, norm, measures and toString turn them into one number, a list or
 * text.
 */
#include "ov/Complexity.h"

#include <cmath>

#include "ov/Operation.h"

namespace ov {

// Every measure starts at the same value, so Complexity(1) is C[a=1, c=1, f=1].
Complexity::Complexity(scalar all) : _comparison(all), _arithmetic(all), _function(all) {}

Complexity::~Complexity() = default;

// Adds to the count rather than replacing it, so counts chain: from C[a=0, c=0, f=0],
// comparison(2).arithmetic(3) gives C[a=3, c=2, f=0]; setComparison replaces instead.
Complexity& Complexity::comparison(scalar comparison) {
    _comparison += comparison;
    return *this;
}
void Complexity::setComparison(scalar comparison) { _comparison = comparison; }
scalar Complexity::getComparison() const { return _comparison; }

Complexity& Complexity::arithmetic(scalar arithmetic) {
    _arithmetic += arithmetic;
    return *this;
}
void Complexity::setArithmetic(scalar arithmetic) { _arithmetic = arithmetic; }
scalar Complexity::getArithmetic() const { return _arithmetic; }

Complexity& Complexity::function(scalar function) {
    _function += function;
    return *this;
}
void Complexity::setFunction(scalar function) { _function = function; }
scalar Complexity::getFunction() const { return _function; }

// Pairs each measure with its name in the order arithmetic, comparison, function, the same order
// toString prints.
std::vector<std::pair<std::string, scalar>> Complexity::measures() const {
    return {{"arithmetic", _arithmetic}, {"comparison", _comparison}, {"function", _function}};
}

// A scalar goes through Complexity(x), so it reaches every measure: C[a=1, c=2, f=3].plus(1) gives
// C[a=2, c=3, f=4].
Complexity& Complexity::plus(scalar x) { return plus(Complexity(x)); }
Complexity& Complexity::plus(const Complexity& other) {
    _comparison += other._comparison;
    _arithmetic += other._arithmetic;
    _function += other._function;
    return *this;
}

Complexity& Complexity::minus(scalar x) { return minus(Complexity(x)); }
Complexity& Complexity::minus(const Complexity& other) {
    _comparison -= other._comparison;
    _arithmetic -= other._arithmetic;
    _function -= other._function;
    return *this;
}

// Scales each measure by x, or by the matching measure of other: C[a=2, c=3, f=4].multiply(2)
// gives C[a=4, c=6, f=8].
Complexity& Complexity::multiply(scalar x) { return multiply(Complexity(x)); }
Complexity& Complexity::multiply(const Complexity& other) {
    _comparison *= other._comparison;
    _arithmetic *= other._arithmetic;
    _function *= other._function;
    return *this;
}

Complexity& Complexity::divide(scalar x) { return divide(Complexity(x)); }
Complexity& Complexity::divide(const Complexity& other) {
    _comparison /= other._comparison;
    _arithmetic /= other._arithmetic;
    _function /= other._function;
    return *this;
}

// Equal only when all three measures match within macheps.
bool Complexity::equals(const Complexity& other, scalar macheps) const {
    return Operation::isEq(_comparison, other._comparison, macheps) &&
           Operation::isEq(_arithmetic, other._arithmetic, macheps) &&
           Operation::isEq(_function, other._function, macheps);
}

// All three measures must be strictly less, so the order is partial: C[a=1, c=5, f=0] and C[a=2,
// c=3, f=0] are neither less nor greater than each other.
bool Complexity::lessThan(const Complexity& other, scalar macheps) const {
    return Operation::isLt(_comparison, other._comparison, macheps) &&
           Operation::isLt(_arithmetic, other._arithmetic, macheps) &&
           Operation::isLt(_function, other._function, macheps);
}

bool Complexity::lessThanOrEqualsTo(const Complexity& other, scalar macheps) const {
    return Operation::isLE(_comparison, other._comparison, macheps) &&
           Operation::isLE(_arithmetic, other._arithmetic, macheps) &&
           Operation::isLE(_function, other._function, macheps);
}

bool Complexity::greaterThan(const Complexity& other, scalar macheps) const {
    return Operation::isGt(_comparison, other._comparison, macheps) &&
           Operation::isGt(_arithmetic, other._arithmetic, macheps) &&
           Operation::isGt(_function, other._function, macheps);
}

bool Complexity::greaterThanOrEqualsTo(const Complexity& other, scalar macheps) const {
    return Operation::isGE(_comparison, other._comparison, macheps) &&
           Operation::isGE(_arithmetic, other._arithmetic, macheps) &&
           Operation::isGE(_function, other._function, macheps);
}

// A plain total: C[a=3, c=2, f=1] gives 6.
scalar Complexity::sum() const { return _arithmetic + _comparison + _function; }

// The Euclidean length of the three measures: C[a=4, c=3, f=0] gives 5.
scalar Complexity::norm() const {
    return std::sqrt(_comparison * _comparison + _arithmetic * _arithmetic + _function * _function);
}

std::string Complexity::toString() const {
    return "C[a=" + Operation::str(_arithmetic) + ", c=" + Operation::str(_comparison) +
           ", f=" + Operation::str(_function) + "]";
}

// Works on a copy, so neither operand changes; += below changes this object instead.
Complexity Complexity::operator+(const Complexity& other) const { return Complexity(*this).plus(other); }

Complexity& Complexity::operator+=(const Complexity& other) { return plus(other); }

}  // namespace ov
