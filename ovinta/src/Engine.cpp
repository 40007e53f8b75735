/*
 * Holds a fuzzy inference engine as three lists of owned pointers (input variables, output
 * variables and rule blocks) and runs one evaluation over them. process clears every fuzzy output
 * and activates each enabled rule block, through the FastInference shortcut where that accepts the
 * block and otherwise through the block's own activate. It then defuzzifies every output variable.
 * Copying clones each part, re-binds the terms to the new engine and then loads the copied rules
 * against the new variables. configure hands clones of one set of operators to every block and
 * output, while isReady and type only inspect the configuration; pointers taken out by remove or
 * replaced by set are returned and are no longer deleted by the engine.
 */
#include "ov/Engine.h"

#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/factory/ActivationFactory.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/imex/OvlExporter.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/rule/Consequent.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "src/rule/FastInference.h"

#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace ov {

namespace {

// The three lists share one set of routines; lookups by name take the first match.
template <typename T>
T* findByName(const std::vector<T*>& list, const std::string& name) {
    // Null entries are skipped and the first matching name wins, so of two variables named "x",
    // the later one is never found by name.
    for (T* item : list) {
        if (item && item->getName() == name) {
            return item;
        }
    }
    return null;
}

// Puts the new pointer in and hands back the old one, which the engine no longer owns or deletes.
// at throws std::out_of_range for an index at or past the end, before anything changes.
template <typename T>
T* replaceAt(std::vector<T*>& list, T* item, std::size_t index) {
    T* replaced = list.at(index);
    list[index] = item;
    return replaced;
}

template <typename T>
void insertAt(std::vector<T*>& list, T* item, std::size_t index, const char* what) {
    // An index equal to the count is allowed and appends: with 3 items, index 3 adds a fourth,
    // while index 4 throws.
    if (index > list.size()) {
        throw std::out_of_range(std::string(what) + ": index " + std::to_string(index) + " beyond the count " +
                                std::to_string(list.size()));
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), item);
}

// Erases the slot and returns its pointer, so the caller now owns the removed part; at throws
// before the erase for a bad index.
template <typename T>
T* takeAt(std::vector<T*>& list, std::size_t index) {
    T* removed = list.at(index);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
    return removed;
}

// Removes only the first match, through takeAt at the index found; null means no item had that
// name.
template <typename T>
T* takeByName(std::vector<T*>& list, const std::string& name) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] && list[i]->getName() == name) {
            return takeAt(list, i);
        }
    }
    return null;
}

template <typename T>
T* cloneOrNull(const T* object) {
    return object ? object->clone() : null;
}

// Default stream formatting gives six significant digits, so 0.1234567 prints as 0.123457.
std::string plainNumber(scalar x) {
    std::ostringstream out;
    out << x;
    return out.str();
}

// dynamic_cast yields null for a null defuzzifier or one of another class, so both count as not
// integral.
bool hasIntegralDefuzzifier(const OutputVariable* variable) {
    return variable && dynamic_cast<const IntegralDefuzzifier*>(variable->getDefuzzifier());
}

const WeightedDefuzzifier* weightedDefuzzifierOf(const OutputVariable* variable) {
    return variable ? dynamic_cast<const WeightedDefuzzifier*>(variable->getDefuzzifier()) : null;
}

// Whether the keyword, with a blank on each side, occurs in the premise of the rule text.
bool premiseUses(const std::string& text, const std::string& keyword) {
    // The blanks keep the keyword from matching inside a word: with "and", the text "if a is x and
    // b is y then c is z" matches, but "if a is sand then c is z" does not.
    const std::size_t at = text.find(" " + keyword + " ");
    if (at == std::string::npos) {
        return false;
    }
    // Only an occurrence before the first " then " counts, so "if a is x then c is y and d is z"
    // does not use "and"; a text without " then " counts any occurrence.
    const std::size_t then = text.find(" " + Rule::thenKeyword() + " ");
    return then == std::string::npos || at < then;
}

