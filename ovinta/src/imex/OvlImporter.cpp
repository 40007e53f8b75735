/*
 * Reads the text format that OvlExporter writes and builds a new Engine from it, which the caller
 * then owns. fromString first turns every separator into a line end and drops what follows '#'. It
 * then groups the remaining key:value lines into blocks, each starting at an InputVariable,
 * OutputVariable or RuleBlock key, and hands each finished block to process, which picks the
 * reader for that kind. Each reader builds its object under a unique_ptr and adds it to the engine
 * only after the whole block has parsed, so an exception leaves no partly read object in the
 * engine. A PendingFormulas object lives for the whole of fromString, so formula terms that name
 * variables declared later are kept and loaded again once every block is read.
 */
#include "ov/imex/OvlImporter.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/factory/ActivationFactory.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/factory/TermFactory.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "src/SaturatingCast.h"

#include "PendingFormulas.h"

#include <memory>
#include <sstream>
#include <vector>

namespace ov {

namespace {

// This file tag goes into the location of every exception and log line raised here.
constexpr const char* kFile = "src/imex/OvlImporter";

// The lines of a block, which end at "\n".
std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream reader(text);
    std::string line;
    while (std::getline(reader, line)) {
        result.push_back(line);
    }
    return result;
}

// The message repeats the whole pair, for example "key <x> not recognized in pair <x:1>".
Exception unknownKey(const std::string& key, const std::string& value, const char* function) {
    return Exception("[import error] key <" + key + "> not recognized in pair <" + key + ":" + value + ">",
                     OV_AT(kFile, function));
}

}  // namespace

OvlImporter::OvlImporter(const std::string& separator) : _separator(separator) {}

OvlImporter::~OvlImporter() = default;

std::string OvlImporter::name() const { return "OvlImporter"; }

OvlImporter* OvlImporter::clone() const { return new OvlImporter(*this); }

void OvlImporter::setSeparator(const std::string& separator) { _separator = separator; }

std::string OvlImporter::getSeparator() const { return _separator; }

Engine* OvlImporter::fromString(const std::string& text) const {
    // The engine is held in a unique_ptr so it is deleted if anything throws. pending is declared
    // after it and is therefore destroyed before it, so it never points at a deleted engine.
    std::unique_ptr<Engine> engine(new Engine);
    // Formulas may name variables of later blocks, or the variable of their own block.
    detail::PendingFormulas pending(engine.get());

    // With a separator other than "\n", both the separator and every line end close a line.
    const std::string lines = Operation::join(Operation::split(text, _separator, true), "\n");

    std::string tag;
    std::vector<std::string> block;
    for (const std::string& rawLine : linesOf(lines)) {
        // Everything from the first '#' is a comment, even inside a value: "range: 0 1 # note"
        // becomes "range: 0 1". Lines that are blank after trimming are skipped.
        const std::string line = Operation::trim(rawLine.substr(0, rawLine.find('#')));
        if (line.empty()) {
            continue;
        }
        // The line is split at its first colon only, so a value may contain further colons.
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) {
            throw Exception("[import error] expected a colon here: " + line,
                            OV_AT(kFile, "ov::OvlImporter::fromString"));
        }
        const std::string key = Operation::trim(line.substr(0, colon));
        const std::string value = Operation::trim(line.substr(colon + 1));

        // An "Engine" line sets the name wherever it appears, even inside a block, and it never
        // becomes part of a block.
        if (key == "Engine") {
            engine->setName(value);
        } else if (key == "description" && tag.empty()) {
            engine->setDescription(value);
        } else if (key == "InputVariable" || key == "OutputVariable" || key == "RuleBlock") {
            process(tag, Operation::join(block, "\n"), engine.get());
            tag = key;
            // The block's lines are rebuilt as trimmed "key:value", which is the form
            // parseKeyValue splits again later.
            block.assign(1, key + ":" + value);
        } else {
            // Any key other than Engine or description that appears before the first block header
            // is an error.
            if (tag.empty()) {
                throw Exception("[import error] unexpected block: " + line,
                                OV_AT(kFile, "ov::OvlImporter::fromString"));
            }
            block.push_back(key + ":" + value);
        }
    }
    // The last block has no header after it, so it is processed here. Only after that does
    // loadAgain retry kept formulas with every variable present. If loadAgain throws, the engine
    // is deleted.
    process(tag, Operation::join(block, "\n"), engine.get());
    pending.loadAgain();
    return engine.release();
}

