// Abstract base of the methods that turn a fuzzy set into one crisp value.
#ifndef OV_DEFUZZIFIER_DEFUZZIFIER_H
#define OV_DEFUZZIFIER_DEFUZZIFIER_H

#include "ov/Complexity.h"
#include "ov/ov.h"

#include <string>

namespace ov {

class Term;

class Defuzzifier {
public:
    Defuzzifier() = default;
    virtual ~Defuzzifier() = default;

    // The class name, which is also the factory key and the word written in OVL.
    virtual std::string className() const = 0;
    // A new copy with the same settings, owned by the caller.
    virtual Defuzzifier* clone() const = 0;
    // The estimated cost of defuzzifying the given term.
    virtual Complexity complexity(const Term* term) const = 0;
    // The crisp value of the term over [minimum, maximum]; the term stays owned by the caller.
    virtual scalar defuzzify(const Term* term, scalar minimum, scalar maximum) const = 0;

protected:
    Defuzzifier(const Defuzzifier&) = default;
    Defuzzifier& operator=(const Defuzzifier&) = default;
};

}  // namespace ov

#endif  // OV_DEFUZZIFIER_DEFUZZIFIER_H
