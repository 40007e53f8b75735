// Reader of engines written as fuzzy inference system (FIS) text.
#pragma once

#include "ov/imex/Importer.h"
#include "ov/ov.h"

#include <string>
#include <utility>
#include <vector>

namespace ov {

class Engine;
class Term;
class Variable;

// Every step after clone reaches the engine only through its arguments and calls the others through the
// virtual table, so a subclass can replace any one of them.
class FisImporter : public Importer {
public:
    FisImporter() = default;
    FisImporter(const FisImporter&) = default;
    FisImporter& operator=(const FisImporter&) = default;
    ~FisImporter() override;

    // A new engine owned by the caller; throws ov::Exception on malformed text, and then nothing survives.
    // Rules that do not load stay in their block unloaded.
    Engine* fromString(const std::string& fis) const override;
    std::string name() const override;
    FisImporter* clone() const override;

    // Reads a "[System]" section: sets the engine's name and passes the five method texts back.
    virtual void importSystem(const std::string& section, Engine* engine, std::string& andMethod, std::string& orMethod,
                              std::string& impMethod, std::string& aggMethod, std::string& defuzzMethod) const;
    // Each adds one input variable, output variable or rule block to the engine.
    virtual void importInput(const std::string& section, Engine* engine) const;
    virtual void importOutput(const std::string& section, Engine* engine) const;
    virtual void importRules(const std::string& section, Engine* engine) const;

    // The text after "is" for a rule code: "not" for a negative code, hedge words for the fraction and
    // the name of the term whose 1-based position is the integer part.
    virtual std::string translateProposition(scalar code, const Variable* variable) const;

    // Library class names of FIS method names; other names pass through unchanged.
    virtual std::string translateTNorm(const std::string& name) const;
    virtual std::string translateSNorm(const std::string& name) const;
    virtual std::string translateDefuzzifier(const std::string& name) const;

    // A new term, owned by the caller, from "name:type,[values]" (quotes already removed).
    virtual Term* parseTerm(const std::string& text, const Engine* engine) const;
    // A new term, owned by the caller, of the FIS type (or library class name) with the values in the
    // library's order.
    virtual Term* createTerm(const std::string& fisType, const std::string& name,
                             const std::vector<std::string>& parameters, const Engine* engine) const;
    // Minimum and maximum of "[begin end]".
    virtual std::pair<scalar, scalar> parseRange(const std::string& text) const;
};

}  // namespace ov
