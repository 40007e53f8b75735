// The factory of the formula language's operators and functions, kept as prototypes by name.
#pragma once

#include "ov/factory/CloningFactory.h"
#include "ov/term/Function.h"

#include <string>
#include <vector>

namespace ov {

class FunctionFactory : public CloningFactory<Function::Element*> {
public:
    // Registers the ten operators, then the 29 functions.
    FunctionFactory();
    FunctionFactory(const FunctionFactory&) = default;
    FunctionFactory& operator=(const FunctionFactory&) = default;
    FunctionFactory(FunctionFactory&&) = default;
    FunctionFactory& operator=(FunctionFactory&&) = default;
    ~FunctionFactory() override;

    // The names of the registered operators, in key order; keys without a prototype are skipped.
    virtual std::vector<std::string> availableOperators() const;
    // The names of the registered functions, in key order; keys without a prototype are skipped.
    virtual std::vector<std::string> availableFunctions() const;
};

}  // namespace ov
