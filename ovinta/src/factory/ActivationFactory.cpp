#include "ov/factory/ActivationFactory.h"

#include "ov/activation/First.h"
#include "ov/activation/General.h"
#include "ov/activation/Highest.h"
#include "ov/activation/Last.h"
#include "ov/activation/Lowest.h"
#include "ov/activation/Proportional.h"
#include "ov/activation/Threshold.h"

namespace ov {

// The empty key gives no object rather than an error; every other key is its kind's own class name.
ActivationFactory::ActivationFactory() : ConstructionFactory<Activation*>("Activation") {
    registerConstructor("", nullptr);
    registerConstructor(First().className(), &First::constructor);
    registerConstructor(General().className(), &General::constructor);
    registerConstructor(Highest().className(), &Highest::constructor);
    registerConstructor(Last().className(), &Last::constructor);
    registerConstructor(Lowest().className(), &Lowest::constructor);
    registerConstructor(Proportional().className(), &Proportional::constructor);
    registerConstructor(Threshold().className(), &Threshold::constructor);
}

ActivationFactory::~ActivationFactory() = default;

}  // namespace ov
