#include "SourceCode.h"

#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace ov {
namespace detail {

namespace {

// In the order the document declares them.
enum Kind { InputKind = 0, OutputKind = 1, RuleBlockKind = 2 };

using NamedParts = std::vector<std::pair<const void*, std::string>>;

template <typename T>
NamedParts namedParts(const std::vector<T*>& parts) {
    NamedParts result;
    result.reserve(parts.size());
    for (const T* part : parts) result.emplace_back(part, part->getName());
    return result;
}

std::string baseName(Kind kind, const std::string& name, std::size_t position, std::size_t count,
                     bool usingVariableNames) {
    if (usingVariableNames && (kind != RuleBlockKind || !name.empty())) return Operation::validName(name);
    static const char* const generic[] = {"inputVariable", "outputVariable", "ruleBlock"};
    std::string result = generic[kind];
    if (count >= 2) result += std::to_string(position);
    return result;
}

// validName keeps "." and leading digits, and any name may be a keyword of the language.
std::string declarable(std::string name, const IsReservedName& isReserved) {
    if (name.empty()) name = "unnamed";
    std::replace(name.begin(), name.end(), '.', '_');
    if (name.front() >= '0' && name.front() <= '9') name.insert(0, "_");
    if (isReserved && isReserved(name)) name += "_";
    return name;
}

// Two declarations of one name in the same function body do not compile.
std::string unique(const std::string& name, const std::set<std::string>& taken, const IsReservedName& isReserved) {
    if (taken.count(name) == 0) return name;
    for (std::size_t n = 2;; ++n) {
        const std::string candidate = name + "_" + std::to_string(n);
        if (taken.count(candidate) == 0 && !(isReserved && isReserved(candidate))) return candidate;
    }
}

std::string variableName(Kind kind, const void* part, const std::string& partName, const Engine* engine,
                         bool usingVariableNames, const IsReservedName& isReserved) {
    NamedParts lists[3];
    if (engine != nullptr) {
        lists[InputKind] = namedParts(engine->inputVariables());
        lists[OutputKind] = namedParts(engine->outputVariables());
        lists[RuleBlockKind] = namedParts(engine->ruleBlocks());
    }
    std::set<std::string> taken;
    for (int k = InputKind; k <= kind; ++k) {
        const NamedParts& list = lists[k];
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string name = unique(
                declarable(baseName(static_cast<Kind>(k), list[i].second, i + 1, list.size(), usingVariableNames),
                           isReserved),
                taken, isReserved);
            if (k == kind && list[i].first == part) return name;
            taken.insert(name);
        }
    }
    // A part the engine does not hold comes one past the last of its kind.
    const NamedParts& own = lists[kind];
    return unique(declarable(baseName(kind, partName, own.size() + 1, own.size(), usingVariableNames), isReserved),
                  taken, isReserved);
}

std::vector<std::string> blankSeparated(const std::string& text) {
    std::vector<std::string> result;
    for (const std::string& piece : Operation::split(text, " ", true)) {
        if (!piece.empty()) result.push_back(piece);
    }
    return result;
}

char escapeLetter(char c) {
    switch (c) {
        case '\a':
            return 'a';
        case '\b':
            return 'b';
        case '\t':
            return 't';
        case '\n':
            return 'n';
        case '\v':
            return 'v';
        case '\f':
            return 'f';
        case '\r':
            return 'r';
        default:
            return '\0';
    }
}

}  // namespace

std::string sourceVariableName(const InputVariable* part, const Engine* engine, bool usingVariableNames,
                               const IsReservedName& isReserved) {
    return variableName(InputKind, part, part->getName(), engine, usingVariableNames, isReserved);
}

std::string sourceVariableName(const OutputVariable* part, const Engine* engine, bool usingVariableNames,
                               const IsReservedName& isReserved) {
    return variableName(OutputKind, part, part->getName(), engine, usingVariableNames, isReserved);
}

std::string sourceVariableName(const RuleBlock* part, const Engine* engine, bool usingVariableNames,
                               const IsReservedName& isReserved) {
    return variableName(RuleBlockKind, part, part->getName(), engine, usingVariableNames, isReserved);
}

std::string sourceNumbers(const std::string& parameters, const ScalarText& scalarText, std::size_t* count) {
    std::vector<std::string> pieces = blankSeparated(parameters);
    for (std::string& piece : pieces) {
        bool ok = false;
        const scalar value = Operation::toScalar(piece, 0.0, &ok);
        if (ok && !std::isfinite(value)) piece = scalarText(value);
    }
    if (count != nullptr) *count = pieces.size();
    return Operation::join(pieces, ", ");
}

std::string sourceArguments(const std::string& parameters, const ScalarText& scalarText, const QuotedText& quote) {
    std::vector<std::string> pieces = blankSeparated(Operation::trim(parameters));
    for (std::string& piece : pieces) {
        bool ok = false;
        const scalar value = Operation::toScalar(piece, 0.0, &ok);
        if (!ok) {
            piece = quote(piece);
        } else if (!std::isfinite(value)) {
            piece = scalarText(value);
        }
    }
    return Operation::join(pieces, ", ");
}

std::string escapeStringLiteral(const std::string& text, const std::string& namedEscapes, bool breakTrigraphs) {
    std::string result;
    result.reserve(text.size());
    for (const char c : text) {
        const auto code = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"' || (breakTrigraphs && c == '?' && !result.empty() && result.back() == '?')) {
            result += '\\';
            result += c;
        } else if (code < 0x20 || code == 0x7f) {
            result += '\\';
            const char letter = escapeLetter(c);
            if (letter != '\0' && namedEscapes.find(c) != std::string::npos) {
                result += letter;
            } else {
                result += static_cast<char>('0' + (code >> 6));
                result += static_cast<char>('0' + ((code >> 3) & 7));
                result += static_cast<char>('0' + (code & 7));
            }
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace detail
}  // namespace ov
