// A term for defuzzifier tests: a scripted membership that counts and records its calls.
#pragma once

#include "ov/Complexity.h"
#include "ov/term/Term.h"

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace ov::test {

class ProbeTerm final : public Term {
public:
    // The shape gets the index of the call (from 0) and the argument.
    using Shape = std::function<scalar(std::size_t call, scalar x)>;

    explicit ProbeTerm(
        Shape shape = [](std::size_t, scalar) { return 0.0; }, Complexity cost = Complexity())
        : Term("probe"), _shape(std::move(shape)), _cost(cost) {}

    // A term that answers the values in call order and 0 once they run out.
    static ProbeTerm scripted(std::vector<scalar> values) {
        return ProbeTerm([values = std::move(values)](std::size_t call, scalar) {
            return call < values.size() ? values[call] : 0.0;
        });
    }

    std::string className() const override { return "ProbeTerm"; }
    std::string parameters() const override { return ""; }
    void configure(const std::string&) override {}
    Complexity complexity() const override { return _cost; }
    scalar membership(scalar x) const override {
        points.push_back(x);
        return _shape(points.size() - 1, x);
    }
    ProbeTerm* clone() const override { return new ProbeTerm(*this); }

    std::size_t calls() const { return points.size(); }

    // Every argument of membership, in call order.
    mutable std::vector<scalar> points;

private:
    Shape _shape;
    Complexity _cost;
};

}  // namespace ov::test
