/*
 * Writes an engine as plain text, one header line per block followed by its indented key: value
 * lines, all joined by the configured separator. toString(Engine) writes the engine's own lines
 * and then every input variable, output variable and rule block in the engine's order, each
 * through its own overload. Each block builds its own Lines, so the separator between blocks is
 * the same as the separator between lines inside a block. A null defuzzifier, activation or norm
 * is written as "none". Variable and term names pass through detail::writtenName, while engine and
 * rule block names are written as they are.
 */
#include "ov/imex/OvlExporter.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/activation/Activation.h"
#include "ov/defuzzifier/Defuzzifier.h"
#include "ov/defuzzifier/IntegralDefuzzifier.h"
#include "ov/defuzzifier/WeightedDefuzzifier.h"
#include "ov/norm/Norm.h"
#include "ov/norm/SNorm.h"
#include "ov/norm/TNorm.h"
#include "ov/rule/Rule.h"
#include "ov/rule/RuleBlock.h"
#include "ov/term/Aggregated.h"
#include "ov/term/Term.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"
#include "ov/variable/Variable.h"

#include "WrittenName.h"

namespace ov {

namespace {

// Only the exact words "true" and "false" are written, which are the only two words
// OvlImporter::parseBoolean accepts.
std::string flag(bool value) { return value ? "true" : "false"; }

// Lines are joined by the separator: one between two lines, none at either end.
class Lines {
public:
    // Only a reference to the separator is kept, not a copy, so the string passed in must outlive
    // this object; every caller here passes the exporter's _separator.
    explicit Lines(const std::string& separator) : _separator(separator) {}

    void add(const std::string& line) {
        // The test uses _empty rather than _text.empty() so that a first line that is empty still
        // puts a separator before the second line: add("") then add("a") with "\n" gives "\na".
        if (!_empty) {
            _text += _separator;
        }
        _text += line;
        _empty = false;
    }

