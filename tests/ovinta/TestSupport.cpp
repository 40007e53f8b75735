/*
 * Implements the test helpers with three separate pieces. The first parses an exception message
 * into its words and a single place of the form "\n{at FILE::FUNCTION() [line:N]}". The second is
 * a guard that reads the library's global settings when constructed and writes them back when
 * destroyed. The third points std::cout at a string buffer for as long as it lives. The guard and
 * the capture work through scope, so create them before the code under test runs.
 */
#include "TestSupport.h"

#include <cctype>
#include <iostream>

namespace ov {
namespace test {

::testing::AssertionResult isOvMessage(const std::string& message, const std::string& words, const std::string& place) {
    const auto failure = [&](const std::string& why) {
        return ::testing::AssertionFailure()
               << why << "\n  message: \"" << message << "\"\n  words:   \"" << words << "\"";
    };
    const std::string opening = "\n{at ";
    // Only words.size() characters are compared, so a message shorter than the words simply
    // compares unequal here.
    if (message.compare(0, words.size(), words) != 0) return failure("the message does not start with the words");
    const std::string rest = message.substr(words.size());
    if (rest.compare(0, opening.size(), opening) != 0) return failure("no place follows the words");
    const std::string closing = "]}";
    // The rest must hold both the five-character opening and the two-character closing. This stops
    // them from overlapping and keeps the length computed for inner below from wrapping around.
    if (rest.size() < opening.size() + closing.size() ||
        rest.compare(rest.size() - closing.size(), closing.size(), closing) != 0) {
        return failure("the message does not end with \"]}\"");
    }
    const std::string inner = rest.substr(opening.size(), rest.size() - opening.size() - closing.size());
    // A newline inside the braces means a second "{at" place or extra text was appended after the
    // first place.
    if (inner.find('\n') != std::string::npos) return failure("more than one place or text after the place");
    const std::string lineMark = "() [line:";
    // rfind splits at the last mark. For example, inner "src/Engine::ov::Engine::f() [line:42"
    // gives where "src/Engine::ov::Engine::f" and line "42".
    const std::size_t mark = inner.rfind(lineMark);
    if (mark == std::string::npos) return failure("the place has no \"() [line:\"");
    const std::string where = inner.substr(0, mark);
    const std::string line = inner.substr(mark + lineMark.size());
    if (line.empty()) return failure("the place has no line number");
    for (char c : line) {
        // The cast to unsigned char is needed because std::isdigit has undefined behaviour for
        // negative char values.
        if (!std::isdigit(static_cast<unsigned char>(c))) return failure("the line of the place is no number");
    }
    if (where.find("::") == std::string::npos) return failure("the place does not read file::function");
    if (!place.empty() && where != place) return failure("the place is \"" + where + "\", not \"" + place + "\"");
    return ::testing::AssertionSuccess();
}

SettingsGuard::SettingsGuard()
    : _decimals(ov::decimals()),
      _scalarFormat(ov::scalarFormat()),
      _macheps(ov::macheps()),
      _logging(ov::isLogging()),
      _debugging(ov::isDebugging()) {}

SettingsGuard::~SettingsGuard() {
    ov::setDecimals(_decimals);
    ov::setScalarFormat(_scalarFormat);
    ov::setMacheps(_macheps);
    ov::setLogging(_logging);
    ov::setDebugging(_debugging);
}

// _captured is declared before _previous, so it is constructed first and its buffer exists when
// cout is switched to it.
CoutCapture::CoutCapture() : _previous(std::cout.rdbuf(_captured.rdbuf())) {}

// The destructor body runs before the members are destroyed, so cout gets its old buffer back
// while the ostringstream is still alive.
CoutCapture::~CoutCapture() { std::cout.rdbuf(_previous); }

std::string CoutCapture::text() const { return _captured.str(); }

}  // namespace test
}  // namespace ov
