// Helpers of the library's test suites: exception checks, saved settings and captured standard output.
#pragma once

#include <gtest/gtest.h>

#include <exception>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <utility>

#include "ov/Exception.h"
#include "ov/ov.h"

namespace ov {
namespace test {

// Whether the message is the words followed by exactly one place "\n{at FILE::FUNCTION() [line:N]}";
// when place is not empty, FILE::FUNCTION must equal it, e.g. "src/Engine::ov::Engine::getInputVariable".
::testing::AssertionResult isOvMessage(const std::string& message, const std::string& words,
                                       const std::string& place = "");

// Runs f and checks that it throws an ov::Exception whose message is the words and one place.
// Returns the whole message for further checks ("" when nothing or something else was thrown).
template <class F>
std::string expectOvErrorAt(F&& f, const std::string& words, const std::string& place) {
    try {
        f();
    } catch (const ov::Exception& e) {
        EXPECT_TRUE(isOvMessage(e.what(), words, place));
        return e.what();
    } catch (const std::exception& e) {
        ADD_FAILURE() << "expected ov::Exception \"" << words << "\", but got another exception: " << e.what();
        return "";
    } catch (...) {
        ADD_FAILURE() << "expected ov::Exception \"" << words << "\", but got a non-standard exception";
        return "";
    }
    ADD_FAILURE() << "expected ov::Exception \"" << words << "\", but nothing was thrown";
    return "";
}

template <class F>
std::string expectOvError(F&& f, const std::string& words) {
    return expectOvErrorAt(std::forward<F>(f), words, "");
}

// Saves every library setting (decimals, scalarFormat, macheps, logging, debugging) and restores them
// when it goes out of scope; tests that change a setting hold one.
class SettingsGuard {
public:
    SettingsGuard();
    SettingsGuard(const SettingsGuard&) = delete;
    SettingsGuard& operator=(const SettingsGuard&) = delete;
    ~SettingsGuard();

private:
    int _decimals;
    std::ios_base::fmtflags _scalarFormat;
    scalar _macheps;
    bool _logging;
    bool _debugging;
};

// Collects what is written to std::cout while it lives (the library's diagnostics go there).
class CoutCapture {
public:
    CoutCapture();
    CoutCapture(const CoutCapture&) = delete;
    CoutCapture& operator=(const CoutCapture&) = delete;
    ~CoutCapture();

    std::string text() const;

private:
    std::ostringstream _captured;
    std::streambuf* _previous;
};

}  // namespace test
}  // namespace ov