bool concludesOnIntegralOutput(const Rule* rule) {
    // An unloaded rule has no consequent to inspect, so it never asks for an implication.
    if (!rule->isLoaded()) {
        return false;
    }
    for (const Proposition* conclusion : rule->getConsequent()->conclusions()) {
        // A conclusion on a variable that is not an output variable casts to null and does not
        // count.
        if (conclusion && hasIntegralDefuzzifier(dynamic_cast<const OutputVariable*>(conclusion->getVariable()))) {
            return true;
        }
    }
    return false;
}

// Unknown, and any value outside the enumeration, fall through to the name after the switch.
const char* typeName(Engine::Type type) {
    switch (type) {
        case Engine::Mamdani:
            return "Mamdani";
        case Engine::Larsen:
            return "Larsen";
        case Engine::TakagiSugeno:
            return "Takagi-Sugeno";
        case Engine::Tsukamoto:
            return "Tsukamoto";
        case Engine::InverseTsukamoto:
            return "Inverse Tsukamoto";
        case Engine::Hybrid:
            return "Hybrid";
        case Engine::Unknown:
            break;
    }
    return "Unknown";
}

}  // namespace

Engine::Engine(const std::string& name) : _name(name) {}

// A throwing constructor never runs the destructor, so the parts copied so far are deleted here
// before the exception goes on.
Engine::Engine(const Engine& other) {
    try {
        copyFrom(other);
    } catch (...) {
        deleteParts();
        throw;
    }
}

Engine& Engine::operator=(const Engine& other) {
    if (this != &other) {
        // Copy first and swap, so that a failing copy leaves this engine as it was.
        Engine copy(other);
        // Only the members are swapped, so the old parts end up in the copy and are deleted when
        // it goes out of scope. The copy's rules were loaded against the variables now held here,
        // so they still point at live variables.
        std::swap(_name, copy._name);
        std::swap(_description, copy._description);
        std::swap(_inputVariables, copy._inputVariables);
        std::swap(_outputVariables, copy._outputVariables);
        std::swap(_ruleBlocks, copy._ruleBlocks);
        // The engine-bound terms still point at the temporary copy.
        updateReferences();
    }
    return *this;
}

Engine::~Engine() { deleteParts(); }

// Rule blocks go first, then output and then input variables. Each list is cleared afterwards, so
// a second call deletes nothing twice, and deleting a null entry does nothing.
void Engine::deleteParts() {
    for (RuleBlock* ruleBlock : _ruleBlocks) {
        delete ruleBlock;
    }
    _ruleBlocks.clear();
    for (OutputVariable* outputVariable : _outputVariables) {
        delete outputVariable;
    }
    _outputVariables.clear();
    for (InputVariable* inputVariable : _inputVariables) {
        delete inputVariable;
    }
    _inputVariables.clear();
}

void Engine::copyFrom(const Engine& other) {
    _name = other._name;
    _description = other._description;
    // Reserved up front, so that every new part is owned by a list as soon as it exists.
    _inputVariables.reserve(other._inputVariables.size());
    _outputVariables.reserve(other._outputVariables.size());
    _ruleBlocks.reserve(other._ruleBlocks.size());

    // A null entry is copied as null, so indexes line up with the source.
    for (const InputVariable* inputVariable : other._inputVariables) {
        _inputVariables.push_back(inputVariable ? new InputVariable(*inputVariable) : null);
    }
    for (const OutputVariable* outputVariable : other._outputVariables) {
        OutputVariable* copy = outputVariable ? new OutputVariable(*outputVariable) : null;
        _outputVariables.push_back(copy);
        // The copied activated terms point at the source's terms and implications.
        if (copy) {
            copy->fuzzyOutput()->clear();
        }
    }
    // Runs after the variables exist and before any rule loads, so the copied terms refer to this
    // engine by the time the rules are parsed.
    updateReferences();
    for (const RuleBlock* ruleBlock : other._ruleBlocks) {
        RuleBlock* copy = ruleBlock ? new RuleBlock(*ruleBlock) : null;
        _ruleBlocks.push_back(copy);
        if (copy) {
            try {
                // The rules are parsed again against this engine, so they refer to its variables
                // and not to the source's.
                copy->loadRules(this);
            } catch (const std::exception&) {
                // Rules that fail to load stay unloaded and never fire.
            }
        }
    }
}

