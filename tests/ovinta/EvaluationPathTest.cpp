// Engine::process takes shortcuts for engines made of the library's own classes; these suites check that
// it computes bit for bit what the general path, through every part's virtual operations, computes.
#include "EngineSamples.h"
#include "TestSupport.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/First.h"
#include "ov/activation/Highest.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/hedge/Hedge.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"
#include "ov/imex/FclImporter.h"
#include "ov/imex/FisImporter.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/s/AlgebraicSum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/rule/Antecedent.h"
#include "ov/rule/Consequent.h"
#include "ov/rule/Operator.h"
#include "ov/rule/Proposition.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Gaussian.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace ov {
namespace test {
namespace {

// Copying the scalar's bytes into an integer lets the states compare bit for bit. A NaN then
// equals a NaN with the same bits, and 0.0 differs from -0.0, which comparing the scalars with ==
// would not do. memcpy reads the bytes without breaking aliasing rules.
std::uint64_t bitsOf(scalar x) {
    std::uint64_t word;
    std::memcpy(&word, &x, sizeof word);
    return word;
}

// Everything an evaluation leaves behind: the error text (empty without one), every output's value,
// previous value and fuzzy output text, and every rule's degree and triggered flag.
std::vector<std::string> stateAfter(Engine& engine, bool general) {
    // The first entry is "ok", or the exception's text. One line per output and one per rule
    // follow, in engine order, so two states are equal only if both paths leave the same thing
    // everywhere.
    std::vector<std::string> state;
    // A throw from either path is recorded instead of ending the test. Both paths must then fail
    // with the same message, and the outputs and rules are still read after a failure, so any
    // partial state left behind is compared too.
    try {
        if (general) {
            engine.processGeneral();
        } else {
            engine.process();
        }
        state.emplace_back("ok");
    } catch (const std::exception& e) {
        state.emplace_back(e.what());
    }
    for (const OutputVariable* output : engine.outputVariables()) {
        // Value and previous value are written as their integer bits, so a difference in the last
        // bit shows in the text. The fuzzy output's text records what was aggregated.
        state.push_back(output->getName() + " " + std::to_string(bitsOf(output->getValue())) + " " +
                        std::to_string(bitsOf(output->getPreviousValue())) + " " + output->fuzzyOutput()->toString());
    }
    for (const RuleBlock* block : engine.ruleBlocks()) {
        for (const Rule* rule : block->rules()) {
            // The " fired " or " idle " marker is what expectBothPathsAgree counts. Degree bits
            // and rule text identify the rule's outcome exactly.
            state.push_back(std::to_string(bitsOf(rule->getActivationDegree())) +
                            (rule->isTriggered() ? " fired " : " idle ") + rule->getText());
        }
    }
    return state;
}

// The two paths on two copies of the engine, over the same rows of inputs, one after the other (so that
// previous values and locks carry over the same way); reports the first row where they differ. Returns how
// many rules fired, so that a suite can tell that it compared more than idle engines.
int expectBothPathsAgree(const Engine& original, const std::vector<std::vector<scalar>>& rows,
                         const std::string& what) {
    // Both copies come from the same original, which stays untouched. The caller can reuse it, and
    // each copy's history grows only from its own evaluations.
    Engine fast(original);
    Engine general(original);
    int fired = 0;
    // The copies are never reset between rows. Row r therefore starts from whatever rows 0 to r-1
    // left, on both engines alike.
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Inputs are set by index. Each row is expected to hold one value per input variable, as
        // RandomEngines::rows and the grid test build them.
        for (std::size_t i = 0; i < rows[r].size(); ++i) {
            fast.getInputVariable(i)->setValue(rows[r][i]);
            general.getInputVariable(i)->setValue(rows[r][i]);
        }
        // The general path gives the expected state and process gives the obtained one. The two
        // engines share nothing, so the order of the two calls does not matter to either result.
        const std::vector<std::string> expected = stateAfter(general, true);
        const std::vector<std::string> obtained = stateAfter(fast, false);
        EXPECT_EQ(expected, obtained) << what << ", row " << r;
        // Stop at the first difference: from there on the copies carry diverged previous values.
        // Every later row would report follow-on differences rather than new ones.
        if (expected != obtained) return fired;
        // Counts this row's rules marked fired, summed over all rows compared so far.
        for (const std::string& line : expected) fired += line.find(" fired ") != std::string::npos ? 1 : 0;
    }
    return fired;
}

// A seeded source of random engines drawn from every term kind, norm, hedge, activation method and
// defuzzifier, written as OVL. Plain ones have only rules that the evaluation plans take whole: activation
// General, no hedge, premises on input variables with terms.
class RandomEngines {
public:
    // The seed fixes the whole sequence of engines and rows for a given standard library. The
    // distributions themselves are not guaranteed to give the same numbers across library
    // implementations.
    explicit RandomEngines(unsigned seed, bool plain = false) : _random(seed), _plain(plain) {}

