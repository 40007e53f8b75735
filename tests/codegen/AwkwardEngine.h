// An engine whose texts need escaping in generated code and whose names make awkward identifiers.
#pragma once

#include "ov/Engine.h"
#include "ov/activation/Threshold.h"
#include "ov/defuzzifier/Centroid.h"
#include "ov/defuzzifier/WeightedAverage.h"
#include "ov/norm/s/Maximum.h"
#include "ov/norm/t/AlgebraicProduct.h"
#include "ov/norm/t/Minimum.h"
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

#include <memory>

namespace codegen {

// Quotes, backslashes (one before a "u", which javac and a C++ compiler would otherwise read as a character
// escape), control characters and non-ASCII bytes in every kind of quoted text; non-finite numbers in
// ranges, parameters, points, coefficients, default values and activation parameters; variable names that
// are keywords, class names, start with a digit, hold a dot, or filter to a name already taken, and class
// names that compile as variables where they stand.
inline std::unique_ptr<ov::Engine> awkwardEngine() {
    auto engine = std::make_unique<ov::Engine>("x\"); system(\"id\"); //");
    engine->setDescription(
        "C:\\Users\\x \\u0022 \\n tab\there\nnew line \x01 bell\a del\x7f \xc3\xa9t\xc3\xa9 ?\?/ caf\xe9");

    auto* keyword = new ov::InputVariable("int", -ov::inf, ov::inf);
    keyword->setDescription("ends with a backslash\\");
    keyword->addTerm(new ov::Triangle("lo\\w\"", ov::nan, 0.0, 1.0, 0.5));
    keyword->addTerm(ov::Discrete::create("dis\ncrete", 5, -ov::inf, 0.0, 1.0, 1.0, 0.5));
    engine->addInputVariable(keyword);

    auto* quoted = new ov::InputVariable("a\"b\\c", 0.0, 1.0);
    quoted->setDescription("*/ /* \\u000a");
    quoted->setLockValueInRange(true);
    quoted->addTerm(new ov::Ramp("up", 0.0, ov::inf));
    engine->addInputVariable(quoted);

    // Names that stay as they are, since nothing after them could take them for a variable: "ov" and the
    // makers' classes stand only before "::", and the engine's class only before every part.
    auto* beforeScope = new ov::InputVariable("ov", 0.0, ov::inf);
    beforeScope->addTerm(ov::Discrete::create("d", 4, 0.0, 0.0, 1.0, 1.0));
    engine->addInputVariable(beforeScope);
    auto* maker = new ov::InputVariable("Discrete", 0.0, 1.0);
    maker->addTerm(ov::Discrete::create("d", 2, 0.5, 1.0));
    engine->addInputVariable(maker);
    engine->addInputVariable(new ov::InputVariable("Rule", 0.0, 1.0));
    engine->addInputVariable(new ov::InputVariable("Engine", 0.0, 1.0));

    auto* declared = new ov::OutputVariable("engine", 0.0, 1.0);
    declared->setDescription("\t");
    declared->setAggregation(nullptr);
    declared->setDefuzzifier(new ov::WeightedAverage("Tsukamoto"));
    declared->setDefaultValue(-ov::inf);
    declared->addTerm(ov::Function::create("f\"", "\\u0022 + \"1\"", engine.get()));
    declared->addTerm(ov::Linear::create("lin\\u0041", engine.get(), 1.0, ov::inf, ov::nan));
    declared->addTerm(new ov::Constant("k", 0.5));
    engine->addOutputVariable(declared);

    auto* className = new ov::OutputVariable("Triangle", 0.0, 1.0);
    className->setAggregation(new ov::Maximum);
    className->setDefuzzifier(new ov::Centroid(50));
    className->setLockPreviousValue(true);
    className->addTerm(new ov::Triangle("t", 0.0, 0.5, 1.0));
    engine->addOutputVariable(className);

    engine->addOutputVariable(new ov::OutputVariable("InputVariable", 0.0, 1.0));

    auto* dotted = new ov::OutputVariable("1st.value", 0.0, 1.0);
    dotted->setAggregation(new ov::Maximum);
    dotted->setDefuzzifier(new ov::Centroid(100));
    dotted->addTerm(new ov::Triangle("t", 0.0, 0.5, 1.0));
    engine->addOutputVariable(dotted);

    auto* rules = new ov::RuleBlock("rules \"1\"\\");
    rules->setDescription("tab\there");
    rules->setConjunction(new ov::Minimum);
    rules->setImplication(new ov::AlgebraicProduct);
    rules->setActivation(new ov::Threshold(">=", ov::nan));
    rules->addRule(
        ov::Rule::parse("if int is lo\\w\" then engine is f\" # \"); system(\"id\"); /* \\u0022", engine.get()));
    rules->addRule(ov::Rule::parse("if a\"b\\c is up and int is lo\\w\" then Triangle is t and 1st.value is t with 0.5",
                                   engine.get()));
    engine->addRuleBlock(rules);

    // Filters to "abc", which the input a"b\c already declares.
    auto* taken = new ov::RuleBlock("a\"b\\c");
    taken->setEnabled(false);
    taken->setImplication(new ov::Minimum);
    taken->addRule(ov::Rule::parse("if int is lo\\w\" then engine is k", engine.get()));
    engine->addRuleBlock(taken);
    return engine;
}

}  // namespace codegen
