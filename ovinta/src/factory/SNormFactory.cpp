/*
 * Registers every S-norm kind under the class name a default object of that kind reports, plus the
 * empty key. Lookups by those names later call the matching constructor.
 */
#include "ov/factory/SNormFactory.h"

#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/s/BoundedSum.h"
#include "ov/norm/s/DrasticSum.h"
#include "ov/norm/s/EinsteinSum.h"
#include "ov/norm/s/HamacherSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/s/NilpotentMaximum.h"
#include "ov/norm/s/NormalizedSum.h"
#include "ov/norm/s/UnboundedSum.h"

namespace ov {

// The empty key gives no object rather than an error; every other key is its kind's own class name.
SNormFactory::SNormFactory() : ConstructionFactory<SNorm*>("SNorm") {
    registerConstructor("", nullptr);
    // Each temporary default object exists only to supply its key, so keys follow className rather
    // than a separate list; the constructor is what the factory calls later.
    registerConstructor(AlgebraicSum().className(), &AlgebraicSum::constructor);
    registerConstructor(BoundedSum().className(), &BoundedSum::constructor);
    registerConstructor(DrasticSum().className(), &DrasticSum::constructor);
    registerConstructor(EinsteinSum().className(), &EinsteinSum::constructor);
    registerConstructor(HamacherSum().className(), &HamacherSum::constructor);
    registerConstructor(Maximum().className(), &Maximum::constructor);
    registerConstructor(NilpotentMaximum().className(), &NilpotentMaximum::constructor);
    registerConstructor(NormalizedSum().className(), &NormalizedSum::constructor);
    registerConstructor(UnboundedSum().className(), &UnboundedSum::constructor);
}

SNormFactory::~SNormFactory() = default;

}  // namespace ov
