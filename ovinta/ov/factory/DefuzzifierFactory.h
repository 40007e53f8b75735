// Creates defuzzifiers by class name, optionally with a resolution or a weighting type.
#pragma once

#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/factory/ConstructionFactory.h"

#include <string>

namespace ov {

class DefuzzifierFactory : public ConstructionFactory<Defuzzifier*> {
public:
    // Registers the empty key (no object) and every defuzzifier kind under its class name.
    DefuzzifierFactory();
    ~DefuzzifierFactory() override;

    // The new defuzzifier of the key (owned by the caller, null for the empty key), given the type
    // when it is a weighted one. Throws when the key is not registered.
    virtual Defuzzifier* constructDefuzzifier(const std::string& key, WeightedDefuzzifier::Type type) const;
    // The same, given the resolution when it is an integral one.
    virtual Defuzzifier* constructDefuzzifier(const std::string& key, int resolution) const;
    // The same, given the resolution when it is an integral one, else the type when it is a weighted one.
    virtual Defuzzifier* constructDefuzzifier(const std::string& key, int resolution,
                                              WeightedDefuzzifier::Type type) const;
};

}  // namespace ov
