// Reader of engines written in the Fuzzy Control Language (FCL) of IEC 61131-7.
#pragma once

#include "ov/imex/Importer.h"
#include "ov/ov.h"

#include <string>
#include <utility>

namespace ov {

class Defuzzifier;
class Engine;
class SNorm;
class Term;
class TNorm;

// Reads line by line: comments are cut, the lines of each block collected, and every closed block handed
// to its block processor, which reads one property per line. Besides the standard's keywords, the
// library's class names stand wherever a norm, defuzzifier or term kind is named. Every block processor
// and parser reaches the engine only through its arguments, so a subclass can replace any one of them.
class FclImporter : public Importer {
public:
    FclImporter() = default;
    FclImporter(const FclImporter&) = default;
    FclImporter& operator=(const FclImporter&) = default;
    ~FclImporter() override;

    // A new engine owned by the caller; throws on malformed text, and then nothing of the engine survives.
    // Rules that do not load stay in their block unloaded.
    Engine* fromString(const std::string& fcl) const override;
    std::string name() const override;
    FclImporter* clone() const override;

    // The block processors take the block's text, its opening line first and one line per "\n", without
    // the closing line, and add what they read to the engine.
    virtual void processBlock(const std::string& tag, const std::string& block, Engine* engine) const;
    virtual void processVar(const std::string& tag, const std::string& block, Engine* engine) const;
    virtual void processFuzzify(const std::string& block, Engine* engine) const;
    virtual void processDefuzzify(const std::string& block, Engine* engine) const;
    virtual void processRuleBlock(const std::string& block, Engine* engine) const;

    // The parsers take one property line. Objects returned are new and owned by the caller; null means none.
    virtual TNorm* parseTNorm(const std::string& line) const;
    virtual SNorm* parseSNorm(const std::string& line) const;
    // Never null: a term of the class named (a number alone is a Constant, a list of points a Discrete),
    // bound to the engine, then configured.
    virtual Term* parseTerm(const std::string& line, Engine* engine) const;
    virtual Defuzzifier* parseDefuzzifier(const std::string& line) const;
    // The value, and whether "NC" was given.
    virtual std::pair<scalar, bool> parseDefaultValue(const std::string& line) const;
    // Minimum and maximum as written, in that order.
    virtual std::pair<scalar, scalar> parseRange(const std::string& line) const;
    // Whether to lock the previous value, and whether to lock the value in range.
    virtual std::pair<bool, bool> parseLocks(const std::string& line) const;
    virtual bool parseEnabled(const std::string& line) const;
};

}  // namespace ov
