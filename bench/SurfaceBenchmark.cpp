// How long the control surface takes to evaluate and colour its grid of a two-input engine.
#include "ApplicationBenchmarkMain.h"
#include "Surface.h"

#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <QDoubleSpinBox>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// A Mamdani engine of two inputs with three terms each, nine rules and Centroid 100.
std::string engineText() {
    // The engine as OVL text: inputs a and b on [0, 1], each with the triangles low, mid and high,
    // whose peaks sit at 0, 0.5 and 1.
    std::string text = "Engine: bench\n";
    for (const char* input : {"a", "b"}) {
        text += std::string("InputVariable: ") + input +
                "\n  enabled: true\n  range: 0.000 1.000\n  lock-range: false\n"
                "  term: low Triangle 0.000 0.000 0.500\n  term: mid Triangle 0.000 0.500 1.000\n"
                "  term: high Triangle 0.500 1.000 1.000\n";
    }
    // The output z has the same three triangles as the inputs, is aggregated with Maximum and is
    // defuzzified by Centroid over 100 samples.
    text +=
        "OutputVariable: z\n  enabled: true\n  range: 0.000 1.000\n  lock-range: false\n"
        "  aggregation: Maximum\n  defuzzifier: Centroid 100\n  default: nan\n  lock-previous: false\n"
        "  term: low Triangle 0.000 0.000 0.500\n  term: mid Triangle 0.000 0.500 1.000\n"
        "  term: high Triangle 0.500 1.000 1.000\n"
        "RuleBlock: rules\n  enabled: true\n  conjunction: Minimum\n  disjunction: Maximum\n"
        "  implication: Minimum\n  activation: General\n";
    const char* terms[] = {"low", "mid", "high"};
    // The conclusion for a's term i and b's term j. The table is symmetric, so a high and b low
    // gives mid, as does a low and b high.
    const char* outputs[3][3] = {{"low", "low", "mid"}, {"low", "mid", "high"}, {"mid", "high", "high"}};
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            text += std::string("  rule: if a is ") + terms[i] + " and b is " + terms[j] + " then z is " +
                    outputs[i][j] + "\n";
        }
    }
    return text;
}

// The surface's grid: evaluation, colours and progress of the window.
void surfaceGrid(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(engineText()));
    ovqt::Surface surface;
    surface.setEngine(engine.get());
    // The grid is computed over the engine that the surface returns, so its variables are taken
    // from that engine and not from the imported one.
    ov::Engine* copy = surface.engine();
    // Each iteration evaluates side × side points, which is what the items-processed count
    // assumes. An argument of 256 makes 65,536 points.
    for (auto _ : state)
        surface.computeGrid(copy->getInputVariable(0), copy->getInputVariable(1), copy->getOutputVariable(0), copy,
                            side, side);
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(surfaceGrid)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

// The same evaluations through the library alone: what the grid costs beyond them.
void engineProcessOnly(benchmark::State& state) {
    const int side = static_cast<int>(state.range(0));
    std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(engineText()));
    ov::InputVariable* a = engine->getInputVariable(0);
    ov::InputVariable* b = engine->getInputVariable(1);
    ov::OutputVariable* z = engine->getOutputVariable(0);
    for (auto _ : state) {
        double sum = 0.0;
        for (int column = 0; column < side; ++column) {
            // Steps of 1 / (side - 1) make a run from 0 to 1 with both ends included. A side of 1
            // would divide by zero.
            a->setValue(column / (side - 1.0));
            for (int row = 0; row < side; ++row) {
                // Rows go from b = 1 down to b = 0.
                b->setValue(1.0 - row / (side - 1.0));
                engine->process();
                sum += z->getValue();
            }
        }
        // The sum keeps every output in use, so the evaluations are not optimised away.
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * side * side);
}
BENCHMARK(engineProcessOnly)->Arg(256)->Arg(1024)->Unit(benchmark::kMillisecond);

}  // namespace

// The surface needs the application object, which is built before any benchmark runs.
int main(int argc, char** argv) { return runApplicationBenchmarks(argc, argv); }
