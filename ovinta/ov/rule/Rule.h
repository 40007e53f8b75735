// One rule of a rule block: its text, weight, antecedent, consequent and activation state.
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"

#include <memory>
#include <string>

namespace ov {

namespace detail {
struct FastInference;
}  // namespace detail

class Engine;
class TNorm;
class SNorm;

class Rule {
public:
    // A rule with the given text and weight; enabled, not loaded, with empty antecedent and consequent.
    explicit Rule(const std::string& text = "", scalar weight = 1.0);
    // Copies enabled, text, weight and activation degree; the copy is not loaded and not triggered.
    Rule(const Rule& other);
    // Same as the copy constructor, but into this rule; what this rule held is unloaded and dropped.
    Rule& operator=(const Rule& other);
    virtual ~Rule();

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;

    // Stores the text; the rule is neither reloaded nor unloaded.
    virtual void setText(const std::string& text);
    virtual std::string getText() const;

    virtual void setWeight(scalar weight);
    virtual scalar getWeight() const;

    // Takes ownership of the antecedent and deletes the previous one (unless it is the same object).
    virtual void setAntecedent(Antecedent* antecedent);
    virtual Antecedent* getAntecedent() const;

    // Takes ownership of the consequent and deletes the previous one (unless it is the same object).
    virtual void setConsequent(Consequent* consequent);
    virtual Consequent* getConsequent() const;

    virtual void setActivationDegree(scalar activationDegree);
    virtual scalar getActivationDegree() const;

    // Weight times the antecedent's degree, stored and returned; throws when the rule is not loaded
    // or when the antecedent needs a norm that is null.
    virtual scalar activateWith(const TNorm* conjunction, const SNorm* disjunction);
    // Activation degree 0.0, not triggered.
    virtual void deactivate() {
        _activationDegree = 0.0;
        _triggered = false;
    }
    // Fires an enabled rule whose degree is above zero: its consequent modifies the fuzzy outputs.
    // Throws when the rule is not loaded.
    virtual void trigger(const TNorm* implication);
    virtual bool isTriggered() const;

    // "rule: " followed by the text.
    virtual std::string toString() const;

    // Inline with the parts' checks: the activation methods and the rule itself check it at every inference.
    virtual bool isLoaded() const {
        return _antecedent && _consequent && _antecedent->isLoaded() && _consequent->isLoaded();
    }
    virtual void unload();
    // Parses the text against the engine (not null), into new empty parts where a part was set to null.
    // On failure the rule is left unloaded with the new text, and the exception passes on.
    virtual void load(const std::string& text, const Engine* engine);
    virtual void load(const Engine* engine);

    // A new unloaded copy, owned by the caller.
    virtual Rule* clone() const;

    virtual Complexity complexityOfActivation(const TNorm* conjunction, const SNorm* disjunction) const;
    virtual Complexity complexityOfFiring(const TNorm* implication) const;
    virtual Complexity complexity(const TNorm* conjunction, const SNorm* disjunction, const TNorm* implication) const;

    // A new rule loaded from the text, owned by the caller; throws (and deletes it) when loading fails.
    static Rule* parse(const std::string& text, const Engine* engine);

    static const std::string& ifKeyword();
    static const std::string& isKeyword();
    static const std::string& thenKeyword();
    static const std::string& andKeyword();
    static const std::string& orKeyword();
    static const std::string& withKeyword();

private:
    // The evaluation path reads and writes the state of the library's own rules directly.
    friend struct detail::FastInference;
    bool _enabled;
    std::string _text;
    scalar _weight;
    scalar _activationDegree;
    bool _triggered;
    std::unique_ptr<Antecedent> _antecedent;
    std::unique_ptr<Consequent> _consequent;
};

}  // namespace ov
