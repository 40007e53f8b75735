/*
 * Builds the text of a fuzzy control language function block from an engine and its variables,
 * terms, norms, defuzzifiers and rule blocks. The engine overload writes a VAR_INPUT and a
 * VAR_OUTPUT declaration list, then calls the other overloads for one FUZZIFY block per input, one
 * DEFUZZIFY block per output and one RULEBLOCK per rule block. Those overloads call the term, norm
 * and defuzzifier overloads for each property value. Norms and defuzzifiers become FCL keywords
 * through the shared keyword tables, and a class with no keyword is written by its class name.
 * Variable and term names pass through writtenName, and _indent starts every line inside a block.
 */
#include "ov/imex/FclExporter.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/norm/Norm.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Constant.h"
#include "ov/term/Discrete.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include "FclKeywords.h"
#include "WrittenName.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ov {

// The indent is stored as given and put, unchanged, in front of every declaration and property
// line inside a block.
FclExporter::FclExporter(const std::string& indent) : _indent(indent) {}

FclExporter::~FclExporter() = default;

std::string FclExporter::name() const { return "FclExporter"; }

// The copy keeps the indent, so a clone writes the same text.
FclExporter* FclExporter::clone() const { return new FclExporter(*this); }

void FclExporter::setIndent(const std::string& indent) { _indent = indent; }

std::string FclExporter::getIndent() const { return _indent; }

// Every variable is declared in a VAR list before its FUZZIFY or DEFUZZIFY block, and every rule
// block comes after all the variables. A null engine is not checked here.
std::string FclExporter::toString(const Engine* engine) const {
    std::string result = "//Code automatically generated with " + libraryNameAndVersion + ".\n\n";
    result += "FUNCTION_BLOCK " + engine->getName() + "\n\n";

    result += "VAR_INPUT\n";
    for (const InputVariable* inputVariable : engine->inputVariables()) {
        result += _indent + detail::writtenName(inputVariable->getName()) + ": REAL;\n";
    }
    result += "END_VAR\n\n";

    result += "VAR_OUTPUT\n";
    for (const OutputVariable* outputVariable : engine->outputVariables()) {
        result += _indent + detail::writtenName(outputVariable->getName()) + ": REAL;\n";
    }
    result += "END_VAR\n\n";

    // Each block already ends in a newline, so the extra one leaves a blank line between blocks.
    for (const InputVariable* inputVariable : engine->inputVariables()) result += toString(inputVariable) + "\n";
    for (const OutputVariable* outputVariable : engine->outputVariables()) result += toString(outputVariable) + "\n";
    for (const RuleBlock* ruleBlock : engine->ruleBlocks()) result += toString(ruleBlock) + "\n";

    result += "END_FUNCTION_BLOCK\n";
    return result;
}

std::string FclExporter::toString(const InputVariable* inputVariable) const {
    std::string result = "FUZZIFY " + detail::writtenName(inputVariable->getName()) + "\n";
    result += _indent + "RANGE := (" + Operation::str(inputVariable->getMinimum()) + " .. " +
              Operation::str(inputVariable->getMaximum()) + ");\n";
    for (const Term* term : inputVariable->terms()) {
        result += _indent + "TERM " + detail::writtenName(term->getName()) + " := " + toString(term) + ";\n";
    }
    result += "END_FUZZIFY\n";
    return result;
}

std::string FclExporter::toString(const OutputVariable* outputVariable) const {
    std::string result = "DEFUZZIFY " + detail::writtenName(outputVariable->getName()) + "\n";
    result += _indent + "RANGE := (" + Operation::str(outputVariable->getMinimum()) + " .. " +
              Operation::str(outputVariable->getMaximum()) + ");\n";
    for (const Term* term : outputVariable->terms()) {
        result += _indent + "TERM " + detail::writtenName(term->getName()) + " := " + toString(term) + ";\n";
    }
    // METHOD and ACCU are written only when set, while DEFAULT is always written, for example as
    // "DEFAULT := <value> | NC;" when the previous value is locked.
    if (outputVariable->getDefuzzifier() != nullptr) {
        result += _indent + "METHOD : " + toString(outputVariable->getDefuzzifier()) + ";\n";
    }
    // FCL keeps the aggregation with the output it fills, not with the rule block.
    if (outputVariable->fuzzyOutput()->getAggregation() != nullptr) {
        result += _indent + "ACCU : " + toString(outputVariable->fuzzyOutput()->getAggregation()) + ";\n";
    }
    result += _indent + "DEFAULT := " + Operation::str(outputVariable->getDefaultValue());
    if (outputVariable->isLockPreviousValue()) result += " | NC";
    result += ";\n";
    result += "END_DEFUZZIFY\n";
    return result;
}

std::string FclExporter::toString(const RuleBlock* ruleBlock) const {
    // The rule block name is written as stored, without writtenName.
    std::string result = "RULEBLOCK " + ruleBlock->getName() + "\n";
    if (ruleBlock->getConjunction() != nullptr) {
        result += _indent + "AND : " + toString(ruleBlock->getConjunction()) + ";\n";
    }
    if (ruleBlock->getDisjunction() != nullptr) {
        result += _indent + "OR : " + toString(ruleBlock->getDisjunction()) + ";\n";
    }
    if (ruleBlock->getImplication() != nullptr) {
        result += _indent + "ACT : " + toString(ruleBlock->getImplication()) + ";\n";
    }
    // Numbered as written: a null entry of the list has no text and takes no number.
    std::size_t number = 0;
    for (const Rule* rule : ruleBlock->rules()) {
        if (rule) result += _indent + "RULE " + std::to_string(++number) + " : " + rule->getText() + "\n";
    }
    result += "END_RULEBLOCK\n";
    return result;
}

std::string FclExporter::toString(const Term* term) const {
    // A null term becomes empty text, so its line reads "TERM name := ;".
    if (term == nullptr) return "";
    if (const auto* discrete = dynamic_cast<const Discrete*>(term)) {
        // A Discrete term is written as its points with bracket, comma and blank separators; text
        // that starts with a bracket is what FclImporter::parseTerm turns back into a Discrete.
        return Discrete::formatXY(discrete->xy(), "(", ", ", ")", " ");
    }
    if (const auto* constant = dynamic_cast<const Constant*>(term)) {
        // A Constant is written as a bare number, and a numeric value is what the importer reads
        // as a Constant.
        return Operation::str(constant->getValue());
    }
    // Any other term is written as its class name followed by its own parameter text.
    return term->className() + " " + term->parameters();
}

std::string FclExporter::toString(const Defuzzifier* defuzzifier) const {
    if (defuzzifier == nullptr) return detail::kFclNone;
    const std::string className = defuzzifier->className();
    const char* keyword = detail::fclKeywordOf(detail::kFclDefuzzifiers, className);
    // A defuzzifier class that has no FCL keyword in the table is written by its class name.
    return keyword != nullptr ? keyword : className;
}

std::string FclExporter::toString(const Norm* norm) const {
    if (norm == nullptr) return detail::kFclNone;
    // One table for every place: the keyword follows the class, whichever property holds it.
    const std::string className = norm->className();
    const char* keyword = detail::fclKeywordOf(detail::kFclTNorms, className);
    // The T-norm table is searched first, so a class listed in both tables gets its T-norm
    // keyword.
    if (keyword == nullptr) keyword = detail::fclKeywordOf(detail::kFclSNorms, className);
    return keyword != nullptr ? keyword : className;
}

}  // namespace ov
