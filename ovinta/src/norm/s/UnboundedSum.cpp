/*
 * An S-norm that returns the plain sum a + b with no upper bound, so 0.7 and 0.6 give 1.3;
 * complexity counts the single addition, and clone copies the object.
 */
#include "ov/norm/s/UnboundedSum.h"

#include "src/norm/NormFormulas.h"

namespace ov {

std::string UnboundedSum::className() const { return "UnboundedSum"; }

Complexity UnboundedSum::complexity() const { return Complexity().arithmetic(1); }

scalar UnboundedSum::compute(scalar a, scalar b) const { return detail::formula::unboundedSum(a, b); }

UnboundedSum* UnboundedSum::clone() const { return new UnboundedSum(*this); }

SNorm* UnboundedSum::constructor() { return new UnboundedSum; }

}  // namespace ov
