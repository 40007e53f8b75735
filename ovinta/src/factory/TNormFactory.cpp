#include "ov/factory/TNormFactory.h"

#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/BoundedDifference.h"
#include "ov/norm/t/DrasticProduct.h"
#include "ov/norm/t/EinsteinProduct.h"
#include "ov/norm/t/HamacherProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/norm/t/NilpotentMinimum.h"

namespace ov {

// The empty key gives no object rather than an error; every other key is its kind's own class name.
TNormFactory::TNormFactory() : ConstructionFactory<TNorm*>("TNorm") {
    registerConstructor("", nullptr);
    registerConstructor(AlgebraicProduct().className(), &AlgebraicProduct::constructor);
    registerConstructor(BoundedDifference().className(), &BoundedDifference::constructor);
    registerConstructor(DrasticProduct().className(), &DrasticProduct::constructor);
    registerConstructor(EinsteinProduct().className(), &EinsteinProduct::constructor);
    registerConstructor(HamacherProduct().className(), &HamacherProduct::constructor);
    registerConstructor(Minimum().className(), &Minimum::constructor);
    registerConstructor(NilpotentMinimum().className(), &NilpotentMinimum::constructor);
}

TNormFactory::~TNormFactory() = default;

}  // namespace ov
