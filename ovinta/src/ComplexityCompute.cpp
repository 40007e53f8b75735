// The complexities of the engine model's parts, kept beside the model so that Complexity needs none of it.
#include "ov/Complexity.h"

#include "ov/Engine.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

namespace ov {

namespace {

// Starts from a default Complexity and adds each part's own complexity in list order.
template <typename T>
Complexity sumOfComplexities(const std::vector<T*>& parts) {
    Complexity result;
    for (const T* part : parts) result.plus(part->complexity());
    return result;
}

}  // namespace

// None of these overloads reads this object's own counts; each result comes from its argument
// alone. The engine's total skips disabled rule blocks, unlike the list overload below.
Complexity Complexity::compute(const Engine* engine) const { return engine->complexity(); }

Complexity Complexity::compute(const std::vector<RuleBlock*>& ruleBlocks) const {
    // Every block counts here, enabled or not.
    return sumOfComplexities(ruleBlocks);
}

Complexity Complexity::compute(const RuleBlock* ruleBlock) const { return ruleBlock->complexity(); }

Complexity Complexity::compute(const std::vector<InputVariable*>& inputVariables) const {
    return sumOfComplexities(inputVariables);
}

// For every output variable, the flag picks either the cost of its defuzzification alone or its
// whole complexity; the two are never added together.
Complexity Complexity::compute(const std::vector<OutputVariable*>& outputVariables,
                               bool complexityOfDefuzzification) const {
    Complexity result;
    for (const OutputVariable* outputVariable : outputVariables) {
        result.plus(complexityOfDefuzzification ? outputVariable->complexityOfDefuzzification()
                                                : outputVariable->complexity());
    }
    return result;
}

Complexity Complexity::compute(const std::vector<Variable*>& variables) const { return sumOfComplexities(variables); }

Complexity Complexity::compute(const InputVariable* inputVariable) const { return inputVariable->complexity(); }

Complexity Complexity::compute(const OutputVariable* outputVariable) const { return outputVariable->complexity(); }

}  // namespace ov
