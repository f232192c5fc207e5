#pragma once
// The message of the error a call raises, for tables of expected refusals.

#include <exception>
#include <string>

namespace vantre::test {

// The message of the E that `f` raises; "sem erro" when it raises nothing, and "outra exceção: "
// with the text of any other exception.
template <class E, class F>
std::string MensagemDoErro(F&& f) {
    try {
        f();
    } catch (const E& e) {
        return e.Message();
    } catch (const std::exception& e) {
        return std::string("outra exceção: ") + e.what();
    }
    return "sem erro";
}

}  // namespace vantre::test
