/*
 * Writes an Engine and its parts as C++ source text that rebuilds them. Each toString overload
 * renders one kind of object as an expression or a block of statements, and the shared detail
 * helpers assemble statements using "->" access. Names carry "ov::" when _usingNamespace is set;
 * otherwise the text opens with a using-directive, and the naming rules from cppNaming keep
 * generated variable names clear of keywords, "engine" and the unqualified class names each part
 * writes. Discrete, Function and Linear terms become Class::create calls, other objects
 * new-expressions, and null parts ov::null.
 */
#include "ov/imex/CppExporter.h"

#include "SourceCode.h"
#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/hedge/Hedge.h"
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

#include <cmath>
#include <set>

namespace ov {

namespace {

// Text becomes a C++ string literal through the shared source-literal helper specialised for this
// exporter.
std::string quoted(const std::string& text) { return detail::sourceLiteral<CppExporter>(text); }

// Keywords and alternative tokens such as and, or and not, plus engine; a name in this set is one
// the naming must not give a generated variable.
bool isCppReserved(const std::string& name) {
    static const std::set<std::string> reserved = {
        "alignas", "alignof", "and", "and_eq", "asm", "auto", "bitand", "bitor", "bool", "break", "case", "catch",
        "char", "char8_t", "char16_t", "char32_t", "class", "compl", "concept", "const", "consteval", "constexpr",
        "constinit", "const_cast", "continue", "co_await", "co_return", "co_yield", "decltype", "default", "delete",
        "do", "double", "dynamic_cast", "else", "enum", "explicit", "export", "extern", "false", "float", "for",
        "friend", "goto", "if", "inline", "int", "long", "mutable", "namespace", "new", "noexcept", "not", "not_eq",
        "nullptr", "operator", "or", "or_eq", "private", "protected", "public", "register", "reinterpret_cast",
        "requires", "return", "short", "signed", "sizeof", "static", "static_assert", "static_cast", "struct", "switch",
        "template", "this", "thread_local", "throw", "true", "try", "typedef", "typeid", "typename", "union",
        "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "while", "xor", "xor_eq",
        // Declared by the text itself.
        "engine"};
    return reserved.count(name) != 0;
}

// Discrete, Function and Linear terms are made through "Class::create", and a name in front of "::" is
// never taken for a variable; every other class is written after "new" or as a declared type.
bool isMadeByCreate(const Term* term) {
    return dynamic_cast<const Discrete*>(term) != nullptr || dynamic_cast<const Function*>(term) != nullptr ||
           dynamic_cast<const Linear*>(term) != nullptr;
}

template <typename Part>
void addClassName(const Part* part, std::set<std::string>& names) {
    if (part != nullptr) names.insert(part->className());
}

void addTermClassNames(const Variable& variable, std::set<std::string>& names) {
    for (const Term* term : variable.terms()) {
        // Only classes written after new reach the set; null terms are skipped.
        if (term != nullptr && !isMadeByCreate(term)) names.insert(term->className());
    }
}

// Without the namespace, a variable named after a class that a later statement writes would hide the class.
detail::SourceNaming cppNaming(bool usingNamespace) {
    detail::SourceNaming naming;
    naming.isReserved = isCppReserved;
    // Qualified names cannot be hidden by a variable, so only the reserved-word check is needed.
    if (usingNamespace) return naming;
    // Each callback lists the unqualified class names that part's statements write, starting with
    // the part's own class.
    naming.usedByInput = [](const InputVariable& variable) {
        std::set<std::string> names = {"InputVariable"};
        addTermClassNames(variable, names);
        return names;
    };
    naming.usedByOutput = [](const OutputVariable& variable) {
        std::set<std::string> names = {"OutputVariable"};
        addClassName(variable.getAggregation(), names);
        addClassName(variable.getDefuzzifier(), names);
        addTermClassNames(variable, names);
        return names;
    };
    naming.usedByRuleBlock = [](const RuleBlock& ruleBlock) {
        std::set<std::string> names = {"RuleBlock"};
        addClassName(ruleBlock.getConjunction(), names);
        addClassName(ruleBlock.getDisjunction(), names);
        addClassName(ruleBlock.getImplication(), names);
        addClassName(ruleBlock.getActivation(), names);
        return names;
    };
    return naming;
}

template <typename Part>
std::string variableOf(const Part* part, const Engine* engine, bool usingNamespace, bool usingVariableNames) {
    // A fresh naming is built on every call, so a change through setUsingNamespace applies to the
    // next statement written.
    return detail::sourceVariableName(part, engine, usingVariableNames, cppNaming(usingNamespace));
}

}  // namespace

CppExporter::CppExporter(bool usingNamespace, bool usingVariableNames)
    : _usingNamespace(usingNamespace), _usingVariableNames(usingVariableNames) {}

CppExporter::~CppExporter() = default;

std::string CppExporter::name() const { return "CppExporter"; }

CppExporter* CppExporter::clone() const { return new CppExporter(*this); }

std::string CppExporter::toString(const Engine* engine) const {
    // The header names the library; the engine is then declared as a pointer, so every statement
    // after it uses "->".
    std::string result = "//Code automatically generated with " + libraryNameAndVersion + ".\n\n";
    // The flag reads inversely to the directive: when set, every name carries "ov::" and the text
    // has no using namespace line.
    if (!_usingNamespace) result += "using namespace ov;\n\n";
    result += qualify("Engine* ") + "engine = new " + qualify("Engine;") + "\n";
    return result + detail::engineStatements(*this, engine, "->");
}

std::string CppExporter::toString(const InputVariable* inputVariable, const Engine* engine) const {
    // Declares the variable as a pointer made by new, then appends the part's statements with
    // "->".
    const std::string v = variableOf(inputVariable, engine, _usingNamespace, _usingVariableNames);
    return qualify("InputVariable* ") + v + " = new " + qualify("InputVariable;") + "\n" +
           detail::partStatements(*this, inputVariable, v, "->");
}

std::string CppExporter::toString(const OutputVariable* outputVariable, const Engine* engine) const {
    const std::string v = variableOf(outputVariable, engine, _usingNamespace, _usingVariableNames);
    return qualify("OutputVariable* ") + v + " = new " + qualify("OutputVariable;") + "\n" +
           detail::partStatements(*this, outputVariable, v, "->");
}

std::string CppExporter::toString(const RuleBlock* ruleBlock, const Engine* engine) const {
    const std::string v = variableOf(ruleBlock, engine, _usingNamespace, _usingVariableNames);
    // Rules are written as calls to Rule::parse, qualified like every other class name.
    return qualify("RuleBlock* ") + v + " = new " + qualify("RuleBlock;") + "\n" +
           detail::partStatements(*this, ruleBlock, v, "->", qualify("Rule") + "::parse");
}

std::string CppExporter::toString(scalar value) const {
    // Non-finite values use the library's constants, always written with "ov::" so they resolve
    // whatever the namespace setting; -inf becomes "-ov::inf".
    if (std::isnan(value)) return "ov::nan";
    if (std::isinf(value)) return value > 0 ? "ov::inf" : "-ov::inf";
    return Operation::str(value);
}

std::string CppExporter::toString(const Norm* norm) const {
    // A null norm becomes "ov::null", again always qualified.
    if (norm == nullptr) return "ov::null";
    return "new " + qualify(norm->className());
}

std::string CppExporter::toString(const Defuzzifier* defuzzifier) const {
    if (defuzzifier == nullptr) return "ov::null";
    // Integral kinds carry their resolution, weighted kinds their type name as a string; e.g. a
    // qualified SmallestOfMaximum gives new ov::SmallestOfMaximum followed by its resolution in
    // parentheses.
    if (const auto* integral = dynamic_cast<const IntegralDefuzzifier*>(defuzzifier)) {
        return "new " + qualify(integral->className()) + "(" + Operation::str(integral->getResolution()) + ")";
    }
    if (const auto* weighted = dynamic_cast<const WeightedDefuzzifier*>(defuzzifier)) {
        // The type travels as its name, e.g. ("TakagiSugeno"), which the string constructor reads
        // back; an unknown name there falls back to Automatic.
        return "new " + qualify(weighted->className()) + "(" + quoted(weighted->getTypeName()) + ")";
    }
    return "new " + qualify(defuzzifier->className());
}

std::string CppExporter::toString(const Activation* activation) const {
    if (activation == nullptr) return "ov::null";
    // Numbers go through this exporter's own toString, so NaN and the infinities stay valid
    // source; text goes through quoted.
    const std::string arguments = detail::sourceArguments(
        activation->parameters(), [this](scalar x) { return toString(x); }, quoted);
    // No arguments gives a bare new-expression without parentheses.
    if (arguments.empty()) return "new " + qualify(activation->className());
    return "new " + qualify(activation->className()) + "(" + arguments + ")";
}

std::string CppExporter::toString(const Hedge* hedge) const {
    const std::string name = hedge->name();
    std::string className = name;
    // Maps each known hedge word to its class; any other name is written unchanged as the class
    // name.
    if (name == "any") {
        className = "Any";
    } else if (name == "extremely") {
        className = "Extremely";
    } else if (name == "not") {
        className = "Not";
    } else if (name == "seldom") {
        className = "Seldom";
    } else if (name == "somewhat") {
        className = "Somewhat";
    } else if (name == "very") {
        className = "Very";
    }
    return "new " + qualify(className);
}

std::string CppExporter::toString(const Term* term) const {
    if (term == nullptr) return "ov::null";
    const auto number = [this](scalar x) { return toString(x); };
    if (dynamic_cast<const Discrete*>(term) != nullptr) {
        // The values of the parameter text, so a height other than 1 travels as the odd last value
        // that create reads back as the height.
        std::size_t count = 0;
        // count comes from sourceNumbers and is written before the values; with no values, only
        // the name and count follow.
        const std::string values = detail::sourceNumbers(term->parameters(), number, &count);
        return qualify("Discrete") + "::create(" + quoted(term->getName()) + ", " + std::to_string(count) +
               (values.empty() ? "" : ", " + values) + ")";
    }
    if (const auto* function = dynamic_cast<const Function*>(term)) {
        // The formula is passed as text together with the declared engine variable, which is why
        // "engine" is kept from generated names.
        return qualify("Function") + "::create(" + quoted(function->getName()) + ", " + quoted(function->getFormula()) +
               ", engine)";
    }
    if (const auto* linear = dynamic_cast<const Linear*>(term)) {
        std::string coefficients;
        // Each coefficient gets its own leading comma after engine, so no coefficients leaves
        // create(name, engine).
        for (const scalar coefficient : linear->coefficients()) coefficients += ", " + toString(coefficient);
        return qualify("Linear") + "::create(" + quoted(linear->getName()) + ", engine" + coefficients + ")";
    }
    // Every other term is a new-expression of its class, with its name first and then its
    // parameters, if any.
    const std::string parameters = detail::sourceNumbers(term->parameters(), number);
    return "new " + qualify(term->className()) + "(" + quoted(term->getName()) +
           (parameters.empty() ? "" : ", " + parameters) + ")";
}

void CppExporter::setUsingNamespace(bool usingNamespace) { _usingNamespace = usingNamespace; }

bool CppExporter::isUsingNamespace() const { return _usingNamespace; }

std::string CppExporter::qualify(const std::string& text) const { return _usingNamespace ? "ov::" + text : text; }

void CppExporter::setUsingVariableNames(bool usingVariableNames) { _usingVariableNames = usingVariableNames; }

bool CppExporter::isUsingVariableNames() const { return _usingVariableNames; }

// Static and needs no exporter state; the listed control characters are the ones passed to
// escapeStringLiteral to escape.
std::string CppExporter::escape(const std::string& text) {
    // Compilers warn about trigraphs even where they no longer replace them, and older standards do.
    return detail::escapeStringLiteral(text, "\a\b\t\n\v\f\r", true);
}

}  // namespace ov
