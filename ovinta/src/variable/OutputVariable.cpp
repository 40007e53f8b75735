/*
 * Turns the aggregated fuzzy output of an output variable into a crisp value. The variable owns an
 * Aggregated that collects activated terms, kept in step by its name, range and aggregation
 * setters, and an optional Defuzzifier. defuzzify feeds the Aggregated to the Defuzzifier within
 * the variable's range. When there is nothing to defuzzify, or defuzzifying fails, the value falls
 * back to the default or, if locked, to the previous value. Copies clone both owned objects, and
 * the complexity methods estimate the cost of defuzzification.
 */
#include "ov/variable/OutputVariable.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"

#include <cmath>
#include <exception>

namespace ov {

OutputVariable::OutputVariable(const std::string& name, scalar minimum, scalar maximum)
    : Variable(name, minimum, maximum),
      _fuzzyOutput(new Aggregated(name, minimum, maximum)),
      _defuzzifier(),
      _previousValue(nan),
      _defaultValue(nan),
      _lockPreviousValue(false) {}

OutputVariable::OutputVariable(const OutputVariable& other)
    : Variable(other),
      _fuzzyOutput(),
      _defuzzifier(),
      _previousValue(nan),
      _defaultValue(nan),
      _lockPreviousValue(false) {
    // _fuzzyOutput starts empty and copyOutputFrom fills it. other must hold a fuzzy output,
    // because it is cloned unconditionally.
    copyOutputFrom(other);
}

OutputVariable& OutputVariable::operator=(const OutputVariable& other) {
    if (this != &other) {
        Variable::operator=(other);
        copyOutputFrom(other);
    }
    return *this;
}

OutputVariable::~OutputVariable() = default;

void OutputVariable::copyOutputFrom(const OutputVariable& other) {
    // Both clones are made into locals first, so the members are replaced only after both succeed.
    std::unique_ptr<Aggregated> fuzzyOutput(other._fuzzyOutput->clone());
    std::unique_ptr<Defuzzifier> defuzzifier(other._defuzzifier ? other._defuzzifier->clone() : null);
    _fuzzyOutput = std::move(fuzzyOutput);
    _defuzzifier = std::move(defuzzifier);
    _previousValue = other._previousValue;
    _defaultValue = other._defaultValue;
    _lockPreviousValue = other._lockPreviousValue;
}

void OutputVariable::setName(const std::string& name) {
    // The aggregated output mirrors the variable's name, minimum and maximum, so these setters
    // update both.
    Variable::setName(name);
    _fuzzyOutput->setName(name);
}

void OutputVariable::setMinimum(scalar minimum) {
    Variable::setMinimum(minimum);
    _fuzzyOutput->setMinimum(minimum);
}

void OutputVariable::setMaximum(scalar maximum) {
    Variable::setMaximum(maximum);
    _fuzzyOutput->setMaximum(maximum);
}

std::string OutputVariable::toString() const { return OvlExporter("  ", "\n").toString(this); }

OutputVariable* OutputVariable::clone() const { return new OutputVariable(*this); }

void OutputVariable::setDefuzzifier(Defuzzifier* defuzzifier) {
    // Takes ownership of the defuzzifier. The same-pointer check stops reset from deleting the
    // object being handed back in, and passing null deletes the current one.
    if (defuzzifier != _defuzzifier.get()) {
        _defuzzifier.reset(defuzzifier);
    }
}

Defuzzifier* OutputVariable::getDefuzzifier() const { return _defuzzifier.get(); }

void OutputVariable::setAggregation(SNorm* aggregation) { _fuzzyOutput->setAggregation(aggregation); }

SNorm* OutputVariable::getAggregation() const { return _fuzzyOutput->getAggregation(); }

void OutputVariable::setPreviousValue(scalar previousValue) { _previousValue = previousValue; }

scalar OutputVariable::getPreviousValue() const { return _previousValue; }

void OutputVariable::setDefaultValue(scalar defaultValue) { _defaultValue = defaultValue; }

scalar OutputVariable::getDefaultValue() const { return _defaultValue; }

void OutputVariable::setLockPreviousValue(bool lockPreviousValue) { _lockPreviousValue = lockPreviousValue; }

bool OutputVariable::isLockPreviousValue() const { return _lockPreviousValue; }

Complexity OutputVariable::complexityOfDefuzzification(const Activated& term) const {
    const SNorm* aggregation = getAggregation();
    // Estimates the cost of defuzzifying one activated term on its own, using a copy of the
    // current aggregation. Without a defuzzifier, only the membership cost counts.
    Aggregated single("", nan, nan, aggregation ? aggregation->clone() : null);
    single.addTerm(term);
    if (_defuzzifier) {
        return _defuzzifier->complexity(&single);
    }
    return single.complexityOfMembership();
}

Complexity OutputVariable::complexityOfDefuzzification() const {
    // Gives the same estimate over all terms of the variable at once, with no degree and no
    // implication.
    Aggregated all("", nan, nan, null);
    for (const Term* term : terms()) {
        all.addTerm(term, nan, null);
    }
    if (_defuzzifier) {
        return _defuzzifier->complexity(&all);
    }
    return all.complexityOfMembership();
}

Complexity OutputVariable::currentComplexity() const {
    if (_defuzzifier) {
        return _defuzzifier->complexity(_fuzzyOutput.get());
    }
    return _fuzzyOutput->complexity();
}

void OutputVariable::defuzzify() {
    if (!isEnabled()) {
        // A disabled variable keeps its value and previous value untouched.
        return;
    }
    // Only a finite current value replaces the previous one, so a NaN or infinite result keeps the
    // last finite value available for the fallback.
    if (Operation::isFinite(getValue())) {
        _previousValue = getValue();
    }

    std::string failure;
    bool failed = false;
    // An empty fuzzy output skips defuzzification and takes the fallback without raising an error.
    if (!_fuzzyOutput->isEmpty()) {
        if (_defuzzifier) {
            try {
                const scalar result = _defuzzifier->defuzzify(_fuzzyOutput.get(), getMinimum(), getMaximum());
                // A returned value counts, NaN included; only a failure falls back.
                setValue(result);
                return;
            } catch (const std::exception& ex) {
                // Only std::exception is caught. Any other exception leaves the value unchanged
                // and propagates without a fallback.
                failure = ex.what();
                failed = true;
            }
        } else {
            failure = "[defuzzifier error] defuzzifier needed to defuzzify output variable <" + getName() + ">";
            failed = true;
        }
    }

    scalar fallback = _defaultValue;
    // The previous value wins over the default only when the lock is on and the previous value is
    // not NaN. For example, previous 3, lock on and default NaN give 3, while the same values with
    // the lock off give NaN.
    if (_lockPreviousValue && !std::isnan(_previousValue)) {
        fallback = _previousValue;
    }
    setValue(fallback);

    if (failed) {
        // The fallback value is already set when the error reaches the caller.
        throw Exception(failure, OV_AT("src/variable/OutputVariable", "ov::OutputVariable::defuzzify"));
    }
}

std::string OutputVariable::fuzzyOutputValue() const {
    std::string result;
    // The const overload of terms() is used here, so listing the terms does not mark the rules as
    // changed.
    const std::vector<Term*>& all = terms();
    for (std::size_t i = 0; i < all.size(); ++i) {
        appendFuzzyItem(result, i == 0, _fuzzyOutput->activationDegree(all[i]), all[i]->getName());
    }
    return result;
}

void OutputVariable::clear() {
    // The default value is kept; only the aggregated terms, the value and the previous value are
    // reset.
    _fuzzyOutput->clear();
    setValue(nan);
    setPreviousValue(nan);
}

}  // namespace ov
