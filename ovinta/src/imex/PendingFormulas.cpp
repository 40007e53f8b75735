#include "PendingFormulas.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <map>
#include <set>

namespace ov {
namespace detail {

namespace {

// The reading in progress on this thread, innermost first; null outside any reading.
thread_local PendingFormulas* current = nullptr;

// Whether the tree names a variable that its term would not find in the engine now: neither x nor the
// name of one of the engine's variables. Walks without recursion, as deep as the parser lets trees grow.
bool namesAVariableMissingFrom(const Function::Node* root, const Engine* engine) {
    std::set<std::string> bound{"x"};
    for (const InputVariable* variable : engine->inputVariables()) {
        if (variable != nullptr) bound.insert(variable->getName());
    }
    for (const OutputVariable* variable : engine->outputVariables()) {
        if (variable != nullptr) bound.insert(variable->getName());
    }
    std::vector<const Function::Node*> nodes{root};
    while (!nodes.empty()) {
        const Function::Node* node = nodes.back();
        nodes.pop_back();
        if (node == nullptr) continue;
        if (!node->element && !node->variable.empty() && bound.count(node->variable) == 0) return true;
        nodes.push_back(node->left.get());
        nodes.push_back(node->right.get());
    }
    return false;
}

}  // namespace

PendingFormulas::PendingFormulas(const Engine* engine) : _engine(engine), _outer(current) { current = this; }

PendingFormulas::~PendingFormulas() { current = _outer; }

void PendingFormulas::configure(Term* term, const std::string& parameters, const Engine* engine) {
    Function* function = dynamic_cast<Function*>(term);
    const Function::Node* previous = function != nullptr ? function->root() : nullptr;
    try {
        term->configure(parameters);
    } catch (const Exception&) {
        // Only a tree of this very formula (the parse succeeded) whose names are not all there yet.
        const bool parsed = function != nullptr && function->root() != nullptr && function->root() != previous;
        if (current == nullptr || engine == nullptr || current->_engine != engine || !parsed ||
            !namesAVariableMissingFrom(function->root(), engine)) {
            throw;
        }
        current->_terms.push_back({function, std::string()});
    }
}

void PendingFormulas::decorate(const Term* term, const std::string& whatElse) {
    if (current == nullptr) return;
    for (Pending& pending : current->_terms) {
        if (pending.term == term) pending.whatElse = whatElse;
    }
}

void PendingFormulas::loadAgain() {
    // Only terms the engine holds are tried, through the engine's own pointers: a derived reader may have
    // dropped a kept term together with its variable.
    std::map<const Term*, Term*> held;
    for (const Variable* variable : _engine->variables()) {
        if (variable == nullptr) continue;
        for (Term* term : variable->terms()) held.emplace(term, term);
    }
    for (const Pending& pending : _terms) {
        const auto found = held.find(pending.term);
        Function* function = found != held.end() ? dynamic_cast<Function*>(found->second) : nullptr;
        if (function == nullptr) continue;
        try {
            function->load();
        } catch (Exception& ex) {
            if (!pending.whatElse.empty()) ex.append(pending.whatElse);
            throw;
        }
    }
    _terms.clear();
}

}  // namespace detail
}  // namespace ov
