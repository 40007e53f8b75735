// How long the main window's engine controller takes to show a new engine: the header, one view per variable
// and one per rule block, laid out in the shown window, the old views gone.
#include "ApplicationBenchmarkMain.h"
#include "EngineController.h"
#include "QtOvinta.h"

#include "ov/imex/OvlImporter.h"

#include <QCoreApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace {

// Inputs of three terms each, one output and one rule block with a rule per input.
std::string engineText(int inputs) {
    std::string text = "Engine: bench\n";
    for (int i = 0; i < inputs; ++i) {
        text += "InputVariable: x" + std::to_string(i) +
                "\n  enabled: true\n  range: 0.000 1.000\n  lock-range: false\n"
                "  term: low Triangle 0.000 0.000 0.500\n  term: mid Triangle 0.000 0.500 1.000\n"
                "  term: high Triangle 0.500 1.000 1.000\n";
    }
    text +=
        "OutputVariable: y\n  enabled: true\n  range: 0.000 1.000\n  lock-range: false\n"
        "  aggregation: Maximum\n  defuzzifier: Centroid 100\n  default: nan\n  lock-previous: false\n"
        "  term: low Triangle 0.000 0.000 0.500\n  term: mid Triangle 0.000 0.500 1.000\n"
        "  term: high Triangle 0.500 1.000 1.000\n"
        "RuleBlock: rules\n  enabled: true\n  conjunction: Minimum\n  disjunction: Maximum\n"
        "  implication: Minimum\n  activation: General\n";
    const char* terms[] = {"low", "mid", "high"};
    for (int i = 0; i < inputs; ++i) {
        text += "  rule: if x" + std::to_string(i) + " is " + terms[i % 3] + " then y is " + terms[i % 3] + "\n";
    }
    return text;
}

// Until the event loop has laid the views out, painted them and deleted what they replace: each pass handles
// what the one before posted.
void settle() {
    for (int pass = 0; pass < 3; ++pass) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Opens the engine from the event loop, as a command of the main window does, and waits until all is settled.
void open(ovqt::QtOvinta& window, const ov::Engine* engine) {
    ovqt::EngineController* controller = window.engineController();
    QMetaObject::invokeMethod(
        controller, [controller, engine] { controller->setEngine(engine); }, Qt::QueuedConnection);
    settle();
}

// The main window, shown and idle, with the engine controller in its centre.
std::unique_ptr<ovqt::QtOvinta> shownWindow() {
    auto window = std::make_unique<ovqt::QtOvinta>();
    window->show();
    settle();
    return window;
}

// Opening an engine in a main window that shows none yet, as after the start of the application.
void setEngine(benchmark::State& state) {
    const int inputs = static_cast<int>(state.range(0));
    std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(engineText(inputs)));
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<ovqt::QtOvinta> window = shownWindow();
        state.ResumeTiming();
        open(*window, engine.get());
        state.PauseTiming();
        window.reset();
        settle();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * inputs);
}
BENCHMARK(setEngine)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening an engine in place of one of the same size: the views of the old one go first.
void setEngineReplacing(benchmark::State& state) {
    const int inputs = static_cast<int>(state.range(0));
    std::unique_ptr<ov::Engine> engine(ov::OvlImporter("\n").fromString(engineText(inputs)));
    std::unique_ptr<ovqt::QtOvinta> window = shownWindow();
    open(*window, engine.get());
    for (auto _ : state) open(*window, engine.get());
    state.SetItemsProcessed(state.iterations() * inputs);
}
BENCHMARK(setEngineReplacing)->Arg(100)->Arg(400)->Arg(1600)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runApplicationBenchmarks(argc, argv); }
