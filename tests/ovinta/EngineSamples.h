// Small engines shared by the engine and writer suites, and the reading of shared fixture files.
#pragma once

#include "ov/Engine.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/imex/OvlImporter.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/Minimum.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace ov {
namespace test {

// An engine read from OVL text; the caller owns it.
inline std::unique_ptr<Engine> engineOf(const std::string& text) {
    return std::unique_ptr<Engine>(OvlImporter("\n").fromString(text));
}

// The heater: one input with one term, one output with one term, one unnamed block with one rule.
inline std::unique_ptr<Engine> makeHeater() {
    auto engine = std::make_unique<Engine>("heater");
    auto* temperature = new InputVariable("temperature", 0.0, 40.0);
    temperature->addTerm(new Triangle("cold", 0.0, 10.0, 20.0));
    engine->addInputVariable(temperature);

    auto* power = new OutputVariable("power", 0.0, 100.0);
    power->setAggregation(new Maximum);
    power->setDefuzzifier(new Centroid(100));
    power->addTerm(new Triangle("high", 50.0, 75.0, 100.0));
    engine->addOutputVariable(power);

    auto* ruleBlock = new RuleBlock;
    ruleBlock->setImplication(new Minimum);
    ruleBlock->setActivation(new General);
    ruleBlock->addRule(new Rule("if temperature is cold then power is high"));
    engine->addRuleBlock(ruleBlock);
    ruleBlock->loadRules(engine.get());
    return engine;
}

// The whole content of a file below tests/fixtures, exactly as stored. A missing file throws, so that a
// test never compares against, or parses, an empty text by mistake.
inline std::string readFixture(const std::string& name) {
    std::ifstream file(std::string(OV_SOURCE_DIR) + "/tests/fixtures/" + name, std::ios::binary);
    if (!file) throw std::runtime_error("cannot read the fixture " + name);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

}  // namespace test
}  // namespace ov
