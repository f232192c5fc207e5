#pragma once
// The root of every error the program raises, and the silent abort.
//
// Screens catch Exception at the event boundary and show Message() in the general error box;
// EAbort ends the action without a second message (a check already told the operator why).

#include <stdexcept>
#include <string>

namespace vantre {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const char* what() const noexcept override { return message_.c_str(); }
    const std::string& Message() const noexcept { return message_; }
    void SetMessage(std::string message) { message_ = std::move(message); }
    virtual std::string ClassName() const { return "Exception"; }

private:
    std::string message_;
};

// Declares an exception class of the family `base` whose ClassName() is its own name.
#define VANTRE_EXCEPTION(Name, Base)                                        \
    class Name : public Base {                                              \
    public:                                                                 \
        using Base::Base;                                                   \
        std::string ClassName() const override { return #Name; }            \
    }

// Abandons the running action without a second message.
class EAbort : public Exception {
public:
    EAbort() : Exception("Operation aborted") {}
    explicit EAbort(std::string message) : Exception(std::move(message)) {}
    std::string ClassName() const override { return "EAbort"; }
};

VANTRE_EXCEPTION(EConvertError, Exception);   // text that is not a number or a date
VANTRE_EXCEPTION(EInOutError, Exception);     // files and folders
VANTRE_EXCEPTION(EDatabaseError, Exception);  // the database layer's own errors

[[noreturn]] inline void Abort() { throw EAbort(); }

}  // namespace vantre
