// Writer of engines as text of the Fuzzy Control Language (FCL) of IEC 61131-7.
#pragma once

#include "ov/imex/Exporter.h"

#include <string>

namespace ov {

class Defuzzifier;
class Engine;
class InputVariable;
class Norm;
class OutputVariable;
class RuleBlock;
class Term;

// FCL has no words for descriptions, enabled flags, the lock of a value in range, activation methods,
// resolutions and weighted types of defuzzifiers, or the heights of Discrete and Constant terms: they are
// not written. Names of variables and terms keep only letters, digits, "_" and ".".
class FclExporter : public Exporter {
public:
    // indent: put in front of every line inside a declaration or block.
    explicit FclExporter(const std::string& indent = "  ");
    FclExporter(const FclExporter&) = default;
    FclExporter& operator=(const FclExporter&) = default;
    ~FclExporter() override;

    // The whole document, ending with "END_FUNCTION_BLOCK" and a line end.
    std::string toString(const Engine* engine) const override;
    std::string name() const override;
    FclExporter* clone() const override;

    virtual void setIndent(const std::string& indent);
    virtual std::string getIndent() const;

    // The shape after ":=" of a TERM line; "" for null.
    virtual std::string toString(const Term* term) const;
    // The keyword of the class, else its class name; "NONE" for null.
    virtual std::string toString(const Defuzzifier* defuzzifier) const;
    virtual std::string toString(const Norm* norm) const;
    // One block each, ending with its "END_" line and a line end.
    virtual std::string toString(const RuleBlock* ruleBlock) const;
    virtual std::string toString(const OutputVariable* outputVariable) const;
    virtual std::string toString(const InputVariable* inputVariable) const;

private:
    std::string _indent;
};

}  // namespace ov
