#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/native/messages.h"
#include "engine/native/simulated/imitation_java.h"

namespace torvane {

// A native layer for the running engine that writes down each call and answers only as the test tells it to. It is the
// Java layer on Android and the iOS layer on an iPhone; on a desktop it only sends messages.
//
// A Java member goes by "SimpleClassName.member", with "Activity" for the host activity and "<init>" for a constructor;
// an iOS function goes by its name.
class RecordingPhone {
public:
    using Behaviour = std::function<NativeValue(NativeArguments)>;

    RecordingPhone();
    ~RecordingPhone();

    // The calls since the last time, as in `PloxaCall.ddSharePic(true, "a.png", null, 3, 0.5f, <Activity>)`.
    std::vector<std::string> TakeCalls();
    // An argument of the last call of that member.
    NativeValue Argument(std::string_view member, size_t index) const;

    // Members give null until they are told otherwise.
    void On(std::string member, Behaviour behaviour);
    void Give(std::string member, NativeValue result);
    void GiveObject(std::string member, std::string_view className) { Give(std::move(member), Object(className)); }
    // The member raises a JavaException with this message.
    void Fail(std::string member, std::string message = "planned failure");

    JavaObject Object(std::string_view className) const { return java->MakeObject(className); }
    // It arrives in the next frame.
    void Send(std::string object, std::string member, std::string text = "") const;

private:
    struct Record;
    std::shared_ptr<Record> record;
    std::shared_ptr<ImitationJava> java;
    NativeMessageSender sender;
};

}  // namespace torvane
