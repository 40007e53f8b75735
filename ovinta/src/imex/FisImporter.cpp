/*
 * Reads FIS text into a new Engine. fromString first strips comments and quotes and groups the
 * lines into sections by their headers. It then handles the sections in file order: [System]
 * records the method names, each [Input or [Output adds a variable and its terms, and [Rules] adds
 * one rule block. Rules are rebuilt as rule text from their numeric codes and then loaded.
 * Formulas go through PendingFormulas and are loaded again once every section is read. The engine
 * is configured last with class names translated from the FIS methods. It is held by a unique_ptr
 * until returned, so any exception frees it.
 */
#include "ov/imex/FisImporter.h"

#include "FisNames.h"
#include "PendingFormulas.h"
#include "ov/Engine.h"
#include "ov/Exception.h"
#include "ov/Operation.h"
#include "ov/factory/FactoryManager.h"
#include "ov/factory/TermFactory.h"
#include "ov/hedge/Any.h"
#include "ov/hedge/Extremely.h"
#include "ov/hedge/Not.h"
#include "ov/hedge/Seldom.h"
#include "ov/hedge/Somewhat.h"
#include "ov/hedge/Very.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Function.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"
#include "src/SaturatingCast.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <locale>
#include <memory>
#include <sstream>

namespace ov {

namespace {

// Location tag passed to the exceptions of this file.
constexpr const char* kFile = "src/imex/FisImporter";

// Membership functions whose FIS values stand in another order than the library's: with at least
// `count` values, value i of the term is FIS value order[i]; further values stay where they are.
struct MembershipFunction {
    const char* fis;
    const char* className;
    std::size_t count;
    std::array<std::size_t, 4> order;
};

// A count of zero marks a type whose values keep the written order; for these entries the table
// only maps the FIS name to a class name.
constexpr std::size_t kAsWritten = 0;

// Example: gaussmf [2 5] gives the term "5 2", and gbellmf [a b c] gives "c a b". Slots of order
// beyond count are not read.
constexpr MembershipFunction kMembershipFunctions[] = {
    {"binarymf", "Binary", kAsWritten, {}},
    {"concavemf", "Concave", kAsWritten, {}},
    {"constant", "Constant", kAsWritten, {}},
    {"cosinemf", "Cosine", kAsWritten, {}},
    {"discretemf", "Discrete", kAsWritten, {}},
    {"function", "Function", kAsWritten, {}},
    {"gbellmf", "Bell", 3, {2, 0, 1, 0}},
    {"gaussmf", "Gaussian", 2, {1, 0, 0, 0}},
    {"gauss2mf", "GaussianProduct", 4, {1, 0, 3, 2}},
    {"linear", "Linear", kAsWritten, {}},
    {"pimf", "PiShape", kAsWritten, {}},
    {"rampmf", "Ramp", kAsWritten, {}},
    {"rectmf", "Rectangle", kAsWritten, {}},
    {"smf", "SShape", kAsWritten, {}},
    {"sigmf", "Sigmoid", 2, {1, 0, 0, 0}},
    {"dsigmf", "SigmoidDifference", 4, {1, 0, 2, 3}},
    {"psigmf", "SigmoidProduct", 4, {1, 0, 2, 3}},
    {"spikemf", "Spike", kAsWritten, {}},
    {"trapmf", "Trapezoid", kAsWritten, {}},
    {"trimf", "Triangle", kAsWritten, {}},
    {"zmf", "ZShape", kAsWritten, {}},
};

// The hedges that the fraction of a rule code names, in the order they are compared.
struct HedgeCode {
    // Compared with Operation::isEq, so 2.05 - 2, which is not exactly 0.05, still matches.
    scalar fraction;
    // Hedge words written before the term, in this order; empty means a plain term.
    std::vector<std::string> words;
};

// Built once on first call. The first match wins, and the 0.0 entry with no words stands for a
// term without hedges.
const std::vector<HedgeCode>& hedgeCodes() {
    static const std::vector<HedgeCode> codes = {
        {0.01, {Seldom().name()}},
        {0.05, {Somewhat().name()}},
        {0.2, {Very().name()}},
        {0.3, {Extremely().name()}},
        {0.4, {Very().name(), Very().name()}},
        {0.99, {Any().name()}},
        {0.0, {}},
    };
    return codes;
}

// A text shorter than the prefix compares unequal, so this gives false rather than reading past
// the end.
bool startsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The size check comes first, because text.size() - suffix.size() would wrap around for a short
// text.
bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// With no marker, find gives npos and the whole text is kept.
std::string beforeFirst(const std::string& text, const std::string& marker) {
    return text.substr(0, text.find(marker));
}

// The lines of a section after its header.
std::vector<std::string> propertyLines(const std::string& section) {
    std::vector<std::string> lines = Operation::split(section, "\n", false);
    // The first line is the section header, which the callers have already matched.
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// The classic locale keeps the decimal point the same whatever the global locale is; it is used
// for a NaN code in an error message.
std::string defaultStreamText(scalar x) {
    std::ostringstream stream;
    stream.imbue(std::locale::classic());
    stream << x;
    return stream.str();
}

std::string keyValueError(const std::string& line) {
    return "[syntax error] expected a property of type 'key=value', but found <" + line + ">";
}

// Reads a property that inputs and outputs share; false for a key that is none of them.
bool importVariableProperty(const FisImporter& importer, const std::string& key, const std::string& value,
                            Variable* variable, Engine* engine) {
    if (key == "Name") {
        variable->setName(Operation::validName(value));
    } else if (key == "Enabled") {
        // Enabled is true only when the value equals 1, so "2" disables the variable.
        variable->setEnabled(Operation::isEq(Operation::toScalar(value), 1.0));
    } else if (key == "Range") {
        const std::pair<scalar, scalar> range = importer.parseRange(value);
        variable->setMinimum(range.first);
        variable->setMaximum(range.second);
    } else if (startsWith(key, "MF")) {
        // Every key starting with MF adds a term in line order, and the number after MF is
        // ignored. So the term indexes that rule codes use follow the order of the lines in the
        // file.
        variable->addTerm(importer.parseTerm(value, engine));
    } else if (key != "NumMFs") {  // the MF lines themselves are counted
        return false;
    }
    return true;
}

}  // namespace

FisImporter::~FisImporter() = default;

std::string FisImporter::name() const { return "FisImporter"; }

FisImporter* FisImporter::clone() const { return new FisImporter(*this); }

// Line numbers count every physical line, skipped ones included, so errors point at the true line.
Engine* FisImporter::fromString(const std::string& fis) const {
    auto engine = std::make_unique<Engine>();
    // Formulas may name the variables of later sections.
    detail::PendingFormulas pending(engine.get());

    std::vector<std::string> sections;
    std::istringstream reader(fis);
    std::string line;
    int lineNumber = 0;
    while (std::getline(reader, line)) {
        ++lineNumber;
        // Text after "//" and then after "#" is dropped, even inside a value.
        line = Operation::trim(beforeFirst(beforeFirst(line, "//"), "#"));
        if (line.empty() || line.front() == '%') continue;
        // Quotes are removed everywhere, so 'trimf' becomes trimf and names lose their quotes.
        line = Operation::findReplace(line, "'", "");
        // The header line starts a new section and stays as its first line. "[Input" matches
        // [Input1], [Input2] and so on.
        if (startsWith(line, "[System]") || startsWith(line, "[Input") || startsWith(line, "[Output") ||
            startsWith(line, "[Rules]")) {
            sections.push_back(line);
        } else if (sections.empty()) {
            throw Exception(
                "[import error] line " + Operation::str(lineNumber) + " <" + line + "> does not belong to any section",
                OV_AT(kFile, "ov::FisImporter::fromString"));
        } else {
            sections.back() += "\n" + line;
        }
    }

    std::string andMethod, orMethod, impMethod, aggMethod, defuzzMethod;
    // Sections are handled in file order. A [Rules] section checks its code counts against the
    // variables added so far, so it must come after them.
    for (const std::string& section : sections) {
        if (startsWith(section, "[System]")) {
            importSystem(section, engine.get(), andMethod, orMethod, impMethod, aggMethod, defuzzMethod);
        } else if (startsWith(section, "[Input")) {
            importInput(section, engine.get());
        } else if (startsWith(section, "[Output")) {
            importOutput(section, engine.get());
        } else if (startsWith(section, "[Rules]")) {
            importRules(section, engine.get());
        }
    }
    // Runs after every variable exists, so formulas naming later sections can resolve.
    pending.loadAgain();

    engine->configure(translateTNorm(andMethod), translateSNorm(orMethod), translateTNorm(impMethod),
                      translateSNorm(aggMethod), translateDefuzzifier(defuzzMethod), "General");
    // Ownership passes to the caller.
    return engine.release();
}

void FisImporter::importSystem(const std::string& section, Engine* engine, std::string& andMethod,
                               std::string& orMethod, std::string& impMethod, std::string& aggMethod,
                               std::string& defuzzMethod) const {
    for (const std::string& line : propertyLines(section)) {
        std::vector<std::string> keyValue = Operation::split(line, "=", true);
        // A line of "=" only has no key to look at.
        if (keyValue.empty()) throw Exception(keyValueError(line), OV_AT(kFile, "ov::FisImporter::importSystem"));
        const std::string key = Operation::trim(keyValue.front());
        keyValue.erase(keyValue.begin());
        // The rest is joined with nothing between, so a further "=" in a value is dropped.
        const std::string value = Operation::trim(Operation::join(keyValue, ""));
        if (key == "Name") {
            engine->setName(value);
        } else if (key == "AndMethod") {
            andMethod = value;
        } else if (key == "OrMethod") {
            orMethod = value;
        } else if (key == "ImpMethod") {
            impMethod = value;
        } else if (key == "AggMethod") {
            aggMethod = value;
        } else if (key == "DefuzzMethod") {
            defuzzMethod = value;
        } else if (key == "Type" || key == "Version" || key == "NumInputs" || key == "NumOutputs" ||
                   key == "NumRules" || key == "NumMFs") {
            // The engine's kind and counts follow from its parts.
        } else {
            throw Exception("[import error] token <" + key + "> not recognized",
                            OV_AT(kFile, "ov::FisImporter::importSystem"));
        }
    }
}

void FisImporter::importInput(const std::string& section, Engine* engine) const {
    // Added at once, so that the terms read below see an engine that already holds their variable.
    InputVariable* input = new InputVariable("", -inf, inf);
    engine->addInputVariable(input);

    for (const std::string& line : propertyLines(section)) {
        const std::vector<std::string> keyValue = Operation::split(line, "=", true);
        // Exactly one "=" is allowed per property line.
        if (keyValue.size() != 2) {
            throw Exception(keyValueError(line), OV_AT(kFile, "ov::FisImporter::importInput"));
        }
        const std::string key = Operation::trim(keyValue.front());
        const std::string value = Operation::trim(keyValue.back());
        if (!importVariableProperty(*this, key, value, input, engine)) {
            throw Exception("[import error] token <" + key + "> not recognized",
                            OV_AT(kFile, "ov::FisImporter::importInput"));
        }
    }
}

// Shared properties are tried first; Default, LockPrevious and LockRange are the only keys left
// for outputs. The two lock flags are true only for a value of 1.
void FisImporter::importOutput(const std::string& section, Engine* engine) const {
    OutputVariable* output = new OutputVariable("", -inf, inf);
    engine->addOutputVariable(output);

    for (const std::string& line : propertyLines(section)) {
        const std::vector<std::string> keyValue = Operation::split(line, "=", true);
        if (keyValue.size() != 2) {
            throw Exception("[syntax error] expected a property of type 'key=value', but found < " + line + ">",
                            OV_AT(kFile, "ov::FisImporter::importOutput"));
        }
        const std::string key = Operation::trim(keyValue.front());
        const std::string value = Operation::trim(keyValue.back());
        if (importVariableProperty(*this, key, value, output, engine)) {
            continue;
        }
        if (key == "Default") {
            output->setDefaultValue(Operation::toScalar(value));
        } else if (key == "LockPrevious") {
            output->setLockPreviousValue(Operation::isEq(Operation::toScalar(value), 1.0));
        } else if (key == "LockRange") {
            output->setLockValueInRange(Operation::isEq(Operation::toScalar(value), 1.0));
        } else {
            throw Exception("[import error] token <" + key + "> not recognized",
                            OV_AT(kFile, "ov::FisImporter::importOutput"));
        }
    }
}

// Every rule of the section goes into a single block with an empty name. Example: "1 2, 3 (1) : 1"
// gives input codes 1 and 2, output code 3, weight text "(1)" and connector 1.
void FisImporter::importRules(const std::string& section, Engine* engine) const {
    RuleBlock* ruleBlock = new RuleBlock("");
    engine->addRuleBlock(ruleBlock);

    for (const std::string& line : propertyLines(section)) {
        const std::string patternError =
            "[syntax error] expected rule to match pattern <'i '+, 'o '+ (w) : '1|2'>, "
            "but found instead <" +
            line + ">";
        const std::vector<std::string> inputsAndRest = Operation::split(line, ",", true);
        if (inputsAndRest.size() != 2) throw Exception(patternError, OV_AT(kFile, "ov::FisImporter::importRules"));
        const std::vector<std::string> outputsAndConnector = Operation::split(inputsAndRest.back(), ":", true);
        if (outputsAndConnector.size() != 2) {
            throw Exception(patternError, OV_AT(kFile, "ov::FisImporter::importRules"));
        }
        const std::vector<std::string> inputCodes = Operation::split(inputsAndRest.front(), " ", true);
        std::vector<std::string> outputCodes = Operation::split(outputsAndConnector.front(), " ", true);
        // Without a single word between "," and ":" there is not even a weight.
        if (outputCodes.empty()) throw Exception(patternError, OV_AT(kFile, "ov::FisImporter::importRules"));
        // The last word before ":" is taken as the weight, so it must be removed before the
        // outputs are counted.
        const std::string weightText = outputCodes.back();
        outputCodes.pop_back();
        const std::string connector = Operation::trim(outputsAndConnector.back());

        // The number of codes must equal the number of variables defined so far, with one code per
        // variable in order.
        if (inputCodes.size() != engine->numberOfInputVariables()) {
            throw Exception("[syntax error] expected <" + Operation::str(engine->numberOfInputVariables()) +
                                "> input variables, but found <" + Operation::str(inputCodes.size()) +
                                "> input variables in rule <" + line + ">",
                            OV_AT(kFile, "ov::FisImporter::importRules"));
        }
        if (outputCodes.size() != engine->numberOfOutputVariables()) {
            throw Exception("[syntax error] expected <" + Operation::str(engine->numberOfOutputVariables()) +
                                "> output variables, but found <" + Operation::str(outputCodes.size()) +
                                "> output variables in rule <" + line + ">",
                            OV_AT(kFile, "ov::FisImporter::importRules"));
        }

        const std::string is = " " + Rule::isKeyword() + " ";
        std::vector<std::string> antecedent;
        for (std::size_t i = 0; i < inputCodes.size(); ++i) {
            const scalar code = Operation::toScalar(inputCodes.at(i));
            // A code of 0 means the variable takes no part in the rule, so it adds no proposition.
            if (Operation::isEq(code, 0.0)) continue;
            const Variable* input = engine->getInputVariable(i);
            antecedent.push_back(input->getName() + is + translateProposition(code, input));
        }
        std::vector<std::string> consequent;
        for (std::size_t i = 0; i < outputCodes.size(); ++i) {
            const scalar code = Operation::toScalar(outputCodes.at(i));
            if (Operation::isEq(code, 0.0)) continue;
            const Variable* output = engine->getOutputVariable(i);
            consequent.push_back(output->getName() + is + translateProposition(code, output));
        }

        // The connector is checked only when at least two propositions need joining. With fewer,
        // any connector is accepted and and is used.
        std::string connective = Rule::andKeyword();
        if (antecedent.size() >= 2) {
            if (connector == "2") {
                connective = Rule::orKeyword();
            } else if (connector != "1") {
                throw Exception("[syntax error] connector <" + connector + "> not recognized",
                                OV_AT(kFile, "ov::FisImporter::importRules"));
            }
        }
        std::string text = Rule::ifKeyword() + " " + Operation::join(antecedent, " " + connective + " ") + " " +
                           Rule::thenKeyword() + " " + Operation::join(consequent, " " + Rule::andKeyword() + " ");

        // "(0.5)" becomes "0.5". A weight equal to 1 adds no with clause.
        std::string weightNumber = weightText;
        for (const char* cut : {"(", ")", " "}) weightNumber = Operation::findReplace(weightNumber, cut, "");
        const scalar weight = Operation::toScalar(weightNumber);
        if (!Operation::isEq(weight, 1.0)) text += " " + Rule::withKeyword() + " " + Operation::str(weight);

        // The unique_ptr frees the rule if anything but a caught load failure leaves the loop
        // before the block takes it.
        auto rule = std::make_unique<Rule>(text, 1.0);
        try {
            rule->load(engine);
        } catch (const std::exception&) {
            // A rule that does not load stays in its block, unloaded, as in every reader.
        }
        ruleBlock->addRule(rule.release());
    }
}

// Turns a code into "[not] [hedges] term". Example: -3.2 has whole part 3, so index 2; its
// fraction matches 0.2, which gives "not very " followed by the name of the third term. A whole
// part of 0 gives index -1 and no term name, as 0.99 gives "any ".
std::string FisImporter::translateProposition(scalar code, const Variable* variable) const {
    const scalar magnitude = std::abs(code);
    const scalar wholePart = std::floor(magnitude);
    // Widened before the 1 is taken off, so that the subtraction cannot overflow.
    const long long index = static_cast<long long>(detail::saturateToInt(wholePart)) - 1;
    // Since magnitude is never negative, index is at least -1, and only the upper bound needs
    // checking here.
    if (std::isnan(code) || index >= static_cast<long long>(variable->numberOfTerms())) {
        throw Exception("[syntax error] the code <" + defaultStreamText(code) +
                            "> refers to a term out of range from variable <" + variable->getName() + ">",
                        OV_AT(kFile, "ov::FisImporter::translateProposition"));
    }

    std::string result;
    if (code < 0.0) result += Not().name() + " ";

    const scalar fraction = magnitude - wholePart;
    const HedgeCode* hedges = nullptr;
    for (const HedgeCode& candidate : hedgeCodes()) {
        if (Operation::isEq(fraction, candidate.fraction)) {
            hedges = &candidate;
            break;
        }
    }
    // A fraction with no entry, such as 2.7, throws.
    if (!hedges) {
        throw Exception("[syntax error] no hedge defined in FIS format for <" + Operation::str(fraction) + ">",
                        OV_AT(kFile, "ov::FisImporter::translateProposition"));
    }
    for (const std::string& word : hedges->words) result += word + " ";

    if (index >= 0) result += variable->getTerm(static_cast<std::size_t>(index))->getName();
    return result;
}

std::string FisImporter::translateTNorm(const std::string& name) const {
    return detail::classNameOf(detail::kFisTNorms, name);
}

std::string FisImporter::translateSNorm(const std::string& name) const {
    return detail::classNameOf(detail::kFisSNorms, name);
}

std::string FisImporter::translateDefuzzifier(const std::string& name) const {
    return detail::classNameOf(detail::kFisDefuzzifiers, name);
}

// By this point fromString has removed the quotes. So "low:trimf,[0 1 2]" loses its brackets,
// splits at ":" into name and rest, then at "," into type and values. Brackets are removed even
// inside a formula. A further ":" or "," makes more than two parts and throws.
Term* FisImporter::parseTerm(const std::string& fis, const Engine* engine) const {
    const std::string text = Operation::findReplace(Operation::findReplace(fis, "[", ""), "]", "");
    const std::vector<std::string> nameAndRest = Operation::split(text, ":", true);
    if (nameAndRest.size() != 2) {
        throw Exception("[syntax error] expected term in format 'name':'class',[params], but found <" + text + ">",
                        OV_AT(kFile, "ov::FisImporter::parseTerm"));
    }
    const std::vector<std::string> typeAndValues = Operation::split(nameAndRest.back(), ",", true);
    if (typeAndValues.size() != 2) {
        throw Exception("[syntax error] expected term in format 'name':'class',[params], but found " + text,
                        OV_AT(kFile, "ov::FisImporter::parseTerm"));
    }
    std::vector<std::string> parameters = Operation::split(typeAndValues.back(), " ", true);
    for (std::string& parameter : parameters) parameter = Operation::trim(parameter);
    return createTerm(Operation::trim(typeAndValues.front()), Operation::trim(nameAndRest.front()), parameters, engine);
}

// An unknown FIS type passes through as the class name. Values are reordered only when there are
// at least count of them; with fewer, they keep the written order.
Term* FisImporter::createTerm(const std::string& fisType, const std::string& name,
                              const std::vector<std::string>& parameters, const Engine* engine) const {
    std::string className = fisType;
    std::vector<std::string> values = parameters;
    for (const MembershipFunction& function : kMembershipFunctions) {
        if (fisType != function.fis) continue;
        className = function.className;
        if (function.count != kAsWritten && parameters.size() >= function.count) {
            for (std::size_t i = 0; i < function.count; ++i) values.at(i) = parameters.at(function.order.at(i));
        }
        break;
    }

    std::unique_ptr<Term> term(FactoryManager::instance()->term()->constructObject(className));
    // The empty class name (a type of blanks only) is registered, but gives no term to configure.
    if (!term) {
        throw Exception("[import error] term <" + name + "> of class <" + className + "> could not be created",
                        OV_AT(kFile, "ov::FisImporter::createTerm"));
    }
    // The term gets the engine before it is configured.
    term->updateReference(engine);
    term->setName(Operation::validName(name));
    // A formula was split at its blanks like any list of values; it is whole again without them.
    const std::string separator = dynamic_cast<const Function*>(term.get()) ? "" : " ";
    detail::PendingFormulas::configure(term.get(), Operation::join(values, separator), engine);
    return term.release();
}

// Example: "[0 10]" splits into "[0" and "10]" and gives 0 and 10. A blank inside a bracket, as in
// "[ 0 10 ]", makes more than two parts and throws. The two bounds are not compared with each
// other.
std::pair<scalar, scalar> FisImporter::parseRange(const std::string& text) const {
    const std::vector<std::string> parts = Operation::split(text, " ", true);
    if (parts.size() != 2 || !startsWith(parts.front(), "[") || !endsWith(parts.back(), "]")) {
        throw Exception("[syntax error] expected range in format '[begin end]', but found <" + text + ">",
                        OV_AT(kFile, "ov::FisImporter::parseRange"));
    }
    const std::string& begin = parts.front();
    const std::string& end = parts.back();
    return {Operation::toScalar(begin.substr(1)), Operation::toScalar(end.substr(0, end.size() - 1))};
}

}  // namespace ov
