/*
 * Chooses the variable names that generated C++ and Java code declares for an engine's parts, and
 * writes the number pieces, arguments and string-literal insides of their statements. Each name
 * request rebuilds the document's whole list of parts (inputs, then outputs, then rule blocks) and
 * resolves names from the first part forward. A part's name therefore depends on every part before
 * it and on the names written by its own statements and by later ones. Literal escaping and the R
 * exporter's quoting share utf8SequenceLength: they keep valid UTF-8 and escape every other high
 * byte on its own.
 */
#include "SourceCode.h"

#include "WrittenName.h"
#include "ov/Engine.h"
#include "ov/Operation.h"
#include "ov/rule/RuleBlock.h"
#include "ov/variable/InputVariable.h"
#include "ov/variable/OutputVariable.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

namespace ov {
namespace detail {

namespace {

// In the order the document declares them.
enum Kind { InputKind = 0, OutputKind = 1, RuleBlockKind = 2 };

// A part as the document declares it: the name the text gives its variable before any mending, and the
// names its statements write that a variable could hide.
struct DeclaredPart {
    Kind kind;
    // Only compared with the part asked about, never dereferenced.
    const void* part;
    std::string name;
    // Names from the SourceNaming function of the part's kind; empty when that function is unset.
    std::set<std::string> used;
};

// A variable always takes writtenName when names are used, and a rule block does so only when its
// name is not empty. The generic name is numbered only for two or more of a kind: one input gives
// "inputVariable", two give "inputVariable1" and "inputVariable2".
std::string baseName(Kind kind, const std::string& name, std::size_t position, std::size_t count,
                     bool usingVariableNames) {
    if (usingVariableNames && (kind != RuleBlockKind || !name.empty())) {
        return writtenName(name);
    }
    static const char* const generic[] = {"inputVariable", "outputVariable", "ruleBlock"};
    std::string result = generic[kind];
    if (count >= 2) result += std::to_string(position);
    return result;
}

template <typename T>
void addParts(Kind kind, const std::vector<T*>& parts, bool usingVariableNames,
              const std::function<std::set<std::string>(const T&)>& usedBy, std::vector<DeclaredPart>& result) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // Positions are 1-based and count is the size of the whole list, so every part of a kind
        // that holds two or more is numbered.
        result.push_back({kind, parts[i], baseName(kind, parts[i]->getName(), i + 1, parts.size(), usingVariableNames),
                          usedBy ? usedBy(*parts[i]) : std::set<std::string>()});
    }
}

// validName keeps "." and leading digits, which no identifier holds.
bool isIdentifier(const std::string& name) {
    // Example: "2x" and "a.b" fail and are mended in declarable; "_x" passes.
    return !name.empty() && !(name.front() >= '0' && name.front() <= '9') && name.find('.') == std::string::npos;
}

// The part's own name when it compiles; otherwise the first mended form that compiles and that no part of
// the document is named after, so that mending one part never takes the name of another.
std::string declarable(const std::string& name, const std::set<std::string>& taken,
                       const std::set<std::string>& usedFromHere, const std::set<std::string>& partNames,
                       const SourceNaming& naming) {
    // A candidate hides when a statement from this part on writes it or when the language reserves
    // it; isReserved may be unset.
    const auto hides = [&](const std::string& candidate) {
        return usedFromHere.count(candidate) != 0 || (naming.isReserved && naming.isReserved(candidate));
    };
    const auto isFree = [&](const std::string& candidate) {
        return !hides(candidate) && taken.count(candidate) == 0 && partNames.count(candidate) == 0;
    };
    // The part's own name needs no check against partNames, since it is that part's name. A name
    // taken by an earlier part falls through unchanged, so a second "speed" becomes "speed_2" when
    // that is free.
    if (isIdentifier(name) && !hides(name) && taken.count(name) == 0) return name;
    std::string mended = name;
    std::replace(mended.begin(), mended.end(), '.', '_');
    // Example: "2.x" becomes "_2_x".
    if (mended.front() >= '0' && mended.front() <= '9') mended.insert(0, "_");
    if (hides(mended)) mended += "_";
    if (isFree(mended)) return mended;
    // Counts from 2 up until a candidate is free, appending after any "_" added for hiding: "x_"
    // is followed by "x__2".
    for (std::size_t n = 2;; ++n) {
        const std::string candidate = mended + "_" + std::to_string(n);
        if (isFree(candidate)) return candidate;
    }
}

template <typename T>
std::string variableName(Kind kind, const T* part, const Engine* engine, bool usingVariableNames,
                         const SourceNaming& naming,
                         const std::function<std::set<std::string>(const T&)> SourceNaming::*usedBy) {
    // Rebuilt on every call. With a null engine the list holds only the part itself, named
    // plainly, as with count 0.
    std::vector<DeclaredPart> parts;
    std::size_t ofKind = 0;
    if (engine != nullptr) {
        addParts(InputKind, engine->inputVariables(), usingVariableNames, naming.usedByInput, parts);
        addParts(OutputKind, engine->outputVariables(), usingVariableNames, naming.usedByOutput, parts);
        addParts(RuleBlockKind, engine->ruleBlocks(), usingVariableNames, naming.usedByRuleBlock, parts);
        for (const DeclaredPart& declared : parts) ofKind += declared.kind == kind ? 1 : 0;
    }
    auto position = std::find_if(parts.begin(), parts.end(), [&](const DeclaredPart& declared) {
        return declared.kind == kind && declared.part == part;
    });
    if (position == parts.end()) {
        // A part the engine does not hold comes one past the last of its kind.
        const auto next = std::find_if(parts.begin(), parts.end(),
                                       [&](const DeclaredPart& declared) { return declared.kind > kind; });
        // usedBy picks the member of naming that matches the kind, such as
        // &SourceNaming::usedByOutput for an output.
        const auto& used = naming.*usedBy;
        // With two inputs already held, a foreign input becomes "inputVariable3".
        position =
            parts.insert(next, {kind, part, baseName(kind, part->getName(), ofKind + 1, ofKind, usingVariableNames),
                                used ? used(*part) : std::set<std::string>()});
    }
    const auto index = static_cast<std::size_t>(position - parts.begin());

    // A variable hides a name in its own statements and in every later one.
    std::vector<std::set<std::string>> usedFrom(parts.size() + 1);
    // Built from the back: usedFrom[i] joins the used sets of parts i to the end, and
    // usedFrom[size] stays empty.
    for (std::size_t i = parts.size(); i-- > 0;) {
        usedFrom[i] = usedFrom[i + 1];
        usedFrom[i].insert(parts[i].used.begin(), parts[i].used.end());
    }
    // Base names before mending, so a mended name never lands on a name another part would claim
    // for itself.
    std::set<std::string> partNames;
    for (const DeclaredPart& declared : parts) partNames.insert(declared.name);
    std::set<std::string> taken;
    // Earlier parts are resolved first and each of their names enters taken, so the result matches
    // a full walk of the document. The loop always reaches index, because index lies inside parts.
    for (std::size_t i = 0;; ++i) {
        const std::string name = declarable(parts[i].name, taken, usedFrom[i], partNames, naming);
        if (i == index) return name;
        taken.insert(name);
    }
}

std::vector<std::string> blankSeparated(const std::string& text) {
    std::vector<std::string> result;
    // Any empty piece is dropped, so no piece comes out blank.
    for (const std::string& piece : Operation::split(text, " ", true)) {
        if (!piece.empty()) result.push_back(piece);
    }
    return result;
}

// Whether the text holds "??" and one of the characters that make it a trigraph at the position given.
bool beginsTrigraph(const std::string& text, std::size_t position) {
    return position + 2 < text.size() && text[position] == '?' && text[position + 1] == '?' &&
           std::string("=/'()!<>-").find(text[position + 2]) != std::string::npos;
}

void appendOctal(unsigned char code, std::string& result) {
    result += '\\';
    // Exactly three digits, the most a byte needs: 0x7f gives \177 and 0xff gives \377.
    result += static_cast<char>('0' + (code >> 6));
    result += static_cast<char>('0' + ((code >> 3) & 7));
    result += static_cast<char>('0' + (code & 7));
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
            // '\0' marks a character that has no letter escape; the caller writes such a character
            // in octal.
            return '\0';
    }
}

}  // namespace

