// What the writers of C++ and Java source share: the variables they declare, string literals, number pieces.
#pragma once

#include "ov/ov.h"

#include <cstddef>
#include <functional>
#include <set>
#include <string>

namespace ov {

class Engine;
class InputVariable;
class OutputVariable;
class RuleBlock;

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

}  // namespace detail
}  // namespace ov