    // Every draw advances the one generator, so the order of the draws defines the engine. Adding
    // or moving a single draw changes every engine generated after it.
    std::string next() {
        std::ostringstream ovl;
        ovl << "Engine: random\n";
        // between is inclusive at both ends: one to three inputs.
        const int inputs = between(1, 3);
        for (int i = 0; i < inputs; ++i) {
            const scalar minimum = number(-5, 0);
            // The width is at least 1. For example, a minimum of -2 with a drawn width of 3.5
            // gives the range [-2, 1.5].
            const scalar maximum = minimum + number(1, 10);
            ovl << "InputVariable: in" << i << "\n  enabled: " << (chance(0.9) ? "true" : "false")
                << "\n  range: " << minimum << " " << maximum << "\n  lock-range: " << (chance(0.5) ? "true" : "false")
                << "\n";
            // Between one and four terms, named t0 up to t3.
            const int terms = between(1, 4);
            for (int t = 0; t < terms; ++t) ovl << "  term: t" << t << " " << shapeTerm(minimum, maximum) << "\n";
        }
        const int outputs = between(1, 2);
        std::vector<int> outputTerms;
        // outputTerms keeps each output's term count, so that conclusions and output premises name
        // only terms the output has.
        for (int o = 0; o < outputs; ++o) {
            const scalar minimum = number(-2, 0);
            const scalar maximum = minimum + number(1, 5);
            ovl << "OutputVariable: out" << o << "\n  enabled: " << (chance(0.9) ? "true" : "false")
                << "\n  range: " << minimum << " " << maximum << "\n  lock-range: " << (chance(0.3) ? "true" : "false")
                << "\n  aggregation: " << (chance(0.05) ? "none" : pick(sNorms())) << "\n";
            // About a third of the outputs get a weighted defuzzifier with a type. The rest get an
            // integral defuzzifier with a resolution from 0 to 150 inclusive.
            const bool weighted = chance(0.35);
            if (weighted) {
                ovl << "  defuzzifier: " << pick({"WeightedAverage", "WeightedSum"}) << " "
                    << pick({"Automatic", "TakagiSugeno", "Tsukamoto"}) << "\n";
            } else {
                ovl << "  defuzzifier: "
                    << pick({"Centroid", "Bisector", "SmallestOfMaximum", "LargestOfMaximum", "MeanOfMaximum"}) << " "
                    << between(0, 150) << "\n";
            }
            // std::to_string writes the default with six decimals. NaN is written as the word nan
            // for the reader.
            ovl << "  default: " << (chance(0.5) ? std::string("nan") : std::to_string(number(minimum, maximum)))
                << "\n  lock-previous: " << (chance(0.3) ? "true" : "false") << "\n";
            const int terms = between(1, 4);
            outputTerms.push_back(terms);
            for (int t = 0; t < terms; ++t) {
                ovl << "  term: t" << t << " ";
                // Constant and Linear terms appear only under weighted defuzzifiers. A Linear term
                // gets one number per input plus one more, e.g. three numbers for two inputs.
                if (weighted && chance(0.6)) {
                    if (chance(0.5)) {
                        ovl << "Constant " << number(minimum, maximum);
                    } else {
                        ovl << "Linear";
                        for (int i = 0; i <= inputs; ++i) ovl << " " << number(-1, 1);
                    }
                } else {
                    ovl << shapeTerm(minimum, maximum);
                }
                ovl << "\n";
            }
        }
        // Each norm is written as "none" one time in twenty, so blocks missing a norm are compared
        // too.
        const int blocks = between(1, 2);
        for (int b = 0; b < blocks; ++b) {
            ovl << "RuleBlock: block" << b << "\n  enabled: " << (chance(0.9) ? "true" : "false")
                << "\n  conjunction: " << (chance(0.05) ? "none" : pick(tNorms()))
                << "\n  disjunction: " << (chance(0.05) ? "none" : pick(sNorms()))
                << "\n  implication: " << (chance(0.05) ? "none" : pick(tNorms())) << "\n  activation: " << activation()
                << "\n";
            // One to eight rules, each with one to three premises joined by "and" (60%) or "or".
            const int rules = between(1, 8);
            for (int r = 0; r < rules; ++r) {
                ovl << "  rule: if ";
                const int propositions = between(1, 3);
                for (int p = 0; p < propositions; ++p) {
                    if (p > 0) ovl << (chance(0.6) ? " and " : " or ");
                    // Now and then an output variable, whose degree is what earlier rules activated.
                    if (!_plain && chance(0.1)) {
                        const int o = between(0, outputs - 1);
                        ovl << "out" << o << " is " << hedges() << "t" << between(0, outputTerms[o] - 1);
                    } else if (!_plain && chance(0.08)) {
                        ovl << "in" << between(0, inputs - 1) << " is " << hedges() << "any";
                    } else {
                        // The term index is drawn from 0 to 3, the most terms an input can have.
                        ovl << "in" << between(0, inputs - 1) << " is " << hedges() << "t" << between(0, 3);
                    }
                }
                ovl << " then ";
                // Up to one conclusion per output. The same output may be drawn more than once in
                // one rule.
                const int conclusions = between(1, outputs);
                for (int c = 0; c < conclusions; ++c) {
                    if (c > 0) ovl << " and ";
                    const int o = between(0, outputs - 1);
                    ovl << "out" << o << " is " << hedges() << "t" << between(0, outputTerms[o] - 1);
                }
                // A weight appears on one rule in five and is drawn from [0, 1.2), so it can
                // exceed 1.
                if (chance(0.2)) ovl << " with " << number(0, 1.2);
                ovl << "\n";
            }
        }
        return ovl.str();
    }

    // Rows of values for the inputs: mostly over and around their ranges, some NaN or infinite.
    std::vector<std::vector<scalar>> rows(std::size_t inputs, int count) {
        // count rows of `inputs` values each.
        std::vector<std::vector<scalar>> result(count, std::vector<scalar>(inputs));
        for (std::vector<scalar>& row : result) {
            for (scalar& value : row) {
                const scalar p = number(0, 1);
                // Draws of p below 0.04 give NaN, 0.04 to 0.06 give +inf, and 0.06 to 0.08 give
                // -inf. The other 92% fall in [-6, 11). Input ranges lie within [-5, 10), so each
                // range is overshot by at least one unit on both sides.
                value = p < 0.04 ? nan : p < 0.06 ? inf : p < 0.08 ? -inf : number(-6, 11);
            }
        }
        return result;
    }

private:
    // The pick is by index, so the order of these names is part of what a seed produces.
    static std::vector<const char*> tNorms() {
        return {"Minimum",         "AlgebraicProduct", "BoundedDifference", "DrasticProduct",
                "EinsteinProduct", "HamacherProduct",  "NilpotentMinimum"};
    }
    static std::vector<const char*> sNorms() {
        return {"Maximum",     "AlgebraicSum",     "BoundedSum",    "DrasticSum",  "EinsteinSum",
                "HamacherSum", "NilpotentMaximum", "NormalizedSum", "UnboundedSum"};
    }