std::string sourceVariableName(const InputVariable* part, const Engine* engine, bool usingVariableNames,
                               const SourceNaming& naming) {
    return variableName(InputKind, part, engine, usingVariableNames, naming, &SourceNaming::usedByInput);
}

std::string sourceVariableName(const OutputVariable* part, const Engine* engine, bool usingVariableNames,
                               const SourceNaming& naming) {
    return variableName(OutputKind, part, engine, usingVariableNames, naming, &SourceNaming::usedByOutput);
}

std::string sourceVariableName(const RuleBlock* part, const Engine* engine, bool usingVariableNames,
                               const SourceNaming& naming) {
    return variableName(RuleBlockKind, part, engine, usingVariableNames, naming, &SourceNaming::usedByRuleBlock);
}

bool hasNonFiniteNumber(const std::string& parameters) {
    for (const std::string& piece : blankSeparated(parameters)) {
        bool ok = false;
        // A piece that does not parse is ignored; only a parsed number that is not finite counts.
        const scalar value = Operation::toScalar(piece, 0.0, &ok);
        if (ok && !std::isfinite(value)) return true;
    }
    return false;
}

std::string sourceNumbers(const std::string& parameters, const ScalarText& scalarText, std::size_t* count) {
    std::vector<std::string> pieces = blankSeparated(parameters);
    for (std::string& piece : pieces) {
        bool ok = false;
        const scalar value = Operation::toScalar(piece, 0.0, &ok);
        if (ok && !std::isfinite(value)) piece = scalarText(value);
    }
    // Counts pieces after empty ones are dropped, so "1 2 3" gives 3.
    if (count != nullptr) *count = pieces.size();
    return Operation::join(pieces, ", ");
}

