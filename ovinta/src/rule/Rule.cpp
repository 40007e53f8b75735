/*
 * A Rule keeps its text, weight, enabled flag, last activation degree and triggered flag, and owns
 * an antecedent and a consequent. load tokenizes the text with a small state machine, loads each
 * part, and then sets the weight. activateWith stores the weighted antecedent degree, and trigger
 * passes that degree to the consequent. Both throw unless the rule is loaded. Changes to the parts
 * note a rule change, but the plain value setters do not, because those values are read anew at
 * every evaluation.
 */
#include "ov/rule/Rule.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/imex/OvlExporter.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"
#include "src/rule/RuleRevision.h"

#include <locale>
#include <sstream>

namespace ov {

Rule::Rule(const std::string& text, scalar weight)
    : _enabled(true),
      _text(text),
      _weight(weight),
      _activationDegree(0.0),
      _triggered(false),
      _antecedent(new Antecedent),
      _consequent(new Consequent) {}

// A copy gets new empty parts rather than copies of the loaded ones, so it must be loaded before
// it can be activated or triggered.
Rule::Rule(const Rule& other)
    : _enabled(other._enabled),
      _text(other._text),
      _weight(other._weight),
      _activationDegree(other._activationDegree),
      _triggered(false),
      _antecedent(new Antecedent),
      _consequent(new Consequent) {}

Rule& Rule::operator=(const Rule& other) {
    if (this != &other) {
        // Built first so that a failed allocation leaves this rule as it was.
        std::unique_ptr<Antecedent> antecedent(new Antecedent);
        std::unique_ptr<Consequent> consequent(new Consequent);
        // The old parts are unloaded before they are replaced and destroyed by the moves below.
        unload();
        detail::noteRuleChange();
        _enabled = other._enabled;
        _text = other._text;
        _weight = other._weight;
        _activationDegree = other._activationDegree;
        _triggered = false;
        _antecedent = std::move(antecedent);
        _consequent = std::move(consequent);
    }
    return *this;
}

Rule::~Rule() { detail::noteRuleChange(); }

// No rule change is noted here or in the text and weight setters. These are values, not structure.
void Rule::setEnabled(bool enabled) { _enabled = enabled; }

bool Rule::isEnabled() const { return _enabled; }

void Rule::setText(const std::string& text) { _text = text; }

std::string Rule::getText() const { return _text; }

void Rule::setWeight(scalar weight) { _weight = weight; }

scalar Rule::getWeight() const { return _weight; }

void Rule::setAntecedent(Antecedent* antecedent) {
    detail::noteRuleChange();
    if (_antecedent.get() != antecedent) _antecedent.reset(antecedent);
}

Antecedent* Rule::getAntecedent() const { return _antecedent.get(); }

void Rule::setConsequent(Consequent* consequent) {
    detail::noteRuleChange();
    if (_consequent.get() != consequent) _consequent.reset(consequent);
}

Consequent* Rule::getConsequent() const { return _consequent.get(); }

void Rule::setActivationDegree(scalar activationDegree) { _activationDegree = activationDegree; }

scalar Rule::getActivationDegree() const { return _activationDegree; }

// For example, a weight of 0.5 and an antecedent degree of 0.8 give 0.4. That value is both stored
// and returned.
scalar Rule::activateWith(const TNorm* conjunction, const SNorm* disjunction) {
    if (!isLoaded()) {
        throw Exception("[rule error] the following rule is not loaded: " + _text,
                        OV_AT("src/rule/Rule", "ov::Rule::activateWith"));
    }
    // Computed before it is stored, so an evaluation error leaves the previous degree.
    const scalar degree = _weight * _antecedent->activationDegree(conjunction, disjunction);
    _activationDegree = degree;
    return degree;
}

void Rule::trigger(const TNorm* implication) {
    if (!isLoaded()) {
        throw Exception("[rule error] the following rule is not loaded: " + _text,
                        OV_AT("src/rule/Rule", "ov::Rule::trigger"));
    }
    // A disabled rule keeps its degree but never modifies its consequent.
    if (!_enabled) return;
    // Negative, NaN and degrees within macheps of zero do not fire.
    if (!Operation::isGt(_activationDegree, 0.0)) return;
    OV_DEBUG("src/rule/Rule", "ov::Rule::trigger",
             "[firing with " + Operation::str(_activationDegree) + "] " + toString());
    _consequent->modify(_activationDegree, implication);
    // Set only after modify returns, so a rule whose consequent throws is not marked triggered.
    _triggered = true;
}

bool Rule::isTriggered() const { return _triggered; }

std::string Rule::toString() const { return OvlExporter("  ", "\n").toString(this); }

void Rule::unload() {
    deactivate();
    if (_antecedent) _antecedent->unload();
    if (_consequent) _consequent->unload();
}

void Rule::load(const Engine* engine) { load(_text, engine); }

// Every load starts the rule over: deactivated, enabled and holding the new text, even if parsing
// then fails.
void Rule::load(const std::string& text, const Engine* engine) {
    deactivate();
    setEnabled(true);
    setText(text);
    // A part set to null gets a new empty one, as a new rule has, to load into.
    if (!_antecedent || !_consequent) {
        if (!_antecedent) _antecedent.reset(new Antecedent);
        if (!_consequent) _consequent.reset(new Consequent);
        detail::noteRuleChange();
    }
    try {
        // For example, "if a is b then c is d with 0.5" puts "a is b " into the antecedent text
        // and "c is d " into the consequent text, and sets the weight to 0.5.
        enum State { ExpectIf, InAntecedent, InConsequent, Weight, End };
        State state = ExpectIf;
        scalar weight = 1.0;
        std::string antecedentText;
        std::string consequentText;

        // Everything from the first "#" on is a comment.
        std::istringstream words(text.substr(0, text.find('#')));
        // The classic locale fixes how the stream classifies whitespace, whatever the global
        // locale is.
        words.imbue(std::locale::classic());
        std::string word;
        while (words >> word) {
            switch (state) {
                case ExpectIf:
                    if (word != ifKeyword()) {
                        throw Exception("[syntax error] expected keyword <" + ifKeyword() + ">, but found <" + word +
                                            "> in rule: " + text,
                                        OV_AT("src/rule/Rule", "ov::Rule::load"));
                    }
                    state = InAntecedent;
                    break;
                case InAntecedent:
                    if (word == thenKeyword()) {
                        state = InConsequent;
                    } else {
                        antecedentText += word + " ";
                    }
                    break;
                case InConsequent:
                    if (word == withKeyword()) {
                        state = Weight;
                    } else {
                        consequentText += word + " ";
                    }
                    break;
                case Weight:
                    try {
                        weight = Operation::toScalar(word);
                    } catch (Exception& ex) {
                        ex.append("[syntax error] expected a numeric value as the weight of the rule: " + text,
                                  OV_AT("src/rule/Rule", "ov::Rule::load"));
                        throw;
                    }
                    state = End;
                    break;
                // Only one word may follow "with". Any further word is an error.
                case End:
                    throw Exception("[syntax error] unexpected token <" + word + "> at the end of rule",
                                    OV_AT("src/rule/Rule", "ov::Rule::load"));
            }
        }

        // The state reached decides what was missing. ExpectIf means no words at all, for example
        // a comment-only line. Weight means "with" had no number. An empty consequent text is left
        // for Consequent::load to judge.
        switch (state) {
            case ExpectIf:
                throw Exception(
                    "[syntax error] " + (text.empty() ? std::string("empty rule") : "ignored rule: " + text),
                    OV_AT("src/rule/Rule", "ov::Rule::load"));
            case InAntecedent:
                throw Exception("[syntax error] keyword <" + thenKeyword() + "> not found in rule: " + text,
                                OV_AT("src/rule/Rule", "ov::Rule::load"));
            case Weight:
                throw Exception("[syntax error] expected a numeric value as the weight of the rule: " + text,
                                OV_AT("src/rule/Rule", "ov::Rule::load"));
            case InConsequent:
            case End:
                break;
        }

        // The weight is assigned only after both parts load. A failure never changes it, and the
        // catch below unloads everything.
        _antecedent->load(antecedentText, engine);
        _consequent->load(consequentText, engine);
        _weight = weight;
    } catch (...) {
        unload();
        throw;
    }
}

Rule* Rule::clone() const { return new Rule(*this); }

// The fixed comparison and arithmetic are counted whether or not the rule is loaded. The
// antecedent's cost is added only when it is.
Complexity Rule::complexityOfActivation(const TNorm* conjunction, const SNorm* disjunction) const {
    Complexity result;
    result.comparison(1.0).arithmetic(1.0);
    if (isLoaded()) result.plus(_antecedent->complexity(conjunction, disjunction));
    return result;
}

Complexity Rule::complexityOfFiring(const TNorm* implication) const {
    Complexity result;
    result.comparison(3.0);
    if (isLoaded()) result.plus(_consequent->complexity(implication));
    return result;
}

Complexity Rule::complexity(const TNorm* conjunction, const SNorm* disjunction, const TNorm* implication) const {
    return complexityOfActivation(conjunction, disjunction) + complexityOfFiring(implication);
}

Rule* Rule::parse(const std::string& text, const Engine* engine) {
    // Held by a unique_ptr so that a load failure frees the rule before the exception propagates.
    std::unique_ptr<Rule> rule(new Rule("", 1.0));
    rule->load(text, engine);
    return rule.release();
}

// Each keyword is a function-local static, built on first use. That keeps the keywords out of any
// order of static initialization across files.
const std::string& Rule::ifKeyword() {
    static const std::string keyword("if");
    return keyword;
}

const std::string& Rule::isKeyword() {
    static const std::string keyword("is");
    return keyword;
}

const std::string& Rule::thenKeyword() {
    static const std::string keyword("then");
    return keyword;
}

const std::string& Rule::andKeyword() {
    static const std::string keyword("and");
    return keyword;
}

const std::string& Rule::orKeyword() {
    static const std::string keyword("or");
    return keyword;
}

const std::string& Rule::withKeyword() {
    static const std::string keyword("with");
    return keyword;
}

}  // namespace ov
