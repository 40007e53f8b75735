/*
 * Builds the table of operators and functions that formulas look up by name. Each element pairs a
 * symbol with a description, a kind, a plain function pointer, a precedence and a side value, and
 * the factory holds each registered element. The logical and comparison helpers return 1 or 0 and
 * compare through Operation's tests. availableOperators and availableFunctions split the
 * registered keys by kind.
 */
#include "ov/factory/FunctionFactory.h"

#include "ov/Operation.h"
#include "ov/rule/Rule.h"

#include <cmath>
#include <memory>

namespace ov {

namespace {

using Element = Function::Element;

// Plain functions rather than the <cmath> overload sets, so that every element holds one address.
scalar logicalNot(scalar a) { return Operation::isEq(a, 1.0) ? 0.0 : 1.0; }
scalar negation(scalar a) { return -a; }
// Also backs the "pow" function, so "^" and pow give the same results.
scalar power(scalar a, scalar b) { return std::pow(a, b); }
scalar multiplication(scalar a, scalar b) { return a * b; }
scalar division(scalar a, scalar b) { return a / b; }
// std::fmod keeps the sign of the dividend: modulo(-7, 3) is -1, not 2. The same helper backs both
// "%" and fmod.
scalar modulo(scalar a, scalar b) { return std::fmod(a, b); }
scalar addition(scalar a, scalar b) { return a + b; }
scalar subtraction(scalar a, scalar b) { return a - b; }
// True only at 1 within tolerance, so 0.9 AND 1 gives 0, not a fuzzy 0.9.
scalar logicalAnd(scalar a, scalar b) { return Operation::isEq(a, 1.0) && Operation::isEq(b, 1.0) ? 1.0 : 0.0; }
// Likewise 0.9 OR 0 gives 0.
scalar logicalOr(scalar a, scalar b) { return Operation::isEq(a, 1.0) || Operation::isEq(b, 1.0) ? 1.0 : 0.0; }

// Equality and order are judged by Operation's tests, so values within its tolerance count as
// equal.
scalar greaterThan(scalar a, scalar b) { return Operation::isGt(a, b) ? 1.0 : 0.0; }
scalar greaterThanOrEqualTo(scalar a, scalar b) { return Operation::isGE(a, b) ? 1.0 : 0.0; }
scalar equalTo(scalar a, scalar b) { return Operation::isEq(a, b) ? 1.0 : 0.0; }
scalar notEqualTo(scalar a, scalar b) { return Operation::isEq(a, b) ? 0.0 : 1.0; }
scalar lessThanOrEqualTo(scalar a, scalar b) { return Operation::isLE(a, b) ? 1.0 : 0.0; }
scalar lessThan(scalar a, scalar b) { return Operation::isLt(a, b) ? 1.0 : 0.0; }
// A NaN operand gives way to the other one.
scalar minimum(scalar a, scalar b) { return !std::isnan(a) && (std::isnan(b) || a < b) ? a : b; }
// max(NaN, 2) and max(2, NaN) both give 2; only two NaN operands give NaN.
scalar maximum(scalar a, scalar b) { return !std::isnan(a) && (std::isnan(b) || a > b) ? a : b; }

scalar arcCosine(scalar a) { return std::acos(a); }
scalar arcSine(scalar a) { return std::asin(a); }
scalar arcTangent(scalar a) { return std::atan(a); }
scalar ceiling(scalar a) { return std::ceil(a); }
scalar cosine(scalar a) { return std::cos(a); }
scalar hyperbolicCosine(scalar a) { return std::cosh(a); }
scalar exponential(scalar a) { return std::exp(a); }
scalar absolute(scalar a) { return std::fabs(a); }
scalar floorOf(scalar a) { return std::floor(a); }
// std::log gives -inf at 0 and NaN for negative input; log10 behaves alike.
scalar naturalLogarithm(scalar a) { return std::log(a); }
scalar commonLogarithm(scalar a) { return std::log10(a); }
// Halves away from zero.
scalar roundOf(scalar a) { return a > 0.0 ? std::floor(a + 0.5) : std::ceil(a - 0.5); }
scalar sine(scalar a) { return std::sin(a); }
scalar hyperbolicSine(scalar a) { return std::sinh(a); }
scalar squareRoot(scalar a) { return std::sqrt(a); }
scalar tangent(scalar a) { return std::tan(a); }
scalar hyperbolicTangent(scalar a) { return std::tanh(a); }
scalar arcTangent2(scalar y, scalar x) { return std::atan2(y, x); }

// Passed after the precedence; only the unary operators and "^" get right, every other element
// gets left.
constexpr int left = -1;
constexpr int right = 1;

}  // namespace

// The operators first, then the functions; each element is registered under its own name.
FunctionFactory::FunctionFactory() : CloningFactory<Function::Element*>("Function::Element") {
    // Ownership passes to the factory only after registerObject returns, so if it throws, the
    // unique_ptr still deletes the element.
    const auto add = [this](std::unique_ptr<Element> element) {
        const std::string key = element->name;
        registerObject(key, element.get());
        element.release();
    };
    // Precedence falls from 100 for the unary operators to 50 for OR; every function gets 0.
    const Element::Type op = Element::Operator;
    add(std::make_unique<Element>("!", "Logical NOT", op, &logicalNot, 100, right));
    add(std::make_unique<Element>("~", "Negation", op, &negation, 100, right));
    // The only binary operator given right, unlike the left-sided * / % + - in the same table.
    add(std::make_unique<Element>("^", "Power", op, &power, 90, right));
    add(std::make_unique<Element>("*", "Multiplication", op, &multiplication, 80, left));
    add(std::make_unique<Element>("/", "Division", op, &division, 80, left));
    add(std::make_unique<Element>("%", "Modulo", op, &modulo, 80, left));
    add(std::make_unique<Element>("+", "Addition", op, &addition, 70, left));
    add(std::make_unique<Element>("-", "Subtraction", op, &subtraction, 70, left));
    // The logical operators are the rule keywords, so rule antecedents reorder with this same table.
    add(std::make_unique<Element>(Rule::andKeyword(), "Logical AND", op, &logicalAnd, 60, left));
    add(std::make_unique<Element>(Rule::orKeyword(), "Logical OR", op, &logicalOr, 50, left));

    // Functions are keyed by name, and several share a helper: abs and fabs use absolute, pow uses
    // power, fmod uses modulo.
    const Element::Type fn = Element::Function;
    add(std::make_unique<Element>("gt", "Greater than (>)", fn, &greaterThan, 0, left));
    add(std::make_unique<Element>("ge", "Greater than or equal to (>=)", fn, &greaterThanOrEqualTo, 0, left));
    add(std::make_unique<Element>("eq", "Equal to (==)", fn, &equalTo, 0, left));
    add(std::make_unique<Element>("neq", "Not equal to (!=)", fn, &notEqualTo, 0, left));
    add(std::make_unique<Element>("le", "Less than or equal to (<=)", fn, &lessThanOrEqualTo, 0, left));
    add(std::make_unique<Element>("lt", "Less than (<)", fn, &lessThan, 0, left));
    // min and max skip NaN operands, unlike plain arithmetic.
    add(std::make_unique<Element>("min", "Minimum", fn, &minimum, 0, left));
    add(std::make_unique<Element>("max", "Maximum", fn, &maximum, 0, left));
    add(std::make_unique<Element>("acos", "Inverse cosine", fn, &arcCosine, 0, left));
    add(std::make_unique<Element>("asin", "Inverse sine", fn, &arcSine, 0, left));
    add(std::make_unique<Element>("atan", "Inverse tangent", fn, &arcTangent, 0, left));
    add(std::make_unique<Element>("ceil", "Ceiling", fn, &ceiling, 0, left));
    add(std::make_unique<Element>("cos", "Cosine", fn, &cosine, 0, left));
    add(std::make_unique<Element>("cosh", "Hyperbolic cosine", fn, &hyperbolicCosine, 0, left));
    add(std::make_unique<Element>("exp", "Exponential", fn, &exponential, 0, left));
    add(std::make_unique<Element>("abs", "Absolute", fn, &absolute, 0, left));
    add(std::make_unique<Element>("fabs", "Absolute", fn, &absolute, 0, left));
    add(std::make_unique<Element>("floor", "Floor", fn, &floorOf, 0, left));
    add(std::make_unique<Element>("log", "Natural logarithm", fn, &naturalLogarithm, 0, left));
    add(std::make_unique<Element>("log10", "Common logarithm", fn, &commonLogarithm, 0, left));
    // Halves go away from zero: round(2.5) is 3 and round(-2.5) is -3.
    add(std::make_unique<Element>("round", "Round", fn, &roundOf, 0, left));
    add(std::make_unique<Element>("sin", "Sine", fn, &sine, 0, left));
    add(std::make_unique<Element>("sinh", "Hyperbolic sine", fn, &hyperbolicSine, 0, left));
    add(std::make_unique<Element>("sqrt", "Square root", fn, &squareRoot, 0, left));
    add(std::make_unique<Element>("tan", "Tangent", fn, &tangent, 0, left));
    add(std::make_unique<Element>("tanh", "Hyperbolic tangent", fn, &hyperbolicTangent, 0, left));
    add(std::make_unique<Element>("pow", "Power", fn, &power, 0, left));
    // Takes y first, then x, as std::atan2 does.
    add(std::make_unique<Element>("atan2", "Inverse tangent (y,x)", fn, &arcTangent2, 0, left));
    add(std::make_unique<Element>("fmod", "Floating-point remainder", fn, &modulo, 0, left));
}

FunctionFactory::~FunctionFactory() = default;

// Keeps the keys whose element is non-null and an operator, in the order objects() yields them.
std::vector<std::string> FunctionFactory::availableOperators() const {
    std::vector<std::string> result;
    for (const auto& entry : objects()) {
        if (entry.second != null && entry.second->isOperator()) result.push_back(entry.first);
    }
    return result;
}

// Same filter for function elements; an element of neither kind appears in neither list.
std::vector<std::string> FunctionFactory::availableFunctions() const {
    std::vector<std::string> result;
    for (const auto& entry : objects()) {
        if (entry.second != null && entry.second->isFunction()) result.push_back(entry.first);
    }
    return result;
}

}  // namespace ov
