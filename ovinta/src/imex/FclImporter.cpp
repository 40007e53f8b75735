/*
 * Reads fuzzy control language text into a new Engine. fromString cleans each physical line of
 * comments and semicolons, gathers the lines between an opening tag and its closing tag, and hands
 * each finished block to processBlock, which picks the processor for its tag. Each processor
 * treats the first line as the header and applies every following line to the engine through the
 * parse helpers, which use the factories and the keyword tables. The engine stays owned by
 * fromString until every block has loaded, so any exception destroys it. Variables must be
 * declared in VAR blocks before their FUZZIFY or DEFUZZIFY block names them, while formulas can
 * wait for later declarations.
 */
#include "ov/imex/FclImporter.h"

#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/activation/General.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/factory/DefuzzifierFactory.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/SNormFactory.h"
#include "ov/factory/TNormFactory.h"
#include "ov/factory/TermFactory.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include "FclKeywords.h"
#include "PendingFormulas.h"

#include <cstddef>
#include <exception>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace ov {

namespace {

// Source path given to every OV_AT in this file.
constexpr const char* kFile = "src/imex/FclImporter";

// An opening tag and the tag that has to close its block.
struct BlockTags {
    const char* opening;
    const char* closing;
};

// Only these five words may open a block; both VAR lists close with the same END_VAR.
constexpr BlockTags kBlocks[] = {
    {"VAR_INPUT", "END_VAR"},       {"VAR_OUTPUT", "END_VAR"},      {"FUZZIFY", "END_FUZZIFY"},
    {"DEFUZZIFY", "END_DEFUZZIFY"}, {"RULEBLOCK", "END_RULEBLOCK"},
};

// Returns null for any other word, closing tags included.
const BlockTags* findOpening(const std::string& word) {
    for (const BlockTags& tags : kBlocks) {
        if (word == tags.opening) return &tags;
    }
    return nullptr;
}

// Splits on whitespace, so runs of blanks give no empty words.
std::vector<std::string> words(const std::string& line) {
    std::istringstream stream(line);
    std::vector<std::string> result;
    std::string word;
    while (stream >> word) result.push_back(word);
    return result;
}

// Empty when the line holds only blanks.
std::string firstWord(const std::string& line) {
    std::istringstream stream(line);
    std::string word;
    stream >> word;
    return word;
}

// The lines of a block's text, each ended by "\n" (the last one may lack it), empty ones included, so
// the header is always the first line; at least one, so that every processor has a first line.
std::vector<std::string> linesOf(const std::string& block) {
    std::vector<std::string> lines;
    std::istringstream reader(block);
    std::string line;
    while (std::getline(reader, line)) lines.push_back(line);
    if (lines.empty()) lines.emplace_back();
    return lines;
}

// What stands before a comment, without semicolons, trimmed.
std::string clean(const std::string& line) {
    // "RANGE := (0 .. 1); // unit" gives "RANGE := (0 .. 1)". Every semicolon is dropped, not just
    // the last one.
    std::string result = line.substr(0, line.find("//"));
    result = result.substr(0, result.find('#'));
    result = Operation::findReplace(result, ";", "");
    return Operation::trim(result);
}

// The variable name of a FUZZIFY or DEFUZZIFY header: the text after its first blank, filtered;
// false when the header has no blank.
bool headerName(const std::string& line, std::string& name) {
    // "FUZZIFY speed" gives validName("speed"). A trimmed header that is only "FUZZIFY" has no
    // blank and gives false.
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return false;
    name = Operation::validName(line.substr(blank + 1));
    return true;
}

std::string keyValueError(const std::string& line) {
    return "[syntax error] expected property of type (key : value) in line: " + line;
}

std::string keyAssignError(const std::string& line) {
    return "[syntax error] expected property of type (key := value) in line: " + line;
}

// The trimmed value of a "key : value" line; throws when the line is not exactly two parts.
std::string valueOf(const std::string& line, const char* function) {
    // "AND : MIN" gives "MIN", while a line with a second colon splits into three parts and
    // throws.
    const std::vector<std::string> parts = Operation::split(line, ":", true);
    if (parts.size() != 2) throw Exception(keyValueError(line), OV_AT(kFile, function));
    return Operation::trim(parts[1]);
}

}  // namespace