// An empty tag means no block has been started yet, so there is nothing to read.
void OvlImporter::process(const std::string& tag, const std::string& block, Engine* engine) const {
    if (tag.empty()) {
        return;
    }
    if (tag == "InputVariable") {
        processInputVariable(block, engine);
    } else if (tag == "OutputVariable") {
        processOutputVariable(block, engine);
    } else if (tag == "RuleBlock") {
        processRuleBlock(block, engine);
    } else {
        throw Exception("[import error] block tag <" + tag + "> not recognized",
                        OV_AT(kFile, "ov::OvlImporter::process"));
    }
}

void OvlImporter::processInputVariable(const std::string& block, Engine* engine) const {
    // A block that has no name or range line keeps this empty name and the range from -inf to inf.
    // Repeated keys overwrite each other, except terms, which accumulate.
    std::unique_ptr<InputVariable> inputVariable(new InputVariable("", -inf, inf));
    for (const std::string& line : linesOf(block)) {
        const std::pair<std::string, std::string> keyValue = parseKeyValue(line, ':');
        const std::string& key = keyValue.first;
        const std::string& value = keyValue.second;
        if (key == "InputVariable") {
            // Variable names pass through validName, while rule block names are stored as they
            // are.
            inputVariable->setName(Operation::validName(value));
        } else if (key == "description") {
            inputVariable->setDescription(value);
        } else if (key == "enabled") {
            inputVariable->setEnabled(parseBoolean(value));
        } else if (key == "range") {
            const std::pair<scalar, scalar> range = parseRange(value);
            inputVariable->setRange(range.first, range.second);
        } else if (key == "lock-range") {
            inputVariable->setLockValueInRange(parseBoolean(value));
        } else if (key == "term") {
            // The term stays in the unique_ptr until addTerm returns, and is freed if anything
            // throws before that. Release then hands it over to the variable.
            std::unique_ptr<Term> term(parseTerm(value, engine));
            inputVariable->addTerm(term.get());
            term.release();
        } else {
            throw unknownKey(key, value, "ov::OvlImporter::processInputVariable");
        }
    }
    // The variable is added only after every line of its block has parsed, and is released only
    // after addTerm's counterpart, addInputVariable, has returned.
    engine->addInputVariable(inputVariable.get());
    inputVariable.release();
}

void OvlImporter::processOutputVariable(const std::string& block, Engine* engine) const {
    std::unique_ptr<OutputVariable> outputVariable(new OutputVariable("", -inf, inf));
    for (const std::string& line : linesOf(block)) {
        const std::pair<std::string, std::string> keyValue = parseKeyValue(line, ':');
        const std::string& key = keyValue.first;
        const std::string& value = keyValue.second;
        if (key == "OutputVariable") {
            outputVariable->setName(Operation::validName(value));
        } else if (key == "description") {
            outputVariable->setDescription(value);
        } else if (key == "enabled") {
            outputVariable->setEnabled(parseBoolean(value));
        } else if (key == "range") {
            const std::pair<scalar, scalar> range = parseRange(value);
            outputVariable->setRange(range.first, range.second);
        } else if (key == "default") {
            outputVariable->setDefaultValue(Operation::toScalar(value));
        } else if (key == "lock-previous" || key == "lock-valid") {
            outputVariable->setLockPreviousValue(parseBoolean(value));
        } else if (key == "lock-range") {
            outputVariable->setLockValueInRange(parseBoolean(value));
        } else if (key == "defuzzifier") {
            // "none" makes parseDefuzzifier return null, so the variable is left with no
            // defuzzifier.
            outputVariable->setDefuzzifier(parseDefuzzifier(value));
        } else if (key == "aggregation" || key == "accumulation") {
            outputVariable->setAggregation(parseSNorm(value));
            if (key == "accumulation") {
                OV_LOG(kFile, "[warning] obsolete usage of identifier <accumulation: SNorm> in OutputVariable");
                OV_LOG(kFile, "[information] from version 6.0, the identifier <aggregation: SNorm> should be used");
                OV_LOG(kFile, "[backward compatibility] assumed <aggregation: " + value +
                                  "> instead of <accumulation: " + value + ">");
            }
        } else if (key == "term") {
            std::unique_ptr<Term> term(parseTerm(value, engine));
            outputVariable->addTerm(term.get());
            term.release();
        } else {
            throw unknownKey(key, value, "ov::OvlImporter::processOutputVariable");
        }
    }
    engine->addOutputVariable(outputVariable.get());
    outputVariable.release();
}

