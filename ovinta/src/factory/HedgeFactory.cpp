#include "ov/factory/HedgeFactory.h"

#include "ov/hedge/Any.h"
#include "ov/hedge/Extremely.h"
#include "ov/hedge/Not.h"
#include "ov/hedge/Seldom.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"

namespace ov {

// The empty key gives no object rather than an error; every other key is its hedge's word.
HedgeFactory::HedgeFactory() : ConstructionFactory<Hedge*>("Hedge") {
    registerConstructor("", nullptr);
    registerConstructor(Any().name(), &Any::constructor);
    registerConstructor(Extremely().name(), &Extremely::constructor);
    registerConstructor(Not().name(), &Not::constructor);
    registerConstructor(Seldom().name(), &Seldom::constructor);
    registerConstructor(Somewhat().name(), &Somewhat::constructor);
    registerConstructor(Very().name(), &Very::constructor);
}

HedgeFactory::~HedgeFactory() = default;

}  // namespace ov
