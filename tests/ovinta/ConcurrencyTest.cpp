#include "EngineSamples.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/imex/OvlImporter.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace ov {
namespace test {
namespace {

// The bits of every output over a grid of inputs, so that two runs compare exactly (NaN included).
std::vector<std::uint64_t> outputsOverGrid(Engine& engine) {
    constexpr int kSteps = 7;
    std::vector<std::uint64_t> bits;
    const std::size_t inputs = engine.numberOfInputVariables();
    std::vector<int> position(inputs, 0);
    for (bool more = true; more;) {
        for (std::size_t i = 0; i < inputs; ++i) {
            InputVariable* input = engine.getInputVariable(i);
            const scalar minimum = Operation::isFinite(input->getMinimum()) ? input->getMinimum() : -1.0;
            const scalar maximum = Operation::isFinite(input->getMaximum()) ? input->getMaximum() : 1.0;
            input->setValue(minimum + (maximum - minimum) * position[i] / (kSteps - 1));
        }
        try {
            engine.process();
        } catch (const std::exception&) {
            // An engine that fails on some rows still has to fail the same way in every thread.
            bits.push_back(0xdeadbeefULL);
        }
        for (std::size_t o = 0; o < engine.numberOfOutputVariables(); ++o) {
            const scalar value = engine.getOutputVariable(o)->getValue();
            std::uint64_t word;
            std::memcpy(&word, &value, sizeof word);
            bits.push_back(word);
        }
        more = false;
        for (std::size_t i = inputs; i-- > 0;) {
            if (++position[i] < kSteps) {
                more = true;
                break;
            }
            position[i] = 0;
        }
    }
    return bits;
}

// Evaluation keeps no shared mutable state besides the library settings: threads that each evaluate an
// engine of their own get exactly what one thread gets.
TEST(Concurrency, ThreadsEvaluatingTheirOwnEnginesAgreeWithOneThread) {
    for (const char* fixture : {"heater.ovl", "takagi_sugeno.ovl", "all_features.ovl"}) {
        const std::unique_ptr<Engine> original = engineOf(readFixture(fixture));
        Engine sequential(*original);
        const std::vector<std::uint64_t> expected = outputsOverGrid(sequential);

        constexpr int kThreads = 4;
        std::vector<std::unique_ptr<Engine>> engines;
        for (int t = 0; t < kThreads; ++t) engines.emplace_back(new Engine(*original));
        std::vector<std::vector<std::uint64_t>> obtained(kThreads);
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] { obtained[t] = outputsOverGrid(*engines[t]); });
        }
        for (std::thread& thread : threads) thread.join();

        for (int t = 0; t < kThreads; ++t) EXPECT_EQ(expected, obtained[t]) << fixture << ", thread " << t;
    }
}

// A reader keeps the formulas that wait for later variables per reading, so one reader object shared by
// threads reads on each exactly what it reads on one.
TEST(Concurrency, ThreadsSharingOneReaderEachReadTheWholeEngine) {
    const std::string text = readFixture("later_variables.ovl");
    const OvlImporter importer("\n");
    constexpr int kThreads = 4;
    constexpr int kReadings = 50;
    std::vector<std::string> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            try {
                for (int r = 0; r < kReadings && failures[t].empty(); ++r) {
                    const std::unique_ptr<Engine> engine(importer.fromString(text));
                    if (engine->toString() != text) failures[t] = engine->toString();
                }
            } catch (const std::exception& e) {
                failures[t] = e.what();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ("", failures[t]) << "thread " << t;
}

}  // namespace
}  // namespace test
}  // namespace ov
