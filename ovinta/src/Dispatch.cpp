/*
 * Answers the membership of x for the term kinds that the inline membershipOf leaves over. Each
 * case casts to the exact class named by the kind, so the call binds directly instead of through
 * the virtual table.
 */
#include "src/Dispatch.h"

namespace ov {
namespace detail {

scalar membershipOfOther(TermKind kind, const Term* term, scalar x) {
    // The kind must name the term's actual dynamic type, as termKindOf gives it; with a kind for
    // another class, the static cast would reach the wrong object.
    switch (kind) {
        case TermKind::Gaussian:
            return static_cast<const Gaussian*>(term)->membership(x);
        case TermKind::Bell:
            return static_cast<const Bell*>(term)->membership(x);
        case TermKind::Sigmoid:
            return static_cast<const Sigmoid*>(term)->membership(x);
        case TermKind::Binary:
            return static_cast<const Binary*>(term)->membership(x);
        case TermKind::Concave:
            return static_cast<const Concave*>(term)->membership(x);
        case TermKind::Cosine:
            return static_cast<const Cosine*>(term)->membership(x);
        case TermKind::GaussianProduct:
            return static_cast<const GaussianProduct*>(term)->membership(x);
        case TermKind::PiShape:
            return static_cast<const PiShape*>(term)->membership(x);
        case TermKind::SShape:
            return static_cast<const SShape*>(term)->membership(x);
        case TermKind::ZShape:
            return static_cast<const ZShape*>(term)->membership(x);
        case TermKind::SigmoidDifference:
            return static_cast<const SigmoidDifference*>(term)->membership(x);
        case TermKind::SigmoidProduct:
            return static_cast<const SigmoidProduct*>(term)->membership(x);
        case TermKind::Spike:
            return static_cast<const Spike*>(term)->membership(x);
        default:
            // The inline kinds never come here; every other class answers through its virtual call.
            return term->membership(x);
    }
}

}  // namespace detail
}  // namespace ov
