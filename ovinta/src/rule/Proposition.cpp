/*
 * Holds one premise or conclusion: a variable, an owned list of hedges and a term. toString
 * renders it as rule text. Setters call detail::noteRuleChange. Handing out the mutable hedge list
 * is flagged instead, because later edits through that reference are made without any notice.
 */
#include "ov/rule/Proposition.h"

#include "ov/hedge/Hedge.h"
#include "ov/rule/Rule.h"
#include "ov/term/Term.h"
#include "ov/variable/Variable.h"
#include "src/rule/RuleRevision.h"

namespace ov {

Proposition::Proposition() : _variable(nullptr), _term(nullptr) {}

Proposition::~Proposition() {
    detail::noteRuleChange();
    for (Hedge* hedge : _hedges) delete hedge;
}

Expression::Type Proposition::type() const { return Expression::Proposition; }

std::string Proposition::toString() const {
    std::string result = _variable ? _variable->getName() : "?";
    if (!_hedges.empty()) {
        result += " " + Rule::isKeyword() + " ";
        // A null hedge, which only a hand-made list holds, shows as the missing variable does.
        for (const Hedge* hedge : _hedges) result += (hedge ? hedge->name() : "?") + " ";
    }
    // "is" is written once, after the variable. For example, "speed is very fast" with a hedge,
    // "speed is fast" without one. With no term, hedges are left with a trailing space.
    if (_term) {
        if (_hedges.empty()) result += " " + Rule::isKeyword() + " ";
        result += _term->getName();
    }
    return result;
}

void Proposition::setVariable(Variable* variable) {
    detail::noteRuleChange();
    _variable = variable;
}

// A caller may edit the list through this reference without any notice, so the flag records that
// it was handed out.
std::vector<Hedge*>& Proposition::hedges() {
    detail::noteHandedOut(_hedgesHandedOut);
    return _hedges;
}

void Proposition::setTerm(Term* term) {
    detail::noteRuleChange();
    _term = term;
}

}  // namespace ov
