// Calls into the library's own final kinds of term, norm and hedge without a virtual call, for the
// evaluation path. The kind of an object is read from its dynamic type; every other class (a user's own
// subclass) is called through its virtual operation, so the result is the same either way.
#pragma once

#include <typeinfo>

#include "ov/hedge/Any.h"
#include "ov/hedge/Extremely.h"
#include "ov/hedge/Hedge.h"
#include "ov/hedge/Not.h"
#include "ov/hedge/Seldom.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"
#include "ov/norm/Norm.h"
#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/s/BoundedSum.h"
#include "ov/norm/s/DrasticSum.h"
#include "ov/norm/s/EinsteinSum.h"
#include "ov/norm/s/HamacherSum.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/s/NilpotentMaximum.h"
#include "ov/norm/s/NormalizedSum.h"
#include "ov/norm/s/UnboundedSum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/BoundedDifference.h"
#include "ov/norm/t/DrasticProduct.h"
#include "ov/norm/t/EinsteinProduct.h"
#include "ov/norm/t/HamacherProduct.h"
#include "ov/norm/t/Minimum.h"
#include "ov/norm/t/NilpotentMinimum.h"
#include "ov/ov.h"
#include "ov/term/Bell.h"
#include "ov/term/Binary.h"
#include "ov/term/Concave.h"
#include "ov/term/Constant.h"
#include "ov/term/Cosine.h"
#include "ov/term/Gaussian.h"
#include "ov/term/GaussianProduct.h"
#include "ov/term/PiShape.h"
#include "ov/term/Ramp.h"
#include "ov/term/Rectangle.h"
#include "ov/term/SShape.h"
#include "ov/term/Sigmoid.h"
#include "ov/term/SigmoidDifference.h"
#include "ov/term/SigmoidProduct.h"
#include "ov/term/Spike.h"
#include "ov/term/Term.h"
#include "ov/term/Trapezoid.h"
#include "ov/term/Triangle.h"
#include "ov/term/ZShape.h"
#include "src/norm/NormFormulas.h"

