// The integral defuzzifiers read a fuzzy output of the library's own kinds without virtual calls; they must
// find exactly what they find through the virtual membership of any other term.
#include "term/TermKinds.h"

#include "ov/defuzzifier/Bisector.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/LargestOfMaximum.h"
#include "ov/defuzzifier/MeanOfMaximum.h"
#include "ov/defuzzifier/SmallestOfMaximum.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/term/Aggregated.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ov {
namespace test {
namespace {

// A term of the user's own that hands membership to another term: sampling it takes the virtual path.
class Forwarding final : public Term {
public:
    // Stores only the pointer, so the forwarded term must outlive this object and its clones.
    explicit Forwarding(const Term* to) : Term("forwarding"), _to(to) {}
    std::string className() const override { return "Forwarding"; }
    std::string parameters() const override { return ""; }
    void configure(const std::string&) override {}
    Complexity complexity() const override { return Complexity(); }
    // A virtual call on a plain Term pointer, so the defuzzifier sees only the generic interface.
    scalar membership(scalar x) const override { return _to->membership(x); }
    Forwarding* clone() const override { return new Forwarding(*this); }

private:
    const Term* _to;
};

// Norms of the user's own, which the sampling must call through their virtual compute.
class HalfProduct final : public TNorm {
public:
    std::string className() const override { return "HalfProduct"; }
    Complexity complexity() const override { return Complexity(); }
    // The halving makes its results differ from a plain product, so compute(1, 1) gives 0.5.
    scalar compute(scalar a, scalar b) const override { return 0.5 * a * b; }
    HalfProduct* clone() const override { return new HalfProduct(*this); }
};

class CappedSum final : public SNorm {
public:
    std::string className() const override { return "CappedSum"; }
    Complexity complexity() const override { return Complexity(); }
    // Caps the sum at 0.9, so 0.6 + 0.5 gives 0.9.
    scalar compute(scalar a, scalar b) const override { return a + b > 0.9 ? 0.9 : a + b; }
    CappedSum* clone() const override { return new CappedSum(*this); }
};

// Reduces a run to one string for comparison. A result becomes its exact bit pattern, so NaNs
// match and no rounding can hide a difference. An exception becomes its message, so both paths
// must fail in the same way.
std::string outcome(const Defuzzifier& defuzzifier, const Term* term, scalar minimum, scalar maximum) {
    try {
        const scalar value = defuzzifier.defuzzify(term, minimum, maximum);
        std::uint64_t bits;
        std::memcpy(&bits, &value, sizeof bits);
        return std::to_string(bits);
    } catch (const std::exception& e) {
        return e.what();
    }
}

// Over 300 rounds from a fixed seed, builds random fuzzy outputs and requires each integral
// defuzzifier to give the same outcome through Forwarding as on the output directly.
TEST(Sampling, FuzzyOutputsOfEveryKindSampleAsThroughTheVirtualMembership) {
    std::mt19937 random(1214);
    const auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto number = [&](scalar low, scalar high) {
        return std::uniform_real_distribution<scalar>(low, high)(random);
    };

    const std::vector<std::unique_ptr<Term>> terms = everyKind();
    FactoryManager* factories = FactoryManager::instance();
    std::vector<std::unique_ptr<TNorm>> implications;
    for (const std::string& name : factories->tnorm()->available())
        implications.emplace_back(factories->tnorm()->constructObject(name));
    implications.emplace_back(new HalfProduct);
    const std::vector<std::string> aggregations = factories->snorm()->available();

    const std::vector<std::unique_ptr<Defuzzifier>> defuzzifiers = [] {
        std::vector<std::unique_ptr<Defuzzifier>> all;
        all.emplace_back(new Centroid(100));
        all.emplace_back(new Bisector(100));
        all.emplace_back(new SmallestOfMaximum(100));
        all.emplace_back(new LargestOfMaximum(100));
        all.emplace_back(new MeanOfMaximum(100));
        return all;
    }();

    for (int round = 0; round < 300; ++round) {
        // choice has one value per factory s-norm name, plus one more for CappedSum and one for a
        // null aggregation operator.
        const int choice = between(0, static_cast<int>(aggregations.size()) + 1);
        SNorm* aggregation = choice < static_cast<int>(aggregations.size())
                                 ? factories->snorm()->constructObject(aggregations[choice])
                             : choice == static_cast<int>(aggregations.size()) ? new CappedSum
                                                                               : nullptr;
        // A null aggregation leaves the output without an operator, so any activated terms make
        // sampling fail, and both paths must report that failure alike.
        Aggregated fuzzyOutput("out", 0, 1, aggregation);
        // Mostly a few activated terms, now and then more than the sampling keeps on its stack.
        const int count = round % 25 == 0 ? 70 : between(0, 6);
        // Every third round activates one fixed entry of everyKind() with the first implication
        // throughout.
        const bool sameKinds = round % 3 == 0;
        for (int k = 0; k < count; ++k) {
            const Term* term = terms[sameKinds ? 17 : between(0, static_cast<int>(terms.size()) - 1)].get();
            // About one activation in 31 gets no implication at all.
            const TNorm* implication = sameKinds ? implications[0].get()
                                       : between(0, 30) == 0
                                           ? nullptr
                                           : implications[between(0, static_cast<int>(implications.size()) - 1)].get();
            // Degrees are drawn from -0.1 to 1.1, so some fall outside [0, 1].
            fuzzyOutput.addTerm(term, number(-0.1, 1.1), implication);
        }
        const Forwarding forwarding(&fuzzyOutput);
        // A minimum of -inf makes maximum -inf too, which sends both paths into the non-finite
        // range case.
        const scalar minimum = between(0, 20) == 0 ? -inf : number(-3, 1);
        const scalar maximum = minimum + number(0.5, 5);
        for (const std::unique_ptr<Defuzzifier>& defuzzifier : defuzzifiers) {
            // One time in four the resolution is drawn from 0 to 3, which includes the no-sample
            // case 0, and otherwise it is 100. The cast holds because all five are integral
            // defuzzifiers.
            static_cast<IntegralDefuzzifier&>(*defuzzifier).setResolution(between(0, 3) == 0 ? between(0, 3) : 100);
            EXPECT_EQ(outcome(*defuzzifier, &forwarding, minimum, maximum),
                      outcome(*defuzzifier, &fuzzyOutput, minimum, maximum))
                << defuzzifier->className() << ", round " << round << ": " << fuzzyOutput.toString();
        }
    }
}

}  // namespace
}  // namespace test
}  // namespace ov
