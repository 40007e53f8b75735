// The "if" part of a rule: an expression tree of propositions joined by "and" and "or".
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <memory>
#include <string>

namespace ov {

namespace detail {
struct FastInference;
}  // namespace detail

class Engine;
class Expression;
class TNorm;
class SNorm;

class Antecedent {
public:
    Antecedent();
    virtual ~Antecedent();
    Antecedent(const Antecedent&) = delete;
    Antecedent& operator=(const Antecedent&) = delete;

    virtual void setText(const std::string& text);
    virtual std::string getText() const;

    // The root of the tree, owned by the antecedent; null while not loaded.
    virtual Expression* getExpression() const;
    // Takes ownership of the new root and deletes the previous tree (unless it is the same object).
    virtual void setExpression(Expression* expression);

    // Inline, as the other loaded checks: a rule checks its parts several times at every inference.
    virtual bool isLoaded() const { return _expression != nullptr; }
    // Deletes the tree; the text stays.
    virtual void unload();
    // Parses the text against the engine (not null). On failure the antecedent is unloaded, keeps the
    // new text, and the exception passes on.
    virtual void load(const std::string& text, const Engine* engine);
    virtual void load(const Engine* engine);

    // The cost of evaluating the node (the root when it is null); throws where evaluation throws for a
    // missing part.
    virtual Complexity complexity(const TNorm* conjunction, const SNorm* disjunction, const Expression* node) const;
    virtual Complexity complexity(const TNorm* conjunction, const SNorm* disjunction) const;

    // The degree of the root; throws when not loaded, when an operator needs a norm that is null, and when
    // a node set by hand lacks a part (an operand; a proposition's variable, its term without a last hedge
    // "any", or a hedge of its list).
    virtual scalar activationDegree(const TNorm* conjunction, const SNorm* disjunction) const;
    // The degree of the node (the root when it is null).
    virtual scalar activationDegree(const TNorm* conjunction, const SNorm* disjunction, const Expression* node) const;

    // The infix text of the root.
    virtual std::string toString() const;
    // Text forms of the node (the root when it is null); throw when not loaded.
    virtual std::string toPrefix(const Expression* node = nullptr) const;
    virtual std::string toInfix(const Expression* node = nullptr) const;
    virtual std::string toPostfix(const Expression* node = nullptr) const;

private:
    // The evaluation path reads and writes the state of the library's own rules directly.
    friend struct detail::FastInference;
    std::string _text;
    std::unique_ptr<Expression> _expression;
};

}  // namespace ov