FclImporter::~FclImporter() = default;

std::string FclImporter::name() const { return "FclImporter"; }

FclImporter* FclImporter::clone() const { return new FclImporter(*this); }

// The returned engine belongs to the caller; until then the unique_ptr destroys it if anything
// throws.
Engine* FclImporter::fromString(const std::string& fcl) const {
    auto engine = std::make_unique<Engine>();
    // Formulas may name variables that a later VAR block declares.
    detail::PendingFormulas pending(engine.get());
    const BlockTags* open = nullptr;
    std::string block;

    std::istringstream reader(fcl);
    std::string physical;
    std::size_t number = 0;
    // number counts every physical line, skipped ones included, so line numbers in error messages
    // match the input.
    while (std::getline(reader, physical)) {
        ++number;
        const std::string line = clean(physical);
        // Lines starting with '%' after cleaning are skipped like comments.
        if (line.empty() || line.front() == '%') continue;

        const std::string word = firstWord(line);
        // The name is every later word joined by single blanks: "FUNCTION_BLOCK my   tipper" gives
        // "my tipper". Without a name the engine keeps its own.
        if (word == "FUNCTION_BLOCK") {
            const std::vector<std::string> all = words(line);
            if (all.size() > 1) {
                engine->setName(Operation::join(std::vector<std::string>(all.begin() + 1, all.end()), " "));
            }
            continue;
        }
        // Anything after END_FUNCTION_BLOCK is never read.
        if (word == "END_FUNCTION_BLOCK") break;

        // With no block open, the first word must open one, and anything else is rejected.
        if (open == nullptr) {
            open = findOpening(word);
            if (open == nullptr) {
                throw Exception("[syntax error] unknown block definition <" + word + "> " + " in line " +
                                    std::to_string(number) + ": " + line,
                                OV_AT(kFile, "ov::FclImporter::fromString"));
            }
            // The header is the block's first line, which is where the processors look for it.
            block = line + "\n";
        } else if (word == open->closing) {
            processBlock(open->opening, block, engine.get());
            open = nullptr;
            block.clear();
        } else if (findOpening(word) != nullptr) {
            throw Exception(
                "[syntax error] expected <" + std::string(open->closing) + "> before <" + word + "> in line: " + line,
                OV_AT(kFile, "ov::FclImporter::fromString"));
        } else {
            block += line + "\n";
        }
    }
    // A block still open when input or END_FUNCTION_BLOCK arrives throws with the text gathered so
    // far.
    if (open != nullptr) {
        throw Exception("[syntax error] expected <" + std::string(open->closing) + "> for block:\n" + block,
                        OV_AT(kFile, "ov::FclImporter::fromString"));
    }
    // Runs only after every block has loaded, so formulas that name variables declared later can
    // resolve.
    pending.loadAgain();
    return engine.release();
}

// fromString passes only openings from kBlocks, so the last branch is reached only from other
// callers.
void FclImporter::processBlock(const std::string& tag, const std::string& block, Engine* engine) const {
    if (tag == "VAR_INPUT" || tag == "VAR_OUTPUT") {
        processVar(tag, block, engine);
    } else if (tag == "FUZZIFY") {
        processFuzzify(block, engine);
    } else if (tag == "DEFUZZIFY") {
        processDefuzzify(block, engine);
    } else if (tag == "RULEBLOCK") {
        processRuleBlock(block, engine);
    } else {
        throw Exception("[syntax error] unexpected tag <" + tag + "> for block:\n" + block,
                        OV_AT(kFile, "ov::FclImporter::processBlock"));
    }
}

