// The factory of the T-norms, keyed by class name.
#pragma once

#include "ov/factory/ConstructionFactory.h"
#include "ov/norm/TNorm.h"

namespace ov {

class TNormFactory : public ConstructionFactory<TNorm*> {
public:
    TNormFactory();
    TNormFactory(const TNormFactory&) = default;
    TNormFactory& operator=(const TNormFactory&) = default;
    TNormFactory(TNormFactory&&) = default;
    TNormFactory& operator=(TNormFactory&&) = default;
    ~TNormFactory() override;
};

}  // namespace ov
