// A statement "variable is [hedges] term" of an antecedent or a consequent.
#pragma once

#include "ov/rule/Expression.h"

#include <string>
#include <vector>

namespace ov {

class Variable;
class Hedge;
class Term;

namespace detail {
struct FastInference;
}  // namespace detail

class Proposition final : public Expression {
public:
    Proposition();
    // Deletes the hedges; the variable and the term are borrowed.
    ~Proposition() override;
    Proposition(const Proposition&) = delete;
    Proposition& operator=(const Proposition&) = delete;

    Type type() const override;
    // "variable is hedge ... term", "? is term" without a variable, "variable is any " for a last hedge any;
    // "?" also stands for a null hedge.
    std::string toString() const override;

    // Borrowed from the engine.
    void setVariable(Variable* variable);
    Variable* getVariable() const { return _variable; }

    // Owned, in written order (the hedge next to the term last). The list to change: as a caller may keep
    // the reference, every evaluation from then on compares the list with what it planned.
    std::vector<Hedge*>& hedges();
    // Inline, as are the getters of the variable and the term: every evaluation of a rule reads them.
    const std::vector<Hedge*>& hedges() const { return _hedges; }

    // Borrowed from the variable; null after the hedge "any".
    void setTerm(Term* term);
    Term* getTerm() const { return _term; }

private:
    friend struct detail::FastInference;
    Variable* _variable;
    std::vector<Hedge*> _hedges;
    Term* _term;
    bool _hedgesHandedOut = false;
};

}  // namespace ov
