// Cost of one Engine::process, against the same inference written out by hand without the library.
//
// Each benchmark times Engine::process per evaluation, cycling through a fixed list of input pairs,
// and reports as counters the time of the hand-written function over the same inputs in the same order
// ("plain_ns"), the library's time measured the same way ("library_ns") and the ratio of the two
// ("ratio" = library / plain). A third engine, five inputs of five terms, 25 rules and two outputs, is
// timed the same way.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ov/Engine.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Constant.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

namespace {

using ov::scalar;

// Both engines: inputs service and food on [0, 10] with the triangles poor, good and excellent; output tip
// on [0, 30]; nine rules "if service is <s> and food is <f> then tip is <level(s, f)>".
constexpr scalar inputTerms[3][3] = {{-5.0, 0.0, 5.0}, {0.0, 5.0, 10.0}, {5.0, 10.0, 15.0}};
constexpr scalar outputTriangles[3][3] = {{0.0, 5.0, 10.0}, {10.0, 15.0, 20.0}, {20.0, 25.0, 30.0}};
constexpr scalar outputConstants[3] = {5.0, 15.0, 25.0};
constexpr int consequentOf[3][3] = {{0, 0, 1}, {0, 1, 2}, {1, 2, 2}};
constexpr scalar tipMinimum = 0.0;
constexpr scalar tipMaximum = 30.0;
constexpr int resolution = 100;

std::unique_ptr<ov::Engine> makeEngine(bool takagiSugeno) {
    const char* levels[] = {"poor", "good", "excellent"};
    const char* tips[] = {"cheap", "average", "generous"};
    std::unique_ptr<ov::Engine> engine(new ov::Engine(takagiSugeno ? "sugeno" : "mamdani"));
    for (const char* name : {"service", "food"}) {
        auto* input = new ov::InputVariable(name, 0.0, 10.0);
        for (int i = 0; i < 3; ++i) {
            input->addTerm(new ov::Triangle(levels[i], inputTerms[i][0], inputTerms[i][1], inputTerms[i][2]));
        }
        engine->addInputVariable(input);
    }
    auto* tip = new ov::OutputVariable("tip", tipMinimum, tipMaximum);
    for (int i = 0; i < 3; ++i) {
        if (takagiSugeno) {
            tip->addTerm(new ov::Constant(tips[i], outputConstants[i]));
        } else {
            tip->addTerm(
                new ov::Triangle(tips[i], outputTriangles[i][0], outputTriangles[i][1], outputTriangles[i][2]));
        }
    }
    if (takagiSugeno) {
        tip->setDefuzzifier(new ov::WeightedAverage(ov::WeightedAverage::TakagiSugeno));
    } else {
        tip->setAggregation(new ov::Maximum);
        tip->setDefuzzifier(new ov::Centroid(resolution));
    }
    engine->addOutputVariable(tip);
    auto* block = new ov::RuleBlock;
    block->setConjunction(new ov::Minimum);
    block->setDisjunction(new ov::Maximum);
    if (!takagiSugeno) block->setImplication(new ov::Minimum);
    block->setActivation(new ov::General);
    for (int s = 0; s < 3; ++s) {
        for (int f = 0; f < 3; ++f) {
            block->addRule(new ov::Rule(std::string("if service is ") + levels[s] + " and food is " + levels[f] +
                                        " then tip is " + tips[consequentOf[s][f]]));
        }
    }
    block->loadRules(engine.get());
    engine->addRuleBlock(block);
    return engine;
}

// The library's arithmetic written out: the same tolerant comparisons, the same operation order, no objects.
constexpr scalar plainMacheps = 1e-6;
bool isEq(scalar a, scalar b) { return a == b || std::abs(a - b) < plainMacheps || (std::isnan(a) && std::isnan(b)); }
bool isLt(scalar a, scalar b) { return !isEq(a, b) && a < b; }
bool isGt(scalar a, scalar b) { return !isEq(a, b) && a > b; }
scalar minimum(scalar a, scalar b) { return !std::isnan(a) && (std::isnan(b) || a < b) ? a : b; }
scalar maximum(scalar a, scalar b) { return !std::isnan(a) && (std::isnan(b) || a > b) ? a : b; }
scalar plainTriangle(scalar a, scalar b, scalar c, scalar x) {
    if (std::isnan(x)) return ov::nan;
    if (isLt(x, a) || isGt(x, c)) return 1.0 * 0.0;
    if (isEq(x, b)) return 1.0;
    if (isLt(x, b)) return (x - a) * 1.0 / (b - a);
    return (c - x) * 1.0 / (c - b);
}

// The small engine written out: Takagi-Sugeno when takagiSugeno is set, otherwise Mamdani (Minimum, Maximum, Centroid
// of 100 samples).
scalar plainInference(scalar service, scalar food, bool takagiSugeno) {
    const auto triangle = [](const scalar(&t)[3], scalar x) { return plainTriangle(t[0], t[1], t[2], x); };

    // Rules in order; the ones above zero fire, each adding its consequent's term at its degree.
    int firedTerm[9];
    scalar firedDegree[9];
    int fired = 0;
    for (int s = 0; s < 3; ++s) {
        for (int f = 0; f < 3; ++f) {
            const scalar degree = 1.0 * minimum(triangle(inputTerms[s], service), triangle(inputTerms[f], food));
            if (isGt(degree, 0.0)) {
                firedTerm[fired] = consequentOf[s][f];
                firedDegree[fired] = degree;
                ++fired;
            }
        }
    }
    if (fired == 0) return ov::nan;  // the default value

    if (takagiSugeno) {
        scalar weightedSum = 0.0;
        scalar weights = 0.0;
        for (int k = 0; k < fired; ++k) {
            weightedSum += firedDegree[k] * outputConstants[firedTerm[k]];
            weights += firedDegree[k];
        }
        return weightedSum / weights;
    }

    const scalar dx = (tipMaximum - tipMinimum) / resolution;
    scalar area = 0.0;
    scalar moment = 0.0;
    for (int i = 0; i < resolution; ++i) {
        const scalar x = (i + 0.5) * dx + tipMinimum;
        scalar y = 0.0;
        for (int k = 0; k < fired; ++k) {
            y = maximum(y, minimum(triangle(outputTriangles[firedTerm[k]], x), firedDegree[k]));
        }
        moment += x * y;
        area += y;
    }
    return moment / area;
}

// A fixed walk over the input plane that passes through flat regions, vertices and overlaps.
std::vector<std::pair<scalar, scalar>> makeInputs() {
    std::vector<std::pair<scalar, scalar>> inputs;
    for (int i = 0; i < 97; ++i) {
        inputs.emplace_back(10.0 * i / 96.0, 10.0 * ((i * 37) % 97) / 96.0);
    }
    return inputs;
}

struct Timings {
    double libraryNs;
    double plainNs;
};

// Both sides over the same inputs in the same order, interleaved in rounds; the fastest round of each
// counts, which discards the rounds that the machine interrupted.
Timings timeBoth(ov::Engine& engine, const std::vector<std::pair<scalar, scalar>>& inputs, bool takagiSugeno) {
    using Clock = std::chrono::steady_clock;
    ov::InputVariable* service = engine.getInputVariable(0);
    ov::InputVariable* food = engine.getInputVariable(1);
    ov::OutputVariable* tip = engine.getOutputVariable(0);
    constexpr int rounds = 15;
    constexpr int passes = 4;
    double bestLibrary = 1e300;
    double bestPlain = 1e300;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (const auto& input : inputs) {
                service->setValue(input.first);
                food->setValue(input.second);
                engine.process();
                benchmark::DoNotOptimize(tip->getValue());
            }
        }
        bestLibrary = std::min(bestLibrary, std::chrono::duration<double, std::nano>(Clock::now() - start).count());

