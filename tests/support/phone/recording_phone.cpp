/*
 * Answers native calls in place of a phone and logs them. The imitation Java layer and the iOS
 * functions both lead to Record::Respond, which spells the arguments, logs the call and runs the
 * behaviour set for that member. The callbacks share ownership of the record, so it can outlive
 * the phone, and its mutex guards the log, the kept arguments and the behaviours.
 */
#include "support/phone/recording_phone.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <map>
#include <mutex>

#include "engine/native/ios.h"
#include "engine/scene/application.h"

namespace torvane {
namespace {

// Without a dot `rfind` gives npos, and npos + 1 wraps to 0, so the whole name is kept.
std::string_view SimpleName(std::string_view className) { return className.substr(className.rfind('.') + 1); }

// Visits the kinds of value an argument can hold. The exact overloads win over the `auto` one,
// which takes the rest, so 0.5 as a float is spelled "0.5f" while an integer 3 stays "3".
struct Spelling {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(float number) const { return fmt::format("{}f", number); }
    std::string operator()(const std::string& text) const { return '"' + text + '"'; }
    std::string operator()(const NativeValue::Texts& texts) const { return fmt::format("{}", texts); }
    std::string operator()(const JavaObject& object) const {
        return fmt::format("<{}>", SimpleName(ImitationJava::ClassOf(object)));
    }
    std::string operator()(const auto& plain) const { return fmt::format("{}", plain); }
};

}  // namespace

struct RecordingPhone::Record {
    // A field read is not logged as a call, but its behaviour still runs.
    NativeValue Respond(const std::string& member, NativeArguments arguments, bool isField = false) {
        std::vector<std::string> spelled;
        for (const NativeValue& argument : arguments) spelled.push_back(std::visit(Spelling(), argument.Get()));
        std::unique_lock lock(mutex);
        if (!isField) calls.push_back(fmt::format("{}({})", member, fmt::join(spelled, ", ")));
        if (!over) lastArguments[member].assign(arguments.begin(), arguments.end());
        // Copied so that it can run after the unlock: a behaviour may call back into the phone,
        // which takes this same non-recursive mutex. An unknown member gets an empty behaviour
        // here and so answers null.
        const Behaviour behaviour = behaviours[member];
        lock.unlock();
        return behaviour ? behaviour(arguments) : NativeValue();
    }

    std::mutex mutex;
    std::vector<std::string> calls;
    std::map<std::string, std::vector<NativeValue>> lastArguments;
    std::map<std::string, Behaviour> behaviours;
    bool over = false;
};

RecordingPhone::RecordingPhone()
    : record(std::make_shared<Record>()),
      java(std::make_shared<ImitationJava>([record = record](const ImitationJava::Request& request) {
          return record->Respond(fmt::format("{}.{}", SimpleName(request.className), request.member), request.arguments,
                                 request.isField);
      })) {
    if (Application::Platform() == RuntimePlatform::Android) {
        GiveObject("TorvanePlayer.currentActivity", "Activity");
        Java::Install(java);
    } else if (Application::Platform() == RuntimePlatform::IPhone) {
        for (const Ios::Declaration& declared : Ios::Declarations()) {
            Ios::Define(declared.name, [record = record, name = std::string(declared.name)](NativeArguments arguments) {
                // An iOS function returns text, so a null answer becomes "".
                return record->Respond(name, arguments).As<std::optional<std::string>>().value_or("");
            });
        }
    }
}

// The Java objects in the record refer back to it, and would keep it for ever. The engine may outlive this object and
// go on calling, so the activity is made anew for each call from here on.
RecordingPhone::~RecordingPhone() {
    const std::lock_guard lock(record->mutex);
    record->over = true;
    record->lastArguments.clear();
    record->behaviours.clear();
    // Held weakly because the Java layer's callback owns the record, and a strong pointer stored
    // in the record would close the circle.
    record->behaviours["TorvanePlayer.currentActivity"] = [java = std::weak_ptr(java)](NativeArguments) {
        return java.lock()->MakeObject("Activity");
    };
}

std::vector<std::string> RecordingPhone::TakeCalls() {
    const std::lock_guard lock(record->mutex);
    // Taking the calls empties the log, so the next take holds only later ones.
    return std::exchange(record->calls, {});
}

NativeValue RecordingPhone::Argument(std::string_view member, size_t index) const {
    const std::lock_guard lock(record->mutex);
    // Throws std::out_of_range when the member has not been called or had too few arguments.
    return record->lastArguments.at(std::string(member)).at(index);
}

void RecordingPhone::On(std::string member, Behaviour behaviour) {
    const std::lock_guard lock(record->mutex);
    record->behaviours[std::move(member)] = std::move(behaviour);
}

void RecordingPhone::Give(std::string member, NativeValue result) {
    On(std::move(member), [result = std::move(result)](NativeArguments) { return result; });
}

void RecordingPhone::Fail(std::string member, std::string message) {
    // Thrown from within Respond, after the call was logged, so TakeCalls still shows the failed
    // call.
    On(std::move(member),
       [message = std::move(message)](NativeArguments) -> NativeValue { throw JavaException(message); });
}

void RecordingPhone::Send(std::string object, std::string member, std::string text) const {
    sender.Send(std::move(object), std::move(member), std::move(text));
}

}  // namespace torvane
