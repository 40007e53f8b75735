/*
 * Holds the type shared by the weighted defuzzifiers and the weighing loop they both call. weigh
 * reads the activated terms of an Aggregated output and settles an Automatic type from its first
 * term. It then sums degree times value, and the degrees alone. TakagiSugeno takes each value from
 * the term's membership, Tsukamoto from the term's inverse over the output's own range.
 * complexityOf gives both subclasses one cost formula that differs only in its arithmetic count.
 */
#include "ov/defuzzifier/WeightedDefuzzifier.h"

#include "ov/Exception.h"
#include "ov/term/Activated.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Term.h"
#include "src/Dispatch.h"
#include "src/FinalCast.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace ov {

namespace {

// Names must match a typeName exactly; an unknown name logs a warning and yields Automatic instead
// of throwing.
WeightedDefuzzifier::Type typeNamed(const std::string& name) {
    for (WeightedDefuzzifier::Type type :
         {WeightedDefuzzifier::Automatic, WeightedDefuzzifier::TakagiSugeno, WeightedDefuzzifier::Tsukamoto}) {
        if (name == WeightedDefuzzifier::typeName(type)) return type;
    }
    OV_LOG("src/defuzzifier/WeightedDefuzzifier",
           "[warning] incorrect type <" + name + "> of WeightedDefuzzifier has been defaulted to <Automatic>");
    return WeightedDefuzzifier::Automatic;
}

}  // namespace

WeightedDefuzzifier::WeightedDefuzzifier(Type type) : _type(type) {}

WeightedDefuzzifier::WeightedDefuzzifier(const std::string& type) : _type(typeNamed(type)) {}

std::string WeightedDefuzzifier::typeName(Type type) {
    switch (type) {
        case Automatic:
            return "Automatic";
        case TakagiSugeno:
            return "TakagiSugeno";
        case Tsukamoto:
            return "Tsukamoto";
    }
    // Reached only for a value outside the three enumerators.
    return "";
}

std::string WeightedDefuzzifier::getTypeName() const { return typeName(_type); }

// Only Constant, Linear and Function terms count as TakagiSugeno; every other kind falls to
// Tsukamoto.
WeightedDefuzzifier::Type WeightedDefuzzifier::inferType(const Term* term) const {
    if (detail::finalCast<const Constant>(term) || detail::finalCast<const Linear>(term) ||
        detail::finalCast<const Function>(term)) {
        return TakagiSugeno;
    }
    return Tsukamoto;
}

void WeightedDefuzzifier::setType(Type type) { _type = type; }

WeightedDefuzzifier::Type WeightedDefuzzifier::getType() const { return _type; }

std::string WeightedDefuzzifier::expectedAggregatedMessage(const Term* term) {
    return "[defuzzification error]expected an Aggregated term instead of<" +
           (term ? term->toString() : std::string("null")) + ">";
}

bool WeightedDefuzzifier::weigh(const Aggregated& fuzzyOutput, scalar& weightedSum, scalar& weights) const {
    // Both outputs are reset first, so a false return, which happens only for an output with no
    // activated terms, leaves them at zero.
    weightedSum = 0.0;
    weights = 0.0;
    const std::vector<Activated>& activatedTerms = fuzzyOutput.terms();
    if (activatedTerms.empty()) return false;

    // Tsukamoto terms are inverted over the fuzzy output's own range, not the caller's.
    const scalar minimum = fuzzyOutput.getMinimum();
    const scalar maximum = fuzzyOutput.getMaximum();
    Type type = _type;
    // Decided once from the first term, so a mix of kinds is weighed wholly by the first term's
    // type.
    if (type == Automatic) type = inferType(activatedTerms.front().getTerm());

    for (const Activated& activated : activatedTerms) {
        const Term* activatedTerm = activated.getTerm();
        // An activated term without a term cannot be weighed; fail as its own membership would.
        if (!activatedTerm) {
            throw Exception("[activation error] no term available to activate",
                            OV_AT("src/defuzzifier/WeightedDefuzzifier", "ov::WeightedDefuzzifier::weigh"));
        }
        const scalar w = activated.getDegree();
        // The degree w is the argument either way: TakagiSugeno passes it to membershipOf,
        // Tsukamoto inverts the term at w within the output's minimum and maximum.
        const scalar z = type == TakagiSugeno ? detail::membershipOf(activatedTerm, w)
                                              : activatedTerm->tsukamoto(w, minimum, maximum);
        weightedSum += w * z;
        weights += w;
    }
    return true;
}

Complexity WeightedDefuzzifier::complexityOf(const Term* term, scalar arithmetic) {
    Complexity result;
    // Fixed part of four comparisons and one function call; an Aggregated term adds, per term, its
    // membership cost plus the given arithmetic, e.g. 3 terms with arithmetic 2 add three times
    // (membership + 2).
    result.comparison(4).function(1);
    if (const Aggregated* fuzzyOutput = detail::finalCast<const Aggregated>(term)) {
        Complexity perTerm = fuzzyOutput->complexityOfMembership();
        perTerm.arithmetic(arithmetic).multiply(scalar(fuzzyOutput->numberOfTerms()));
        result.plus(perTerm);
    }
    return result;
}

}  // namespace ov