// Walks inputs, then outputs, skipping null variables and null terms. Call it whenever the
// variables change engines, as operator= does after its swap.
void Engine::updateReferences() {
    for (Variable* variable : variables()) {
        if (!variable) {
            continue;
        }
        for (Term* term : variable->terms()) {
            if (term) {
                term->updateReference(this);
            }
        }
    }
}

void Engine::configure(TNorm* conjunction, SNorm* disjunction, TNorm* implication, SNorm* aggregation,
                       Defuzzifier* defuzzifier, Activation* activation) {
    // The engine owns the six from here on; an object given twice is deleted once.
    const std::unique_ptr<TNorm> ownedConjunction(conjunction);
    const std::unique_ptr<SNorm> ownedDisjunction(disjunction);
    // When implication is the same object as conjunction, it gets only one owner, and likewise
    // aggregation with disjunction; configure(t, s, t, s, d, a) thus deletes t and s once each.
    // Every part gets its own clone, made before the originals are deleted at return.
    const std::unique_ptr<TNorm> ownedImplication(implication != conjunction ? implication : null);
    const std::unique_ptr<SNorm> ownedAggregation(aggregation != disjunction ? aggregation : null);
    const std::unique_ptr<Defuzzifier> ownedDefuzzifier(defuzzifier);
    const std::unique_ptr<Activation> ownedActivation(activation);

    // Activated terms would otherwise point at implications about to be deleted.
    for (OutputVariable* outputVariable : _outputVariables) {
        outputVariable->fuzzyOutput()->clear();
    }
    // Each block gets its own clones. A null operator stays null in every block, except the
    // activation, which becomes a new General.
    for (RuleBlock* ruleBlock : _ruleBlocks) {
        ruleBlock->setConjunction(cloneOrNull(conjunction));
        ruleBlock->setDisjunction(cloneOrNull(disjunction));
        ruleBlock->setImplication(cloneOrNull(implication));
        ruleBlock->setActivation(activation ? activation->clone() : new General);
    }
    // Enabled and disabled output variables alike get their own clone of the defuzzifier and
    // aggregation.
    for (OutputVariable* outputVariable : _outputVariables) {
        outputVariable->setDefuzzifier(cloneOrNull(defuzzifier));
        outputVariable->setAggregation(cloneOrNull(aggregation));
    }
}

void Engine::configure(const std::string& conjunction, const std::string& disjunction, const std::string& implication,
                       const std::string& aggregation, const std::string& defuzzifier, const std::string& activation) {
    FactoryManager* factoryManager = FactoryManager::instance();
    // Everything is made before the engine changes, so an unknown name changes nothing.
    std::unique_ptr<TNorm> newConjunction(factoryManager->tnorm()->constructObject(conjunction));
    std::unique_ptr<SNorm> newDisjunction(factoryManager->snorm()->constructObject(disjunction));
    std::unique_ptr<TNorm> newImplication(factoryManager->tnorm()->constructObject(implication));
    std::unique_ptr<SNorm> newAggregation(factoryManager->snorm()->constructObject(aggregation));
    std::unique_ptr<Defuzzifier> newDefuzzifier(factoryManager->defuzzifier()->constructObject(defuzzifier));
    std::unique_ptr<Activation> newActivation(factoryManager->activation()->constructObject(activation));
    // release hands each object to the other overload, which takes ownership; releasing cannot
    // throw, so nothing leaks between the calls.
    configure(newConjunction.release(), newDisjunction.release(), newImplication.release(), newAggregation.release(),
              newDefuzzifier.release(), newActivation.release());
}

