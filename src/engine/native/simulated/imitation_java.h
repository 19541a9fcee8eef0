#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/native/java.h"

namespace torvane {

// A Java runtime without a virtual machine: one function answers for every class and object. The simulated phone is
// built on it, and so is the tests' recording one.
class ImitationJava final : public JavaRuntime {
public:
    // What a construction is reported as, on the new object.
    static constexpr std::string_view Constructor = "<init>";

    struct Request {
        std::string_view className;
        int instance;             // 0 for the class itself, else different for each object
        std::string_view member;  // a method or a field
        bool isField;
        NativeArguments arguments;
    };
    // Called on the caller's thread. It may be called for as long as any object of this runtime exists.
    using Responder = std::function<NativeValue(const Request&)>;

    explicit ImitationJava(Responder responder);

    // An object to give as a result. The responder is not asked.
    JavaObject MakeObject(std::string_view className);
    // The class of an imitation, or the interface of a proxy.
    static std::string ClassOf(const JavaObject& object);

    JavaObject FindClass(std::string_view name) override;
    JavaObject Construct(std::string_view name, NativeArguments arguments) override;
    JavaObject MakeProxy(std::string_view interface, JavaProxyHandler handler) override;
    void Close() override;

    struct Shared;

private:
    std::shared_ptr<Shared> shared;
};

}  // namespace torvane
