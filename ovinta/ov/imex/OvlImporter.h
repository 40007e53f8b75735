// Reader of OVL, the library's own engine language, into a new engine.
#pragma once

#include "ov/imex/Importer.h"
#include "ov/ov.h"

#include <string>
#include <utility>

namespace ov {

class Activation;
class Defuzzifier;
class Engine;
class SNorm;
class TNorm;
class Term;

class OvlImporter : public Importer {
public:
    // separator: the text that ends a line of the input besides "\n"; readers of files pass "\n".
    explicit OvlImporter(const std::string& separator);
    OvlImporter(const OvlImporter& other) = default;
    OvlImporter& operator=(const OvlImporter& other) = default;
    ~OvlImporter() override;

    // A new engine read from the whole text, owned by the caller. Throws ov::Exception on the first bad
    // line and then destroys everything built; a rule that does not load stays in its block, unloaded.
    Engine* fromString(const std::string& text) const override;
    std::string name() const override;
    OvlImporter* clone() const override;

    virtual void setSeparator(const std::string& separator);
    virtual std::string getSeparator() const;

    // Reads one block, whose lines are "key:value" separated by "\n", into the engine. The empty tag does
    // nothing; a tag other than the three block tags throws.
    virtual void process(const std::string& tag, const std::string& block, Engine* engine) const;
    // Each reads one block of its kind and adds the object to the engine, or throws and adds nothing.
    virtual void processInputVariable(const std::string& block, Engine* engine) const;
    virtual void processOutputVariable(const std::string& block, Engine* engine) const;
    virtual void processRuleBlock(const std::string& block, Engine* engine) const;

    // The parse operations return new objects owned by the caller; null means none.
    virtual TNorm* parseTNorm(const std::string& name) const;
    virtual SNorm* parseSNorm(const std::string& name) const;
    // The class name, then the parameters for the method's configure.
    virtual Activation* parseActivation(const std::string& text) const;
    // "name class parameters": never null; the term sees the engine before it is configured.
    virtual Term* parseTerm(const std::string& text, Engine* engine) const;
    // The class name, then the resolution of an integral or the type of a weighted defuzzifier.
    virtual Defuzzifier* parseDefuzzifier(const std::string& text) const;
    // "minimum maximum"; the maximum is converted first.
    virtual std::pair<scalar, scalar> parseRange(const std::string& text) const;
    // Exactly "true" or "false".
    virtual bool parseBoolean(const std::string& text) const;
    // Split at the first occurrence of the separator; neither part is trimmed.
    virtual std::pair<std::string, std::string> parseKeyValue(const std::string& text, char separator) const;

private:
    std::string _separator;
};

}  // namespace ov
