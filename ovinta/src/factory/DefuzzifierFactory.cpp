/*
 * Registers every defuzzifier kind under the class name its default object reports. Its overloads
 * construct by key and then apply a resolution, a weighted type, or whichever of the two fits the
 * object made.
 */
#include "ov/factory/DefuzzifierFactory.h"

#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/LargestOfMaximum.h"
#include "ov/defuzzifier/MeanOfMaximum.h"
#include "ov/defuzzifier/SmallestOfMaximum.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/defuzzifier/WeightedSum.h"

#include <memory>

namespace ov {

namespace {

// Every defuzzifier kind, registered under the class name its default object reports.
constexpr ConstructionFactory<Defuzzifier*>::Constructor defuzzifierKinds[] = {
    &Bisector::constructor,      &Centroid::constructor,          &LargestOfMaximum::constructor,
    &MeanOfMaximum::constructor, &SmallestOfMaximum::constructor, &WeightedAverage::constructor,
    &WeightedSum::constructor,
};

}  // namespace

DefuzzifierFactory::DefuzzifierFactory() : ConstructionFactory<Defuzzifier*>("Defuzzifier") {
    registerConstructor("", nullptr);
    for (ConstructionFactory<Defuzzifier*>::Constructor constructor : defuzzifierKinds) {
        // A throwaway default object, built only to read its class name and deleted at the end of
        // each pass.
        const std::unique_ptr<Defuzzifier> kind(constructor());
        registerConstructor(kind->className(), constructor);
    }
}

DefuzzifierFactory::~DefuzzifierFactory() = default;

Defuzzifier* DefuzzifierFactory::constructDefuzzifier(const std::string& key, WeightedDefuzzifier::Type type) const {
    // A null result fails the cast and is returned unchanged.
    Defuzzifier* result = constructObject(key);
    if (auto* weighted = dynamic_cast<WeightedDefuzzifier*>(result)) weighted->setType(type);
    return result;
}

// Resolution is applied only to integral defuzzifiers; other kinds come back with their defaults.
Defuzzifier* DefuzzifierFactory::constructDefuzzifier(const std::string& key, int resolution) const {
    Defuzzifier* result = constructObject(key);
    if (auto* integral = dynamic_cast<IntegralDefuzzifier*>(result)) integral->setResolution(resolution);
    return result;
}

Defuzzifier* DefuzzifierFactory::constructDefuzzifier(const std::string& key, int resolution,
                                                      WeightedDefuzzifier::Type type) const {
    Defuzzifier* result = constructObject(key);
    // Only one setting is applied, chosen by kind: e.g. key "SmallestOfMaximum" with resolution
    // 200 sets 200 and ignores the type.
    if (auto* integral = dynamic_cast<IntegralDefuzzifier*>(result)) {
        integral->setResolution(resolution);
    } else if (auto* weighted = dynamic_cast<WeightedDefuzzifier*>(result)) {
        weighted->setType(type);
    }
    return result;
}

}  // namespace ov
