/*
 * Linear term whose value is a weighted sum of the engine's current input values plus an optional
 * constant, independent of the x it is given. It holds a pointer to the engine that it never
 * deletes; clone() copies that pointer, and updateReference() or setEngine() repoint it.
 */
#include "ov/term/Linear.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/variable/InputVariable.h"

#include <algorithm>

namespace ov {

Linear::Linear(const std::string& name, const std::vector<scalar>& coefficients, const Engine* engine)
    : Term(name, 1.0), _coefficients(coefficients), _engine(engine) {}

Linear::~Linear() = default;

std::string Linear::className() const { return "Linear"; }

std::string Linear::parameters() const { return Operation::join(_coefficients, " "); }

void Linear::configure(const std::string& parameters) {
    // Unlike the other kinds, an empty text empties the term, and a bad piece leaves it empty too.
    _coefficients.clear();
    if (parameters.empty()) return;
    std::vector<scalar> coefficients;
    for (const std::string& piece : Operation::split(parameters, " ", true)) {
        coefficients.push_back(Operation::toScalar(piece));
    }
    _coefficients = std::move(coefficients);
}

Complexity Linear::complexity() const {
    Complexity result;
    result.comparison(2);
    if (_engine != null) {
        // The cost grows with the engine's variable count: for example, 3 inputs and 1 output add
        // 4 arithmetic and 4 comparison steps on top of the fixed 2 comparisons.
        const scalar n = static_cast<scalar>(_engine->numberOfInputVariables() + _engine->numberOfOutputVariables());
        result.arithmetic(n);
        result.comparison(n);
    }
    return result;
}

scalar Linear::membership(scalar /*x*/) const {
    // Without an engine there are no input values to weigh, so evaluation fails with an exception
    // instead of returning a number.
    if (_engine == null) {
        throw Exception("[linear error] term <" + getName() + "> is missing a reference to the engine",
                        OV_AT("src/term/Linear", "ov::Linear::membership"));
    }
    const std::vector<InputVariable*>& inputs = _engine->inputVariables();
    // Example: coefficients {2, 3, 5} with two inputs valued 1 and 4 weigh the first two, 2*1 +
    // 3*4 = 14, then add the trailing 5 as a constant, for 19.
    const std::size_t weights = std::min(inputs.size(), _coefficients.size());
    scalar result = 0.0;
    for (std::size_t i = 0; i < weights; ++i) {
        // A null entry of an engine being edited weighs nothing rather than crashing the view.
        if (inputs[i] != null) result += _coefficients[i] * inputs[i]->getValue();
    }
    // Coefficients between the last weight and the last coefficient play no part.
    if (_coefficients.size() > inputs.size()) result += _coefficients.back();
    return result;
}

Linear* Linear::clone() const { return new Linear(*this); }

void Linear::updateReference(const Engine* engine) { setEngine(engine); }

void Linear::set(const std::vector<scalar>& coefficients, const Engine* engine) {
    setCoefficients(coefficients);
    setEngine(engine);
}

void Linear::setCoefficients(const std::vector<scalar>& coefficients) { _coefficients = coefficients; }

// The mutable overload lets callers edit the coefficients in place.
std::vector<scalar>& Linear::coefficients() { return _coefficients; }

const std::vector<scalar>& Linear::coefficients() const { return _coefficients; }

void Linear::setEngine(const Engine* engine) { _engine = engine; }

const Engine* Linear::getEngine() const { return _engine; }

Term* Linear::constructor() { return new Linear; }

}  // namespace ov
