// The factory of the hedges, keyed by their word in rule text.
#pragma once

#include "ov/factory/ConstructionFactory.h"
#include "ov/hedge/Hedge.h"

namespace ov {

class HedgeFactory : public ConstructionFactory<Hedge*> {
public:
    HedgeFactory();
    HedgeFactory(const HedgeFactory&) = default;
    HedgeFactory& operator=(const HedgeFactory&) = default;
    HedgeFactory(HedgeFactory&&) = default;
    HedgeFactory& operator=(HedgeFactory&&) = default;
    ~HedgeFactory() override;
};

}  // namespace ov
