// A rule block whose rules have the activation degrees a test chooses, and a record of what fired.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ov/Engine.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

namespace ov {
namespace test {

// Rule i reads "if in is d<i> then out is o<i>", where d<i> is a constant term of the chosen degree;
// the fuzzy output of out lists the o<i> in the order the rules fired.
class DegreeBlock {
public:
    explicit DegreeBlock(const std::vector<scalar>& degrees) {
        auto* in = new InputVariable("in", 0.0, 1.0);
        auto* out = new OutputVariable("out", 0.0, 1.0);
        engine.addInputVariable(in);
        engine.addOutputVariable(out);
        block = new RuleBlock("block");
        engine.addRuleBlock(block);
        for (std::size_t i = 0; i < degrees.size(); ++i) {
            const std::string n = std::to_string(i);
            in->addTerm(new Constant("d" + n, degrees[i]));
            out->addTerm(new Triangle("o" + n, 0.0, 0.5, 1.0));
            block->addRule(new Rule("if in is d" + n + " then out is o" + n));
        }
        in->setValue(0.5);
        block->loadRules(&engine);
    }

    // Activates the block with the method (owned by the block from then on).
    std::vector<std::string> activate(Activation* method) {
        block->setActivation(method);
        engine.getOutputVariable(0)->fuzzyOutput()->clear();
        block->activate();
        return fired();
    }

    // The o<i> names in firing order.
    std::vector<std::string> fired() const {
        std::vector<std::string> result;
        for (const Activated& term : engine.getOutputVariable(0)->fuzzyOutput()->terms()) {
            result.push_back(term.getTerm()->getName());
        }
        return result;
    }

    Rule* rule(std::size_t index) const { return block->getRule(index); }

    Engine engine{"degrees"};
    RuleBlock* block = nullptr;
};

}  // namespace test
}  // namespace ov
