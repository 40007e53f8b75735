// The library's only exception: a message made of the error's words and the places it passed.
#pragma once

#include <exception>
#include <string>

#include "ov/ov.h"

namespace ov {

class Exception : public std::exception {
public:
    // A message without a place.
    explicit Exception(const std::string& what);
    // Appends the place "\n{at file::function() [line:N]}" to the message; pass the place with OV_AT.
    Exception(const std::string& what, const std::string& file, int line, const std::string& function);
    Exception(const Exception&) = default;
    Exception& operator=(const Exception&) = default;
    Exception(Exception&&) = default;
    Exception& operator=(Exception&&) = default;
    ~Exception() override;

    const char* what() const noexcept override;

    virtual void setWhat(const std::string& what);
    virtual std::string getWhat() const;

    // Appends the message with its line end, then the place.
    virtual void append(const std::string& whatElse, const std::string& file, int line, const std::string& function);
    // Appends the place.
    virtual void append(const std::string& file, int line, const std::string& function);
    // Appends the message and a line end.
    virtual void append(const std::string& whatElse);

    // The call stack as text for crash reports; the library captures none.
    static std::string backtrace();

private:
    std::string _what;
};

}  // namespace ov