// Each problem found adds one line to the report, and the engine is ready only when the report is
// empty. status, when given, receives the report either way, an empty string when ready.
bool Engine::isReady(std::string* status) const {
    std::ostringstream out;
    const std::string engine = "- Engine <" + _name + "> ";

    if (_inputVariables.empty()) {
        out << engine << "has no input variables\n";
    }
    for (std::size_t i = 0; i < _inputVariables.size(); ++i) {
        if (!_inputVariables[i]) {
            out << engine << "has a ov::null input variable at index <" << i << ">\n";
        }
    }

    if (_outputVariables.empty()) {
        out << engine << "has no output variables\n";
    }
    for (std::size_t i = 0; i < _outputVariables.size(); ++i) {
        const OutputVariable* outputVariable = _outputVariables[i];
        if (!outputVariable) {
            out << engine << "has a ov::null output variable at index <" << i << ">\n";
            continue;
        }
        const std::string variable = "- Output variable <" + outputVariable->getName() + "> ";
        if (outputVariable->numberOfTerms() == 0) {
            out << variable << "has no terms\n";
        }
        const Defuzzifier* defuzzifier = outputVariable->getDefuzzifier();
        if (!defuzzifier) {
            out << variable << "has no defuzzifier\n";
        }
        // A missing defuzzifier casts to null here, so it is not also reported as a missing
        // aggregation.
        if (dynamic_cast<const IntegralDefuzzifier*>(defuzzifier) && !outputVariable->getAggregation()) {
            out << variable << "has no aggregation operator\n";
        }
    }

    if (_ruleBlocks.empty()) {
        out << engine << "has no rule blocks\n";
    }
    for (std::size_t i = 0; i < _ruleBlocks.size(); ++i) {
        const RuleBlock* ruleBlock = _ruleBlocks[i];
        if (!ruleBlock) {
            out << engine << "has a ov::null rule block at index <" << i << ">\n";
            continue;
        }
        std::ostringstream block;
        // Blocks are numbered from one in the report, while null variables, blocks and rules are
        // given by their zero-based index.
        block << "- Rule block " << (i + 1) << " <" << ruleBlock->getName() << "> ";
        const std::string prefix = block.str();
        if (ruleBlock->numberOfRules() == 0) {
            out << prefix << "has no rules\n";
        }
        // Counts how many rules need each operator, so the report can say how many rules a missing
        // operator affects.
        std::size_t requireConjunction = 0;
        std::size_t requireDisjunction = 0;
        std::size_t requireImplication = 0;
        for (std::size_t r = 0; r < ruleBlock->numberOfRules(); ++r) {
            const Rule* rule = ruleBlock->rules()[r];
            if (!rule) {
                out << prefix << "has a ov::null rule at index <" << r << ">\n";
                continue;
            }
            // Conjunction and disjunction needs are read from the rule's text, so rules that
            // failed to load still count for them; the implication need comes from loaded rules
            // only.
            const std::string text = rule->getText();
            if (premiseUses(text, Rule::andKeyword())) {
                ++requireConjunction;
            }
            if (premiseUses(text, Rule::orKeyword())) {
                ++requireDisjunction;
            }
            if (concludesOnIntegralOutput(rule)) {
                ++requireImplication;
            }
        }
        // A missing operator is reported only when some rule needs it, so a block whose premises
        // never use "and" needs no conjunction.
        if (requireConjunction > 0 && !ruleBlock->getConjunction()) {
            out << prefix << "has no conjunction operator\n";
            out << prefix << "has " << requireConjunction << " rules that require conjunction operator\n";
        }
        if (requireDisjunction > 0 && !ruleBlock->getDisjunction()) {
            out << prefix << "has no disjunction operator\n";
            out << prefix << "has " << requireDisjunction << " rules that require disjunction operator\n";
        }
        if (requireImplication > 0 && !ruleBlock->getImplication()) {
            out << prefix << "has no implication operator\n";
            out << prefix << "has " << requireImplication << " rules that require implication operator\n";
        }
    }

    const std::string problems = out.str();
    if (status) {
        *status = problems;
    }
    return problems.empty();
}

