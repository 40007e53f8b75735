/*
 * Turns an engine and its parts into Java statements that rebuild them: the whole engine as one
 * text that begins by declaring a local named engine, or each input variable, output variable or
 * rule block as its own declaration followed by its statements. The statement lists come from
 * shared detail helpers, and this class supplies the Java spelling of numbers, norms,
 * defuzzifiers, activations and terms that those helpers call back into. Local variable names come
 * from detail::sourceVariableName with a Java naming policy that gets the reserved words and the
 * class names each part's statements put before a dot. Non-finite numbers are written as Double
 * constants, which is why they add "Double" to those names.
 */
#include "ov/imex/JavaExporter.h"

#include "SourceCode.h"
#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/norm/Norm.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Discrete.h"
#include "ov/term/Function.h"
#include "ov/term/Linear.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace ov {

namespace {

// Java string literal for text, built by the shared literal helper for this exporter type; used
// for term names, formulas, weighted defuzzifier type names and text arguments of activations.
std::string quoted(const std::string& text) { return detail::sourceLiteral<JavaExporter>(text); }

// Java keywords and the literals true, false and null cannot name a generated local, nor can
// "engine", which toString(const Engine*) declares before any part.
bool isJavaReserved(const std::string& name) {
    static const std::set<std::string> reserved = {
        "abstract", "assert", "boolean", "break", "byte", "case", "catch", "char", "class", "const", "continue",
        "default", "do", "double", "else", "enum", "extends", "final", "finally", "float", "for", "goto", "if",
        "implements", "import", "instanceof", "int", "interface", "long", "native", "new", "package", "private",
        "protected", "public", "return", "short", "static", "strictfp", "super", "switch", "synchronized", "this",
        "throw", "throws", "transient", "try", "void", "volatile", "while", "_", "true", "false", "null",
        // Declared by the text itself.
        "engine"};
    return reserved.count(name) != 0;
}

// A named function so it can serve as the predicate of std::all_of; false for NaN and for both
// infinities.
bool isFinite(scalar x) { return std::isfinite(x); }

// A local variable hides a class of the same name wherever the class stands before a dot: the makers of
// Discrete, Function and Linear terms, Rule.parse, and the constants of Double. After "new" and as a
// declared type a class cannot be hidden.
void addNamesBeforeDots(const Variable& variable, std::set<std::string>& names) {
    // toString(scalar) spells an infinite bound as a Double constant, so the range alone can bring
    // "Double" into the text.
    if (!isFinite(variable.getMinimum()) || !isFinite(variable.getMaximum())) names.insert("Double");
    for (const Term* term : variable.terms()) {
        if (term == nullptr) continue;
        // Discrete, Function and Linear are tested first because each is written through its own
        // static maker rather than "new"; any other term is written with "new" and can only bring
        // Double in through its parameters.
        if (dynamic_cast<const Discrete*>(term) != nullptr) {
            names.insert("Discrete");
            if (detail::hasNonFiniteNumber(term->parameters())) names.insert("Double");
        } else if (dynamic_cast<const Function*>(term) != nullptr) {
            names.insert("Function");
        } else if (const auto* linear = dynamic_cast<const Linear*>(term)) {
            names.insert("Linear");
            // Linear terms are written from their coefficients, not from parameters(), so the
            // coefficients are what decide whether a Double constant appears.
            const std::vector<scalar>& coefficients = linear->coefficients();
            if (!std::all_of(coefficients.begin(), coefficients.end(), isFinite)) names.insert("Double");
        } else if (detail::hasNonFiniteNumber(term->parameters())) {
            names.insert("Double");
        }
    }
}

// Builds the naming policy: the reserved-word test plus, for each kind of part, the set of class
// names its statements will put before a dot.
detail::SourceNaming javaNaming() {
    detail::SourceNaming naming;
    naming.isReserved = isJavaReserved;
    naming.usedByInput = [](const InputVariable& variable) {
        std::set<std::string> names;
        addNamesBeforeDots(variable, names);
        return names;
    };
    naming.usedByOutput = [](const OutputVariable& variable) {
        std::set<std::string> names;
        addNamesBeforeDots(variable, names);
        // Only output variables have a default value, and a NaN or infinite one is written as a
        // Double constant.
        if (!isFinite(variable.getDefaultValue())) names.insert("Double");
        return names;
    };
    naming.usedByRuleBlock = [](const RuleBlock& ruleBlock) {
        std::set<std::string> names;
        // Each rule is written through Rule.parse, the maker passed by toString(const RuleBlock*),
        // so any rule at all brings in "Rule".
        if (!ruleBlock.rules().empty()) names.insert("Rule");
        // toString(const Activation*) writes activation parameters through toString(scalar), so a
        // non-finite one becomes a Double constant.
        if (ruleBlock.getActivation() != nullptr &&
            detail::hasNonFiniteNumber(ruleBlock.getActivation()->parameters())) {
            names.insert("Double");
        }
        return names;
    };
    return naming;
}

// The naming policy is built anew on every call; it holds no state between parts.
template <typename Part>
std::string variableOf(const Part* part, const Engine* engine, bool usingVariableNames) {
    return detail::sourceVariableName(part, engine, usingVariableNames, javaNaming());
}

}  // namespace

JavaExporter::JavaExporter(bool usingVariableNames) : _usingVariableNames(usingVariableNames) {}

JavaExporter::~JavaExporter() = default;

