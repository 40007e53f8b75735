/*
 * Base for fuzzy variables: a name, a range, a current value and a list of terms held as raw
 * pointers. The terms are cloned on copy and deleted on destruction or replacement. deleteTerms,
 * removeTerm, setTerms and the writable terms() call detail::noteRuleChange so the rules'
 * evaluation plans are rebuilt. fuzzify and highestMembership evaluate each term at a point,
 * treating a throwing term as NaN, and sort reorders the terms by a computed key.
 */
#include "ov/variable/Variable.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/imex/OvlExporter.h"
#include "ov/term/Constant.h"
#include "ov/term/Linear.h"
#include "ov/term/Term.h"
#include "src/rule/RuleRevision.h"

#include <cmath>
#include <memory>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace ov {

namespace {

// A failing term never breaks a report: its membership counts as NaN.
scalar membershipOrNaN(const Term* term, scalar x) {
    try {
        return term->membership(x);
    } catch (...) {
        return nan;
    }
}

// Uses default stream formatting for debug lines, independent of Operation::str.
std::string plainNumber(scalar x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

using TermKey = std::pair<Term*, scalar>;

// Orders by key so that std::priority_queue, which pops its largest element, pops the smallest key
// first.
struct GreaterKey {
    bool operator()(const TermKey& a, const TermKey& b) const { return a.second > b.second; }
};

}  // namespace

void Variable::appendFuzzyItem(std::string& text, bool first, scalar y, const std::string& name) {
    if (first) {
        text += Operation::str(y);
    } else if (std::isnan(y) || Operation::isEq(y, 0.0) || y > 0.0) {
        text += " + " + Operation::str(y);
    } else {
        text += " - " + Operation::str(std::fabs(y));
    }
    text += "/" + name;
}

Variable::Variable(const std::string& name, scalar minimum, scalar maximum)
    : _name(name),
      _description(),
      _terms(),
      _value(nan),
      _minimum(minimum),
      _maximum(maximum),
      _enabled(true),
      _lockValueInRange(false) {}

// Starts from an empty, unbounded state so that copyFrom has valid members to replace.
Variable::Variable(const Variable& other)
    : _name(),
      _description(),
      _terms(),
      _value(nan),
      _minimum(-inf),
      _maximum(inf),
      _enabled(true),
      _lockValueInRange(false) {
    copyFrom(other);
}

Variable& Variable::operator=(const Variable& other) {
    if (this != &other) {
        copyFrom(other);
    }
    return *this;
}

// The variable owns every term in its list and deletes each one here.
Variable::~Variable() { deleteTerms(); }

void Variable::copyFrom(const Variable& other) {
    // Clone first, so that a failing clone leaves this variable as it was.
    std::vector<std::unique_ptr<Term>> clones;
    clones.reserve(other._terms.size());
    for (const Term* term : other._terms) {
        // Null entries stay null in the copy.
        clones.emplace_back(term ? term->clone() : null);
    }
    std::vector<Term*> terms;
    terms.reserve(clones.size());
    for (auto& clone : clones) {
        terms.push_back(clone.release());
    }
    // The old terms are deleted only once all clones exist; this also marks the rule plans as
    // changed.
    deleteTerms();
    _terms = std::move(terms);
    _name = other._name;
    _description = other._description;
    _value = other._value;
    _minimum = other._minimum;
    _maximum = other._maximum;
    _enabled = other._enabled;
    _lockValueInRange = other._lockValueInRange;
}

void Variable::deleteTerms() {
    detail::noteRuleChange();
    for (Term* term : _terms) {
        delete term;
    }
    _terms.clear();
}

void Variable::setName(const std::string& name) { _name = name; }

std::string Variable::getName() const { return _name; }

std::string Variable::getDescription() const { return _description; }

void Variable::setDescription(const std::string& description) { _description = description; }

void Variable::setValue(scalar value) {
    if (_lockValueInRange) {
        // NaN compares false both ways and passes unchanged.
        if (value > _maximum) {
            value = _maximum;
        } else if (value < _minimum) {
            value = _minimum;
        }
    }
    _value = value;
}

void Variable::setRange(scalar minimum, scalar maximum) {
    setMinimum(minimum);
    setMaximum(maximum);
}

scalar Variable::range() const { return getMaximum() - getMinimum(); }

void Variable::setMinimum(scalar minimum) { _minimum = minimum; }

scalar Variable::getMinimum() const { return _minimum; }

void Variable::setMaximum(scalar maximum) { _maximum = maximum; }

scalar Variable::getMaximum() const { return _maximum; }

void Variable::setEnabled(bool enabled) { _enabled = enabled; }

void Variable::setLockValueInRange(bool lockValueInRange) { _lockValueInRange = lockValueInRange; }

bool Variable::isLockValueInRange() const { return _lockValueInRange; }

Complexity Variable::complexity() const {
    Complexity result;
    // A disabled variable reports an empty complexity.
    if (isEnabled()) {
        for (const Term* term : _terms) {
            result.plus(term->complexity());
        }
    }
    return result;
}

std::string Variable::fuzzify(scalar x) const {
    std::string result;
    for (std::size_t i = 0; i < _terms.size(); ++i) {
        const Term* term = _terms[i];
        appendFuzzyItem(result, i == 0, membershipOrNaN(term, x), term->getName());
    }
    return result;
}

Term* Variable::highestMembership(scalar x, scalar* yhighest) const {
    Term* found = null;
    // Because best starts at 0, a term is found only if its membership rises above 0. With none,
    // null is returned and *yhighest is 0. When memberships are equal, the earliest term is kept.
    scalar best = 0.0;
    for (Term* term : _terms) {
        const scalar y = membershipOrNaN(term, x);
        if (Operation::isLt(best, y)) {
            best = y;
            found = term;
        }
    }
    if (yhighest) {
        *yhighest = best;
    }
    return found;
}

Variable::Type Variable::type() const { return Variable::None; }

std::string Variable::toString() const { return OvlExporter("  ", "\n").toString(this); }

void Variable::sort() {
    const Centroid centroid(IntegralDefuzzifier::defaultResolution());
    OV_DEBUG("src/variable/Variable", "ov::Variable::sort", "Sorting...");
    std::priority_queue<TermKey, std::vector<TermKey>, GreaterKey> queue;
    for (Term* term : _terms) {
        scalar key = inf;
        try {
            // Constant and Linear terms are keyed by their membership at 0; every other term is
            // keyed by its centroid over the variable's range.
            if (dynamic_cast<const Constant*>(term) || dynamic_cast<const Linear*>(term)) {
                key = term->membership(0.0);
            } else {
                key = centroid.defuzzify(term, getMinimum(), getMaximum());
            }
        } catch (...) {
            // A term whose key cannot be computed goes last.
            key = inf;
        }
        queue.push(TermKey(term, key));
        OV_DEBUG("src/variable/Variable", "ov::Variable::sort", term->toString() + " -> " + plainNumber(key));
    }
    std::vector<Term*> sorted;
    sorted.reserve(queue.size());
    // Terms come out in ascending key order, so keys 5, 2 and infinity give 2, then 5, then the
    // failed term. Equal keys have no fixed order.
    while (!queue.empty()) {
        const TermKey& top = queue.top();
        OV_DEBUG("src/variable/Variable", "ov::Variable::sort",
                 top.first->toString() + " -> " + plainNumber(top.second));
        sorted.push_back(top.first);
        queue.pop();
    }
    // setTerms puts back the same pointers without deleting any, and marks the rules as changed.
    setTerms(sorted);
}

// The variable takes ownership of the term and deletes it along with the others.
void Variable::addTerm(Term* term) { _terms.push_back(term); }

void Variable::insertTerm(Term* term, std::size_t index) {
    // An index equal to the size appends. A larger one throws before the list changes.
    if (index > _terms.size()) {
        throw std::out_of_range("ov::Variable::insertTerm: index " + std::to_string(index) +
                                " beyond the number of terms " + std::to_string(_terms.size()));
    }
    _terms.insert(_terms.begin() + static_cast<std::ptrdiff_t>(index), term);
}

Term* Variable::getTerm(const std::string& name) const {
    // Returns the first term with that name, skipping null entries, and throws when none matches.
    // hasTerm runs the same search but answers false instead.
    for (Term* term : _terms) {
        if (term && term->getName() == name) {
            return term;
        }
    }
    throw Exception("[variable error] term <" + name + "> not found in variable <" + getName() + ">",
                    OV_AT("src/variable/Variable", "ov::Variable::getTerm"));
}

Term* Variable::getTerm(std::size_t index) const { return _terms.at(index); }

bool Variable::hasTerm(const std::string& name) const {
    for (const Term* term : _terms) {
        if (term && term->getName() == name) {
            return true;
        }
    }
    return false;
}

// A term taken out of a variable may be deleted, and another made at its address, while a rule still
// points there: the evaluation plans are built again rather than trust the kind they recorded.
Term* Variable::removeTerm(std::size_t index) {
    // at throws out_of_range before anything changes. The returned term is no longer deleted by
    // the variable; the caller takes it over.
    Term* result = _terms.at(index);
    detail::noteRuleChange();
    _terms.erase(_terms.begin() + static_cast<std::ptrdiff_t>(index));
    return result;
}

std::size_t Variable::numberOfTerms() const { return _terms.size(); }

void Variable::setTerms(const std::vector<Term*>& terms) {
    detail::noteRuleChange();
    // Only the pointer list is replaced. Terms left out are not deleted, and the terms passed in
    // are owned from now on.
    _terms = terms;
}

std::vector<Term*>& Variable::terms() {
    // A writable reference lets callers change the list unseen, so the rules are marked as changed
    // up front.
    detail::noteRuleChange();
    return _terms;
}

const std::vector<Term*>& Variable::terms() const { return _terms; }

// The caller owns the returned copy.
Variable* Variable::clone() const { return new Variable(*this); }

}  // namespace ov
