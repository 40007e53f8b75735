// Creates activation methods by class name.
#pragma once

#include "ov/activation/Activation.h"
#include "ov/factory/ConstructionFactory.h"

namespace ov {

class ActivationFactory : public ConstructionFactory<Activation*> {
public:
    // Registers the empty key (no object) and every activation method under its class name.
    ActivationFactory();
    ActivationFactory(const ActivationFactory&) = default;
    ActivationFactory& operator=(const ActivationFactory&) = default;
    ActivationFactory(ActivationFactory&&) = default;
    ActivationFactory& operator=(ActivationFactory&&) = default;
    ~ActivationFactory() override;
};

}  // namespace ov
