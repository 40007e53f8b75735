// A named group of rules evaluated together with one conjunction, disjunction, implication and activation method.
#pragma once

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <memory>
#include <string>
#include <vector>

namespace ov {

class Activation;
class Engine;
class Rule;
class TNorm;
class SNorm;

namespace detail {
struct BlockPlan;
struct FastInference;
}  // namespace detail

class RuleBlock {
public:
    // Enabled, no rules, no operators, no activation method.
    explicit RuleBlock(const std::string& name = "");
    // Clones the operators and the activation method; the rules are cloned unloaded.
    RuleBlock(const RuleBlock& other);
    RuleBlock& operator=(const RuleBlock& other);
    // Deletes the rules, then the activation, the implication, the disjunction and the conjunction.
    virtual ~RuleBlock();

    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const;

    // Hands the block to its activation method, installing a General one first when there is none.
    virtual void activate();

    virtual void setName(const std::string& name);
    virtual std::string getName() const;
    virtual std::string getDescription() const;
    virtual void setDescription(const std::string& description);

    // The four operator setters take ownership (null allowed) and delete what they replace,
    // unless it is the same object; the getters keep ownership.
    virtual void setConjunction(TNorm* conjunction);
    virtual TNorm* getConjunction() const;
    virtual void setDisjunction(SNorm* disjunction);
    virtual SNorm* getDisjunction() const;
    virtual void setImplication(TNorm* implication);
    virtual TNorm* getImplication() const;
    virtual void setActivation(Activation* activation);
    virtual Activation* getActivation() const;

    // Both skip null entries, which a copy keeps; so do activation, cost and the text forms.
    virtual void unloadRules() const;
    // Loads every rule against the engine; throws one "[ruleblock error]" listing every failure, after
    // trying all rules (those that loaded stay loaded).
    virtual void loadRules(const Engine* engine);
    virtual void reloadRules(const Engine* engine);

    virtual std::string toString() const;
    virtual Complexity complexity() const;

    // Takes ownership.
    virtual void addRule(Rule* rule);
    // Places the rule before the one at index (0..numberOfRules); takes ownership; std::out_of_range beyond.
    virtual void insertRule(Rule* rule, std::size_t index);
    // Borrowed; std::out_of_range at or beyond the count.
    virtual Rule* getRule(std::size_t index) const;
    // Takes the rule out and hands it to the caller; std::out_of_range at or beyond the count.
    virtual Rule* removeRule(std::size_t index);
    virtual std::size_t numberOfRules() const;
    // Replaces the list and owns the new rules; the previous rules are not deleted (the caller keeps them).
    virtual void setRules(const std::vector<Rule*>& rules);
    virtual std::vector<Rule*>& rules();
    virtual const std::vector<Rule*>& rules() const;

    // A new copy as by the copy constructor, owned by the caller.
    virtual RuleBlock* clone() const;

private:
    friend struct detail::FastInference;
    void copyFrom(const RuleBlock& other);
    void deleteParts();

    bool _enabled;
    std::string _name;
    std::string _description;
    std::vector<Rule*> _rules;
    std::unique_ptr<TNorm> _conjunction;
    std::unique_ptr<SNorm> _disjunction;
    std::unique_ptr<TNorm> _implication;
    std::unique_ptr<Activation> _activation;
    // What the evaluation keeps of the rules between two runs; never copied.
    std::unique_ptr<detail::BlockPlan> _plan;
    // Whether rules() has handed out the list to change: from then on the plan compares it at every run.
    bool _rulesHandedOut = false;
};

}  // namespace ov
