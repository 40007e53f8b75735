// What the writers of source code share: for C++ and Java the variables they declare, the statements that
// fill them, string literals and number pieces; for R too, the UTF-8 check of the text it quotes.
#pragma once

#include "ov/Engine.h"
#include "ov/ov.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace ov {
namespace detail {

// What a language forbids as the name of a variable that its text declares: a keyword, a name the text
// declares itself, and, for each part, the names that the part's statements write where a variable of the
// same name, declared at or before them, would hide what they mean.
struct SourceNaming {
    std::function<bool(const std::string&)> isReserved;
    std::function<std::set<std::string>(const InputVariable&)> usedByInput;
    std::function<std::set<std::string>(const OutputVariable&)> usedByOutput;
    std::function<std::set<std::string>(const RuleBlock&)> usedByRuleBlock;
};
// How the language writes one number.
using ScalarText = std::function<std::string(scalar)>;
// How the language writes a text as a string literal, quotes included.
using QuotedText = std::function<std::string(const std::string&)>;

// The variable that declares the part: its name filtered by Operation::validName ("unnamed" when that is
// empty; a rule block only when its name is not empty), or else "inputVariable", "outputVariable" or
// "ruleBlock" with the part's 1-based position when the engine holds two or more of its kind (a part the
// engine does not hold comes one past the last). Only a name that would not compile is mended: "." becomes
// "_", a leading digit gets "_" in front, a reserved name or one that would hide a name written from the
// part on gets "_" behind, and a name that an earlier part of the document (inputs, outputs, rule blocks)
// already declares gets "_2", "_3" and so on; a mended name is never one that a part is named after.
std::string sourceVariableName(const InputVariable* part, const Engine* engine, bool usingVariableNames,
                               const SourceNaming& naming);
std::string sourceVariableName(const OutputVariable* part, const Engine* engine, bool usingVariableNames,
                               const SourceNaming& naming);
std::string sourceVariableName(const RuleBlock* part, const Engine* engine, bool usingVariableNames,
                               const SourceNaming& naming);

// Whether a parameter text holds a piece that is a number but not a finite one.
bool hasNonFiniteNumber(const std::string& parameters);

// The blank-separated pieces of a parameter text joined by ", ", each non-finite number written by
// scalarText and every other piece unchanged; count (when given) receives the number of pieces.
std::string sourceNumbers(const std::string& parameters, const ScalarText& scalarText, std::size_t* count = nullptr);

// An activation method's trimmed parameters as arguments joined by ", ": a piece that is a number stays
// as it is (a non-finite one written by scalarText), any other piece goes through quote.
std::string sourceArguments(const std::string& parameters, const ScalarText& scalarText, const QuotedText& quote);

// The inside of a C-like string literal: backslash and double quote get a backslash, a control character
// (below 0x20, and 0x7f) its named escape when namedEscapes holds it (of \a \b \t \n \v \f \r) or else
// three octal digits, which no following digit can extend; a byte that begins no valid UTF-8 sequence gets
// its three octal digits too. With breakTrigraphs, the second question mark of a trigraph ("??" and one of
// = / ' ( ) ! < > -) gets a backslash too. Every other byte stays as it is.
std::string escapeStringLiteral(const std::string& text, const std::string& namedEscapes, bool breakTrigraphs);

// The length of the valid UTF-8 sequence that begins at the position (a byte of 0x80 or above), or 0 when
// the bytes there are none: a stray continuation byte, a cut sequence, an overlong form, a surrogate or a
// code point beyond U+10FFFF.
std::size_t utf8SequenceLength(const std::string& text, std::size_t position);

// The statements that both languages write alike but for the member access ("->" in C++, "." in Java).
// Writer is CppExporter or JavaExporter: every expression comes from its own toString overloads and its
// escape, so that a writer that writes one expression differently does so in every statement.

// The statement "object->method(argument);" in the language's member access.
inline std::string sourceCall(const std::string& object, const std::string& access, const std::string& method,
                              const std::string& argument) {
    return object + access + method + "(" + argument + ");\n";
}

template <typename Writer>
std::string sourceLiteral(const std::string& text) {
    return "\"" + Writer::escape(text) + "\"";
}

inline std::string sourceBoolean(bool value) { return value ? "true" : "false"; }

// The engine's name and description and a blank line, then the statements of every part, each followed by
// a blank line.
template <typename Writer>
std::string engineStatements(const Writer& writer, const Engine* engine, const std::string& access) {
    std::string result = sourceCall("engine", access, "setName", sourceLiteral<Writer>(engine->getName()));
    result += sourceCall("engine", access, "setDescription", sourceLiteral<Writer>(engine->getDescription()));
    result += "\n";
    for (const InputVariable* inputVariable : engine->inputVariables()) {
        result += writer.toString(inputVariable, engine) + "\n";
    }
    for (const OutputVariable* outputVariable : engine->outputVariables()) {
        result += writer.toString(outputVariable, engine) + "\n";
    }
    for (const RuleBlock* ruleBlock : engine->ruleBlocks()) {
        result += writer.toString(ruleBlock, engine) + "\n";
    }
    return result;
}

// The setters that every variable v calls first.
template <typename Writer>
std::string variableSetters(const Writer& writer, const Variable* variable, const std::string& v,
                            const std::string& access) {
    std::string result = sourceCall(v, access, "setName", sourceLiteral<Writer>(variable->getName()));
    result += sourceCall(v, access, "setDescription", sourceLiteral<Writer>(variable->getDescription()));
    result += sourceCall(v, access, "setEnabled", sourceBoolean(variable->isEnabled()));
    result += sourceCall(v, access, "setRange",
                         writer.toString(variable->getMinimum()) + ", " + writer.toString(variable->getMaximum()));
    result += sourceCall(v, access, "setLockValueInRange", sourceBoolean(variable->isLockValueInRange()));
    return result;
}

template <typename Writer>
std::string termStatements(const Writer& writer, const Variable* variable, const std::string& v,
                           const std::string& access) {
    std::string result;
    for (const Term* term : variable->terms()) result += sourceCall(v, access, "addTerm", writer.toString(term));
    return result;
}

// The statements that follow the declaration of the part's variable v, down to the part's adding to the engine.
template <typename Writer>
std::string partStatements(const Writer& writer, const InputVariable* inputVariable, const std::string& v,
                           const std::string& access) {
    return variableSetters(writer, inputVariable, v, access) + termStatements(writer, inputVariable, v, access) +
           sourceCall("engine", access, "addInputVariable", v);
}

template <typename Writer>
std::string partStatements(const Writer& writer, const OutputVariable* outputVariable, const std::string& v,
                           const std::string& access) {
    std::string result = variableSetters(writer, outputVariable, v, access);
    result += sourceCall(v, access, "setAggregation", writer.toString(outputVariable->getAggregation()));
    result += sourceCall(v, access, "setDefuzzifier", writer.toString(outputVariable->getDefuzzifier()));
    result += sourceCall(v, access, "setDefaultValue", writer.toString(outputVariable->getDefaultValue()));
    result += sourceCall(v, access, "setLockPreviousValue", sourceBoolean(outputVariable->isLockPreviousValue()));
    return result + termStatements(writer, outputVariable, v, access) +
           sourceCall("engine", access, "addOutputVariable", v);
}

// ruleParse: the language's call of the rule parser, such as "Rule.parse".
template <typename Writer>
std::string partStatements(const Writer& writer, const RuleBlock* ruleBlock, const std::string& v,
                           const std::string& access, const std::string& ruleParse) {
    std::string result = sourceCall(v, access, "setName", sourceLiteral<Writer>(ruleBlock->getName()));
    result += sourceCall(v, access, "setDescription", sourceLiteral<Writer>(ruleBlock->getDescription()));
    result += sourceCall(v, access, "setEnabled", sourceBoolean(ruleBlock->isEnabled()));
    result += sourceCall(v, access, "setConjunction", writer.toString(ruleBlock->getConjunction()));
    result += sourceCall(v, access, "setDisjunction", writer.toString(ruleBlock->getDisjunction()));
    result += sourceCall(v, access, "setImplication", writer.toString(ruleBlock->getImplication()));
    result += sourceCall(v, access, "setActivation", writer.toString(ruleBlock->getActivation()));
    for (const Rule* rule : ruleBlock->rules()) {
        // A null entry of the list has no text to parse.
        if (!rule) continue;
        result +=
            sourceCall(v, access, "addRule", ruleParse + "(" + sourceLiteral<Writer>(rule->getText()) + ", engine)");
    }
    return result + sourceCall("engine", access, "addRuleBlock", v);
}

}  // namespace detail
}  // namespace ov