// Each line after the header is "name : type". The type word is not checked, and the variable
// starts with an unbounded range until a RANGE line narrows it.
void FclImporter::processVar(const std::string& tag, const std::string& block, Engine* engine) const {
    const std::vector<std::string> lines = linesOf(block);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        const std::vector<std::string> parts = Operation::split(line, ":", true);
        if (parts.size() != 2) throw Exception(keyValueError(line), OV_AT(kFile, "ov::FclImporter::processVar"));
        const std::string name = Operation::validName(parts[0]);
        if (tag == "VAR_INPUT") {
            auto variable = std::make_unique<InputVariable>(name, -inf, inf);
            engine->addInputVariable(variable.get());
            // Released only after the add, so the variable is freed if allocation or naming throws
            // first.
            variable.release();
        } else if (tag == "VAR_OUTPUT") {
            auto variable = std::make_unique<OutputVariable>(name, -inf, inf);
            engine->addOutputVariable(variable.get());
            variable.release();
        } else {
            throw Exception("[syntax error] unexpected tag <" + tag + "> in line: " + line,
                            OV_AT(kFile, "ov::FclImporter::processVar"));
        }
    }
}

void FclImporter::processFuzzify(const std::string& block, Engine* engine) const {
    const std::vector<std::string> lines = linesOf(block);
    const std::string& header = lines.front();
    std::string name;
    if (!headerName(header, name)) {
        throw Exception("[syntax error] expected name of input variable in line: " + header,
                        OV_AT(kFile, "ov::FclImporter::processFuzzify"));
    }
    // The variable must come from an earlier VAR_INPUT block; FUZZIFY does not create one.
    if (!engine->hasInputVariable(name)) {
        throw Exception("[syntax error] engine does not contain input variable <" + name + "> from line: " + header,
                        OV_AT(kFile, "ov::FclImporter::processFuzzify"));
    }
    InputVariable* inputVariable = engine->getInputVariable(name);

    // Each Exception from a property line gets the line appended before it is rethrown; other
    // exception types pass through unchanged.
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        try {
            const std::string key = firstWord(line);
            if (key == "RANGE") {
                const std::pair<scalar, scalar> range = parseRange(line);
                inputVariable->setMinimum(range.first);
                inputVariable->setMaximum(range.second);
            } else if (key == "ENABLED") {
                inputVariable->setEnabled(parseEnabled(line));
            } else if (key == "TERM") {
                // When parseTerm throws, the catch below still adds the line to the message.
                std::unique_ptr<Term> term(parseTerm(line, engine));
                // Should its formula still fail once the engine is whole, the error names this line too.
                detail::PendingFormulas::decorate(term.get(), "At line: <" + line + ">");
                inputVariable->addTerm(term.get());
                term.release();
            } else {
                throw Exception("[syntax error] unexpected token <" + key + "> in line: " + line,
                                OV_AT(kFile, "ov::FclImporter::processFuzzify"));
            }
        } catch (Exception& ex) {
            ex.append("At line: <" + line + ">");
            throw;
        }
    }
}

// Unlike processFuzzify, no line note is appended here, so errors carry only the text each message
// already holds.
void FclImporter::processDefuzzify(const std::string& block, Engine* engine) const {
    const std::vector<std::string> lines = linesOf(block);
    const std::string& header = lines.front();
    std::string name;
    if (!headerName(header, name)) {
        throw Exception("[syntax error] expected an output variable name in line: " + header,
                        OV_AT(kFile, "ov::FclImporter::processDefuzzify"));
    }
    if (!engine->hasOutputVariable(name)) {
        throw Exception("[syntax error] output variable <" + name + "> not registered in engine. " + "Line: " + header,
                        OV_AT(kFile, "ov::FclImporter::processDefuzzify"));
    }
    OutputVariable* outputVariable = engine->getOutputVariable(name);

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string line = Operation::trim(lines[i]);
        const std::string key = firstWord(line);
        if (key == "TERM") {
            std::unique_ptr<Term> term(parseTerm(line, engine));
            outputVariable->addTerm(term.get());
            term.release();
        } else if (key == "METHOD") {
            // The factory's object goes straight to the variable, replacing any METHOD given
            // earlier in the block.
            outputVariable->setDefuzzifier(parseDefuzzifier(line));
        } else if (key == "ACCU") {
            outputVariable->fuzzyOutput()->setAggregation(parseSNorm(line));
        } else if (key == "DEFAULT") {
            const std::pair<scalar, bool> value = parseDefaultValue(line);
            outputVariable->setDefaultValue(value.first);
            // NC turns the lock on; without it the lock stays as it was.
            outputVariable->setLockPreviousValue(value.second || outputVariable->isLockPreviousValue());
        } else if (key == "RANGE") {
            const std::pair<scalar, scalar> range = parseRange(line);
            outputVariable->setMinimum(range.first);
            outputVariable->setMaximum(range.second);
        } else if (key == "LOCK") {
            // LOCK sets both flags outright, so line order matters. A later LOCK : RANGE clears a
            // lock set by DEFAULT ... | NC, while a NC after a LOCK turns it back on.
            const std::pair<bool, bool> locks = parseLocks(line);
            outputVariable->setLockPreviousValue(locks.first);
            outputVariable->setLockValueInRange(locks.second);
        } else if (key == "ENABLED") {
            outputVariable->setEnabled(parseEnabled(line));
        } else {
            throw Exception("[syntax error] unexpected token <" + key + "> in line: " + line,
                            OV_AT(kFile, "ov::FclImporter::processDefuzzify"));
        }
    }
}

