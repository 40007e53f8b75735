// A small engine that rule, antecedent, consequent and rule-block tests parse their texts against.
#pragma once

#include <gtest/gtest.h>

#include "ov/Engine.h"
#include "ov/term/Triangle.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

namespace ov {
namespace test {

// Inputs a (low, high, and terms named like a hedge "very", a formula function "min" and a norm
// "Maximum"), b (low) and x (a); outputs y (small, big, b) and z (low). With the values set here
// a is low to 0.75 and high to 0.25, b is low to 0.5 and x is a to 0.5.
class RuleFixture : public ::testing::Test {
protected:
    RuleFixture() {
        a = new InputVariable("a", 0.0, 1.0);
        a->addTerm(new Triangle("low", -1.0, 0.0, 1.0));
        a->addTerm(new Triangle("high", 0.0, 1.0, 2.0));
        a->addTerm(new Triangle("very", 0.0, 0.5, 1.0));
        a->addTerm(new Triangle("min", 0.0, 0.5, 1.0));
        a->addTerm(new Triangle("Maximum", 0.0, 0.5, 1.0));
        a->setValue(0.25);
        engine.addInputVariable(a);

        b = new InputVariable("b", 0.0, 1.0);
        b->addTerm(new Triangle("low", -1.0, 0.0, 1.0));
        b->setValue(0.5);
        engine.addInputVariable(b);

        x = new InputVariable("x", 0.0, 1.0);
        x->addTerm(new Triangle("a", 0.0, 0.5, 1.0));
        x->setValue(0.25);
        engine.addInputVariable(x);

        y = new OutputVariable("y", 0.0, 1.0);
        y->addTerm(new Triangle("small", 0.0, 0.25, 0.5));
        y->addTerm(new Triangle("big", 0.5, 0.75, 1.0));
        y->addTerm(new Triangle("b", 0.0, 0.5, 1.0));
        engine.addOutputVariable(y);

        z = new OutputVariable("z", 0.0, 1.0);
        z->addTerm(new Triangle("low", 0.0, 0.25, 0.5));
        engine.addOutputVariable(z);
    }

    Engine engine{"rules"};
    InputVariable* a = nullptr;
    InputVariable* b = nullptr;
    InputVariable* x = nullptr;
    OutputVariable* y = nullptr;
    OutputVariable* z = nullptr;
};

}  // namespace test
}  // namespace ov
