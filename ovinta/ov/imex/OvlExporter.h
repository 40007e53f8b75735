// Writer of OVL, the library's own engine language and the text form of every model object.
#pragma once

#include "ov/imex/Exporter.h"

#include <string>
#include <vector>

namespace ov {

class Activation;
class Defuzzifier;
class Engine;
class InputVariable;
class Norm;
class OutputVariable;
class Rule;
class RuleBlock;
class Term;
class Variable;

class OvlExporter : public Exporter {
public:
    // indent goes before every line inside a block; separator between two lines, never after the last.
    OvlExporter(const std::string& indent, const std::string& separator);
    OvlExporter(const OvlExporter& other) = default;
    OvlExporter& operator=(const OvlExporter& other) = default;
    ~OvlExporter() override;

    std::string toString(const Engine* engine) const override;
    std::string name() const override;
    OvlExporter* clone() const override;

    virtual void setIndent(const std::string& indent);
    virtual std::string getIndent() const;
    virtual void setSeparator(const std::string& separator);
    virtual std::string getSeparator() const;

    // The object forms. Norm, activation and defuzzifier accept null ("none"); the others need an object.
    virtual std::string toString(const Term* term) const;
    virtual std::string toString(const Defuzzifier* defuzzifier) const;
    virtual std::string toString(const Activation* activation) const;
    virtual std::string toString(const Norm* norm) const;
    virtual std::string toString(const Rule* rule) const;
    virtual std::string toString(const RuleBlock* ruleBlock) const;
    virtual std::string toString(const OutputVariable* outputVariable) const;
    virtual std::string toString(const InputVariable* inputVariable) const;
    virtual std::string toString(const Variable* variable) const;

    // The blocks of the elements joined by the separator; an empty list gives "".
    virtual std::string toString(const std::vector<RuleBlock*>& ruleBlocks) const;
    virtual std::string toString(const std::vector<OutputVariable*>& outputVariables) const;
    virtual std::string toString(const std::vector<InputVariable*>& inputVariables) const;
    virtual std::string toString(const std::vector<Variable*>& variables) const;

private:
    std::string _indent;
    std::string _separator;
};

}  // namespace ov