// The name is the header's last word: "RULEBLOCK mamdani" gives "mamdani", and a bare "RULEBLOCK"
// gives an empty name.
void FclImporter::processRuleBlock(const std::string& block, Engine* engine) const {
    const std::vector<std::string> lines = linesOf(block);
    const std::string& header = lines.front();
    const std::size_t lastBlank = header.rfind(' ');
    const std::string name = lastBlank == std::string::npos ? "" : header.substr(lastBlank + 1);

    // In the engine at once: whatever fails later is destroyed with the engine.
    auto owned = std::make_unique<RuleBlock>(name);
    // Every imported rule block gets a General activation, since FCL text has no line that sets
    // one.
    owned->setActivation(new General);
    RuleBlock* ruleBlock = owned.get();
    engine->addRuleBlock(ruleBlock);
    owned.release();

    for (std::size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        // The key ends at the first blank, so "AND:MIN" is taken whole and rejected.
        const std::string key = line.substr(0, line.find(' '));
        if (key == "AND") {
            ruleBlock->setConjunction(parseTNorm(line));
        } else if (key == "OR") {
            ruleBlock->setDisjunction(parseSNorm(line));
        } else if (key == "ACT") {
            ruleBlock->setImplication(parseTNorm(line));
        } else if (key == "ENABLED") {
            ruleBlock->setEnabled(parseEnabled(line));
        } else if (key == "RULE") {
            // The text after the first colon is kept whole: "RULE 1 : if a is b then c is d" gives
            // "if a is b then c is d". Without a colon, the five characters of "RULE " are cut
            // instead.
            const std::size_t colon = line.find(':');
            std::string text;
            if (colon != std::string::npos) {
                text = line.substr(colon + 1);
            } else if (line.size() >= 5) {
                text = line.substr(5);
            } else {
                // Nothing follows the keyword: there is no rule text to cut.
                throw std::out_of_range("[syntax error] expected rule text after <RULE> in line: " + line);
            }
            // Every rule is read with weight 1.0.
            auto rule = std::make_unique<Rule>(Operation::trim(text), 1.0);
            try {
                rule->load(engine);
            } catch (const std::exception&) {
                // A rule that does not load stays in its block unloaded, and the reading goes on.
            }
            ruleBlock->addRule(rule.get());
            rule.release();
        } else {
            throw Exception("[syntax error] keyword <" + key + "> not recognized in line: " + line,
                            OV_AT(kFile, "ov::FclImporter::processRuleBlock"));
        }
    }
}

TNorm* FclImporter::parseTNorm(const std::string& line) const {
    const std::string value = valueOf(line, "ov::FclImporter::parseTNorm");
    // The FCL keyword is mapped to a class name through the T-norm table, and the factory builds
    // the object from that name.
    return FactoryManager::instance()->tnorm()->constructObject(detail::fclClassOf(detail::kFclTNorms, value));
}