    // A fresh distribution on every call, inclusive at both ends. It requires low <= high.
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(_random); }
    // Half-open: the result is in [low, high).
    scalar number(scalar low, scalar high) { return std::uniform_real_distribution<scalar>(low, high)(_random); }
    // True with probability p. chance(0) is never true, because the draw is at least 0.
    bool chance(scalar p) { return number(0, 1) < p; }
    // The list must not be empty, since between(0, -1) would have no valid range.
    const char* pick(const std::vector<const char*>& items) {
        return items[static_cast<std::size_t>(between(0, static_cast<int>(items.size()) - 1))];
    }

    // Sorted points in [minimum, maximum] as parameter text.
    std::string points(int count, scalar minimum, scalar maximum) {
        // The points are sorted so that shapes taking ordered points get them in order. Each value
        // is followed by a space, and the SigmoidDifference and SigmoidProduct cases append their
        // next number directly after that trailing space.
        std::vector<scalar> values(count);
        for (scalar& value : values) value = number(minimum, maximum);
        std::sort(values.begin(), values.end());
        std::ostringstream text;
        for (scalar value : values) text << value << " ";
        return text.str();
    }

    std::string shapeTerm(scalar minimum, scalar maximum) {
        const scalar width = maximum - minimum;
        std::ostringstream term;
        // Nineteen kinds, 0 to 18; the default case takes 18.
        const int kind = between(0, 18);
        switch (kind) {
            case 0:
                term << "Triangle " << points(3, minimum, maximum);
                break;
            case 1:
                term << "Trapezoid " << points(4, minimum, maximum);
                break;
            case 2:
                term << "Rectangle " << points(2, minimum, maximum);
                break;
            case 3:
                term << "Bell " << number(minimum, maximum) << " " << number(0.1, width) << " " << number(0.5, 3);
                break;
            case 4:
                term << "Binary " << number(minimum, maximum) << " " << (chance(0.5) ? "inf" : "-inf");
                break;
            case 5:
                term << "Concave " << points(2, minimum, maximum);
                break;
            case 6:
                term << "Constant " << number(0, 1);
                break;
            case 7:
                term << "Cosine " << number(minimum, maximum) << " " << number(0.1, width);
                break;
            case 8:
                // Pairs of x and y: y 0 at the range's minimum, 1 at a drawn point, and 0.3 at the
                // maximum. The drawn point is not sorted against the two ends.
                term << "Discrete " << minimum << " 0 " << number(minimum, maximum) << " 1 " << maximum << " 0.3";
                break;
            case 9:
                term << "Gaussian " << number(minimum, maximum) << " " << number(0.1, width);
                break;
            case 10:
                term << "GaussianProduct " << number(minimum, maximum) << " " << number(0.1, 1) << " "
                     << number(minimum, maximum) << " " << number(0.1, 1);
                break;
            case 11:
                term << "PiShape " << points(4, minimum, maximum);
                break;
            case 12:
                term << "Ramp " << number(minimum, maximum) << " " << number(minimum, maximum);
                break;
            case 13:
                term << "Sigmoid " << number(minimum, maximum) << " " << number(-10, 10);
                break;
            case 14:
                term << "SigmoidDifference " << points(2, minimum, maximum) << number(1, 10) << " " << number(1, 10);
                break;
            case 15:
                term << "SigmoidProduct " << points(2, minimum, maximum) << number(1, 10) << " " << number(-10, -1);
                break;
            case 16:
                term << "SShape " << points(2, minimum, maximum);
                break;
            case 17:
                term << "Spike " << number(minimum, maximum) << " " << number(0.1, width);
                break;
            default:
                term << "ZShape " << points(2, minimum, maximum);
                break;
        }
        // Now and then a height other than 1, for the kinds that have one.
        if (kind != 6 && kind != 8 && chance(0.2)) term << " " << number(0.2, 1);
        return term.str();
    }

    // Plain engines get no hedges, and the early return makes no draw at all. Otherwise each
    // further hedge has a 25% chance. For example, exactly two hedges occur with probability 0.25
    // × 0.25 × 0.75.
    std::string hedges() {
        std::string text;
        if (_plain) return text;
        while (chance(0.25)) text += std::string(pick({"very", "somewhat", "not", "extremely", "seldom"})) + " ";
        return text;
    }

    std::string activation() {
        std::ostringstream text;
        // Plain engines always take case 9, General. Other engines reach General through cases 6
        // to 9, four draws in ten or 40% of blocks.
        switch (_plain ? 9 : between(0, 9)) {
            case 0:
                // The comparison operator and the threshold in [0, 1).
                text << "Threshold " << pick({"<", "<=", "==", "!=", ">=", ">"}) << " " << number(0, 1);
                break;
            case 1:
                // A count from 0 to 3 and a threshold in [0, 0.5). Last takes the same form below.
                text << "First " << between(0, 3) << " " << number(0, 0.5);
                break;
            case 2:
                text << "Last " << between(0, 3) << " " << number(0, 0.5);
                break;
            case 3:
                text << "Highest " << between(0, 3);
                break;
            case 4:
                text << "Lowest " << between(0, 3);
                break;
            case 5:
                text << "Proportional";
                break;
            default:
                text << "General";
                break;
        }
        return text.str();
    }

    // next() and rows() share this generator. The rows drawn after an engine therefore depend on
    // every draw that built it.
    std::mt19937 _random;
    bool _plain;
};

