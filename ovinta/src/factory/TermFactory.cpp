/*
 * Registers every term kind with the factory, keyed by its class name. registerKind makes one
 * default term per kind to read that name and then drops it, so adding a kind needs only its
 * constructor here.
 */
#include "ov/factory/TermFactory.h"

#include "ov/term/Bell.h"
#include "ov/term/Binary.h"
#include "ov/term/Concave.h"
#include "ov/term/Constant.h"
#include "ov/term/Cosine.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Gaussian.h"
#include "ov/term/GaussianProduct.h"
#include "ov/term/Linear.h"
#include "ov/term/PiShape.h"
#include "ov/term/Ramp.h"
#include "ov/term/Rectangle.h"
#include "ov/term/SShape.h"
#include "ov/term/Sigmoid.h"
#include "ov/term/SigmoidDifference.h"
#include "ov/term/SigmoidProduct.h"
#include "ov/term/Spike.h"
#include "ov/term/Trapezoid.h"
#include "ov/term/Triangle.h"
#include "ov/term/ZShape.h"

#include <memory>

namespace ov {

namespace {

// Registers the constructor under the class name of the default object it makes, so that key and
// class name always agree.
void registerKind(ConstructionFactory<Term*>& factory, ConstructionFactory<Term*>::Constructor constructor) {
    // Deleted when registerKind returns, also if registerConstructor throws; only its className is
    // used.
    const std::unique_ptr<Term> prototype(constructor());
    factory.registerConstructor(prototype->className(), constructor);
}

}  // namespace

// The empty key gives no object rather than an error.
TermFactory::TermFactory() : ConstructionFactory<Term*>("Term") {
    // Registered before any kind, with no constructor, as in the other factories.
    registerConstructor("", nullptr);
    // Each call constructs and destroys one default term, so a default constructor that throws
    // stops this factory's construction at that kind.
    registerKind(*this, &Bell::constructor);
    registerKind(*this, &Binary::constructor);
    registerKind(*this, &Concave::constructor);
    registerKind(*this, &Constant::constructor);
    registerKind(*this, &Cosine::constructor);
    registerKind(*this, &Discrete::constructor);
    registerKind(*this, &Function::constructor);
    registerKind(*this, &Gaussian::constructor);
    registerKind(*this, &GaussianProduct::constructor);
    registerKind(*this, &Linear::constructor);
    registerKind(*this, &PiShape::constructor);
    registerKind(*this, &Ramp::constructor);
    registerKind(*this, &Rectangle::constructor);
    registerKind(*this, &SShape::constructor);
    registerKind(*this, &Sigmoid::constructor);
    registerKind(*this, &SigmoidDifference::constructor);
    registerKind(*this, &SigmoidProduct::constructor);
    registerKind(*this, &Spike::constructor);
    registerKind(*this, &Trapezoid::constructor);
    registerKind(*this, &Triangle::constructor);
    registerKind(*this, &ZShape::constructor);
}

TermFactory::~TermFactory() = default;

}  // namespace ov