std::string JavaExporter::name() const { return "JavaExporter"; }

JavaExporter* JavaExporter::clone() const { return new JavaExporter(*this); }

void JavaExporter::setUsingVariableNames(bool usingVariableNames) { _usingVariableNames = usingVariableNames; }

bool JavaExporter::isUsingVariableNames() const { return _usingVariableNames; }

// The declared local engine is what Function.create and Linear.create receive, and why "engine" is
// reserved for other locals.
std::string JavaExporter::toString(const Engine* engine) const {
    return "//Code automatically generated with " + libraryNameAndVersion + ".\n\n" +
           "Engine engine = new Engine();\n" + detail::engineStatements(*this, engine, ".");
}

std::string JavaExporter::toString(const InputVariable* inputVariable, const Engine* engine) const {
    // The same name that variableOf gives here is the one the engine text refers to only if engine
    // and the naming flag match; "." joins the local to its member calls.
    const std::string v = variableOf(inputVariable, engine, _usingVariableNames);
    return "InputVariable " + v + " = new InputVariable();\n" + detail::partStatements(*this, inputVariable, v, ".");
}

std::string JavaExporter::toString(const OutputVariable* outputVariable, const Engine* engine) const {
    const std::string v = variableOf(outputVariable, engine, _usingVariableNames);
    return "OutputVariable " + v + " = new OutputVariable();\n" + detail::partStatements(*this, outputVariable, v, ".");
}

std::string JavaExporter::toString(const RuleBlock* ruleBlock, const Engine* engine) const {
    const std::string v = variableOf(ruleBlock, engine, _usingVariableNames);
    // The extra "Rule.parse" argument is the maker each rule line is written with.
    return "RuleBlock " + v + " = new RuleBlock();\n" + detail::partStatements(*this, ruleBlock, v, ".", "Rule.parse");
}

std::string JavaExporter::toString(scalar value) const {
    // NaN is tested first; for example NaN gives "Double.NaN", -inf gives
    // "Double.NEGATIVE_INFINITY", and 0.5 falls through to Operation::str.
    if (std::isnan(value)) return "Double.NaN";
    if (std::isinf(value)) return value > 0 ? "Double.POSITIVE_INFINITY" : "Double.NEGATIVE_INFINITY";
    return Operation::str(value);
}

std::string JavaExporter::toString(const Norm* norm) const {
    // A missing norm becomes the Java literal null rather than an error.
    if (norm == nullptr) return "null";
    return "new " + norm->className() + "()";
}

std::string JavaExporter::toString(const Defuzzifier* defuzzifier) const {
    if (defuzzifier == nullptr) return "null";
    // The integral test comes before the weighted one; integral defuzzifiers take their
    // resolution, weighted ones their type name as a string, and any other kind no argument.
    if (const auto* integral = dynamic_cast<const IntegralDefuzzifier*>(defuzzifier)) {
        return "new " + integral->className() + "(" + Operation::str(integral->getResolution()) + ")";
    }
    if (const auto* weighted = dynamic_cast<const WeightedDefuzzifier*>(defuzzifier)) {
        return "new " + weighted->className() + "(" + quoted(weighted->getTypeName()) + ")";
    }
    return "new " + defuzzifier->className() + "()";
}

std::string JavaExporter::toString(const Activation* activation) const {
    if (activation == nullptr) return "null";
    // Each parameter goes through the number lambda or through quoted, so activation arguments
    // follow the same number spelling as terms.
    const std::string arguments = detail::sourceArguments(
        activation->parameters(), [this](scalar x) { return toString(x); }, quoted);
    return "new " + activation->className() + "(" + arguments + ")";
}

std::string JavaExporter::toString(const Term* term) const {
    if (term == nullptr) return "null";
    const auto number = [this](scalar x) { return toString(x); };
    if (dynamic_cast<const Discrete*>(term) != nullptr) {
        // As in C++, the values of the parameter text: a height other than 1 is the odd last value.
        const std::string values = detail::sourceNumbers(term->parameters(), number);
        // With no parameters the comma is left out, so an empty Discrete is written as
        // Discrete.create with the name alone.
        return "Discrete.create(" + quoted(term->getName()) + (values.empty() ? "" : ", " + values) + ")";
    }
    if (const auto* function = dynamic_cast<const Function*>(term)) {
        return "Function.create(" + quoted(function->getName()) + ", " + quoted(function->getFormula()) + ", engine)";
    }
    if (const auto* linear = dynamic_cast<const Linear*>(term)) {
        std::string coefficients;
        // Each coefficient carries its own leading ", ", so no coefficients gives
        // Linear.create(name, engine), and a NaN coefficient adds ", Double.NaN".
        for (const scalar coefficient : linear->coefficients()) coefficients += ", " + toString(coefficient);
        return "Linear.create(" + quoted(linear->getName()) + ", engine" + coefficients + ")";
    }
    const std::string parameters = detail::sourceNumbers(term->parameters(), number);
    // Any other term is built with "new" and its class name, its name first and then its
    // parameters, the comma again omitted when there are none.
    return "new " + term->className() + "(" + quoted(term->getName()) + (parameters.empty() ? "" : ", " + parameters) +
           ")";
}

// Backspace, tab, line feed, form feed and carriage return are the characters handed to the shared
// escaper here.
std::string JavaExporter::escape(const std::string& text) {
    return detail::escapeStringLiteral(text, "\b\t\n\f\r", false);
}

}  // namespace ov
