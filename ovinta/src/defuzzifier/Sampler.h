// The membership function that an integral defuzzifier samples, read once per defuzzification so that
// the sampling loop makes no virtual call for a fuzzy output made of the library's own kinds.
#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Term.h"
#include "src/Dispatch.h"

namespace ov {
namespace detail {

// membership (x) of the term, computed as Aggregated::membership and Activated::membership compute it:
// the same operations in the same order. Anything that could throw, and any term other than a fuzzy
// output, is left to the term's own virtual membership.
class Sampler {
public:
    explicit Sampler(const Term* term) : _term(term) {
        if (!isExactly<Aggregated>(term)) return;
        const Aggregated* fuzzyOutput = static_cast<const Aggregated*>(term);
        const std::vector<Activated>& activated = fuzzyOutput->terms();
        const SNorm* aggregation = fuzzyOutput->getAggregation();
        if (activated.size() > capacity || (!activated.empty() && !aggregation)) return;
        for (const Activated& each : activated) {
            const Term* activatedTerm = each.getTerm();
            const TNorm* implication = each.getImplication();
            if (!activatedTerm || !implication) return;
            _entries[_count++] = {activatedTerm, implication, each.getDegree(), termKindOf(activatedTerm),
                                  normKindOf(implication)};
        }
        _aggregation = aggregation;
        _aggregationKind = aggregation ? normKindOf(aggregation) : NormKind::Other;
        _direct = true;
    }

    // Calls visit with a function object that gives membership (x); the commonest fuzzy outputs get one
    // whose kinds are fixed at compile time, so that the sampling loop inlines the whole fold.
    template <typename Visit>
    scalar visit(Visit&& visit) const {
        if (!_direct) return visit([this](scalar x) { return _term->membership(x); });
        const TermKind termKind = uniformTermKind();
        const NormKind implicationKind = uniformImplicationKind();
        if (_aggregationKind == NormKind::Maximum) {
            if (implicationKind == NormKind::Minimum) {
                if (termKind == TermKind::Triangle)
                    return visitFold<NormKind::Maximum, NormKind::Minimum, TermKind::Triangle>(visit);
                if (termKind == TermKind::Trapezoid)
                    return visitFold<NormKind::Maximum, NormKind::Minimum, TermKind::Trapezoid>(visit);
                return visitFold<NormKind::Maximum, NormKind::Minimum, TermKind::Other>(visit);
            }
            if (implicationKind == NormKind::AlgebraicProduct) {
                if (termKind == TermKind::Triangle)
                    return visitFold<NormKind::Maximum, NormKind::AlgebraicProduct, TermKind::Triangle>(visit);
                return visitFold<NormKind::Maximum, NormKind::AlgebraicProduct, TermKind::Other>(visit);
            }
            return visitFold<NormKind::Maximum, NormKind::Other, TermKind::Other>(visit);
        }
        return visitFold<NormKind::Other, NormKind::Other, TermKind::Other>(visit);
    }

private:
    // Larger fuzzy outputs are sampled through the virtual calls; the entries live on the stack.
    static constexpr std::size_t capacity = 64;

    struct Entry {
        const Term* term;
        const TNorm* implication;
        scalar degree;
        TermKind termKind;
        NormKind implicationKind;
    };

    TermKind uniformTermKind() const {
        for (std::size_t i = 1; i < _count; ++i) {
            if (_entries[i].termKind != _entries[0].termKind) return TermKind::Other;
        }
        return _count > 0 ? _entries[0].termKind : TermKind::Other;
    }

    NormKind uniformImplicationKind() const {
        for (std::size_t i = 1; i < _count; ++i) {
            if (_entries[i].implicationKind != _entries[0].implicationKind) return NormKind::Other;
        }
        return _count > 0 ? _entries[0].implicationKind : NormKind::Other;
    }

    // Other as a template argument means: the kind that each object has.
    template <NormKind Aggregation, NormKind Implication, TermKind Kind, typename Visit>
    scalar visitFold(Visit& visit) const {
        return visit([this](scalar x) {
            if (std::isnan(x)) return nan;
            scalar result = 0.0;
            for (std::size_t i = 0; i < _count; ++i) {
                const Entry& entry = _entries[i];
                const TermKind termKind = Kind == TermKind::Other ? entry.termKind : Kind;
                const NormKind implicationKind = Implication == NormKind::Other ? entry.implicationKind : Implication;
                const NormKind aggregationKind = Aggregation == NormKind::Other ? _aggregationKind : Aggregation;
                const scalar activated =
                    computeAs(implicationKind, entry.implication, membershipOf(termKind, entry.term, x), entry.degree);
                result = computeAs(aggregationKind, _aggregation, result, activated);
            }
            return result;
        });
    }

    const Term* _term;
    bool _direct = false;
    const SNorm* _aggregation = nullptr;
    NormKind _aggregationKind = NormKind::Other;
    std::size_t _count = 0;
    Entry _entries[capacity];
};

}  // namespace detail
}  // namespace ov
