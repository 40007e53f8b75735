// One configured term of every kind, for the suites that must cover them all.
#pragma once

#include "ov/term/Bell.h"
#include "ov/term/Binary.h"
#include "ov/term/Concave.h"
#include "ov/term/Constant.h"
#include "ov/term/Cosine.h"
#include "ov/term/Discrete.h"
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
#include "ov/term/Trapezoid.h"
#include "ov/term/Triangle.h"
#include "ov/term/ZShape.h"

#include <memory>
#include <vector>

namespace ov {
namespace test {

// Every kind of term that needs no engine, each with sensible parameters and the name "term".
inline std::vector<std::unique_ptr<Term>> everyKind() {
    // Each term is built with new and handed straight to emplace_back, so the returned vector owns
    // all of them through unique_ptr and the caller frees them by dropping it.
    std::vector<std::unique_ptr<Term>> kinds;
    // Every kind gets the same name "term", so their text or any name-based output differs only in
    // class and parameters.
    kinds.emplace_back(new Bell("term", 0, 1, 1));
    kinds.emplace_back(new Binary("term", 0, inf));
    kinds.emplace_back(new Concave("term", 0.5, 1));
    kinds.emplace_back(new Constant("term", 5));
    kinds.emplace_back(new Cosine("term", 0, 2));
    // The three points have ascending first values; the last one lowers the second value again to
    // 0.5.
    kinds.emplace_back(new Discrete("term", {{0, 0}, {1, 1}, {2, 0.5}}));
    kinds.emplace_back(new Gaussian("term", 0, 1));
    kinds.emplace_back(new GaussianProduct("term", 0, 1, 1, 1));
    kinds.emplace_back(new PiShape("term", 0, 1, 2, 3));
    kinds.emplace_back(new Ramp("term", 0, 1));
    kinds.emplace_back(new Rectangle("term", 0, 1));
    kinds.emplace_back(new SShape("term", 0, 1));
    kinds.emplace_back(new Sigmoid("term", 0, 10));
    kinds.emplace_back(new SigmoidDifference("term", 0, 10, 10, 1));
    kinds.emplace_back(new SigmoidProduct("term", 0, 10, -10, 1));
    kinds.emplace_back(new Spike("term", 0, 1));
    kinds.emplace_back(new Trapezoid("term", 0, 0.2, 0.8, 1));
    kinds.emplace_back(new Triangle("term", 0, 0.5, 1));
    // Nineteen kinds in all, one line each, in the same order as the includes; a new kind needs
    // its include and one line here.
    kinds.emplace_back(new ZShape("term", 0, 1));
    return kinds;
}

}  // namespace test
}  // namespace ov