// Only enabled blocks count, and the variables add nothing to this total.
Complexity Engine::complexity() const {
    Complexity result;
    for (const RuleBlock* ruleBlock : _ruleBlocks) {
        if (ruleBlock->isEnabled()) {
            result.plus(ruleBlock->complexity());
        }
    }
    return result;
}

void Engine::process() { processWith(true); }

void Engine::processGeneral() { processWith(false); }

void Engine::processWith(bool shortcuts) {
    // Clearing first keeps the activated terms of the previous run from adding into this one.
    for (OutputVariable* outputVariable : _outputVariables) {
        outputVariable->fuzzyOutput()->clear();
    }

    constexpr const char* file = "src/Engine";
    constexpr const char* function = "ov::Engine::process";
    // The debug lines build strings and fuzzify each input, so all of that waits behind
    // isDebugging.
    if (isDebugging()) {
        OV_DEBUG(file, function, "===============");
        OV_DEBUG(file, function, "CURRENT INPUTS:");
        for (const InputVariable* inputVariable : _inputVariables) {
            const std::string name = inputVariable->getName();
            if (inputVariable->isEnabled()) {
                const scalar value = inputVariable->getValue();
                OV_DEBUG(file, function, name + ".input = " + Operation::str(value));
                OV_DEBUG(file, function, name + ".fuzzy = " + inputVariable->fuzzify(value));
            } else {
                OV_DEBUG(file, function, name + ".enabled = false");
            }
        }
    }

    for (RuleBlock* ruleBlock : _ruleBlocks) {
        if (ruleBlock->isEnabled()) {
            OV_DEBUG(file, function, "===============");
            OV_DEBUG(file, function, "RULE BLOCK: " + ruleBlock->getName());
            // With shortcuts off, the general activation always runs; with them on, it runs only
            // when FastInference::activate returns false.
            if (!shortcuts || !detail::FastInference::activate(ruleBlock)) ruleBlock->activate();
        }
    }

    // Every output variable is defuzzified, enabled or not, after all blocks have fired.
    for (OutputVariable* outputVariable : _outputVariables) {
        outputVariable->defuzzify();
    }

    if (isDebugging()) {
        OV_DEBUG(file, function, "===============");
        OV_DEBUG(file, function, "CURRENT OUTPUTS:");
        for (const OutputVariable* outputVariable : _outputVariables) {
            const std::string name = outputVariable->getName();
            if (outputVariable->isEnabled()) {
                const scalar value = outputVariable->getValue();
                OV_DEBUG(file, function, name + ".default = " + plainNumber(outputVariable->getDefaultValue()));
                OV_DEBUG(file, function,
                         name + ".lockValueInRange = " + (outputVariable->isLockValueInRange() ? "1" : "0"));
                OV_DEBUG(file, function,
                         name + ".lockPreviousValue= " + (outputVariable->isLockPreviousValue() ? "1" : "0"));
                OV_DEBUG(file, function, name + ".output = " + plainNumber(value));
                OV_DEBUG(file, function, name + ".fuzzy = " + outputVariable->fuzzify(value));
                OV_DEBUG(file, function, outputVariable->fuzzyOutput()->toString());
            } else {
                OV_DEBUG(file, function, name + ".enabled = false");
            }
        }
        OV_DEBUG(file, function, "==============");
    }
}

// Inputs go to nan and every output variable is cleared through its own clear.
void Engine::restart() {
    for (InputVariable* inputVariable : _inputVariables) {
        inputVariable->setValue(nan);
    }
    for (OutputVariable* outputVariable : _outputVariables) {
        outputVariable->clear();
    }
}

void Engine::setName(const std::string& name) { _name = name; }

std::string Engine::getName() const { return _name; }

void Engine::setDescription(const std::string& description) { _description = description; }

std::string Engine::getDescription() const { return _description; }

