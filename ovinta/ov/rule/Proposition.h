// A statement "variable is [hedges] term" of an antecedent or a consequent.
#pragma once

#include "ov/rule/Expression.h"

#include <string>
#include <vector>

namespace ov {

class Variable;
class Hedge;
class Term;

class Proposition final : public Expression {
public:
    Proposition();
    // Deletes the hedges; the variable and the term are borrowed.
    ~Proposition() override;
    Proposition(const Proposition&) = delete;
    Proposition& operator=(const Proposition&) = delete;

    Type type() const override;
    // "variable is hedge ... term", "? is term" without a variable, "variable is any " for a last hedge any.
    std::string toString() const override;

    // Borrowed from the engine.
    void setVariable(Variable* variable);
    Variable* getVariable() const { return _variable; }

    // Owned, in written order (the hedge next to the term last). These accessors and the getters of the
    // variable and the term are inline: every evaluation of a rule reads them.
    std::vector<Hedge*>& hedges() { return _hedges; }
    const std::vector<Hedge*>& hedges() const { return _hedges; }

    // Borrowed from the variable; null after the hedge "any".
    void setTerm(Term* term);
    Term* getTerm() const { return _term; }

private:
    Variable* _variable;
    std::vector<Hedge*> _hedges;
    Term* _term;
};

}  // namespace ov
