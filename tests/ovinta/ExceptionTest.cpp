/*
 * Checks the library's exception type through the text it reports. A place, given to the
 * constructor or through OV_AT, is appended after a newline as "{at file::function() [line:n]}".
 * append adds further text and places, setWhat replaces the whole message, and a copy keeps its
 * own text. Other tests capture standard output under a SettingsGuard to show that construction is
 * traced, and OV_LOG and OV_DEBUG write and evaluate their message, only while their switch is on.
 * Helpers that read a type name from a function signature, with a fallback, close the file.
 */
#include "ov/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "TestSupport.h"

namespace ov {
namespace {

using test::CoutCapture;
using test::SettingsGuard;

// Counts matches of part in text, overlapping ones included, because each search restarts one
// character after the previous match; for example "aaa" holds "aa" twice.
std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t result = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++result;
    return result;
}

TEST(Exception, AppendsThePlaceOfTheThrow) {
    const Exception e("[engine error] input variable <speed> not found", "src/Engine", 42,
                      "ov::Engine::getInputVariable");
    // The place follows the message after one newline: the file, two colons, the function with
    // "()" and the line in square brackets.
    EXPECT_STREQ(e.what(),
                 "[engine error] input variable <speed> not found\n"
                 "{at src/Engine::ov::Engine::getInputVariable() [line:42]}");
    EXPECT_EQ(e.getWhat(), e.what());
    EXPECT_TRUE(test::isOvMessage(e.what(), "[engine error] input variable <speed> not found",
                                  "src/Engine::ov::Engine::getInputVariable"));
}

TEST(Exception, TakesThePlaceFromTheMacro) {
    const Exception e("[test error] words", OV_AT("src/Test", "ov::Test::f"));
    EXPECT_TRUE(test::isOvMessage(e.what(), "[test error] words", "src/Test::ov::Test::f"));
    // OV_AT records the line where it is written, two lines above this one, so the expected line
    // number is built from __LINE__ - 2.
    EXPECT_NE(std::string(e.what()).find("[line:" + std::to_string(__LINE__ - 2) + "]}"), std::string::npos);
}

TEST(Exception, KeepsAMessageWithoutPlaceAsGiven) {
    // With no place, what() is exactly the message given, with no newline after it.
    const Exception e("[benchmark error] plain");
    EXPECT_STREQ(e.what(), "[benchmark error] plain");
}

TEST(Exception, AppendsMessagesAndPlaces) {
    Exception e("A");
    // Text appended alone is followed by a newline, so "A" then "B" gives "AB\n".
    e.append("B");
    EXPECT_EQ(e.getWhat(),
              "A"
              "B\n");
    // A place appended alone adds a newline and its block after the newline already there, which
    // leaves a blank line after "AB".
    e.append("src/X", 7, "ov::X::f");
    EXPECT_EQ(e.getWhat(), "AB\n\n{at src/X::ov::X::f() [line:7]}");
    e.append("At line: <x>", "src/Y", 8, "ov::Y::g");
    EXPECT_EQ(e.getWhat(), "AB\n\n{at src/X::ov::X::f() [line:7]}At line: <x>\n\n{at src/Y::ov::Y::g() [line:8]}");
    // Each appended place is its own block, counted here by the newline that starts it.
    EXPECT_EQ(occurrences(e.getWhat(), "\n{at "), 2u);
    e.setWhat("replaced");
    EXPECT_STREQ(e.what(), "replaced");
}

TEST(Exception, IsCaughtAsAStandardExceptionWithItsWholeMessage) {
    // Caught through the std::exception base, what() still gives the message with its place.
    try {
        throw Exception("[x error] y", OV_AT("src/Z", "ov::Z::z"));
    } catch (const std::exception& e) {
        EXPECT_TRUE(test::isOvMessage(e.what(), "[x error] y", "src/Z::ov::Z::z"));
        return;
    }
    FAIL() << "not caught";
}

TEST(Exception, CopiesCarryTheMessage) {
    Exception original("[a error] b", OV_AT("src/A", "ov::A::a"));
    Exception copy(original);
    // Changing the original after copying leaves the copy's message as it was.
    original.setWhat("changed");
    EXPECT_TRUE(test::isOvMessage(copy.what(), "[a error] b", "src/A::ov::A::a"));
}

TEST(Exception, TracesItsConstructionOnlyWhileDebugging) {
    SettingsGuard guard;
    {
        // With debugging at its default, off, neither constructor writes anything.
        CoutCapture capture;
        Exception quiet("[a error] quiet", "src/A", 1, "ov::A::a");
        Exception quieter("[a error] quieter");
        EXPECT_EQ(capture.text(), "");
    }
    ov::setDebugging(true);
    CoutCapture capture;
    Exception placed("[a error] placed", "src/A", 1, "ov::A::a");
    // A trace line starts with the constructor's own place and a bracketed line number that the
    // test leaves open, then a colon and the full message with its place, ending in a newline.
    const std::string prefix = "src/Exception::ov::Exception::Exception[";
    const std::string expectedMessage = "]:[a error] placed\n{at src/A::ov::A::a() [line:1]}\n";
    const std::string traced = capture.text();
    ASSERT_EQ(traced.compare(0, prefix.size(), prefix), 0) << traced;
    ASSERT_GE(traced.size(), expectedMessage.size());
    EXPECT_EQ(traced.substr(traced.size() - expectedMessage.size()), expectedMessage);
    // No second line begins with the constructor's place, so the single construction wrote a
    // single trace.
    EXPECT_EQ(occurrences(traced, "\nsrc/Exception"), 0u);

    Exception unplaced("[a error] unplaced");
    // A message without a place is traced too, making two traces in the captured text.
    EXPECT_EQ(occurrences(capture.text(), "src/Exception::ov::Exception::Exception["), 2u);
    EXPECT_NE(capture.text().find("]:[a error] unplaced\n"), std::string::npos);
}

TEST(Exception, HasNoBacktrace) {
    EXPECT_EQ(Exception::backtrace(), "[backtrace disabled] ovinta was built without -DOV_BACKTRACE");
}

// Diagnostics write their lines only while their switch is on, and then evaluate the message.
TEST(Diagnostics, WriteWarningsAndTracesInTheirFormats) {
    SettingsGuard guard;
    // The lambda counts its calls, which shows whether a macro evaluated its message argument at
    // all.
    int evaluated = 0;
    const auto message = [&evaluated] {
        ++evaluated;
        return std::string("text");
    };
    {
        ov::setLogging(false);
        ov::setDebugging(false);
        CoutCapture capture;
        OV_LOG("src/A", message());
        OV_DEBUG("src/A", "ov::A::a", message());
        EXPECT_EQ(capture.text(), "");
        // With both switches off, the message was never evaluated, so each macro tests its switch
        // before it evaluates the argument.
        EXPECT_EQ(evaluated, 0);
    }
    ov::setLogging(true);
    ov::setDebugging(true);
    CoutCapture capture;
    // OV_LOG sits on the next line and OV_DEBUG on the one after, hence line and line + 1 below.
    const int line = __LINE__ + 1;
    OV_LOG("src/defuzzifier/WeightedDefuzzifier", message());
    OV_DEBUG("src/Engine", "ov::Engine::process", message());
    // OV_LOG writes the file, the line in parentheses, a colon and the text; OV_DEBUG writes
    // file::function, the line in square brackets, a colon and the text.
    EXPECT_EQ(capture.text(), "src/defuzzifier/WeightedDefuzzifier (" + std::to_string(line) +
                                  "):text\nsrc/Engine::ov::Engine::process[" + std::to_string(line + 1) + "]:text\n");
    EXPECT_EQ(evaluated, 2);
}

TEST(Diagnostics, NameTypesForThePlacesOfTemplates) {
    // Pointer types are spelled with no space before the star.
    EXPECT_EQ(detail::qualifiedTypeName<Exception*>(), "ov::Exception*");
    EXPECT_EQ(detail::qualifiedTypeName<int>(), "int");
    // The type is read after "T = " up to the next ';' or ']', with the space before '*' dropped;
    // in the form with "with" only the first argument is taken.
    EXPECT_EQ(detail::typeNameFromPrettyFunction("f() [T = ov::TNorm *]", "?"), "ov::TNorm*");
    EXPECT_EQ(detail::typeNameFromPrettyFunction("f() [with T = ov::Hedge*; U = int]", "?"), "ov::Hedge*");
    // A signature without "T = ", or a null one, gives the fallback.
    EXPECT_EQ(detail::typeNameFromPrettyFunction("f()", "?"), "?");
    EXPECT_EQ(detail::typeNameFromPrettyFunction(nullptr, "fallback"), "fallback");
}

}  // namespace
}  // namespace ov