// Throws the engine's Exception, through getInputVariable, when no input variable has the name;
// getOutputValue below does the same for outputs.
void Engine::setInputValue(const std::string& name, scalar value) { getInputVariable(name)->setValue(value); }

scalar Engine::getOutputValue(const std::string& name) const { return getOutputVariable(name)->getValue(); }

std::string Engine::toString() const { return OvlExporter("  ", "\n").toString(this); }

// The loop sets four all-flags over the output variables, and the branches below pick the first
// type whose condition holds, so the order of the branches settles overlaps.
Engine::Type Engine::type(std::string* name, std::string* reason) const {
    Type result = Unknown;
    std::string why;

    bool allIntegral = true;
    bool allWeighted = true;
    bool allTakagiSugeno = true;
    bool allTsukamoto = true;
    bool someWithout = false;
    for (const OutputVariable* outputVariable : _outputVariables) {
        // A null variable, or one without a defuzzifier, marks someWithout. That flag matters only
        // once every typed branch has failed.
        if (!outputVariable || !outputVariable->getDefuzzifier()) {
            someWithout = true;
        }
        if (!hasIntegralDefuzzifier(outputVariable)) {
            allIntegral = false;
        }
        // Without a weighted defuzzifier, the variable rules out all three weighted types at once
        // and skips the term loop.
        const WeightedDefuzzifier* weighted = weightedDefuzzifierOf(outputVariable);
        if (!weighted) {
            allWeighted = false;
            allTakagiSugeno = false;
            allTsukamoto = false;
            continue;
        }
        const WeightedDefuzzifier::Type weightedType = weighted->getType();
        // An Automatic weighted defuzzifier keeps both candidates open; a fixed type keeps only
        // its own.
        bool takagiSugeno =
            weightedType == WeightedDefuzzifier::Automatic || weightedType == WeightedDefuzzifier::TakagiSugeno;
        bool tsukamoto =
            weightedType == WeightedDefuzzifier::Automatic || weightedType == WeightedDefuzzifier::Tsukamoto;
        for (const Term* term : outputVariable->terms()) {
            // One term that inferType does not class as TakagiSugeno rules that type out, and one
            // null or non-monotonic term rules out Tsukamoto.
            if (takagiSugeno && weighted->inferType(term) != WeightedDefuzzifier::TakagiSugeno) {
                takagiSugeno = false;
            }
            if (tsukamoto && !(term && term->isMonotonic())) {
                tsukamoto = false;
            }
        }
        allTakagiSugeno = allTakagiSugeno && takagiSugeno;
        allTsukamoto = allTsukamoto && tsukamoto;
    }

    // Checked first because every flag starts true, so an empty list would otherwise pass as all
    // integral.
    if (_outputVariables.empty()) {
        result = Unknown;
        why = "- Engine has no output variables";
    } else if (allIntegral) {
        // Larsen needs at least one rule block, and every block must be non-null with an
        // AlgebraicProduct implication. One block with another implication, or with none, makes
        // the engine Mamdani.
        bool larsen = !_ruleBlocks.empty();
        for (const RuleBlock* ruleBlock : _ruleBlocks) {
            if (!ruleBlock || !dynamic_cast<const AlgebraicProduct*>(ruleBlock->getImplication())) {
                larsen = false;
            }
        }
        if (larsen) {
            result = Larsen;
            why =
                "- Output variables have integral defuzzifiers\n"
                "- Implication in rule blocks is the algebraic product T-Norm";
        } else {
            result = Mamdani;
            why = "-Output variables have integral defuzzifiers";
        }
    } else if (allTakagiSugeno) {
        // Comes before Tsukamoto, so outputs with Automatic defuzzifiers whose terms pass both
        // tests are called TakagiSugeno.
        result = TakagiSugeno;
        why =
            "- Output variables have weighted defuzzifiers\n"
            "- Output variables have constant, linear or function terms";
    } else if (allTsukamoto) {
        result = Tsukamoto;
        why =
            "- Output variables have weighted defuzzifiers\n"
            "- Output variables only have monotonic terms";
    } else if (allWeighted) {
        // Every output has a weighted defuzzifier, yet neither term test held for all of them.
        result = InverseTsukamoto;
        why =
            "- Output variables have weighted defuzzifiers\n"
            "- Output variables do not only have constant, linear or function terms\n"
            "- Output variables do not only have monotonic terms";
    } else if (someWithout) {
        result = Unknown;
        why = "- One or more output variables do not have a defuzzifier";
    } else {
        // One output with an integral defuzzifier and one with a weighted defuzzifier fail every
        // all-flag, and neither lacks a defuzzifier, so such an engine lands here.
        result = Hybrid;
        why = "- Output variables have different types of defuzzifiers";
    }

    if (name) {
        *name = typeName(result);
    }
    if (reason) {
        *reason = why;
    }
    return result;
}

