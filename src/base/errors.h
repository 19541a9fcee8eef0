// The kinds of error that Torvane raises. Code catches `const std::exception&`, never `...`: Lua unwinds its own
// errors with an exception of another type, which must pass.
#pragma once

#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace torvane {

class Exception : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    // `reason` says for the log what exactly was wrong: the key, the name or the numbers. The message stays the fixed
    // text that callers compare.
    Exception(const std::string& message, std::string reason);

    // Empty when none was given.
    const std::string& Reason() const;

private:
    std::shared_ptr<const std::string> reason;  // shared, so that copying an error cannot throw
};

// A caller passed something that the callee does not take.
class ArgumentException : public Exception {
public:
    using Exception::Exception;
};

class ArgumentNullException : public ArgumentException {
public:
    explicit ArgumentNullException(std::string_view parameter);
};

class ArgumentOutOfRangeException : public ArgumentException {
public:
    using ArgumentException::ArgumentException;
};

// The call is sound, but not in the present state.
class InvalidOperationException : public Exception {
public:
    using Exception::Exception;
};

class ObjectDisposedException : public InvalidOperationException {
public:
    explicit ObjectDisposedException(std::string_view objectName);
};

// Bytes from a file or a peer break their format.
class InvalidDataException : public Exception {
public:
    using Exception::Exception;
};

// A text does not spell what it should: a number, Base64, UTF-8, JSON.
class FormatException : public Exception {
public:
    using Exception::Exception;
};

class OverflowException : public Exception {
public:
    using Exception::Exception;
};

class IOException : public Exception {
public:
    explicit IOException(const std::string& message, int code = 0) : Exception(message), code(code) {}

    // The system's error number, or 0 when the failure is not one of the system's.
    int Code() const { return code; }

private:
    int code;
};

class CryptographicException : public Exception {
public:
    using Exception::Exception;
};

class MissingMethodException : public Exception {
public:
    using Exception::Exception;
};

// Several failures of one pass that goes on after each. `what()` is the given message alone.
class AggregateException : public Exception {
public:
    AggregateException(const std::string& message, std::vector<std::exception_ptr> inner);
    const std::vector<std::exception_ptr>& InnerExceptions() const { return inner; }

private:
    std::vector<std::exception_ptr> inner;
};

// The name of an error's type, such as "IOException", for log lines that must not hold its message.
std::string KindOf(const std::exception& error);

// The reason that `error` was given, or "".
std::string ReasonOf(const std::exception& error);

// An error's full text for the log: its kind, its message and, for an aggregate, each inner error.
std::string Describe(const std::exception& error);

}  // namespace torvane
