#include "base/errors.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace torvane {

ArgumentNullException::ArgumentNullException(std::string_view parameter)
    : ArgumentException("A value is required for '" + std::string(parameter) + "'") {}

ObjectDisposedException::ObjectDisposedException(std::string_view objectName)
    : InvalidOperationException("'" + std::string(objectName) + "' has been disposed") {}

AggregateException::AggregateException(const std::string& message, std::vector<std::exception_ptr> inner)
    : Exception(message), inner(std::move(inner)) {}

Exception::Exception(const std::string& message, std::string reason)
    : std::runtime_error(message), reason(std::make_shared<const std::string>(std::move(reason))) {}

const std::string& Exception::Reason() const {
    static const std::string none;
    return reason ? *reason : none;
}

std::string ReasonOf(const std::exception& error) {
    const auto* ours = dynamic_cast<const Exception*>(&error);
    return ours ? ours->Reason() : "";
}

std::string KindOf(const std::exception& error) {
    const char* mangled = typeid(error).name();
    const std::unique_ptr<char, decltype(&std::free)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, nullptr),
                                                            &std::free);
    const std::string_view name = plain ? plain.get() : mangled;
    const size_t scope = name.rfind(':');
    return std::string(scope == name.npos ? name : name.substr(scope + 1));
}

std::string Describe(const std::exception& error) {
    std::string text = KindOf(error) + ": " + error.what();
    if (const auto* aggregate = dynamic_cast<const AggregateException*>(&error)) {
        for (const std::exception_ptr& failure : aggregate->InnerExceptions()) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& inner) {
                text += "\n  caused by " + Describe(inner);
            }
        }
    }
    return text;
}

}  // namespace torvane
