// Engines and parts shared by the tests of the C++ and Java writers.
#pragma once

#include "ov/Complexity.h"
#include "ov/Engine.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/norm/s/Maximum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Constant.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Ramp.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ov {
namespace test {

// An input whose name holds a blank; an output with an unbounded range, an integral defuzzifier and a
// NaN default; a disabled output of constant, linear and formula terms with a weighted defuzzifier and no
// aggregation; one rule block without a name, conjunction or implication. The rule is stored, not loaded.
inline std::unique_ptr<Engine> sourceCodeSample() {
    auto engine = std::make_unique<Engine>("heater");
    auto* input = new InputVariable("room temperature", 0, 40);
    input->setLockValueInRange(true);
    input->addTerm(new Triangle("cold", 0, 0.5, 1));
    input->addTerm(new Discrete("steps", {{0, 0}, {1, 1}}));
    engine->addInputVariable(input);

    auto* power = new OutputVariable("power", 0, inf);
    power->setAggregation(new Maximum);
    power->setDefuzzifier(new Centroid(100));
    power->setDefaultValue(nan);
    power->addTerm(new Ramp("high", 0, 1, 0.5));
    engine->addOutputVariable(power);

    auto* fan = new OutputVariable("fan", -inf, inf);
    fan->setDescription("speed");
    fan->setEnabled(false);
    fan->setDefuzzifier(new WeightedAverage("TakagiSugeno"));
    fan->setDefaultValue(0);
    fan->setLockPreviousValue(true);
    fan->addTerm(new Constant("off", 0));
    fan->addTerm(new Linear("slow", {1, 2}, engine.get()));
    fan->addTerm(new Function("fast", "1 + 2"));
    engine->addOutputVariable(fan);

    auto* ruleBlock = new RuleBlock;
    ruleBlock->setDisjunction(new Maximum);
    ruleBlock->setActivation(new General);
    ruleBlock->addRule(new Rule("if room temperature is cold then power is high"));
    engine->addRuleBlock(ruleBlock);
    return engine;
}

// An engine of parts with the names given and nothing else but a Triangle term on every input.
inline std::unique_ptr<Engine> namedParts(const std::vector<std::string>& inputs,
                                          const std::vector<std::string>& outputs,
                                          const std::vector<std::string>& ruleBlocks) {
    auto engine = std::make_unique<Engine>();
    for (const std::string& name : inputs) {
        auto* input = new InputVariable(name);
        input->addTerm(new Triangle("t", 0, 0.5, 1));
        engine->addInputVariable(input);
    }
    for (const std::string& name : outputs) engine->addOutputVariable(new OutputVariable(name));
    for (const std::string& name : ruleBlocks) engine->addRuleBlock(new RuleBlock(name));
    return engine;
}

// The variable that the first statement of a part declares: "[ov::]Kind* V = ..." or "Kind V = ...".
inline std::string declaredVariable(const std::string& statements) {
    const std::size_t end = statements.find(" = ");
    const std::size_t begin = statements.rfind(' ', end - 1) + 1;
    return statements.substr(begin, end - begin);
}

// The variables that the statements of each input, output and rule block declare, in engine order.
template <typename SourceExporter>
std::vector<std::string> declaredVariables(const SourceExporter& exporter, const Engine& engine) {
    std::vector<std::string> result;
    for (const InputVariable* v : engine.inputVariables())
        result.push_back(declaredVariable(exporter.toString(v, &engine)));
    for (const OutputVariable* v : engine.outputVariables()) {
        result.push_back(declaredVariable(exporter.toString(v, &engine)));
    }
    for (const RuleBlock* b : engine.ruleBlocks()) result.push_back(declaredVariable(exporter.toString(b, &engine)));
    return result;
}

// A defuzzifier of neither family, written by its class name alone.
class PlainDefuzzifier final : public Defuzzifier {
public:
    std::string className() const override { return "Plain"; }
    PlainDefuzzifier* clone() const override { return new PlainDefuzzifier(*this); }
    Complexity complexity(const Term*) const override { return Complexity(); }
    scalar defuzzify(const Term*, scalar, scalar) const override { return 0.0; }
};

}  // namespace test
}  // namespace ov