void OvlImporter::processRuleBlock(const std::string& block, Engine* engine) const {
    std::unique_ptr<RuleBlock> ruleBlock(new RuleBlock(""));
    for (const std::string& line : linesOf(block)) {
        const std::pair<std::string, std::string> keyValue = parseKeyValue(line, ':');
        const std::string& key = keyValue.first;
        const std::string& value = keyValue.second;
        if (key == "RuleBlock") {
            // The name is stored without validName, matching the exporter, which writes rule block
            // names without writtenName.
            ruleBlock->setName(value);
        } else if (key == "description") {
            ruleBlock->setDescription(value);
        } else if (key == "enabled") {
            ruleBlock->setEnabled(parseBoolean(value));
        } else if (key == "conjunction") {
            ruleBlock->setConjunction(parseTNorm(value));
        } else if (key == "disjunction") {
            ruleBlock->setDisjunction(parseSNorm(value));
        } else if (key == "implication") {
            ruleBlock->setImplication(parseTNorm(value));
        } else if (key == "activation") {
            // Older texts named the implication T-norm "activation".
            if (FactoryManager::instance()->tnorm()->hasConstructor(value)) {
                ruleBlock->setImplication(parseTNorm(value));
                OV_LOG(kFile, "[warning] obsolete usage of identifier <activation: TNorm> in RuleBlock");
                OV_LOG(kFile,
                       "[information] from version 6.0, the identifiers are <activation: Activation> for "
                       "Activation methods and <implication: TNorm> for T-Norms");
                OV_LOG(kFile, "[backward compatibility] assumed <implication: " + value +
                                  "> instead of <activation: " + value + ">");
            } else {
                ruleBlock->setActivation(parseActivation(value));
            }
        } else if (key == "rule") {
            // Rules are loaded while their block is read, so a rule can only find variables from
            // blocks above it.
            std::unique_ptr<Rule> rule(new Rule("", 1.0));
            rule->setText(value);
            // A rule that does not load stays in its block, unloaded: not an error of the import.
            try {
                rule->load(engine);
            } catch (const std::exception& ex) {
                OV_LOG(kFile, ex.what());
            }
            ruleBlock->addRule(rule.get());
            rule.release();
        } else {
            throw unknownKey(key, value, "ov::OvlImporter::processRuleBlock");
        }
    }
    // A block with no activation line, or with "activation: none", gets a General activation, so
    // every block read here has one.
    if (!ruleBlock->getActivation()) {
        ruleBlock->setActivation(new General);
    }
    engine->addRuleBlock(ruleBlock.get());
    ruleBlock.release();
}

// Only the exact word "none" gives null; every other name goes to the T-norm factory.
TNorm* OvlImporter::parseTNorm(const std::string& name) const {
    if (name == "none") {
        return null;
    }
    return FactoryManager::instance()->tnorm()->constructObject(name);
}

SNorm* OvlImporter::parseSNorm(const std::string& name) const {
    if (name == "none") {
        return null;
    }
    return FactoryManager::instance()->snorm()->constructObject(name);
}

// An empty text or "none" gives no activation. Otherwise the first word is the factory key and the
// remaining words, joined by single blanks, are the configure text: "A p q" gives key A and
// parameters "p q".
Activation* OvlImporter::parseActivation(const std::string& text) const {
    if (text == "none" || text.empty()) {
        return null;
    }
    const std::vector<std::string> words = Operation::split(text, " ", true);
    // A text of blanks only has no words: it names the empty key, which makes no method.
    const std::string key = words.empty() ? std::string() : words.front();
    std::unique_ptr<Activation> activation(FactoryManager::instance()->activation()->constructObject(key));
    if (activation) {
        // The words.empty() test keeps begin() + 1 from being taken on an empty vector.
        const std::vector<std::string> parameters(words.empty() ? words.end() : words.begin() + 1, words.end());
        activation->configure(Operation::join(parameters, " "));
    }
    return activation.release();
}

