/*
 * Owns one factory of each kind, built in the constructor, and hands out non-owning pointers to
 * them. Setters swap in a new factory and delete the old one. instance returns one process-wide
 * manager created on first use.
 */
#include "ov/factory/FactoryManager.h"

#include "ov/factory/ActivationFactory.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FunctionFactory.h"
#include "ov/factory/HedgeFactory.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/factory/TermFactory.h"

namespace ov {

namespace {
// Owning setters keep the factory they are given when it is the one they hold already.
template <typename T>
void replace(std::unique_ptr<T>& held, T* given) {
    // Resetting a unique_ptr to the pointer it already holds would delete the object it then
    // keeps, leaving it dangling.
    if (held.get() != given) held.reset(given);
}
}  // namespace

// Members are made in declaration order; when one factory throws, the ones made before it are deleted.
FactoryManager::FactoryManager()
    : _tnorm(new TNormFactory),
      _snorm(new SNormFactory),
      _activation(new ActivationFactory),
      _defuzzifier(new DefuzzifierFactory),
      _term(new TermFactory),
      _hedge(new HedgeFactory),
      _function(new FunctionFactory) {}

FactoryManager::~FactoryManager() = default;

// Takes ownership of the given factory; passing null makes the getter return null afterwards.
void FactoryManager::setTnorm(TNormFactory* tnorm) { replace(_tnorm, tnorm); }
// Pointers from the getters stay valid only until the matching setter replaces that factory.
TNormFactory* FactoryManager::tnorm() const { return _tnorm.get(); }

void FactoryManager::setSnorm(SNormFactory* snorm) { replace(_snorm, snorm); }
SNormFactory* FactoryManager::snorm() const { return _snorm.get(); }

void FactoryManager::setActivation(ActivationFactory* activation) { replace(_activation, activation); }
ActivationFactory* FactoryManager::activation() const { return _activation.get(); }

void FactoryManager::setDefuzzifier(DefuzzifierFactory* defuzzifier) { replace(_defuzzifier, defuzzifier); }
DefuzzifierFactory* FactoryManager::defuzzifier() const { return _defuzzifier.get(); }

void FactoryManager::setTerm(TermFactory* term) { replace(_term, term); }
TermFactory* FactoryManager::term() const { return _term.get(); }

void FactoryManager::setHedge(HedgeFactory* hedge) { replace(_hedge, hedge); }
HedgeFactory* FactoryManager::hedge() const { return _hedge.get(); }

void FactoryManager::setFunction(FunctionFactory* function) { replace(_function, function); }
FunctionFactory* FactoryManager::function() const { return _function.get(); }

FactoryManager* FactoryManager::instance() {
    // Initialised on the first call, only once even with concurrent callers, and destroyed at
    // program exit along with its factories.
    static FactoryManager manager;
    return &manager;
}

}  // namespace ov
