// Base of the operators that combine two membership degrees into one.
#pragma once

#include <string>

#include "ov/Complexity.h"
#include "ov/ov.h"

namespace ov {

class Norm {
public:
    Norm() = default;
    Norm(const Norm&) = default;
    Norm& operator=(const Norm&) = default;
    Norm(Norm&&) = default;
    Norm& operator=(Norm&&) = default;
    virtual ~Norm();

    // The class name without namespace: the factory key and the word in engine text.
    virtual std::string className() const = 0;
    // The cost of one compute.
    virtual Complexity complexity() const = 0;
    // Combines the degrees as they are: neither the operands nor the result are clamped to [0, 1].
    virtual scalar compute(scalar a, scalar b) const = 0;
    // A new norm of the same kind, owned by the caller.
    virtual Norm* clone() const = 0;
};

}  // namespace ov