// Both paths over `count` engines of the source, 12 rows each: how many engines were compared (fewer after
// one that does not read) and how many rules fired.
struct RandomRun {
    // Engines read and compared.
    int evaluated = 0;
    // Rules marked fired, summed over every row of every engine.
    int fired = 0;
};
// Engines are generated and compared one at a time. The first text that fails to read ends the run
// early, and the returned count then falls short of the caller's expected total.
RandomRun compareOverRandomEngines(RandomEngines& random, int count) {
    RandomRun run;
    for (int e = 0; e < count; ++e) {
        const std::string text = random.next();
        std::unique_ptr<Engine> engine;
        try {
            engine = engineOf(text);
        } catch (const std::exception& ex) {
            ADD_FAILURE() << "the generator wrote an engine that does not read: " << ex.what() << "\n" << text;
            return run;
        }
        // Twelve rows per engine, drawn after the engine's text. The text labels any failure, so
        // the engine can be read back from the report.
        run.fired += expectBothPathsAgree(*engine, random.rows(engine->numberOfInputVariables(), 12), text);
        ++run.evaluated;
    }
    return run;
}

TEST(EvaluationPath, RandomEnginesOfEveryKindGiveWhatTheGeneralPathGives) {
    SettingsGuard settings;
    setLogging(false);
    RandomEngines random(20261214);
    // 400 engines with 12 rows each, i.e. 4800 rows in all.
    const RandomRun run = compareOverRandomEngines(random, 400);
    EXPECT_EQ(400, run.evaluated);
    // 4000 firings over 4800 rows is on average more than 0.8 fired rules per row.
    EXPECT_GT(run.fired, 4000) << "most rows should fire some rules";
}

// The same with engines whose blocks the evaluation plans take whole, so that every term kind, norm and
// defuzzifier goes through a plan.
TEST(EvaluationPath, RandomEnginesOfPlainRulesGiveWhatTheGeneralPathGives) {
    SettingsGuard settings;
    setLogging(false);
    RandomEngines random(20261215, true);
    // 300 engines give 3600 rows; more than 3000 firings must be counted over them.
    const RandomRun run = compareOverRandomEngines(random, 300);
    EXPECT_EQ(300, run.evaluated);
    EXPECT_GT(run.fired, 3000) << "most rows should fire some rules";
}

// Every engine of the fixtures over a grid of its inputs, ranges without limits read as [-1, 1].
TEST(EvaluationPath, EveryFixtureEngineOverAGridGivesWhatTheGeneralPathGives) {
    SettingsGuard settings;
    setLogging(false);
    struct Fixture {
        const char* file;
        std::unique_ptr<Engine> (*read)(const std::string&);
    };
    const auto ovl = [](const std::string& text) { return engineOf(text); };
    // The two importers return raw pointers, which the unique_ptr takes over.
    const auto fcl = [](const std::string& text) { return std::unique_ptr<Engine>(FclImporter().fromString(text)); };
    const auto fis = [](const std::string& text) { return std::unique_ptr<Engine>(FisImporter().fromString(text)); };
    const Fixture fixtures[] = {
        {"all_features.ovl", ovl},  {"heater.ovl", ovl},         {"later_variables.ovl", ovl}, {"rule_blocks.ovl", ovl},
        {"takagi_sugeno.ovl", ovl}, {"fcl/extensions.fcl", fcl}, {"fcl/tipper.fcl", fcl},      {"fis/fan.fis", fis},
        {"fis/sugeno.fis", fis},    {"fis/tipper.fis", fis},
    };
    for (const Fixture& fixture : fixtures) {
        const std::unique_ptr<Engine> engine = fixture.read(readFixture(fixture.file));
        const std::size_t inputs = engine->numberOfInputVariables();
        ASSERT_GT(inputs, 0u) << fixture.file;
        // Nine points per input give 9^n rows, e.g. 81 rows for two inputs and 729 for three.
        constexpr int steps = 9;
        std::vector<std::vector<scalar>> rows;
        std::vector<int> position(inputs, 0);
        for (bool more = true; more;) {
            std::vector<scalar> row;
            for (std::size_t i = 0; i < inputs; ++i) {
                const InputVariable* input = engine->getInputVariable(i);
                // An infinite or NaN bound becomes -1 or 1, so that the grid stays finite.
                const scalar minimum = Operation::isFinite(input->getMinimum()) ? input->getMinimum() : -1.0;
                const scalar maximum = Operation::isFinite(input->getMaximum()) ? input->getMaximum() : 1.0;
                // Point k of 9 is minimum + width × k / 8. For a range [0, 10], k = 4 gives 5.
                row.push_back(minimum + (maximum - minimum) * position[i] / (steps - 1));
            }
            rows.push_back(row);
            more = false;
            // Counts like an odometer: the last input advances first and carries into earlier ones
            // on wrapping to 0. Once every position has wrapped, more stays false and the row just
            // pushed, all at the maximum, was the last.
            for (std::size_t i = inputs; i-- > 0;) {
                if (++position[i] < steps) {
                    more = true;
                    break;
                }
                position[i] = 0;
            }
        }
        // The fired count is not checked here; only agreement on every grid row is.
        expectBothPathsAgree(*engine, rows, fixture.file);
    }
}

// A term of the user's own: the inference calls its membership, as it would on the general path.
class CountingTriangle final : public Term {
public:
    // The shape is delegated to a Triangle member named with an empty string. Parameters,
    // configuration and complexity all come from that member.
    CountingTriangle(const std::string& name, scalar a, scalar b, scalar c) : Term(name), _shape("", a, b, c) {}
    std::string className() const override { return "CountingTriangle"; }
    std::string parameters() const override { return _shape.parameters(); }
    void configure(const std::string& parameters) override { _shape.configure(parameters); }
    Complexity complexity() const override { return _shape.complexity(); }
    scalar membership(scalar x) const override {
        // Counts every evaluation. It is mutable because membership is const.
        ++calls;
        return _shape.membership(x);
    }
    // A clone copies the count at that moment and counts on its own from there.
    CountingTriangle* clone() const override { return new CountingTriangle(*this); }