// Goes through the copy constructor, so the clone has its own parts and its rules are loaded
// against them.
Engine* Engine::clone() const { return new Engine(*this); }

// Inputs come first, then outputs, null entries included. The result is a new vector of the same
// pointers, so changing the vector does not change the engine.
std::vector<Variable*> Engine::variables() const {
    std::vector<Variable*> result;
    result.reserve(_inputVariables.size() + _outputVariables.size());
    result.insert(result.end(), _inputVariables.begin(), _inputVariables.end());
    result.insert(result.end(), _outputVariables.begin(), _outputVariables.end());
    return result;
}

// Input variables

void Engine::addInputVariable(InputVariable* inputVariable) { _inputVariables.push_back(inputVariable); }

// The replaced input variable is returned to the caller and will not be deleted by this engine.
InputVariable* Engine::setInputVariable(InputVariable* inputVariable, std::size_t index) {
    return replaceAt(_inputVariables, inputVariable, index);
}

void Engine::insertInputVariable(InputVariable* inputVariable, std::size_t index) {
    insertAt(_inputVariables, inputVariable, index, "ov::Engine::insertInputVariable");
}

// Throws the engine's Exception instead of returning null; hasInputVariable asks the same question
// without throwing.
InputVariable* Engine::getInputVariable(const std::string& name) const {
    InputVariable* result = findByName(_inputVariables, name);
    if (!result) {
        throw Exception("[engine error] input variable <" + name + "> not found",
                        OV_AT("src/Engine", "ov::Engine::getInputVariable"));
    }
    return result;
}

// at throws std::out_of_range for an index at or past the count.
InputVariable* Engine::getInputVariable(std::size_t index) const { return _inputVariables.at(index); }

// The removed variable is returned and is no longer owned by the engine.
InputVariable* Engine::removeInputVariable(const std::string& name) {
    InputVariable* result = takeByName(_inputVariables, name);
    if (!result) {
        throw Exception("[engine error] input variable <" + name + "> not found",
                        OV_AT("src/Engine", "ov::Engine::removeInputVariable"));
    }
    return result;
}

InputVariable* Engine::removeInputVariable(std::size_t index) { return takeAt(_inputVariables, index); }

bool Engine::hasInputVariable(const std::string& name) const { return findByName(_inputVariables, name) != null; }

std::size_t Engine::numberOfInputVariables() const { return _inputVariables.size(); }

// The non-const list lets a caller add or drop pointers directly, without the index check of
// insert or the exceptions of the by-name calls.
std::vector<InputVariable*>& Engine::inputVariables() { return _inputVariables; }

const std::vector<InputVariable*>& Engine::inputVariables() const { return _inputVariables; }

// Replaces the list of pointers only; the variables held before are neither deleted nor returned.
void Engine::setInputVariables(const std::vector<InputVariable*>& inputVariables) { _inputVariables = inputVariables; }

// Output variables

void Engine::addOutputVariable(OutputVariable* outputVariable) { _outputVariables.push_back(outputVariable); }

