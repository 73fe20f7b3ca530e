// The exception classes shared by the whole core, each with its fixed message.
#pragma once

#include <stdexcept>
#include <string>

// A division whose divisor is zero. Doubles do not trap, so every division that the program treats
// as failing checks its divisor and throws this.
class EDivisionByZero : public std::runtime_error {
public:
    EDivisionByZero() : std::runtime_error("Floating point division by zero") {}
};

// A file that cannot be opened, read or written; the message holds the path and the system's
// reason.
class EInOutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Divides and throws EDivisionByZero instead of producing an infinity or a NaN.
inline double Divide(double dividend, double divisor) {
    if (divisor == 0.0) throw EDivisionByZero();
    return dividend / divisor;
}
