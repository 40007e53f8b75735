#include "ov/factory/FactoryManager.h"

#include <type_traits>

#include "ov/factory/HedgeFactory.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"

// The families below join the manager as soon as their factory's header exists.
#if __has_include("ov/factory/ActivationFactory.h")
#include "ov/factory/ActivationFactory.h"
#define OV_HAS_ACTIVATION_FACTORY 1
#endif
#if __has_include("ov/factory/DefuzzifierFactory.h")
#include "ov/factory/DefuzzifierFactory.h"
#define OV_HAS_DEFUZZIFIER_FACTORY 1
#endif
#if __has_include("ov/factory/TermFactory.h")
#include "ov/factory/TermFactory.h"
#define OV_HAS_TERM_FACTORY 1
#endif
#if __has_include("ov/factory/FunctionFactory.h")
#include "ov/factory/FunctionFactory.h"
#define OV_HAS_FUNCTION_FACTORY 1
#endif

namespace ov {

namespace {
template <typename T, typename = void>
struct IsComplete : std::false_type {};
template <typename T>
struct IsComplete<T, decltype(void(sizeof(T)))> : std::true_type {};

// Owning setters keep the factory they are given when it is the one they hold already.
template <typename T>
void replace(std::unique_ptr<T, detail::FactoryDeleter>& held, T* given) {
    if (held.get() != given) held.reset(given);
}
}  // namespace

// A family whose factory header does not exist yet has no factory objects at all, so the manager only
// ever holds null for it.
template <typename T>
void detail::FactoryDeleter::operator()(T* factory) const {
    if constexpr (IsComplete<T>::value) {
        delete factory;
    } else {
        (void)factory;
    }
}

// Members are made in declaration order; when one factory throws, the ones made before it are deleted.
FactoryManager::FactoryManager() {
    _tnorm.reset(new TNormFactory);
    _snorm.reset(new SNormFactory);
    // constructed below once the family exists
#ifdef OV_HAS_ACTIVATION_FACTORY
    _activation.reset(new ActivationFactory);
#endif
#ifdef OV_HAS_DEFUZZIFIER_FACTORY
    _defuzzifier.reset(new DefuzzifierFactory);
#endif
#ifdef OV_HAS_TERM_FACTORY
    _term.reset(new TermFactory);
#endif
    _hedge.reset(new HedgeFactory);
#ifdef OV_HAS_FUNCTION_FACTORY
    _function.reset(new FunctionFactory);
#endif
}

FactoryManager::~FactoryManager() = default;

void FactoryManager::setTnorm(TNormFactory* tnorm) { replace(_tnorm, tnorm); }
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
    static FactoryManager manager;
    return &manager;
}

}  // namespace ov
