/*
 * A RuleBlock owns its rules, its conjunction, disjunction and implication norms, and its
 * activation method. activate hands the block to that method and creates General when none is set.
 * Copies clone every part, and each cloned rule starts unloaded, so loadRules must run before a
 * copy is activated. Structural changes note a rule change. Handing out the mutable rule list is
 * flagged instead, because edits through that reference come without notice.
 */
#include "ov/rule/RuleBlock.h"

#include "ov/Exception.h"
#include "ov/activation/Activation.h"
#include "ov/activation/General.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "src/rule/FastInference.h"

#include <exception>
#include <stdexcept>

namespace ov {

RuleBlock::RuleBlock(const std::string& name) : _enabled(true), _name(name) {}

// A throwing constructor never runs the destructor, so the parts cloned so far are deleted here
// before rethrowing.
RuleBlock::RuleBlock(const RuleBlock& other) : _enabled(true) {
    try {
        copyFrom(other);
    } catch (...) {
        deleteParts();
        throw;
    }
}

RuleBlock& RuleBlock::operator=(const RuleBlock& other) {
    if (this != &other) {
        // The block's own rules and norms are deleted before the other's are cloned in.
        // Self-assignment is excluded, so the source is never the block being emptied.
        deleteParts();
        copyFrom(other);
    }
    return *this;
}

RuleBlock::~RuleBlock() { deleteParts(); }

void RuleBlock::copyFrom(const RuleBlock& other) {
    _enabled = other._enabled;
    _name = other._name;
    _description = other._description;
    // A null norm or activation is not cloned. After deleteParts, the matching member stays null.
    if (other._conjunction) _conjunction.reset(other._conjunction->clone());
    if (other._disjunction) _disjunction.reset(other._disjunction->clone());
    if (other._implication) _implication.reset(other._implication->clone());
    if (other._activation) _activation.reset(other._activation->clone());
    _rules.reserve(other._rules.size());
    // Null entries are kept as null, so indices match the source block.
    for (const Rule* rule : other._rules) _rules.push_back(rule ? rule->clone() : nullptr);
}

void RuleBlock::deleteParts() {
    detail::noteRuleChange();
    // The block owns its rules and deletes each one. Deleting a null entry does nothing.
    for (Rule* rule : _rules) delete rule;
    _rules.clear();
    _activation.reset();
    _implication.reset();
    _disjunction.reset();
    _conjunction.reset();
}

void RuleBlock::setEnabled(bool enabled) { _enabled = enabled; }

bool RuleBlock::isEnabled() const { return _enabled; }

void RuleBlock::activate() {
    // Kept once made, so that the getter and the OVL text show the method that was used.
    if (!_activation) _activation.reset(new General);
    _activation->activate(this);
}

void RuleBlock::setName(const std::string& name) { _name = name; }

std::string RuleBlock::getName() const { return _name; }

std::string RuleBlock::getDescription() const { return _description; }

void RuleBlock::setDescription(const std::string& description) { _description = description; }

void RuleBlock::setConjunction(TNorm* conjunction) {
    detail::noteRuleChange();
    if (_conjunction.get() != conjunction) _conjunction.reset(conjunction);
}

TNorm* RuleBlock::getConjunction() const { return _conjunction.get(); }

void RuleBlock::setDisjunction(SNorm* disjunction) {
    detail::noteRuleChange();
    if (_disjunction.get() != disjunction) _disjunction.reset(disjunction);
}

SNorm* RuleBlock::getDisjunction() const { return _disjunction.get(); }

void RuleBlock::setImplication(TNorm* implication) {
    detail::noteRuleChange();
    if (_implication.get() != implication) _implication.reset(implication);
}

TNorm* RuleBlock::getImplication() const { return _implication.get(); }

void RuleBlock::setActivation(Activation* activation) {
    detail::noteRuleChange();
    if (_activation.get() != activation) _activation.reset(activation);
}

Activation* RuleBlock::getActivation() const { return _activation.get(); }

void RuleBlock::unloadRules() const {
    for (Rule* rule : _rules) {
        if (rule) rule->unload();
    }
}

// Every non-null rule is tried, even after one fails. The failure messages are joined one per line
// and reported in a single exception. For example, two bad rules give a message listing both.
void RuleBlock::loadRules(const Engine* engine) {
    std::string failures;
    for (Rule* rule : _rules) {
        if (!rule) continue;
        // A loaded rule is unloaded first, so its parts are emptied before the new load.
        if (rule->isLoaded()) rule->unload();
        try {
            rule->load(engine);
        } catch (const std::exception& ex) {
            failures += std::string(ex.what()) + "\n";
        }
    }
    if (!failures.empty()) {
        throw Exception("[ruleblock error] the following rules could not be loaded:\n" + failures,
                        OV_AT("src/rule/RuleBlock", "ov::RuleBlock::loadRules"));
    }
}

void RuleBlock::reloadRules(const Engine* engine) {
    unloadRules();
    loadRules(engine);
}

std::string RuleBlock::toString() const { return OvlExporter("  ", "\n").toString(this); }

// The one comparison is counted in either case. Without an activation method, the rules' costs are
// summed with the block's own norms, which may be null.
Complexity RuleBlock::complexity() const {
    Complexity result;
    result.comparison(1.0);
    if (_activation) {
        result.plus(_activation->complexity(this));
    } else {
        for (const Rule* rule : _rules) {
            if (rule) result.plus(rule->complexity(_conjunction.get(), _disjunction.get(), _implication.get()));
        }
    }
    return result;
}

void RuleBlock::addRule(Rule* rule) {
    detail::noteRuleChange();
    _rules.push_back(rule);
}

void RuleBlock::insertRule(Rule* rule, std::size_t index) {
    // An index equal to the size appends. A larger one throws before any change is noted.
    if (index > _rules.size()) {
        throw std::out_of_range("rule index " + std::to_string(index) + " is beyond the " +
                                std::to_string(_rules.size()) + " rules of the block");
    }
    detail::noteRuleChange();
    _rules.insert(_rules.begin() + static_cast<std::ptrdiff_t>(index), rule);
}

Rule* RuleBlock::getRule(std::size_t index) const { return _rules.at(index); }

Rule* RuleBlock::removeRule(std::size_t index) {
    // at throws out_of_range for a bad index before any change is noted. The removed rule is
    // returned, and its ownership passes to the caller.
    Rule* result = _rules.at(index);
    detail::noteRuleChange();
    _rules.erase(_rules.begin() + static_cast<std::ptrdiff_t>(index));
    return result;
}

std::size_t RuleBlock::numberOfRules() const { return _rules.size(); }

// Only the pointers are copied. The rules the list held before are not deleted here.
void RuleBlock::setRules(const std::vector<Rule*>& rules) {
    detail::noteRuleChange();
    _rules = rules;
}

// Flagged because the caller may change the list through this reference without any notice. The
// const overload cannot change the list, so it is not flagged.
std::vector<Rule*>& RuleBlock::rules() {
    detail::noteHandedOut(_rulesHandedOut);
    return _rules;
}

const std::vector<Rule*>& RuleBlock::rules() const { return _rules; }

RuleBlock* RuleBlock::clone() const { return new RuleBlock(*this); }

}  // namespace ov