        start = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            // The inputs come from memory the compiler cannot see through; only the result is kept alive.
            for (const auto& input : inputs) {
                benchmark::DoNotOptimize(plainInference(input.first, input.second, takagiSugeno));
            }
        }
        bestPlain = std::min(bestPlain, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    const double evaluations = static_cast<double>(passes) * static_cast<double>(inputs.size());
    return {bestLibrary / evaluations, bestPlain / evaluations};
}

void benchmarkProcess(benchmark::State& state, bool takagiSugeno) {
    std::unique_ptr<ov::Engine> engine = makeEngine(takagiSugeno);
    const std::vector<std::pair<scalar, scalar>> inputs = makeInputs();
    ov::InputVariable* service = engine->getInputVariable(0);
    ov::InputVariable* food = engine->getInputVariable(1);
    ov::OutputVariable* tip = engine->getOutputVariable(0);

    // The comparison means something only when both sides compute the same values.
    for (const auto& input : inputs) {
        service->setValue(input.first);
        food->setValue(input.second);
        engine->process();
        const scalar expected = plainInference(input.first, input.second, takagiSugeno);
        const scalar actual = tip->getValue();
        if (!(actual == expected || (std::isnan(actual) && std::isnan(expected)))) {
            state.SkipWithError("the library and the plain function disagree");
            return;
        }
    }

    std::size_t next = 0;
    for (auto _ : state) {
        service->setValue(inputs[next].first);
        food->setValue(inputs[next].second);
        engine->process();
        benchmark::DoNotOptimize(tip->getValue());
        if (++next == inputs.size()) next = 0;
    }

    const Timings timings = timeBoth(*engine, inputs, takagiSugeno);
    state.counters["plain_ns"] = timings.plainNs;
    state.counters["library_ns"] = timings.libraryNs;
    state.counters["ratio"] = timings.libraryNs / timings.plainNs;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

// The wider engine: inputs x0 to x4 on [0, 10] with five triangles each (t0 to t4, peaks 2.5 apart), outputs
// y0 and y1 on [0, 10] with five triangles each (o0 to o4), both Mamdani (Minimum, Maximum, Centroid of 100
// samples); 25 rules "if x<a> is t<b> and x<a+1> is t<a+b> then y0 is o<a+b> and y1 is o<a*b>" (indexes
// modulo 5), one per pair (a, b).
constexpr int wideInputs = 5;
constexpr int wideTerms = 5;
constexpr scalar wideMaximum = 10.0;

scalar wideVertex(int term, int k) { return (term + k - 1) * 2.5; }

std::unique_ptr<ov::Engine> makeWideEngine() {
    std::unique_ptr<ov::Engine> engine(new ov::Engine("wide"));
    for (int i = 0; i < wideInputs; ++i) {
        auto* input = new ov::InputVariable("x" + std::to_string(i), 0.0, wideMaximum);
        for (int t = 0; t < wideTerms; ++t) {
            input->addTerm(
                new ov::Triangle("t" + std::to_string(t), wideVertex(t, 0), wideVertex(t, 1), wideVertex(t, 2)));
        }
        engine->addInputVariable(input);
    }
    for (int o = 0; o < 2; ++o) {
        auto* output = new ov::OutputVariable("y" + std::to_string(o), 0.0, wideMaximum);
        for (int t = 0; t < wideTerms; ++t) {
            output->addTerm(
                new ov::Triangle("o" + std::to_string(t), wideVertex(t, 0), wideVertex(t, 1), wideVertex(t, 2)));
        }
        output->setAggregation(new ov::Maximum);
        output->setDefuzzifier(new ov::Centroid(resolution));
        engine->addOutputVariable(output);
    }
    auto* block = new ov::RuleBlock;
    block->setConjunction(new ov::Minimum);
    block->setDisjunction(new ov::Maximum);
    block->setImplication(new ov::Minimum);
    block->setActivation(new ov::General);
    for (int a = 0; a < wideInputs; ++a) {
        for (int b = 0; b < wideTerms; ++b) {
            block->addRule(new ov::Rule("if x" + std::to_string(a) + " is t" + std::to_string(b) + " and x" +
                                        std::to_string((a + 1) % 5) + " is t" + std::to_string((a + b) % 5) +
                                        " then y0 is o" + std::to_string((a + b) % 5) + " and y1 is o" +
                                        std::to_string((a * b) % 5)));
        }
    }
    block->loadRules(engine.get());
    engine->addRuleBlock(block);
    return engine;
}

// The wider engine written out, as plainInference does for the small one; both outputs into `outputs`.
void plainWideInference(const scalar (&x)[wideInputs], scalar (&outputs)[2]) {
    const auto triangle = [](int t, scalar v) {
        return plainTriangle(wideVertex(t, 0), wideVertex(t, 1), wideVertex(t, 2), v);
    };

    int firedTerm[2][wideInputs * wideTerms];
    scalar firedDegree[2][wideInputs * wideTerms];
    int fired[2] = {0, 0};
    for (int a = 0; a < wideInputs; ++a) {
        for (int b = 0; b < wideTerms; ++b) {
            const scalar degree = 1.0 * minimum(triangle(b, x[a]), triangle((a + b) % 5, x[(a + 1) % 5]));
            if (isGt(degree, 0.0)) {
                const int conclusions[2] = {(a + b) % 5, (a * b) % 5};
                for (int o = 0; o < 2; ++o) {
                    firedTerm[o][fired[o]] = conclusions[o];
                    firedDegree[o][fired[o]] = degree;
                    ++fired[o];
                }
            }
        }
    }
    for (int o = 0; o < 2; ++o) {
        if (fired[o] == 0) {
            outputs[o] = ov::nan;  // the default value
            continue;
        }
        const scalar dx = (wideMaximum - 0.0) / resolution;
        scalar area = 0.0;
        scalar moment = 0.0;
        for (int i = 0; i < resolution; ++i) {
            const scalar v = (i + 0.5) * dx + 0.0;
            scalar y = 0.0;
            for (int k = 0; k < fired[o]; ++k) {
                y = maximum(y, minimum(triangle(firedTerm[o][k], v), firedDegree[o][k]));
            }
            moment += v * y;
            area += y;
        }
        outputs[o] = moment / area;
    }
}

// A fixed walk over the five inputs, each coordinate a different permutation of 97 evenly spaced values.
std::vector<std::array<scalar, wideInputs>> makeWideInputs() {
    constexpr int steps[wideInputs] = {1, 37, 53, 71, 89};
    std::vector<std::array<scalar, wideInputs>> inputs;
    for (int i = 0; i < 97; ++i) {
        std::array<scalar, wideInputs> row;
        for (int j = 0; j < wideInputs; ++j) row[j] = wideMaximum * ((i * steps[j]) % 97) / 96.0;
        inputs.push_back(row);
    }
    return inputs;
}

void BM_WideMamdaniProcess(benchmark::State& state) {
    std::unique_ptr<ov::Engine> engine = makeWideEngine();
    const std::vector<std::array<scalar, wideInputs>> inputs = makeWideInputs();
    ov::InputVariable* x[wideInputs];
    for (int j = 0; j < wideInputs; ++j) x[j] = engine->getInputVariable(j);
    ov::OutputVariable* y[2] = {engine->getOutputVariable(0), engine->getOutputVariable(1)};
    const auto evaluate = [&](const std::array<scalar, wideInputs>& row) {
        for (int j = 0; j < wideInputs; ++j) x[j]->setValue(row[j]);
        engine->process();
    };
    const auto plain = [](const std::array<scalar, wideInputs>& row, scalar(&outputs)[2]) {
        scalar values[wideInputs];
        for (int j = 0; j < wideInputs; ++j) values[j] = row[j];
        plainWideInference(values, outputs);
    };

    for (const auto& row : inputs) {
        evaluate(row);
        scalar expected[2];
        plain(row, expected);
        for (int o = 0; o < 2; ++o) {
            const scalar actual = y[o]->getValue();
            if (!(actual == expected[o] || (std::isnan(actual) && std::isnan(expected[o])))) {
                state.SkipWithError("the library and the plain function disagree");
                return;
            }
        }
    }

    std::size_t next = 0;
    for (auto _ : state) {
        evaluate(inputs[next]);
        benchmark::DoNotOptimize(y[0]->getValue());
        if (++next == inputs.size()) next = 0;
    }

    using Clock = std::chrono::steady_clock;
    constexpr int rounds = 15;
    constexpr int passes = 4;
    double bestLibrary = 1e300;
    double bestPlain = 1e300;
    for (int round = 0; round < rounds; ++round) {
        auto start = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (const auto& row : inputs) {
                evaluate(row);
                benchmark::DoNotOptimize(y[0]->getValue());
                benchmark::DoNotOptimize(y[1]->getValue());
            }
        }
        bestLibrary = std::min(bestLibrary, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
        start = Clock::now();
        for (int pass = 0; pass < passes; ++pass) {
            for (const auto& row : inputs) {
                scalar outputs[2];
                plain(row, outputs);
                benchmark::DoNotOptimize(outputs[0]);
                benchmark::DoNotOptimize(outputs[1]);
            }
        }
        bestPlain = std::min(bestPlain, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
    }
    const double evaluations = static_cast<double>(passes) * static_cast<double>(inputs.size());
    state.counters["plain_ns"] = bestPlain / evaluations;
    state.counters["library_ns"] = bestLibrary / evaluations;
    state.counters["ratio"] = bestLibrary / bestPlain;
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}

void BM_MamdaniProcess(benchmark::State& state) { benchmarkProcess(state, false); }
void BM_TakagiSugenoProcess(benchmark::State& state) { benchmarkProcess(state, true); }

}  // namespace

BENCHMARK(BM_MamdaniProcess);
BENCHMARK(BM_TakagiSugenoProcess);
BENCHMARK(BM_WideMamdaniProcess);

BENCHMARK_MAIN();
