/*
 * Parses a consequent's text into owned Proposition conclusions on output variables, estimates
 * their cost, fires them into those variables' fuzzy outputs and prints them back. load walks the
 * words with a bit-flag state that names which words may come next, and on any failure it unloads,
 * so the consequent is left without conclusions. complexity and modify pass each conclusion
 * through outputOf before using it. The conclusions are owned here: unload deletes them and bumps
 * the rule revision, and the destructor calls unload.
 */
#include "ov/rule/Consequent.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/HedgeFactory.h"
#include "ov/hedge/Hedge.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"
#include "ov/variable/OutputVariable.h"
#include "src/rule/RuleRevision.h"

#include <locale>
#include <memory>
#include <sstream>
#include <typeinfo>

namespace ov {

namespace {

// Each state is a separate bit, so one state can allow several next words, such as ExpectHedge |
// ExpectTerm after "is". The loop in load tests the bits with & in a fixed order. ExpectWith is
// only set together with ExpectAnd.
enum ParserState : unsigned {
    ExpectVariable = 1,
    ExpectIs = 2,
    ExpectHedge = 4,
    ExpectTerm = 8,
    ExpectAnd = 16,
    ExpectWith = 32,
};

// The conclusion's output variable. Loading builds only whole conclusions on output variables; one put
// together by hand may lack a part or name another kind of variable, which firing and cost would otherwise
// dereference or take for an output. `text` is the consequent's.
OutputVariable* outputOf(const Proposition* conclusion, const std::string& text, const char* function) {
    if (!conclusion) {
        throw Exception("[syntax error] the following rule has a null conclusion:\n" + text,
                        OV_AT("src/rule/Consequent", function));
    }
    Variable* variable = conclusion->getVariable();
    // The exact type first: the library's own outputs skip the walk of a dynamic_cast.
    OutputVariable* output = variable && typeid(*variable) == typeid(OutputVariable)
                                 ? static_cast<OutputVariable*>(variable)
                                 : dynamic_cast<OutputVariable*>(variable);
    if (!output) {
        throw Exception("[syntax error] the following rule requires an output variable in conclusion <" +
                            conclusion->toString() + ">:\n" + text,
                        OV_AT("src/rule/Consequent", function));
    }
    // A null hedge would be dereferenced when cost is summed or when a degree is hedged in modify,
    // so it is rejected here.
    for (const Hedge* hedge : conclusion->hedges()) {
        if (!hedge) {
            throw Exception("[syntax error] the following rule has a null hedge in conclusion <" +
                                conclusion->toString() + ">:\n" + text,
                            OV_AT("src/rule/Consequent", function));
        }
    }
    return output;
}

}  // namespace

Consequent::Consequent() = default;

// Deleting through unload also counts as a rule change.
Consequent::~Consequent() { unload(); }

void Consequent::setText(const std::string& text) { _text = text; }

std::string Consequent::getText() const { return _text; }

// Counts one comparison overall, then for each conclusion two comparisons, each hedge's cost and
// the cost of defuzzifying its term activated at NaN. For example, one conclusion with one hedge
// gives 3 comparisons plus that hedge and that defuzzification. A malformed conclusion throws from
// outputOf.
Complexity Consequent::complexity(const TNorm* implication) const {
    Complexity result;
    result.comparison(1.0);
    for (const Proposition* conclusion : _conclusions) {
        const OutputVariable* variable = outputOf(conclusion, _text, "ov::Consequent::complexity");
        result.comparison(2.0);
        for (const Hedge* hedge : conclusion->hedges()) result.plus(hedge->complexity());
        result.plus(variable->complexityOfDefuzzification(Activated(conclusion->getTerm(), nan, implication)));
    }
    return result;
}

const std::vector<Proposition*>& Consequent::conclusions() const { return _conclusions; }

// Handing out the writable list is recorded, and the fast inference path reads
// _conclusionsHandedOut to check this list again before it fires it.
std::vector<Proposition*>& Consequent::conclusions() {
    detail::noteHandedOut(_conclusionsHandedOut);
    return _conclusions;
}

// noteRuleChange increments the shared revision, so a cached block plan no longer matches and is
// built again on the next activation.
void Consequent::unload() {
    detail::noteRuleChange();
    for (Proposition* conclusion : _conclusions) delete conclusion;
    _conclusions.clear();
}

void Consequent::load(const Engine* engine) { load(_text, engine); }

// The old conclusions are dropped first, so a reload neither leaks them nor mixes old with new.
void Consequent::load(const std::string& text, const Engine* engine) {
    unload();
    setText(text);
    try {
        if (Operation::trim(text).empty()) {
            throw Exception("[syntax error] consequent is empty", OV_AT("src/rule/Consequent", "ov::Consequent::load"));
        }
        const HedgeFactory* hedgeFactory = FactoryManager::instance()->hedge();
        Proposition* conclusion = nullptr;
        unsigned state = ExpectVariable;

        std::istringstream words(text);
        // Parsed with the classic locale, so the global locale cannot change how the text splits
        // into words.
        words.imbue(std::locale::classic());
        std::string word;
        std::string lastWord;
        while (words >> word) {
            // Kept for the end-of-text errors, which name the last word read.
            lastWord = word;
            // Only a name the engine knows as an output variable starts a conclusion. Any other
            // word, an input variable's name included, falls through to the error below.
            if ((state & ExpectVariable) && engine->hasOutputVariable(word)) {
                // Held by unique_ptr until push_back succeeds, so a throwing push does not leak.
                // After that, the vector owns it.
                std::unique_ptr<Proposition> created(new Proposition);
                created->setVariable(engine->getOutputVariable(word));
                conclusion = created.get();
                _conclusions.push_back(created.get());
                created.release();
                state = ExpectIs;
                continue;
            }
            if ((state & ExpectIs) && word == Rule::isKeyword()) {
                state = ExpectHedge | ExpectTerm;
                continue;
            }
            // Hedges may repeat; the state stays the same, so "very very term" is accepted.
            if ((state & ExpectHedge) && hedgeFactory->hasConstructor(word)) {
                std::unique_ptr<Hedge> hedge(hedgeFactory->constructObject(word));
                // A name registered without a constructor makes no hedge; the word is then tried as a term.
                if (hedge) {
                    conclusion->hedges().push_back(hedge.get());
                    hedge.release();
                    state = ExpectHedge | ExpectTerm;
                    continue;
                }
            }
            // conclusion is set here, because ExpectTerm is only reached after a variable has
            // created one.
            if ((state & ExpectTerm) && conclusion->getVariable()->hasTerm(word)) {
                conclusion->setTerm(conclusion->getVariable()->getTerm(word));
                state = ExpectAnd | ExpectWith;
                continue;
            }
            // For example, "a is x and b is y" gives two conclusions.
            if ((state & ExpectAnd) && word == Rule::andKeyword()) {
                state = ExpectVariable;
                continue;
            }

            // The error reports the first expected word in the order variable, "is", hedge or
            // term, then "and" or "with".
            if (state & ExpectVariable) {
                throw Exception("[syntax error] consequent expected output variable, but found <" + word + ">",
                                OV_AT("src/rule/Consequent", "ov::Consequent::load"));
            }
            if (state & ExpectIs) {
                throw Exception(
                    "[syntax error] consequent expected keyword <" + Rule::isKeyword() + ">, but found <" + word + ">",
                    OV_AT("src/rule/Consequent", "ov::Consequent::load"));
            }
            if (state & (ExpectHedge | ExpectTerm)) {
                throw Exception("[syntax error] consequent expected hedge or term, but found <" + word + ">",
                                OV_AT("src/rule/Consequent", "ov::Consequent::load"));
            }
            throw Exception("[syntax error] consequent expected operator <" + Rule::andKeyword() + "> " +
                                "or keyword <" + Rule::withKeyword() + ">, " + "but found <" + word + ">",
                            OV_AT("src/rule/Consequent", "ov::Consequent::load"));
        }

        // The text may end only after a term. For example, "power is" ends expecting a hedge or
        // term, so the error is "expected hedge or term after <is>".
        if (!(state & (ExpectAnd | ExpectWith))) {
            if (state & ExpectVariable) {
                throw Exception("[syntax error] consequent expected output variable after <" + lastWord + ">",
                                OV_AT("src/rule/Consequent", "ov::Consequent::load"));
            }
            if (state & ExpectIs) {
                throw Exception(
                    "[syntax error] consequent expected keyword <" + Rule::isKeyword() + "> after <" + lastWord + ">",
                    OV_AT("src/rule/Consequent", "ov::Consequent::load"));
            }
            throw Exception("[syntax error] consequent expected hedge or term after <" + lastWord + ">",
                            OV_AT("src/rule/Consequent", "ov::Consequent::load"));
        }
    } catch (...) {
        // The partial conclusions are deleted, so the consequent is not loaded. The text stays
        // set, and the exception is thrown again.
        unload();
        throw;
    }
}

void Consequent::modify(scalar activationDegree, const TNorm* implication) {
    if (!isLoaded()) {
        throw Exception("[consequent error] consequent <" + _text + "> is not loaded",
                        OV_AT("src/rule/Consequent", "ov::Consequent::modify"));
    }
    // Every conclusion is checked before the first one reaches its output, so that a failure adds nothing.
    for (const Proposition* conclusion : _conclusions) outputOf(conclusion, _text, "ov::Consequent::modify");
    for (const Proposition* conclusion : _conclusions) {
        OutputVariable* variable = static_cast<OutputVariable*>(conclusion->getVariable());
        // A disabled output gets nothing, but the other conclusions still fire.
        if (!variable->isEnabled()) continue;
        scalar degree = activationDegree;
        const std::vector<Hedge*>& hedges = conclusion->hedges();
        // Hedges are applied from last to first, so for "very somewhat z" somewhat is applied
        // first and very second.
        for (auto hedge = hedges.rbegin(); hedge != hedges.rend(); ++hedge) degree = (*hedge)->hedge(degree);
        variable->fuzzyOutput()->addTerm(conclusion->getTerm(), degree, implication);
    }
}

// The conclusions are joined by the and keyword, matching the syntax load accepts.
std::string Consequent::toString() const {
    std::string result;
    for (std::size_t i = 0; i < _conclusions.size(); ++i) {
        if (i > 0) result += " " + Rule::andKeyword() + " ";
        // A null conclusion, which only a hand-made list holds, shows as a missing variable does.
        result += _conclusions[i] ? _conclusions[i]->toString() : "?";
    }
    return result;
}

}  // namespace ov