    // Public, so the test reads it directly through the pointer it kept.
    mutable int calls = 0;

private:
    Triangle _shape;
};

TEST(EvaluationPath, AUserDefinedTermIsEvaluatedThroughItsOwnMembership) {
    std::unique_ptr<Engine> engine = makeHeater();
    auto* cold = new CountingTriangle("cold", 0.0, 10.0, 20.0);
    // removeTerm hands back the removed term, which is deleted here. The counting term is added
    // after the terms that remain.
    delete engine->getInputVariable(0)->removeTerm(0);
    engine->getInputVariable(0)->addTerm(cold);
    auto* high = new CountingTriangle("high", 50.0, 75.0, 100.0);
    delete engine->getOutputVariable(0)->removeTerm(0);
    engine->getOutputVariable(0)->addTerm(high);
    // Reloading the rules after both swaps makes them read their text again against the variables
    // as they now stand.
    engine->getRuleBlock(0)->reloadRules(engine.get());

    engine->setInputValue("temperature", 7.5);
    engine->process();
    // One call for the single premise on the input term at 7.5.
    EXPECT_EQ(1, cold->calls);
    EXPECT_EQ(100, high->calls) << "one call per sample of the centroid";
    const scalar fast = engine->getOutputValue("power");

    std::unique_ptr<Engine> plain = makeHeater();
    plain->setInputValue("temperature", 7.5);
    plain->processGeneral();
    // The expected bits come from an untouched heater on the general path. The test therefore
    // holds only while these triangles match the terms they replace.
    EXPECT_EQ(bitsOf(plain->getOutputValue("power")), bitsOf(fast));
}

// A hedge of the user's own that moves the peak of a term when it is applied: what the rules after it read
// of that term must be its new membership, never one computed before the move.
class ReshapingHedge final : public Hedge {
public:
    // Keeps a pointer to a term it does not own. Clones copy the pointer, so every clone moves the
    // same term.
    explicit ReshapingHedge(Triangle* target) : _target(target) {}
    std::string name() const override { return "reshaping"; }
    Complexity complexity() const override { return Complexity(); }
    scalar hedge(scalar x) const override {
        // The only effect is this move: the value passes through unchanged. Every application sets
        // vertex B to 0.8 again.
        _target->setVertexB(0.8);
        return x;
    }
    ReshapingHedge* clone() const override { return new ReshapingHedge(*this); }

private:
    Triangle* _target;
};

// a = 0.3 reads low as 0.3 / 0.5 = 0.6 before the move and 0.3 / 0.8 = 0.375 after it. So rules 1
// and 3, with the same premise, differ only if rule 3 reads the moved triangle. b = 0.4 reads mid
// as 0.8.
TEST(EvaluationPath, ATermChangedByUserCodeDuringTheInferenceIsReadAnew) {
    const std::string text =
        "Engine: reshaped\n"
        "InputVariable: a\n  range: 0.000 1.000\n  term: low Triangle 0.000 0.500 1.000\n"
        "InputVariable: b\n  range: 0.000 1.000\n  term: mid Triangle 0.000 0.500 1.000\n"
        "OutputVariable: y\n  range: 0.000 30.000\n  defuzzifier: WeightedAverage TakagiSugeno\n"
        "  term: c1 Constant 5.000\n  term: c2 Constant 15.000\n  term: c3 Constant 25.000\n"
        "RuleBlock: rules\n  conjunction: Minimum\n  disjunction: Maximum\n  activation: General\n"
        "  rule: if a is low then y is c1\n"
        "  rule: if b is mid then y is c2\n"
        "  rule: if a is low then y is c3\n";
    // Where the second rule carries the hedge: on its premise, or on its conclusion.
    for (const bool onPremise : {true, false}) {
        // Each call builds a new engine with low's peak back at 0.5, so both paths start from the
        // same shape.
        const auto make = [&]() {
            std::unique_ptr<Engine> engine(OvlImporter("\n").fromString(text));
            // The static_cast relies on the text above, where low is a Triangle.
            auto* low = static_cast<Triangle*>(engine->getInputVariable("a")->getTerm("low"));
            Rule* second = engine->getRuleBlock(0)->getRule(1);
            // The second rule has a single premise, so its antecedent's expression is that
            // Proposition itself.
            Proposition* proposition = onPremise ? static_cast<Proposition*>(second->getAntecedent()->getExpression())
                                                 : second->getConsequent()->conclusions().front();
            proposition->hedges().push_back(new ReshapingHedge(low));
            engine->setInputValue("a", 0.3);
            engine->setInputValue("b", 0.4);
            return engine;
        };
        // Each engine gets its own hedge, pointing at its own triangle.
        const std::unique_ptr<Engine> fast = make();
        const std::unique_ptr<Engine> general = make();
        const std::vector<std::string> obtained = stateAfter(*fast, false);
        EXPECT_EQ(stateAfter(*general, true), obtained) << (onPremise ? "premise" : "conclusion");
        const std::vector<Rule*>& rules = fast->getRuleBlock(0)->rules();
        EXPECT_NE(rules[0]->getActivationDegree(), rules[2]->getActivationDegree())
            << "the third rule reads the moved term";
    }
}