namespace ov {
namespace detail {

// Whether the object is exactly a T (false for null). The type descriptors are compared by address: equal
// addresses are the same type, and a type that the linker happened to describe twice only misses the shortcut.
template <typename T, typename Base>
bool isExactly(const Base* object) {
    return object != nullptr && &typeid(*object) == &typeid(T);
}

enum class TermKind : unsigned char {
    Other,
    Triangle,
    Trapezoid,
    Rectangle,
    Constant,
    Ramp,
    Gaussian,
    Bell,
    Sigmoid,
    Binary,
    Concave,
    Cosine,
    GaussianProduct,
    PiShape,
    SShape,
    ZShape,
    SigmoidDifference,
    SigmoidProduct,
    Spike,
};

inline TermKind termKindOf(const Term* term) {
    const std::type_info* type = &typeid(*term);
    if (type == &typeid(Triangle)) return TermKind::Triangle;
    if (type == &typeid(Trapezoid)) return TermKind::Trapezoid;
    if (type == &typeid(Rectangle)) return TermKind::Rectangle;
    if (type == &typeid(Constant)) return TermKind::Constant;
    if (type == &typeid(Ramp)) return TermKind::Ramp;
    if (type == &typeid(Gaussian)) return TermKind::Gaussian;
    if (type == &typeid(Bell)) return TermKind::Bell;
    if (type == &typeid(Sigmoid)) return TermKind::Sigmoid;
    if (type == &typeid(Binary)) return TermKind::Binary;
    if (type == &typeid(Concave)) return TermKind::Concave;
    if (type == &typeid(Cosine)) return TermKind::Cosine;
    if (type == &typeid(GaussianProduct)) return TermKind::GaussianProduct;
    if (type == &typeid(PiShape)) return TermKind::PiShape;
    if (type == &typeid(SShape)) return TermKind::SShape;
    if (type == &typeid(ZShape)) return TermKind::ZShape;
    if (type == &typeid(SigmoidDifference)) return TermKind::SigmoidDifference;
    if (type == &typeid(SigmoidProduct)) return TermKind::SigmoidProduct;
    if (type == &typeid(Spike)) return TermKind::Spike;
    return TermKind::Other;
}

// The membership of x in a term of a kind without an inline membership, or of another class.
scalar membershipOfOther(TermKind kind, const Term* term, scalar x);

// The membership of x in a term of that kind; the kinds are final, so each call is a direct one, and the
// cheap shapes are inlined.
// Tested in turn rather than switched on: direct branches predict better than one indirect jump.
inline scalar membershipOf(TermKind kind, const Term* term, scalar x) {
    if (kind == TermKind::Triangle) return static_cast<const Triangle*>(term)->membership(x);
    if (kind == TermKind::Trapezoid) return static_cast<const Trapezoid*>(term)->membership(x);
    if (kind == TermKind::Rectangle) return static_cast<const Rectangle*>(term)->membership(x);
    if (kind == TermKind::Constant) return static_cast<const Constant*>(term)->membership(x);
    if (kind == TermKind::Ramp) return static_cast<const Ramp*>(term)->membership(x);
    return membershipOfOther(kind, term, x);
}

// The same for a term whose kind is not known yet: one chain of tests finds both the kind and the call.
inline scalar membershipOf(const Term* term, scalar x) {
    const std::type_info* type = &typeid(*term);
    if (type == &typeid(Triangle)) return static_cast<const Triangle*>(term)->membership(x);
    if (type == &typeid(Trapezoid)) return static_cast<const Trapezoid*>(term)->membership(x);
    if (type == &typeid(Rectangle)) return static_cast<const Rectangle*>(term)->membership(x);
    if (type == &typeid(Constant)) return static_cast<const Constant*>(term)->membership(x);
    if (type == &typeid(Ramp)) return static_cast<const Ramp*>(term)->membership(x);
    return membershipOfOther(termKindOf(term), term, x);
}

enum class NormKind : unsigned char {
    Other,
    Minimum,
    AlgebraicProduct,
    BoundedDifference,
    DrasticProduct,
    EinsteinProduct,
    HamacherProduct,
    NilpotentMinimum,
    Maximum,
    AlgebraicSum,
    BoundedSum,
    DrasticSum,
    EinsteinSum,
    HamacherSum,
    NilpotentMaximum,
    NormalizedSum,
    UnboundedSum,
};

// The kind of a norm that is not null.
inline NormKind normKindOf(const Norm* norm) {
    const std::type_info* type = &typeid(*norm);
    if (type == &typeid(Minimum)) return NormKind::Minimum;
    if (type == &typeid(Maximum)) return NormKind::Maximum;
    if (type == &typeid(AlgebraicProduct)) return NormKind::AlgebraicProduct;
    if (type == &typeid(AlgebraicSum)) return NormKind::AlgebraicSum;
    if (type == &typeid(BoundedDifference)) return NormKind::BoundedDifference;
    if (type == &typeid(DrasticProduct)) return NormKind::DrasticProduct;
    if (type == &typeid(EinsteinProduct)) return NormKind::EinsteinProduct;
    if (type == &typeid(HamacherProduct)) return NormKind::HamacherProduct;
    if (type == &typeid(NilpotentMinimum)) return NormKind::NilpotentMinimum;
    if (type == &typeid(BoundedSum)) return NormKind::BoundedSum;
    if (type == &typeid(DrasticSum)) return NormKind::DrasticSum;
    if (type == &typeid(EinsteinSum)) return NormKind::EinsteinSum;
    if (type == &typeid(HamacherSum)) return NormKind::HamacherSum;
    if (type == &typeid(NilpotentMaximum)) return NormKind::NilpotentMaximum;
    if (type == &typeid(NormalizedSum)) return NormKind::NormalizedSum;
    if (type == &typeid(UnboundedSum)) return NormKind::UnboundedSum;
    return NormKind::Other;
}

// What the norm's compute (a, b) gives, for a norm of that kind.
inline scalar computeAs(NormKind kind, const Norm* norm, scalar a, scalar b) {
    switch (kind) {
        case NormKind::Minimum:
            return formula::minimum(a, b);
        case NormKind::AlgebraicProduct:
            return formula::algebraicProduct(a, b);
        case NormKind::BoundedDifference:
            return formula::boundedDifference(a, b);
        case NormKind::DrasticProduct:
            return formula::drasticProduct(a, b);
        case NormKind::EinsteinProduct:
            return formula::einsteinProduct(a, b);
        case NormKind::HamacherProduct:
            return formula::hamacherProduct(a, b);
        case NormKind::NilpotentMinimum:
            return formula::nilpotentMinimum(a, b);
        case NormKind::Maximum:
            return formula::maximum(a, b);
        case NormKind::AlgebraicSum:
            return formula::algebraicSum(a, b);
        case NormKind::BoundedSum:
            return formula::boundedSum(a, b);
        case NormKind::DrasticSum:
            return formula::drasticSum(a, b);
        case NormKind::EinsteinSum:
            return formula::einsteinSum(a, b);
        case NormKind::HamacherSum:
            return formula::hamacherSum(a, b);
        case NormKind::NilpotentMaximum:
            return formula::nilpotentMaximum(a, b);
        case NormKind::NormalizedSum:
            return formula::normalizedSum(a, b);
        case NormKind::UnboundedSum:
            return formula::unboundedSum(a, b);
        case NormKind::Other:
            break;
    }
    return norm->compute(a, b);
}

// A hedge applied to x, without a virtual call for the library's own hedges.
inline scalar hedgeOf(const Hedge* hedge, scalar x) {
    const std::type_info* type = &typeid(*hedge);
    if (type == &typeid(Very)) return formula::very(x);
    if (type == &typeid(Not)) return formula::not_(x);
    if (type == &typeid(Somewhat)) return formula::somewhat(x);
    if (type == &typeid(Extremely)) return formula::extremely(x);
    if (type == &typeid(Seldom)) return formula::seldom(x);
    if (type == &typeid(Any)) return formula::any(x);
    return hedge->hedge(x);
}

}  // namespace detail
}  // namespace ov