// The replaced output variable is returned to the caller and will not be deleted by this engine.
OutputVariable* Engine::setOutputVariable(OutputVariable* outputVariable, std::size_t index) {
    return replaceAt(_outputVariables, outputVariable, index);
}

void Engine::insertOutputVariable(OutputVariable* outputVariable, std::size_t index) {
    insertAt(_outputVariables, outputVariable, index, "ov::Engine::insertOutputVariable");
}

OutputVariable* Engine::getOutputVariable(const std::string& name) const {
    OutputVariable* result = findByName(_outputVariables, name);
    if (!result) {
        throw Exception("[engine error] output variable <" + name + "> not found",
                        OV_AT("src/Engine", "ov::Engine::getOutputVariable"));
    }
    return result;
}

OutputVariable* Engine::getOutputVariable(std::size_t index) const { return _outputVariables.at(index); }

bool Engine::hasOutputVariable(const std::string& name) const { return findByName(_outputVariables, name) != null; }

// The removed variable is returned and is no longer owned by the engine.
OutputVariable* Engine::removeOutputVariable(const std::string& name) {
    OutputVariable* result = takeByName(_outputVariables, name);
    if (!result) {
        throw Exception("[engine error] output variable <" + name + "> not found",
                        OV_AT("src/Engine", "ov::Engine::removeOutputVariable"));
    }
    return result;
}

OutputVariable* Engine::removeOutputVariable(std::size_t index) { return takeAt(_outputVariables, index); }

std::size_t Engine::numberOfOutputVariables() const { return _outputVariables.size(); }

std::vector<OutputVariable*>& Engine::outputVariables() { return _outputVariables; }

const std::vector<OutputVariable*>& Engine::outputVariables() const { return _outputVariables; }

void Engine::setOutputVariables(const std::vector<OutputVariable*>& outputVariables) {
    _outputVariables = outputVariables;
}

// Rule blocks

void Engine::addRuleBlock(RuleBlock* ruleBlock) { _ruleBlocks.push_back(ruleBlock); }

// The replaced rule block is returned to the caller and will not be deleted by this engine.
RuleBlock* Engine::setRuleBlock(RuleBlock* ruleBlock, std::size_t index) {
    return replaceAt(_ruleBlocks, ruleBlock, index);
}

void Engine::insertRuleBlock(RuleBlock* ruleBlock, std::size_t index) {
    insertAt(_ruleBlocks, ruleBlock, index, "ov::Engine::insertRuleBlock");
}

RuleBlock* Engine::getRuleBlock(const std::string& name) const {
    RuleBlock* result = findByName(_ruleBlocks, name);
    if (!result) {
        throw Exception("[engine error] rule block <" + name + "> not found",
                        OV_AT("src/Engine", "ov::Engine::getRuleBlock"));
    }
    return result;
}

RuleBlock* Engine::getRuleBlock(std::size_t index) const { return _ruleBlocks.at(index); }

bool Engine::hasRuleBlock(const std::string& name) const { return findByName(_ruleBlocks, name) != null; }

RuleBlock* Engine::removeRuleBlock(const std::string& name) {
    RuleBlock* result = takeByName(_ruleBlocks, name);
    if (!result) {
        throw Exception("[engine error] rule block <" + name + "> not found",
                        OV_AT("src/Engine", "ov::Engine::removeRuleBlock"));
    }
    return result;
}

RuleBlock* Engine::removeRuleBlock(std::size_t index) { return takeAt(_ruleBlocks, index); }

std::size_t Engine::numberOfRuleBlocks() const { return _ruleBlocks.size(); }

std::vector<RuleBlock*>& Engine::ruleBlocks() { return _ruleBlocks; }

const std::vector<RuleBlock*>& Engine::ruleBlocks() const { return _ruleBlocks; }

// Replaces the list of pointers only; the blocks held before are neither deleted nor returned.
void Engine::setRuleBlocks(const std::vector<RuleBlock*>& ruleBlocks) { _ruleBlocks = ruleBlocks; }

}  // namespace ov