std::string sourceArguments(const std::string& parameters, const ScalarText& scalarText, const QuotedText& quote) {
    // Trimmed first, so blanks at either end add no pieces.
    std::vector<std::string> pieces = blankSeparated(Operation::trim(parameters));
    for (std::string& piece : pieces) {
        bool ok = false;
        const scalar value = Operation::toScalar(piece, 0.0, &ok);
        // A piece that is no number is written by quote as a string literal.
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
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const auto code = static_cast<unsigned char>(c);
        if (c == '\\' || c == '"' || (breakTrigraphs && i > 0 && beginsTrigraph(text, i - 1))) {
            result += '\\';
            result += c;
        } else if (code < 0x20 || code == 0x7f) {
            const char letter = escapeLetter(c);
            // The letter is used only when namedEscapes allows it; with namedEscapes "\n", a tab
            // still becomes \011.
            if (letter != '\0' && namedEscapes.find(c) != std::string::npos) {
                result += '\\';
                result += letter;
            } else {
                appendOctal(code, result);
            }
        } else if (code >= 0x80) {
            // Compilers refuse, or warn about, bytes that are not UTF-8 in a source file.
            const std::size_t length = utf8SequenceLength(text, i);
            if (length == 0) {
                appendOctal(code, result);
            } else {
                result.append(text, i, length);
                // Skips the other bytes of the sequence, which were copied whole.
                i += length - 1;
            }
        } else {
            result += c;
        }
    }
    return result;
}

std::size_t utf8SequenceLength(const std::string& text, std::size_t position) {
    // Past the end it yields 0, so a cut sequence fails the range checks below.
    const auto byte = [&](std::size_t i) {
        return position + i < text.size() ? static_cast<unsigned char>(text[position + i]) : 0u;
    };
    const unsigned lead = byte(0);
    std::size_t length = 0;
    unsigned low = 0x80;
    unsigned high = 0xbf;
    // 0xc0 and 0xc1 could begin only overlong forms, so two-byte leads start at 0xc2.
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        // The second byte's range narrows: after 0xe0 it must be at least 0xa0 (no overlong form),
        // after 0xed at most 0x9f (no surrogate).
        if (lead == 0xe0) low = 0xa0;
        if (lead == 0xed) high = 0x9f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        // After 0xf0 the second byte must be at least 0x90 and after 0xf4 at most 0x8f, keeping
        // U+10000 to U+10FFFF.
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;
    } else {
        return 0;
    }
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    }
    // Example: the bytes e2 82 ac give 3.
    return length;
}

}  // namespace detail
}  // namespace ov
