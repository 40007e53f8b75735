// Base of the defuzzifiers that weigh the activated terms of a fuzzy output by their degrees.
#ifndef OV_DEFUZZIFIER_WEIGHTEDDEFUZZIFIER_H
#define OV_DEFUZZIFIER_WEIGHTEDDEFUZZIFIER_H

#include "ov/defuzzifier/Defuzzifier.h"

#include <string>

namespace ov {

class Aggregated;

class WeightedDefuzzifier : public Defuzzifier {
public:
    enum Type { Automatic = 0, TakagiSugeno = 1, Tsukamoto = 2 };

    explicit WeightedDefuzzifier(Type type = Automatic);
    // The type named exactly "Automatic", "TakagiSugeno" or "Tsukamoto"; any other name gives
    // Automatic and a warning line.
    explicit WeightedDefuzzifier(const std::string& type);
    ~WeightedDefuzzifier() override = default;

    // "Automatic", "TakagiSugeno" or "Tsukamoto"; "" for any other value.
    static std::string typeName(Type type);

    virtual std::string getTypeName() const;
    // TakagiSugeno for a constant, linear or formula term (subclasses included), else Tsukamoto.
    virtual Type inferType(const Term* term) const;

    void setType(Type type);
    Type getType() const;

    WeightedDefuzzifier* clone() const override = 0;

protected:
    WeightedDefuzzifier(const WeightedDefuzzifier&) = default;
    WeightedDefuzzifier& operator=(const WeightedDefuzzifier&) = default;

    // The message of the error for a term that is not a fuzzy output (null allowed).
    static std::string expectedAggregatedMessage(const Term* term);
    // Sums w * z and w over the activated terms (w the degree, z the term's value for that degree);
    // false, with nothing summed, when there are none. Throws when an activated term has no term.
    bool weigh(const Aggregated& fuzzyOutput, scalar& weightedSum, scalar& weights) const;
    // The fixed part plus, for a fuzzy output, (its membership cost plus the arithmetic) per term.
    static Complexity complexityOf(const Term* term, scalar arithmetic);

private:
    Type _type;
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_WEIGHTEDDEFUZZIFIER_H