    const std::string& text() const { return _text; }

private:
    const std::string& _separator;
    std::string _text;
    bool _empty = true;
};

}  // namespace

OvlExporter::OvlExporter(const std::string& indent, const std::string& separator)
    : Exporter(), _indent(indent), _separator(separator) {}

OvlExporter::~OvlExporter() = default;

std::string OvlExporter::name() const { return "OvlExporter"; }

// The copy is made with new and carries the same indent and separator; the caller must delete it.
OvlExporter* OvlExporter::clone() const { return new OvlExporter(*this); }

void OvlExporter::setIndent(const std::string& indent) { _indent = indent; }

std::string OvlExporter::getIndent() const { return _indent; }

void OvlExporter::setSeparator(const std::string& separator) { _separator = separator; }

std::string OvlExporter::getSeparator() const { return _separator; }

// The result starts with the "Engine: " line, adds a description line only when the description is
// not empty, and then adds one joined block per variable and rule block.
std::string OvlExporter::toString(const Engine* engine) const {
    Lines lines(_separator);
    lines.add("Engine: " + engine->getName());
    const std::string description = engine->getDescription();
    if (!description.empty()) {
        lines.add("description: " + description);
    }
    for (std::size_t i = 0; i < engine->numberOfInputVariables(); ++i) {
        lines.add(toString(engine->getInputVariable(i)));
    }
    for (std::size_t i = 0; i < engine->numberOfOutputVariables(); ++i) {
        lines.add(toString(engine->getOutputVariable(i)));
    }
    for (std::size_t i = 0; i < engine->numberOfRuleBlocks(); ++i) {
        lines.add(toString(engine->getRuleBlock(i)));
    }
    return lines.text();
}

// The parameters are appended after a blank even when they are empty, so a term with no parameters
// ends in a trailing blank.
std::string OvlExporter::toString(const Term* term) const {
    return "term: " + detail::writtenName(term->getName()) + " " + term->className() + " " + term->parameters();
}

// An integral defuzzifier adds its resolution and a weighted one adds its type name; any other
// defuzzifier writes only its class name.
std::string OvlExporter::toString(const Defuzzifier* defuzzifier) const {
    if (!defuzzifier) {
        return "none";
    }
    if (const auto* integral = dynamic_cast<const IntegralDefuzzifier*>(defuzzifier)) {
        return integral->className() + " " + Operation::str(integral->getResolution());
    }
    if (const auto* weighted = dynamic_cast<const WeightedDefuzzifier*>(defuzzifier)) {
        return weighted->className() + " " + weighted->getTypeName();
    }
    return defuzzifier->className();
}

// Unlike a term line, the blank and the parameters are added only when the parameter text is not
// empty.
std::string OvlExporter::toString(const Activation* activation) const {
    if (!activation) {
        return "none";
    }
    const std::string parameters = activation->parameters();
    if (parameters.empty()) {
        return activation->className();
    }
    return activation->className() + " " + parameters;
}

std::string OvlExporter::toString(const Norm* norm) const { return norm ? norm->className() : "none"; }

std::string OvlExporter::toString(const Rule* rule) const { return "rule: " + rule->getText(); }

// The keys are written in a fixed order, with rule lines last. Unlike variable names, the block
// name is written without writtenName.
std::string OvlExporter::toString(const RuleBlock* ruleBlock) const {
    Lines lines(_separator);
    lines.add("RuleBlock: " + ruleBlock->getName());
    const std::string description = ruleBlock->getDescription();
    if (!description.empty()) {
        lines.add(_indent + "description: " + description);
    }
    lines.add(_indent + "enabled: " + flag(ruleBlock->isEnabled()));
    lines.add(_indent + "conjunction: " + toString(ruleBlock->getConjunction()));
    lines.add(_indent + "disjunction: " + toString(ruleBlock->getDisjunction()));
    lines.add(_indent + "implication: " + toString(ruleBlock->getImplication()));
    lines.add(_indent + "activation: " + toString(ruleBlock->getActivation()));
    for (std::size_t i = 0; i < ruleBlock->numberOfRules(); ++i) {
        // A null entry of the list has no text: no line.
        if (const Rule* rule = ruleBlock->getRule(i)) lines.add(_indent + toString(rule));
    }
    return lines.text();
}

namespace {

// The lines that every kind of variable block shares, after its header: description to lock-range.
void addCommonLines(Lines& lines, const std::string& indent, const Variable* variable) {
    const std::string description = variable->getDescription();
    if (!description.empty()) {
        lines.add(indent + "description: " + description);
    }
    lines.add(indent + "enabled: " + flag(variable->isEnabled()));
    lines.add(indent + "range: " + Operation::str(variable->getMinimum()) + " " +
              Operation::str(variable->getMaximum()));
    lines.add(indent + "lock-range: " + flag(variable->isLockValueInRange()));
}

// The blocks of every item of a list, joined like the lines of one block.
template <typename T>
std::string blocksOf(const OvlExporter& exporter, const std::string& separator, const std::vector<T*>& items) {
    Lines lines(separator);
    // Each T* becomes const T*, so an item of std::vector<InputVariable*> goes to toString(const
    // InputVariable*) and not to the Variable overload.
    for (const T* item : items) {
        lines.add(exporter.toString(item));
    }
    return lines.text();
}

}  // namespace

// The output block writes the common lines first, then aggregation, defuzzifier, default and
// lock-previous, then one line per term.
std::string OvlExporter::toString(const OutputVariable* outputVariable) const {
    Lines lines(_separator);
    lines.add("OutputVariable: " + detail::writtenName(outputVariable->getName()));
    addCommonLines(lines, _indent, outputVariable);
    // The aggregation S-norm is taken from the variable's fuzzy output term, and a null norm is
    // written as "none".
    lines.add(_indent + "aggregation: " + toString(outputVariable->fuzzyOutput()->getAggregation()));
    lines.add(_indent + "defuzzifier: " + toString(outputVariable->getDefuzzifier()));
    lines.add(_indent + "default: " + Operation::str(outputVariable->getDefaultValue()));
    lines.add(_indent + "lock-previous: " + flag(outputVariable->isLockPreviousValue()));
    for (std::size_t i = 0; i < outputVariable->numberOfTerms(); ++i) {
        lines.add(_indent + toString(outputVariable->getTerm(i)));
    }
    return lines.text();
}

std::string OvlExporter::toString(const InputVariable* inputVariable) const {
    Lines lines(_separator);
    lines.add("InputVariable: " + detail::writtenName(inputVariable->getName()));
    addCommonLines(lines, _indent, inputVariable);
    for (std::size_t i = 0; i < inputVariable->numberOfTerms(); ++i) {
        lines.add(_indent + toString(inputVariable->getTerm(i)));
    }
    return lines.text();
}

// A plain Variable gets the "Variable:" header and only the common lines and its terms, with no
// input or output keys.
std::string OvlExporter::toString(const Variable* variable) const {
    Lines lines(_separator);
    lines.add("Variable: " + detail::writtenName(variable->getName()));
    addCommonLines(lines, _indent, variable);
    for (std::size_t i = 0; i < variable->numberOfTerms(); ++i) {
        lines.add(_indent + toString(variable->getTerm(i)));
    }
    return lines.text();
}

std::string OvlExporter::toString(const std::vector<RuleBlock*>& ruleBlocks) const {
    return blocksOf(*this, _separator, ruleBlocks);
}

std::string OvlExporter::toString(const std::vector<OutputVariable*>& outputVariables) const {
    return blocksOf(*this, _separator, outputVariables);
}

std::string OvlExporter::toString(const std::vector<InputVariable*>& inputVariables) const {
    return blocksOf(*this, _separator, inputVariables);
}

std::string OvlExporter::toString(const std::vector<Variable*>& variables) const {
    return blocksOf(*this, _separator, variables);
}

}  // namespace ov
