/*
 * Combines the activated terms of a fuzzy output with an owned S-norm. membership folds each
 * entry's membership into an accumulator that starts at 0, activationDegree folds the degrees of
 * the entries for one given term, and highestActivatedTerm picks the entry with the greatest
 * degree. Copies clone the S-norm and copy the Activated entries by value. Minimum and maximum are
 * only stored and reported in this code, and range is their difference.
 */
#include "ov/term/Aggregated.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/TNorm.h"

#include <cmath>
#include <stdexcept>

namespace ov {

namespace {

// Any index at or past count throws std::out_of_range, so on an empty list every index is refused.
void checkIndex(std::size_t index, std::size_t count, const char* function) {
    if (index >= count) {
        throw std::out_of_range(std::string(function) + ": index " + std::to_string(index) + " is beyond the " +
                                std::to_string(count) + " activated terms");
    }
}

}  // namespace

Aggregated::Aggregated(const std::string& name, scalar minimum, scalar maximum, SNorm* aggregation)
    : Term(name, 1.0), _minimum(minimum), _maximum(maximum), _aggregation(aggregation) {}

Aggregated::Aggregated(const Aggregated& other)
    : Term(other),
      _terms(other._terms),
      _minimum(other._minimum),
      _maximum(other._maximum),
      _aggregation(other._aggregation ? other._aggregation->clone() : nullptr) {}

Aggregated& Aggregated::operator=(const Aggregated& other) {
    if (this != &other) {
        // Clone first: a failing clone leaves this fuzzy output as it was.
        std::unique_ptr<SNorm> aggregation(other._aggregation ? other._aggregation->clone() : nullptr);
        Term::operator=(other);
        _terms = other._terms;
        _minimum = other._minimum;
        _maximum = other._maximum;
        _aggregation = std::move(aggregation);
    }
    return *this;
}

Aggregated::~Aggregated() = default;

// Without an S-norm the entries are joined with + (for example "out: Aggregated [a+b]"); with one,
// its class name comes first and the entries are separated by commas.
std::string Aggregated::toString() const {
    std::string result = getName() + ": " + className() + " ";
    const char* separator = "+";
    if (_aggregation) {
        result += _aggregation->className();
        separator = ",";
    }
    result += "[";
    for (std::size_t i = 0; i < _terms.size(); ++i) {
        if (i > 0) result += separator;
        result += _terms[i].toString();
    }
    return result + "]";
}

std::string Aggregated::className() const { return "Aggregated"; }

std::string Aggregated::parameters() const {
    const OvlExporter exporter("  ", "\n");
    std::string result =
        exporter.toString(_aggregation.get()) + " " + Operation::str(_minimum) + " " + Operation::str(_maximum);
    for (const Activated& term : _terms) result += " " + exporter.toString(&term);
    return result;
}

void Aggregated::configure(const std::string& parameters) { (void)parameters; }

Complexity Aggregated::complexity() const { return complexityOfMembership(); }

// NaN input gives NaN. An empty list gives 0 even with no S-norm, because the check throws only
// when there are entries to fold. With a maximum S-norm and memberships 0.2 and 0.7 the fold is
// max(max(0, 0.2), 0.7) = 0.7.
scalar Aggregated::membership(scalar x) const {
    if (std::isnan(x)) return nan;
    if (!_terms.empty() && !_aggregation) {
        throw Exception("[aggregation error] aggregation operator needed to aggregate variable <" + getName() + ">",
                        OV_AT("src/term/Aggregated", "ov::Aggregated::membership"));
    }
    scalar result = 0.0;
    for (const Activated& term : _terms) result = _aggregation->compute(result, term.membership(x));
    return result;
}

Aggregated* Aggregated::clone() const { return new Aggregated(*this); }

// The cost is 3 comparisons, plus the S-norm's cost once per entry, plus each entry's own cost.
Complexity Aggregated::complexityOfMembership() const {
    Complexity result;
    result.comparison(3);
    if (_aggregation) {
        Complexity aggregation = _aggregation->complexity();
        aggregation.multiply(static_cast<scalar>(_terms.size()));
        result.plus(aggregation);
    }
    for (const Activated& term : _terms) result.plus(term.complexity());
    return result;
}

// The per-entry cost is 2 comparisons plus either the S-norm's cost or one addition, matching the
// two ways activationDegree combines. The total is then scaled by the number of entries.
Complexity Aggregated::complexityOfActivationDegree() const {
    Complexity result;
    result.comparison(2);
    if (_aggregation) {
        result.plus(_aggregation->complexity());
    } else {
        result.arithmetic(1);
    }
    result.multiply(static_cast<scalar>(_terms.size()));
    return result;
}

scalar Aggregated::activationDegree(const Term* forTerm) const {
    scalar result = 0.0;
    for (const Activated& term : _terms) {
        if (term.getTerm() != forTerm) continue;
        result = _aggregation ? _aggregation->compute(result, term.getDegree()) : result + term.getDegree();
    }
    return result;
}

// Only a strictly greater degree replaces the current pick, so among equal degrees the first entry
// wins. An empty list returns null. The result points into _terms, so adding or removing entries
// can leave it dangling.
const Activated* Aggregated::highestActivatedTerm() const {
    const Activated* result = nullptr;
    scalar highest = -inf;
    for (const Activated& term : _terms) {
        if (Operation::isLt(highest, term.getDegree())) {
            highest = term.getDegree();
            result = &term;
        }
    }
    return result;
}

void Aggregated::setMinimum(scalar minimum) { _minimum = minimum; }

void Aggregated::setMaximum(scalar maximum) { _maximum = maximum; }

void Aggregated::setRange(scalar minimum, scalar maximum) {
    setMinimum(minimum);
    setMaximum(maximum);
}

scalar Aggregated::range() const { return _maximum - _minimum; }

// Takes ownership of the given pointer. Passing the norm already held returns early, because reset
// on that same pointer would delete the norm that is kept.
void Aggregated::setAggregation(SNorm* aggregation) {
    if (aggregation == _aggregation.get()) return;
    _aggregation.reset(aggregation);
}

SNorm* Aggregated::getAggregation() const { return _aggregation.get(); }

void Aggregated::addTerm(const Activated& term) {
    _terms.push_back(term);
    OV_DEBUG("src/term/Aggregated", "ov::Aggregated::addTerm", "Aggregating " + _terms.back().toString());
}

void Aggregated::addTerm(const Term* term, scalar degree, const TNorm* implication) {
    _terms.emplace_back(term, degree, implication);
    OV_DEBUG("src/term/Aggregated", "ov::Aggregated::addTerm", "Aggregating " + _terms.back().toString());
}

Activated& Aggregated::getTerm(std::size_t index) {
    checkIndex(index, _terms.size(), "ov::Aggregated::getTerm");
    return _terms[index];
}

const Activated& Aggregated::getTerm(std::size_t index) const {
    checkIndex(index, _terms.size(), "ov::Aggregated::getTerm");
    return _terms[index];
}

// Erasing shifts every later entry down by one, so their indices change and references to them are
// invalidated.
void Aggregated::removeTerm(std::size_t index) {
    checkIndex(index, _terms.size(), "ov::Aggregated::removeTerm");
    _terms.erase(_terms.begin() + static_cast<std::ptrdiff_t>(index));
}

std::size_t Aggregated::numberOfTerms() const { return _terms.size(); }

void Aggregated::setTerms(const std::vector<Activated>& terms) { _terms = terms; }

// Hands out the list itself, so the caller may add or change entries with no index check.
std::vector<Activated>& Aggregated::terms() { return _terms; }

void Aggregated::clear() { _terms.clear(); }

}  // namespace ov
