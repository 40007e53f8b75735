// Tests of the variable base and the input variable: values, terms, fuzzify, sort, copies.
#include "ov/variable/Variable.h"

#include "TestSupport.h"
#include "ov/Exception.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov {
namespace {

// A term whose membership always fails, to check that reports swallow the failure.
class FailingTerm final : public Term {
public:
    explicit FailingTerm(const std::string& name) : Term(name) {}
    std::string className() const override { return "Failing"; }
    std::string parameters() const override { return ""; }
    void configure(const std::string&) override {}
    Complexity complexity() const override { return Complexity().comparison(1); }
    // Throws on every call, so the tests can see how each report handles a term that fails:
    // fuzzify writes nan for it, highestMembership skips it and sort puts it last.
    scalar membership(scalar) const override {
        throw Exception("[test error] membership fails", OV_AT("tests/FailingTerm", "membership"));
    }
    FailingTerm* clone() const override { return new FailingTerm(*this); }
};

// Collects term names in list order, so that tests can compare orderings with a single vector
// equality.
std::vector<std::string> namesOf(const Variable& variable) {
    std::vector<std::string> names;
    for (const Term* term : variable.terms()) {
        names.push_back(term->getName());
    }
    return names;
}

TEST(VariableTest, ConstructionDefaults) {
    const Variable variable("speed", -1.0, 1.0);
    EXPECT_EQ("speed", variable.getName());
    EXPECT_EQ("", variable.getDescription());
    EXPECT_TRUE(std::isnan(variable.getValue()));
    EXPECT_EQ(-1.0, variable.getMinimum());
    EXPECT_EQ(1.0, variable.getMaximum());
    EXPECT_EQ(2.0, variable.range());
    EXPECT_TRUE(variable.isEnabled());
    EXPECT_FALSE(variable.isLockValueInRange());
    EXPECT_EQ(0u, variable.numberOfTerms());
}

// Each case builds a fresh variable over [0, 1], so one case's lock cannot leak into the next.
// Under the lock 1.5 becomes 1.0, -2.0 becomes 0.0 and inf becomes 1.0. NaN is stored as NaN with
// or without the lock. Without the lock every value is stored as given.
TEST(VariableTest, SetValueClampsOnlyWhileLockedAndLetsNaNPass) {
    struct Case {
        bool lock;
        scalar given;
        scalar stored;
    };
    const Case cases[] = {
        {true, 1.5, 1.0}, {true, -2.0, 0.0}, {true, 0.3, 0.3},    {true, nan, nan},
        {true, inf, 1.0}, {false, 1.5, 1.5}, {false, -2.0, -2.0}, {false, nan, nan},
    };
    for (const Case& c : cases) {
        Variable variable("x", 0.0, 1.0);
        variable.setLockValueInRange(c.lock);
        variable.setValue(c.given);
        if (std::isnan(c.stored)) {
            EXPECT_TRUE(std::isnan(variable.getValue())) << "lock " << c.lock;
        } else {
            EXPECT_EQ(c.stored, variable.getValue()) << "lock " << c.lock << " given " << c.given;
        }
    }
}

TEST(VariableTest, SetRangeMovesAnOutputsFuzzyOutputToo) {
    OutputVariable output("power", 0.0, 1.0);
    // The range and name are set through a base reference, so the output's fuzzy output follows
    // even when the caller holds only a Variable.
    Variable& variable = output;
    variable.setRange(-5.0, 5.0);
    EXPECT_EQ(10.0, variable.range());
    EXPECT_EQ(-5.0, output.fuzzyOutput()->getMinimum());
    EXPECT_EQ(5.0, output.fuzzyOutput()->getMaximum());
    variable.setName("heat");
    EXPECT_EQ("heat", output.fuzzyOutput()->getName());
    // The other way round the variable does not follow.
    output.fuzzyOutput()->setMinimum(-9.0);
    EXPECT_EQ(-5.0, output.getMinimum());
}

TEST(VariableTest, FuzzifyWritesEveryTermsMembership) {
    Variable variable("x", 0.0, 1.0);
    // With no terms, fuzzify gives an empty string rather than a bare separator.
    EXPECT_EQ("", variable.fuzzify(0.5));

    variable.addTerm(new Triangle("low", 0.0, 0.25, 0.5));
    variable.addTerm(new Triangle("medium", 0.25, 0.5, 1.0));
    variable.addTerm(new Triangle("high", 0.5, 1.0, 1.5));
    // At 0.625, low (0, 0.25, 0.5) is 0. Medium falls from 0.5 to 1.0, giving (1.0 - 0.625) / 0.5
    // = 0.75. High rises from 0.5 to 1.0, giving (0.625 - 0.5) / 0.5 = 0.25.
    EXPECT_EQ("0.000/low + 0.750/medium + 0.250/high", variable.fuzzify(0.625));
    EXPECT_EQ("nan/low + nan/medium + nan/high", variable.fuzzify(nan));

    Variable signs("y", 0.0, 1.0);
    signs.addTerm(new Constant("first", -0.2));
    signs.addTerm(new Constant("negative", -0.3));
    signs.addTerm(new Constant("tiny", -0.0000001));
    signs.addTerm(new FailingTerm("broken"));
    signs.addTerm(new Constant("name with blanks", 0.5));
    // The first negative degree is written with a leading minus and no plus. Later negatives use "
    // - " as the separator. -0.0000001 rounds to 0.000 and takes " + ". The failing term shows as
    // nan without stopping the others, and blanks in a term name are kept.
    EXPECT_EQ("-0.200/first - 0.300/negative + 0.000/tiny + nan/broken + 0.500/name with blanks", signs.fuzzify(0.0));
}

TEST(VariableTest, InputVariableFuzzifiesItsValue) {
    InputVariable input("x", 0.0, 1.0);
    input.addTerm(new Triangle("low", 0.0, 0.25, 0.5));
    input.addTerm(new Triangle("high", 0.5, 1.0, 1.5));
    input.setValue(0.75);
    // With the value at 0.75, high gives (0.75 - 0.5) / 0.5 = 0.5, and low gives 0.
    EXPECT_EQ("0.000/low + 0.500/high", input.fuzzyInputValue());
    EXPECT_EQ(input.fuzzify(0.75), input.fuzzyInputValue());
}

TEST(VariableTest, HighestMembershipTakesTheFirstOfTheGreatestAboveZero) {
    Variable variable("x", 0.0, 1.0);
    variable.addTerm(new FailingTerm("broken"));
    variable.addTerm(new Triangle("low", 0.0, 0.25, 0.5));
    variable.addTerm(new Triangle("low again", 0.0, 0.25, 0.5));
    variable.addTerm(new Triangle("high", 0.5, 1.0, 1.5));

    scalar degree = -1.0;
    // At 0.2 both low triangles give 0.2 / 0.25 = 0.8. The tie goes to the earlier one at index 1,
    // and the failing term at index 0 is passed over.
    EXPECT_EQ(variable.getTerm(1), variable.highestMembership(0.2, &degree));
    EXPECT_NEAR(0.8, degree, 1e-12);
    // At 0.9, high gives (0.9 - 0.5) / 0.5 = 0.8, the only nonzero degree.
    EXPECT_EQ(variable.getTerm(3), variable.highestMembership(0.9));

    // Nothing above 0 by macheps or more: no term, degree 0.
    Variable flat("flat", 0.0, 1.0);
    flat.addTerm(new Constant("zero", 0.0));
    flat.addTerm(new Constant("almost", 0.0000005));
    degree = -1.0;
    // 0.0000005 is not counted as above zero, so even a positive Constant can give no term.
    EXPECT_EQ(null, flat.highestMembership(0.5, &degree));
    EXPECT_EQ(0.0, degree);
    EXPECT_EQ(null, Variable("empty").highestMembership(0.5, &degree));
}

TEST(VariableTest, TermListOperations) {
    Variable variable("speed", 0.0, 1.0);
    Term* first = new Constant("same", 1.0);
    Term* second = new Constant("same", 2.0);
    variable.addTerm(first);
    variable.addTerm(second);

    // Lookup by name returns the first of two terms with the same name. Matching is exact, so case
    // and trailing blanks matter.
    EXPECT_EQ(first, variable.getTerm("same"));
    EXPECT_TRUE(variable.hasTerm("same"));
    EXPECT_FALSE(variable.hasTerm("Same"));
    EXPECT_FALSE(variable.hasTerm("same "));
    test::expectOvErrorAt([&] { variable.getTerm("fast"); },
                          "[variable error] term <fast> not found in variable <speed>",
                          "src/variable/Variable::ov::Variable::getTerm");

    // Index 2 is one past the end of a two-term list, for both reading and removal.
    EXPECT_THROW(variable.getTerm(2), std::out_of_range);
    EXPECT_THROW(variable.removeTerm(2), std::out_of_range);
    // A refused insert hands nothing over: the caller still owns the term.
    std::unique_ptr<Term> late(new Constant("late"));
    // Inserting at index 3 into two terms is refused, yet after "middle" makes three, index 3 is
    // accepted and appends.
    EXPECT_THROW(variable.insertTerm(late.get(), 3), std::out_of_range);

    Term* middle = new Constant("middle", 3.0);
    variable.insertTerm(middle, 1);
    Term* last = new Constant("last", 4.0);
    variable.insertTerm(last, 3);
    EXPECT_EQ((std::vector<std::string>{"same", "middle", "same", "last"}), namesOf(variable));

    // removeTerm returns the term it takes out, and the caller then owns it.
    std::unique_ptr<Term> removed(variable.removeTerm(1));
    EXPECT_EQ(middle, removed.get());
    EXPECT_EQ(3u, variable.numberOfTerms());

    // setTerms hands the old list back to the caller.
    std::vector<Term*> old = variable.terms();
    variable.setTerms({});
    EXPECT_EQ(0u, variable.numberOfTerms());
    for (Term* term : old) {
        delete term;
    }
}

TEST(VariableTest, InsertTermPastTheEndDoesNotTakeTheTerm) {
    Variable variable("x");
    std::unique_ptr<Term> term(new Constant("c", 1.0));
    EXPECT_THROW(variable.insertTerm(term.get(), 1), std::out_of_range);
    EXPECT_EQ(0u, variable.numberOfTerms());
}

// Order comes from each term's centroid. Low (0, 0.2, 0.4) gives 0.2, the constant gives its value
// 0.5, and high (0.6, 0.8, 1.0) gives 0.8.
TEST(VariableTest, SortOrdersByCentroidWithConstantsByValueAndFailuresLast) {
    Variable variable("x", 0.0, 1.0);
    variable.addTerm(new FailingTerm("broken"));
    variable.addTerm(new Triangle("high", 0.6, 0.8, 1.0));
    variable.addTerm(new Constant("constant", 0.5));
    variable.addTerm(new Triangle("low", 0.0, 0.2, 0.4));
    std::vector<Term*> before = variable.terms();

    variable.sort();
    EXPECT_EQ((std::vector<std::string>{"low", "constant", "high", "broken"}), namesOf(variable));
    // Sorting moves the same objects.
    EXPECT_EQ(before[3], variable.getTerm(0));
    EXPECT_EQ(before[0], variable.getTerm(3));
}

TEST(VariableTest, SortWritesTraceLinesWhileDebugging) {
    test::SettingsGuard guard;
    Variable variable("x", 0.0, 1.0);
    variable.addTerm(new Constant("b", 0.5));
    variable.addTerm(new Constant("a", 0.25));
    setDebugging(true);
    test::CoutCapture capture;
    variable.sort();
    const std::string text = capture.text();
    EXPECT_NE(std::string::npos, text.find("ov::Variable::sort[")) << text;
    EXPECT_NE(std::string::npos, text.find("]:Sorting...\n")) << text;
    // Each trace line shows the term as written by toString, followed by the value it is sorted
    // by, here 0.25.
    EXPECT_NE(std::string::npos, text.find("]:term: a Constant 0.250 -> 0.25\n")) << text;
}

TEST(VariableTest, ComplexityIsZeroWhenDisabled) {
    Variable variable("x", 0.0, 1.0);
    variable.addTerm(new Triangle("a", 0.0, 0.5, 1.0));
    variable.addTerm(new Triangle("b", 0.0, 0.5, 1.0));
    // An enabled variable's complexity is the sum of its terms' complexities.
    Complexity expected = variable.getTerm(0)->complexity() + variable.getTerm(1)->complexity();
    EXPECT_TRUE(variable.complexity().equals(expected));
    variable.setEnabled(false);
    // Disabling drops the whole cost to an empty Complexity, although the terms are still there.
    EXPECT_TRUE(variable.complexity().equals(Complexity()));
}

TEST(VariableTest, TypeAnswersTheKind) {
    EXPECT_EQ(Variable::None, Variable("v").type());
    EXPECT_EQ(Variable::Input, InputVariable("i").type());
    EXPECT_EQ(Variable::Output, OutputVariable("o").type());
    // The kinds have fixed integer values, so code that stores or compares them as numbers stays
    // valid.
    EXPECT_EQ(0, Variable::None);
    EXPECT_EQ(1, Variable::Input);
    EXPECT_EQ(2, Variable::Output);
}

TEST(VariableTest, ToStringWritesEachKindsBlock) {
    Variable plain("in put", 0.0, 1.0);
    plain.addTerm(new Triangle("a", 0.0, 0.5, 1.0));
    // The name "in put" is written as "input", without the blank. Numbers are written with three
    // decimals, and the last term line has no trailing newline.
    EXPECT_EQ(
        "Variable: input\n  enabled: true\n  range: 0.000 1.000\n  lock-range: false\n"
        "  term: a Triangle 0.000 0.500 1.000",
        plain.toString());
    InputVariable input("x", 0.0, 1.0);
    EXPECT_EQ(0u, input.toString().find("InputVariable: x\n"));
    // Through the base, the overriding kind still writes its own block.
    const Variable& asBase = input;
    // toString is dispatched on the dynamic kind, so the base reference still writes the
    // InputVariable block.
    EXPECT_EQ(input.toString(), asBase.toString());
}

TEST(VariableTest, CopiesCloneEveryTermAndSelfAssignmentChangesNothing) {
    InputVariable source("x", 0.0, 1.0);
    source.setDescription("described");
    source.setValue(0.5);
    source.setEnabled(false);
    source.setLockValueInRange(true);
    source.addTerm(new Triangle("a", 0.0, 0.5, 1.0));
    source.addTerm(new Constant("b", 0.25));

    InputVariable copy(source);
    std::unique_ptr<InputVariable> clone(source.clone());
    InputVariable assigned("other", -1.0, 2.0);
    assigned.addTerm(new Constant("old", 1.0));
    // Assignment replaces the target's range, name and "old" term with copies of the source's.
    assigned = source;

    // The copy, the clone and the assigned variable must each match the source in text, value and
    // term count. They must also hold their own term objects, so deleting one variable cannot free
    // another's terms.
    for (const InputVariable* variable : {&copy, clone.get(), &assigned}) {
        EXPECT_EQ(source.toString(), variable->toString());
        EXPECT_EQ(0.5, variable->getValue());
        ASSERT_EQ(2u, variable->numberOfTerms());
        EXPECT_NE(source.getTerm(0), variable->getTerm(0));
        EXPECT_NE(source.getTerm(1), variable->getTerm(1));
    }

    Term* term = source.getTerm(0);
    InputVariable& self = source;
    // Assigning a variable to itself keeps the very same term objects rather than cloning and
    // deleting them.
    source = self;
    EXPECT_EQ(term, source.getTerm(0));
    EXPECT_EQ(2u, source.numberOfTerms());
}

TEST(VariableTest, CloneKeepsTheDynamicKind) {
    std::unique_ptr<Variable> output(new OutputVariable("o"));
    // Cloning through a Variable pointer still yields an OutputVariable, as type() shows.
    std::unique_ptr<Variable> clone(output->clone());
    EXPECT_EQ(Variable::Output, clone->type());
    std::unique_ptr<Variable> plain(Variable("v").clone());
    EXPECT_EQ(Variable::None, plain->type());
}

}  // namespace
}  // namespace ov