// The first word is the term name, the second its class and the rest its parameters, so "low T 0 1
// 2" gives name "low", class T and parameters "0 1 2". A text of fewer than two words is an error.
Term* OvlImporter::parseTerm(const std::string& text, Engine* engine) const {
    const std::vector<std::string> words = Operation::split(text, " ", true);
    if (words.size() < 2) {
        throw Exception("[syntax error] expected a term in format <name class parameters>, but found <" + text + ">",
                        OV_AT(kFile, "ov::OvlImporter::parseTerm"));
    }
    std::unique_ptr<Term> term(FactoryManager::instance()->term()->constructObject(words.at(1)));
    if (!term) {
        // A key registered without a constructor makes no term, and a variable cannot hold none.
        throw Exception("[syntax error] expected a term in format <name class parameters>, but found <" + text + ">",
                        OV_AT(kFile, "ov::OvlImporter::parseTerm"));
    }
    // Terms computed from the engine must see the variables read so far before they are configured.
    term->updateReference(engine);
    // Term names pass through validName, just as variable names do.
    term->setName(Operation::validName(words.front()));
    const std::vector<std::string> parameters(words.begin() + 2, words.end());
    // The term is configured through PendingFormulas, so that a formula naming a variable not read
    // yet is kept for loadAgain instead of throwing here.
    detail::PendingFormulas::configure(term.get(), Operation::join(parameters, " "), engine);
    return term.release();
}

Defuzzifier* OvlImporter::parseDefuzzifier(const std::string& text) const {
    const std::vector<std::string> words = Operation::split(text, " ", true);
    // The first word is the factory key; an empty or all-blank text gives the empty key.
    const std::string key = words.empty() ? std::string() : words.front();
    if (key == "none") {
        return null;
    }
    std::unique_ptr<Defuzzifier> defuzzifier(FactoryManager::instance()->defuzzifier()->constructObject(key));
    // Only the second word is read as a parameter; any further words are ignored.
    if (defuzzifier && words.size() > 1) {
        const std::string& parameter = words.at(1);
        if (IntegralDefuzzifier* integral = dynamic_cast<IntegralDefuzzifier*>(defuzzifier.get())) {
            // Resolutions come from text, so NaN and values beyond the integers must not reach a plain cast.
            integral->setResolution(detail::saturateToInt(Operation::toScalar(parameter)));
        } else if (WeightedDefuzzifier* weighted = dynamic_cast<WeightedDefuzzifier*>(defuzzifier.get())) {
            // Only these three exact words are accepted; any other word throws, and the unique_ptr
            // frees the defuzzifier.
            if (parameter == "Automatic") {
                weighted->setType(WeightedDefuzzifier::Automatic);
            } else if (parameter == "TakagiSugeno") {
                weighted->setType(WeightedDefuzzifier::TakagiSugeno);
            } else if (parameter == "Tsukamoto") {
                weighted->setType(WeightedDefuzzifier::Tsukamoto);
            } else {
                throw Exception("[syntax error] unknown parameter of WeightedDefuzzifier <" + parameter + ">",
                                OV_AT(kFile, "ov::OvlImporter::parseDefuzzifier"));
            }
        }
    }
    return defuzzifier.release();
}

std::pair<scalar, scalar> OvlImporter::parseRange(const std::string& text) const {
    // The text is split at its first blank, so "0 10" gives a minimum of 0 and a maximum of 10;
    // any further words stay in the maximum's text.
    const std::pair<std::string, std::string> minMax = parseKeyValue(text, ' ');
    // The maximum first, so that when both are wrong the error names the maximum.
    const scalar maximum = Operation::toScalar(minMax.second);
    const scalar minimum = Operation::toScalar(minMax.first);
    return std::make_pair(minimum, maximum);
}

// The match is exact and case-sensitive, so "True" or "1" throws.
bool OvlImporter::parseBoolean(const std::string& text) const {
    if (text == "true") {
        return true;
    }
    if (text == "false") {
        return false;
    }
    throw Exception("[syntax error] expected boolean <true|false>, but found <" + text + ">",
                    OV_AT(kFile, "ov::OvlImporter::parseBoolean"));
}

// The text is split at the first separator and nothing is trimmed here; the value keeps any
// further separators, and fromString has already trimmed each key and value.
std::pair<std::string, std::string> OvlImporter::parseKeyValue(const std::string& text, char separator) const {
    const std::size_t position = text.find(separator);
    if (position == std::string::npos) {
        throw Exception("[syntax error] expected pair in the form <key" + std::string(1, separator) +
                            "value>, but found <" + text + ">",
                        OV_AT(kFile, "ov::OvlImporter::parseKeyValue"));
    }
    return std::make_pair(text.substr(0, position), text.substr(position + 1));
}

}  // namespace ov