// Nothing is kept from one evaluation to the next that a change could make stale: after each kind of
// change, the engine gives what a fresh copy of it gives.
TEST(EvaluationPath, EachKindOfChangeBetweenEvaluationsGivesWhatAFreshEngineGives) {
    SettingsGuard settings;
    // Captureless lambdas convert to this function pointer.
    struct Change {
        const char* what;
        void (*apply)(Engine&);
    };
    const Change changes[] = {
        {"a term parameter", [](Engine& e) { e.getInputVariable("service")->getTerm("good")->configure("1 4 9"); }},
        {"a hedge in a rule text",
         [](Engine& e) {
             RuleBlock* block = e.getRuleBlock(0);
             // A new text only counts once the rules are reloaded.
             block->getRule(0)->setText("if service is very poor and food is rancid then tip is cheap");
             block->reloadRules(&e);
         }},
        {"a new rule",
         [](Engine& e) {
             RuleBlock* block = e.getRuleBlock(0);
             block->addRule(new Rule("if service is not good then tip is generous with 0.4"));
             // The added rule is loaded together with the block's others.
             block->loadRules(&e);
         }},
        {"a replaced defuzzifier",
         [](Engine& e) {
             e.getOutputVariable("tip")->setDefuzzifier(new WeightedAverage(WeightedAverage::Tsukamoto));
         }},
        {"the tolerance", [](Engine&) { setMacheps(0.6); }},
    };
    const std::string tipper = readFixture("fcl/tipper.fcl");
    for (const Change& change : changes) {
        setMacheps(1e-6);
        // A new engine per case, so that no case sees another's change.
        const std::unique_ptr<Engine> engine(FclImporter().fromString(tipper));
        const auto evaluate = [](Engine& e) {
            e.setInputValue("service", 3.3);
            e.setInputValue("food", 6.1);
            e.process();
            return bitsOf(e.getOutputValue("tip"));
        };
        const std::uint64_t before = evaluate(*engine);
        change.apply(*engine);
        const std::uint64_t after = evaluate(*engine);
        // The copy is taken after the change and restarted before its first evaluation. It thus
        // sees only the changed structure, without the original's earlier evaluations.
        Engine fresh(*engine);
        fresh.restart();
        EXPECT_EQ(evaluate(fresh), after) << change.what;
        // A change that leaves the tip as it was would make the equality above prove nothing.
        EXPECT_NE(before, after) << change.what << " should change the result of this engine";
    }
}

// The tipper of the fixtures: Mamdani, three rules "service poor or food rancid", "service good",
// "service excellent and food delicious".
std::unique_ptr<Engine> tipperEngine() {
    return std::unique_ptr<Engine>(FclImporter().fromString(readFixture("fcl/tipper.fcl")));
}

// The same, where only the first rule with a degree above zero fires: the order of the rules counts.
std::unique_ptr<Engine> firstRuleTipper() {
    std::unique_ptr<Engine> engine = tipperEngine();
    // Replaces the block's activation method.
    engine->getRuleBlock(0)->setActivation(new First(1));
    return engine;
}

// Takagi-Sugeno: three triangles on each input, constant tips, nine rules "service is S and food is F"
// (rule 3 * S + F).
std::unique_ptr<Engine> sugenoEngine() {
    // At service 3 and food 6: service reads poor 0.4, good 0.6, excellent 0; food reads poor 0,
    // good 0.8, excellent 0.2. Rules 1, 2, 4 and 5 give min values 0.4, 0.2, 0.6 and 0.2 toward
    // cheap, average, average and generous. The weighted average is (2 + 3 + 9 + 5) / 1.4 ≈ 13.57.
    std::string text =
        "Engine: sugeno\n"
        "InputVariable: service\n  range: 0.000 10.000\n  term: poor Triangle -5.000 0.000 5.000\n"
        "  term: good Triangle 0.000 5.000 10.000\n  term: excellent Triangle 5.000 10.000 15.000\n"
        "InputVariable: food\n  range: 0.000 10.000\n  term: poor Triangle -5.000 0.000 5.000\n"
        "  term: good Triangle 0.000 5.000 10.000\n  term: excellent Triangle 5.000 10.000 15.000\n"
        "OutputVariable: tip\n  range: 0.000 30.000\n  aggregation: none\n"
        "  defuzzifier: WeightedAverage TakagiSugeno\n  default: nan\n"
        "  term: cheap Constant 5.000\n  term: average Constant 15.000\n  term: generous Constant 25.000\n"
        "RuleBlock: tipping\n  conjunction: Minimum\n  disjunction: Maximum\n  implication: none\n"
        "  activation: General\n";
    const char* levels[] = {"poor", "good", "excellent"};
    const char* tips[] = {"cheap", "average", "generous"};
    // Row is service, column is food. For example, good service with excellent food gives
    // tipOf[1][2] = 2, generous.
    const int tipOf[3][3] = {{0, 0, 1}, {0, 1, 2}, {1, 2, 2}};
    for (int s = 0; s < 3; ++s) {
        for (int f = 0; f < 3; ++f) {
            text += std::string("  rule: if service is ") + levels[s] + " and food is " + levels[f] + " then tip is " +
                    tips[tipOf[s][f]] + "\n";
        }
    }
    return engineOf(text);
}

// Always block 0, the only block these engines have.
Rule* ruleOf(Engine& engine, std::size_t index) { return engine.getRuleBlock(0)->getRule(index); }

// The cast is unchecked: only for rules whose root is an operator, i.e. with two or more premises.
Operator* rootOperatorOf(Engine& engine, std::size_t rule) {
    return static_cast<Operator*>(ruleOf(engine, rule)->getAntecedent()->getExpression());
}

// The premise of a rule of one proposition, or the left one of a rule "a and b".
Proposition* premiseOf(Engine& engine, std::size_t rule) {
    Expression* root = ruleOf(engine, rule)->getAntecedent()->getExpression();
    // The left operand is cast unchecked; in these rules it is a proposition.
    if (root->type() == Expression::Operator) return static_cast<Proposition*>(static_cast<Operator*>(root)->getLeft());
    return static_cast<Proposition*>(root);
}

