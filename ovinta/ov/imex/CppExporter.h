// Writer of C++ statements that rebuild an engine through the library's own interface.
#pragma once

#include "ov/imex/Exporter.h"
#include "ov/ov.h"

#include <string>

namespace ov {

class Activation;
class Defuzzifier;
class Engine;
class Hedge;
class InputVariable;
class Norm;
class OutputVariable;
class RuleBlock;
class Term;

// The text is a run of statements for a function body (no includes, no function around them) that
// leaves the new engine in a variable named `engine`.
class CppExporter : public Exporter {
public:
    // usingNamespace: class names written with "ov::" instead of one "using namespace ov;" line;
    // usingVariableNames: the C++ variables named after the parts instead of generic names.
    explicit CppExporter(bool usingNamespace = false, bool usingVariableNames = true);
    CppExporter(const CppExporter& other) = default;
    CppExporter& operator=(const CppExporter& other) = default;
    ~CppExporter() override;

    // The banner, the engine and then the statements of each input, output and rule block.
    std::string toString(const Engine* engine) const override;
    std::string name() const override;
    CppExporter* clone() const override;

    // One C++ expression each; a null defuzzifier, norm or term gives "ov::null". The hedge must not be null.
    virtual std::string toString(const Defuzzifier* defuzzifier) const;
    virtual std::string toString(const Norm* norm) const;
    virtual std::string toString(const Term* term) const;
    virtual std::string toString(const Hedge* hedge) const;
    // "ov::nan", "ov::inf", "-ov::inf", or the library's number text.
    virtual std::string toString(scalar value) const;
    // "ov::null" for null.
    virtual std::string toString(const Activation* activation) const;
    // The statements of one part; the engine that holds it (not null) gives the part its variable name.
    virtual std::string toString(const RuleBlock* ruleBlock, const Engine* engine) const;
    virtual std::string toString(const OutputVariable* outputVariable, const Engine* engine) const;
    virtual std::string toString(const InputVariable* inputVariable, const Engine* engine) const;

    virtual void setUsingNamespace(bool usingNamespace);
    virtual bool isUsingNamespace() const;
    // The text with "ov::" in front while usingNamespace is on, else unchanged.
    virtual std::string qualify(const std::string& text) const;
    virtual void setUsingVariableNames(bool usingVariableNames);
    virtual bool isUsingVariableNames() const;

    // The text as the inside of a C++ string literal: backslash, double quote and control characters
    // escaped (control characters other than the named escapes as three octal digits, as is every byte
    // that is not part of valid UTF-8), and "\?" for the second question mark of a trigraph; any other
    // text comes back unchanged.
    static std::string escape(const std::string& text);

private:
    bool _usingNamespace;
    bool _usingVariableNames;
};

}  // namespace ov
