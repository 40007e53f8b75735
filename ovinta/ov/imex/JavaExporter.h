// Writer of Java statements that rebuild an engine through the interface of the library's Java port.
#pragma once

#include "ov/imex/Exporter.h"
#include "ov/ov.h"

#include <string>

namespace ov {

class Activation;
class Defuzzifier;
class Engine;
class InputVariable;
class Norm;
class OutputVariable;
class RuleBlock;
class Term;

// The same statements as the C++ writer, in the same order and with the same variable names, in Java's
// syntax: no imports and no class or method around them; the engine is left in the variable `engine`.
class JavaExporter : public Exporter {
public:
    // usingVariableNames: the Java variables named after the parts instead of generic names.
    explicit JavaExporter(bool usingVariableNames = true);
    JavaExporter(const JavaExporter& other) = default;
    JavaExporter& operator=(const JavaExporter& other) = default;
    ~JavaExporter() override;

    std::string toString(const Engine* engine) const override;
    std::string name() const override;
    JavaExporter* clone() const override;

    virtual void setUsingVariableNames(bool usingVariableNames);
    virtual bool isUsingVariableNames() const;

    // "Double.NaN", "Double.POSITIVE_INFINITY", "Double.NEGATIVE_INFINITY", or the library's number text.
    virtual std::string toString(scalar value) const;
    // One Java expression each; null gives "null".
    virtual std::string toString(const Norm* norm) const;
    virtual std::string toString(const Defuzzifier* defuzzifier) const;
    virtual std::string toString(const Activation* activation) const;
    virtual std::string toString(const Term* term) const;
    // The statements of one part; the engine that holds it (not null) gives the part its variable name.
    virtual std::string toString(const RuleBlock* ruleBlock, const Engine* engine) const;
    virtual std::string toString(const OutputVariable* outputVariable, const Engine* engine) const;
    virtual std::string toString(const InputVariable* inputVariable, const Engine* engine) const;

    // The text as the inside of a Java string literal: backslash, double quote and control characters
    // escaped (control characters other than the named escapes as three octal digits, never as \u escapes,
    // which javac would turn back into raw characters before reading the literal). Doubling every
    // backslash also keeps a backslash-u of the text from being read as a unicode escape. A byte that is
    // not part of valid UTF-8, which javac refuses, becomes the octal escape of the Latin-1 character.
    // Any other text comes back unchanged.
    static std::string escape(const std::string& text);

private:
    bool _usingVariableNames;
};

}  // namespace ov
