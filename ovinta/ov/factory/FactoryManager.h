// The process-wide holder of one factory per family, through which every part is created by name.
#pragma once

#include <memory>

namespace ov {

class TNormFactory;
class SNormFactory;
class ActivationFactory;
class DefuzzifierFactory;
class TermFactory;
class HedgeFactory;
class FunctionFactory;

class FactoryManager {
public:
    // Creates the factories in the order T-norm, S-norm, activation, defuzzifier, term, hedge, function.
    FactoryManager();
    FactoryManager(const FactoryManager&) = delete;
    FactoryManager& operator=(const FactoryManager&) = delete;
    // Deletes the factories in reverse order.
    virtual ~FactoryManager();

    // Each setter takes ownership and deletes the factory it replaces; passing the factory already held
    // changes nothing. Each getter keeps ownership; its pointer stays valid until the factory is replaced.
    virtual void setTnorm(TNormFactory* tnorm);
    virtual TNormFactory* tnorm() const;
    virtual void setSnorm(SNormFactory* snorm);
    virtual SNormFactory* snorm() const;
    virtual void setActivation(ActivationFactory* activation);
    virtual ActivationFactory* activation() const;
    virtual void setDefuzzifier(DefuzzifierFactory* defuzzifier);
    virtual DefuzzifierFactory* defuzzifier() const;
    virtual void setTerm(TermFactory* term);
    virtual TermFactory* term() const;
    virtual void setHedge(HedgeFactory* hedge);
    virtual HedgeFactory* hedge() const;
    virtual void setFunction(FunctionFactory* function);
    virtual FunctionFactory* function() const;

    // The single manager of the process, made on first use (thread-safely) and destroyed at exit.
    static FactoryManager* instance();

private:
    // Declared in creation order, so that they are destroyed in reverse.
    std::unique_ptr<TNormFactory> _tnorm;
    std::unique_ptr<SNormFactory> _snorm;
    std::unique_ptr<ActivationFactory> _activation;
    std::unique_ptr<DefuzzifierFactory> _defuzzifier;
    std::unique_ptr<TermFactory> _term;
    std::unique_ptr<HedgeFactory> _hedge;
    std::unique_ptr<FunctionFactory> _function;
};

}  // namespace ov