// Allocates a proposition on a variable and its named term. The caller places it into a rule.
Proposition* propositionOf(Variable* variable, const std::string& term) {
    auto* proposition = new Proposition;
    proposition->setVariable(variable);
    proposition->setTerm(variable->getTerm(term));
    return proposition;
}

// Whatever process keeps from one evaluation to the next, a change of the engine's structure in between,
// through any public way of making it, must be seen: after it, process gives what the general path gives
// on a twin engine with the same history.
TEST(EvaluationPath, EachChangeOfStructureBetweenEvaluationsIsSeen) {
    SettingsGuard settings;
    setLogging(false);
    using Change = std::function<void()>;
    struct Case {
        const char* what;
        std::unique_ptr<Engine> (*make)();
        scalar service;
        scalar food;
        // Runs before the first evaluation: what it holds (pointers, references into the engine's lists)
        // is kept across the evaluations, and the change it returns is made after them.
        Change (*take)(Engine&);
    };
    // At service 6 and food 7 the tipper's rules have degrees 0, 2/3 and 1/3; at service 3 and food 6 the
    // Takagi-Sugeno rules 1, 2, 4 and 5 fire with 0.4, 0.2, 0.6 and 0.2, the tip away from the middle term.
    const Case cases[] = {
        {"another term of the same input in a premise", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             // Rule 1, "service good", is pointed at service excellent; at service 6 that moves
             // its degree.
             Proposition* premise = premiseOf(e, 1);
             Term* excellent = e.getInputVariable("service")->getTerm("excellent");
             // The pointers are copied into the change, which runs after two evaluations.
             return [=] { premise->setTerm(excellent); };
         }},
        {"another input variable and term in a premise", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             Proposition* premise = premiseOf(e, 1);
             // The variable and its term are changed together, so the premise names food's term
             // delicious.
             InputVariable* food = e.getInputVariable("food");
             return [=] {
                 premise->setVariable(food);
                 premise->setTerm(food->getTerm("delicious"));
             };
         }},
        // A reference kept across an evaluation, then used.
        {"a hedge pushed on a premise", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change { return [&hedges = premiseOf(e, 4)->hedges()] { hedges.push_back(new Very); }; }},
        // Deleted first: the new hedge, of another kind, may well take the old one's address.
        {"a hedge replaced by one of another kind", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             // A Very is pushed before any evaluation, so the change replaces a hedge both paths
             // have already used.
             std::vector<Hedge*>& hedges = premiseOf(e, 4)->hedges();
             hedges.push_back(new Very);
             return [&hedges] {
                 delete hedges[0];
                 hedges[0] = new Somewhat;
             };
         }},
        {"a hedge pushed on a conclusion", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             // The reference to the first conclusion's hedge list is taken now and used after the
             // two evaluations.
             return [&hedges = ruleOf(e, 1)->getConsequent()->conclusions().front()->hedges()] {
                 hedges.push_back(new Very);
             };
         }},
        {"a conclusion pushed", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             OutputVariable* tip = e.getOutputVariable("tip");
             // Rule 4 of the sugeno engine (good and good, 0.6, average) gains a second
             // conclusion, generous.
             return [&conclusions = ruleOf(e, 4)->getConsequent()->conclusions(), tip] {
                 conclusions.push_back(propositionOf(tip, "generous"));
             };
         }},
        {"a conclusion replaced", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             OutputVariable* tip = e.getOutputVariable("tip");
             return [&conclusions = ruleOf(e, 4)->getConsequent()->conclusions(), tip] {
                 // The old conclusion is deleted first, so the new one may take its address.
                 delete conclusions[0];
                 conclusions[0] = propositionOf(tip, "cheap");
             };
         }},
        {"two rules swapped in the list", firstRuleTipper, 6.0, 7.0,
         [](Engine& e) -> Change { return [&rules = e.getRuleBlock(0)->rules()] { std::swap(rules[1], rules[2]); }; }},
        {"a rule erased from the list", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             // The rule is taken out of the list before it is deleted, leaving two rules.
             return [&rules = e.getRuleBlock(0)->rules()] {
                 Rule* erased = rules[1];
                 rules.erase(rules.begin() + 1);
                 delete erased;
             };
         }},
        {"an operator renamed from and to or", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             // Rule 1 is "service poor and food good": min(0.4, 0.8) = 0.4 becomes max 0.8 as
             // "or".
             Operator* root = rootOperatorOf(e, 1);
             return [=] { root->setName("or"); };
         }},
        {"an operator's left operand replaced", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             Operator* root = rootOperatorOf(e, 1);
             InputVariable* service = e.getInputVariable("service");
             // Service excellent reads 0 at service 3, so rule 1 falls from 0.4 to min(0, 0.8) =
             // 0.
             return [=] { root->setLeft(propositionOf(service, "excellent")); };
         }},
        {"an antecedent's expression replaced", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             Antecedent* antecedent = ruleOf(e, 1)->getAntecedent();
             InputVariable* food = e.getInputVariable("food");
             // A single proposition replaces the whole expression of rule 1's antecedent.
             return [=] { antecedent->setExpression(propositionOf(food, "delicious")); };
         }},
        {"a rule loaded anew with another text", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             Rule* rule = ruleOf(e, 1);
             // The rule is reloaded from a new text against the same engine.
             return [rule, &e] { rule->load("if food is delicious then tip is generous", &e); };
         }},
        {"an antecedent unloaded", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             Antecedent* antecedent = ruleOf(e, 1)->getAntecedent();
             return [=] { antecedent->unload(); };
         }},
        {"a rule unloaded", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             Rule* rule = ruleOf(e, 1);
             return [=] { rule->unload(); };
         }},
        {"a new loaded antecedent", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             return [&e] {
                 auto* antecedent = new Antecedent;
                 // The new antecedent is loaded before the rule takes it.
                 antecedent->load("food is delicious", &e);
                 ruleOf(e, 1)->setAntecedent(antecedent);
             };
         }},
        {"a new loaded consequent", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             return [&e] {
                 auto* consequent = new Consequent;
                 // The new consequent is loaded before the rule takes it.
                 consequent->load("tip is generous", &e);
                 ruleOf(e, 1)->setConsequent(consequent);
             };
         }},
        {"another conjunction", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change { return [&e] { e.getRuleBlock(0)->setConjunction(new AlgebraicProduct); }; }},
        // Poor 0.57 or rancid 0.2: the disjunction counts here.
        {"another disjunction", tipperEngine, 3.3, 4.0,
         [](Engine& e) -> Change { return [&e] { e.getRuleBlock(0)->setDisjunction(new AlgebraicSum); }; }},
        {"another implication", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change { return [&e] { e.getRuleBlock(0)->setImplication(new AlgebraicProduct); }; }},
        {"another activation method", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change { return [&e] { e.getRuleBlock(0)->setActivation(new Highest(1)); }; }},
        // The allocator often hands the new rule the address of the one just deleted.
        {"a rule replaced by a new loaded one", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             return [&e] {
                 RuleBlock* block = e.getRuleBlock(0);
                 // removeRule hands back the rule, which is deleted before the new one is made.
                 delete block->removeRule(1);
                 auto* rule = new Rule("if food is delicious then tip is generous");
                 block->insertRule(rule, 1);
                 // Loaded after insertion, against this engine.
                 rule->load(&e);
             };
         }},
        {"a rule replaced by a new one of the same text, not loaded", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             return [&e] {
                 RuleBlock* block = e.getRuleBlock(0);
                 // The text is copied before the rule holding it is deleted.
                 const std::string text = block->getRule(1)->getText();
                 delete block->removeRule(1);
                 // Its text matches the removed rule's, so only its not being loaded can set the
                 // state apart.
                 block->insertRule(new Rule(text), 1);
             };
         }},
        {"a rule replaced in the list by a new one of the same text, not loaded", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             return [&rules = e.getRuleBlock(0)->rules()] {
                 const std::string text = rules[1]->getText();
                 // Written straight into the block's vector, bypassing removeRule and insertRule.
                 delete rules[1];
                 rules[1] = new Rule(text);
             };
         }},
        {"a rule disabled", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             Rule* rule = ruleOf(e, 1);
             // Rule 1 has degree 2/3 at these inputs, so disabling it must show.
             return [=] { rule->setEnabled(false); };
         }},
        {"a rule's weight", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             Rule* rule = ruleOf(e, 4);
             // Rule 4 has degree 0.6 at these inputs.
             return [=] { rule->setWeight(0.3); };
         }},
        {"an input variable disabled", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             InputVariable* service = e.getInputVariable("service");
             return [=] { service->setEnabled(false); };
         }},
        {"an output variable disabled", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             OutputVariable* tip = e.getOutputVariable("tip");
             return [=] { tip->setEnabled(false); };
         }},
        // Deleted first, so that the new term may well take the old one's address.
        {"a term replaced by a Gaussian of the same name, rules reloaded", sugenoEngine, 3.0, 6.0,
         [](Engine& e) -> Change {
             return [&e] {
                 InputVariable* service = e.getInputVariable("service");
                 // Term 1 of service is "good", read as 0.6 at service 3. A Gaussian replaces it
                 // under the same name at the same index.
                 delete service->removeTerm(1);
                 service->insertTerm(new Gaussian("good", 5.0, 1.5), 1);
                 e.getRuleBlock(0)->reloadRules(&e);
             };
         }},
        {"the rule block disabled", tipperEngine, 6.0, 7.0,
         [](Engine& e) -> Change {
             // The block's only effect on the outputs goes away once it is disabled.
             RuleBlock* block = e.getRuleBlock(0);
             return [=] { block->setEnabled(false); };
         }},
    };
    // Each case builds two engines from the same maker and runs take on each. The changes
    // therefore point into their own engine.
    for (const Case& c : cases) {
        const std::unique_ptr<Engine> fast = c.make();
        const std::unique_ptr<Engine> general = c.make();
        const Change changeFast = c.take(*fast);
        const Change changeGeneral = c.take(*general);
        // Inputs are set through the engine by name on both engines alike.
        for (Engine* engine : {fast.get(), general.get()}) {
            engine->setInputValue("service", c.service);
            engine->setInputValue("food", c.food);
        }
        // Twice, so that the previous values equal the values and only the change can tell the states apart.
        EXPECT_EQ(stateAfter(*general, true), stateAfter(*fast, false)) << c.what << ", first evaluation";
        // The second evaluation of the process path is kept as the state the change must alter.
        const std::vector<std::string> before = stateAfter(*fast, false);
        EXPECT_EQ(stateAfter(*general, true), before) << c.what << ", second evaluation";
        changeFast();
        changeGeneral();
        // The inputs are set again to the same values, so only the change differs from the second
        // evaluation.
        for (Engine* engine : {fast.get(), general.get()}) {
            engine->setInputValue("service", c.service);
            engine->setInputValue("food", c.food);
        }
        const std::vector<std::string> expected = stateAfter(*general, true);
        const std::vector<std::string> obtained = stateAfter(*fast, false);
        EXPECT_EQ(expected, obtained) << c.what;
        // If the change left the state as it was, the equality above would not show that it was
        // seen.
        EXPECT_NE(before, obtained) << c.what << " should change the result of this engine";
    }
}

}  // namespace
}  // namespace test
}  // namespace ov
