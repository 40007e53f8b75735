// Writer of engines as fuzzy inference system (FIS) text.
#pragma once

#include "ov/imex/Exporter.h"

#include <string>
#include <vector>

namespace ov {

class Defuzzifier;
class Engine;
class Proposition;
class Rule;
class SNorm;
class Term;
class TNorm;
class Variable;

// FIS holds one set of methods for the whole engine, rule codes instead of rule text, and no heights,
// resolutions, weighted types, activation methods, descriptions or flags: what it cannot hold is dropped.
class FisExporter : public Exporter {
public:
    FisExporter() = default;
    FisExporter(const FisExporter&) = default;
    FisExporter& operator=(const FisExporter&) = default;
    ~FisExporter() override;

    // The whole engine; throws ov::Exception for a rule that mixes "and" and "or" and for a term of a
    // class that FIS does not know.
    std::string toString(const Engine* engine) const override;
    std::string name() const override;
    FisExporter* clone() const override;

    // The codes of one side of a rule: for each variable in order, the code of the first proposition on
    // it (0 when there is none), each followed by a blank.
    virtual std::string translate(const std::vector<Proposition*>& propositions,
                                  const std::vector<Variable*>& variables) const;

    // "'type',[values]" of a term; throws ov::Exception for a null term or an unknown class.
    virtual std::string toString(const Term* term) const;
    // FIS names of a defuzzifier and of the norms; a class without one gives its class name, null "".
    virtual std::string toString(const Defuzzifier* defuzzifier) const;
    virtual std::string toString(const SNorm* norm) const;
    virtual std::string toString(const TNorm* norm) const;

    // The banner and the "[System]" section, the "[Input" and "[Output" sections, the "[Rules]" section.
    virtual std::string exportSystem(const Engine* engine) const;
    virtual std::string exportInputs(const Engine* engine) const;
    virtual std::string exportOutputs(const Engine* engine) const;
    virtual std::string exportRules(const Engine* engine) const;
    // One rule row without line end; "" for a null rule.
    virtual std::string exportRule(const Rule* rule, const Engine* engine) const;
};

}  // namespace ov
