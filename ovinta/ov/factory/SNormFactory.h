// The factory of the S-norms, keyed by class name.
#pragma once

#include "ov/factory/ConstructionFactory.h"
#include "ov/norm/SNorm.h"

namespace ov {

class SNormFactory : public ConstructionFactory<SNorm*> {
public:
    SNormFactory();
    SNormFactory(const SNormFactory&) = default;
    SNormFactory& operator=(const SNormFactory&) = default;
    SNormFactory(SNormFactory&&) = default;
    SNormFactory& operator=(SNormFactory&&) = default;
    ~SNormFactory() override;
};

}  // namespace ov