SNorm* FclImporter::parseSNorm(const std::string& line) const {
    const std::string value = valueOf(line, "ov::FclImporter::parseSNorm");
    return FactoryManager::instance()->snorm()->constructObject(detail::fclClassOf(detail::kFclSNorms, value));
}

Defuzzifier* FclImporter::parseDefuzzifier(const std::string& line) const {
    const std::string value = valueOf(line, "ov::FclImporter::parseDefuzzifier");
    return FactoryManager::instance()->defuzzifier()->constructObject(
        detail::fclClassOf(detail::kFclDefuzzifiers, value));
}

// Example: "TERM t := (0, 1) (1, 0)" becomes "TERM t  := ( 0 ,  1 ) ( 1 ,  0 )", since ':' gains a
// blank before it and '=' a blank after it.
Term* FclImporter::parseTerm(const std::string& line, Engine* engine) const {
    // Brackets and commas become words of their own, while ":=" stays one word.
    std::string spaced;
    for (char c : line) {
        if (c == '(' || c == ')' || c == ',') {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else if (c == ':') {
            spaced += " :";
        } else if (c == '=') {
            spaced += "= ";
        } else {
            spaced += c;
        }
    }

    const std::string functionClass = Function().className();
    // States: 0 waits for TERM, 1 takes the name, 2 waits for ":=", 3 picks the class from the
    // first value word, 4 gathers parameters. Words before TERM or between the name and ":=" are
    // skipped.
    int state = 0;
    std::string name;
    std::string className;
    std::vector<std::string> parameters;
    for (const std::string& word : words(spaced)) {
        if (state == 0) {
            if (word == "TERM") state = 1;
        } else if (state == 1) {
            name = word;
            state = 2;
        } else if (state == 2) {
            if (word == ":=") state = 3;
        } else if (state == 3) {
            // "TERM c := 5" gives a Constant with the parameter "5".
            if (Operation::isNumeric(word)) {
                className = Constant().className();
                parameters.push_back(word);
            } else if (word == "(") {
                // The opening bracket only chooses Discrete and is not kept. The example above
                // ends with parameters 0 1 1 0.
                className = Discrete().className();
            } else {
                className = word;
            }
            state = 4;
        } else {
            // Brackets and commas are dropped for every class except Function, where they stay as
            // parts of the formula.
            if (className != functionClass && (word == "(" || word == ")" || word == ",")) continue;
            if (word == ";") break;
            parameters.push_back(Operation::trim(word));
        }
    }
    // Reaching state 4 needs TERM, a name, ":=" and at least one word after it, so "TERM t :="
    // throws here.
    if (state != 4) {
        throw Exception("[syntax error] malformed term in line: " + line, OV_AT(kFile, "ov::FclImporter::parseTerm"));
    }

    std::unique_ptr<Term> term(FactoryManager::instance()->term()->constructObject(className));
    if (term == nullptr) {
        // A class registered without constructor gives no term to configure.
        throw Exception("[syntax error] malformed term in line: " + line, OV_AT(kFile, "ov::FclImporter::parseTerm"));
    }
    // The term learns the engine before it is configured.
    term->updateReference(engine);
    term->setName(Operation::validName(name));
    // A formula's words are glued back together, brackets and commas included.
    const bool formula = dynamic_cast<Function*>(term.get()) != nullptr;
    // A Function's words are joined with nothing, and other parameters with single blanks. The
    // configuration goes through PendingFormulas, which fromString's pending object loads again
    // once every block is read.
    detail::PendingFormulas::configure(term.get(), Operation::join(parameters, formula ? "" : " "), engine);
    return term.release();
}

// "DEFAULT := 0 | NC" gives (0, true), and "DEFAULT := 0" gives (0, false); any flag other than NC
// throws.
std::pair<scalar, bool> FclImporter::parseDefaultValue(const std::string& line) const {
    const std::vector<std::string> parts = Operation::split(line, ":=", true);
    if (parts.size() != 2) throw Exception(keyAssignError(line), OV_AT(kFile, "ov::FclImporter::parseDefaultValue"));

    const std::vector<std::string> pieces = Operation::split(parts[1], "|", true);
    const std::string value = Operation::trim(pieces.empty() ? "" : pieces[0]);
    const std::string flag = Operation::trim(pieces.size() == 2 ? pieces[1] : "");

    bool numeric = false;
    const scalar result = Operation::toScalar(value, nan, &numeric);
    if (!numeric) {
        throw Exception("[syntax error] expected numeric value, but found <" + value + "> in line: " + line,
                        OV_AT(kFile, "ov::FclImporter::parseDefaultValue"));
    }
    if (!flag.empty() && flag != "NC") {
        throw Exception("[syntax error] expected keyword <NC>, but found <" + flag + "> in line: " + line,
                        OV_AT(kFile, "ov::FclImporter::parseDefaultValue"));
    }
    return {result, flag == "NC"};
}

// "RANGE := (0 .. 1)" is stripped to "0..1" and split on "..", giving (0, 1). Both ends must be
// numeric.
std::pair<scalar, scalar> FclImporter::parseRange(const std::string& line) const {
    const std::vector<std::string> parts = Operation::split(line, ":=", true);
    if (parts.size() != 2) throw Exception(keyAssignError(line), OV_AT(kFile, "ov::FclImporter::parseRange"));

    std::string cleaned;
    for (char c : parts[1]) {
        if (c != ' ' && c != '(' && c != ')' && c != ';') cleaned += c;
    }
    const std::vector<std::string> pieces = Operation::split(cleaned, "..", true);
    if (pieces.size() != 2) {
        throw Exception(
            "[syntax error] expected property of type 'start .. end', but found <" + cleaned + "> in line: " + line,
            OV_AT(kFile, "ov::FclImporter::parseRange"));
    }
    scalar ends[2];
    for (std::size_t i = 0; i < 2; ++i) {
        bool numeric = false;
        ends[i] = Operation::toScalar(pieces[i], nan, &numeric);
        if (!numeric) {
            throw Exception("[syntax error] expected numeric value, but found <" + pieces[i] + "> in line: " + line,
                            OV_AT(kFile, "ov::FclImporter::parseRange"));
        }
    }
    return {ends[0], ends[1]};
}

// "LOCK : PREVIOUS" gives (true, false), "LOCK : RANGE" gives (false, true), and both flags in
// either order give (true, true). A repeated flag or three pieces throw.
std::pair<bool, bool> FclImporter::parseLocks(const std::string& line) const {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) {
        throw Exception("[syntax error] expected property of type 'key : value' in line: " + line,
                        OV_AT(kFile, "ov::FclImporter::parseLocks"));
    }
    const std::string value = line.substr(colon + 1);
    const std::vector<std::string> pieces = Operation::split(value, "|", true);
    const auto failure = [&line](const std::string& flags) {
        return Exception(
            "[syntax error] expected locking flags <PREVIOUS|RANGE>, but found <" + flags + "> in line: " + line,
            OV_AT(kFile, "ov::FclImporter::parseLocks"));
    };
    if (pieces.size() == 1) {
        const std::string flag = Operation::trim(pieces[0]);
        if (flag == "PREVIOUS") return {true, false};
        if (flag == "RANGE") return {false, true};
        throw failure(flag);
    }
    if (pieces.size() == 2) {
        const std::string first = Operation::trim(pieces[0]);
        const std::string second = Operation::trim(pieces[1]);
        const bool previous = first == "PREVIOUS" || second == "PREVIOUS";
        const bool range = first == "RANGE" || second == "RANGE";
        if (previous && range) return {true, true};
        throw failure(pieces[0] + "|" + pieces[1]);
    }
    throw failure(value);
}

// Only the exact upper-case words TRUE and FALSE are accepted.
bool FclImporter::parseEnabled(const std::string& line) const {
    const std::string value = valueOf(line, "ov::FclImporter::parseEnabled");
    if (value == "TRUE") return true;
    if (value == "FALSE") return false;
    throw Exception("[syntax error] expected boolean <TRUE|FALSE>, but found <" + line + ">",
                    OV_AT(kFile, "ov::FclImporter::parseEnabled"));
}

}  // namespace ov
