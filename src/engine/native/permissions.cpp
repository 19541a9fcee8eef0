/*
 * Forwards permission checks and requests to the current Java activity, and turns a listener
 * proxy's callbacks into calls of `Answer`.
 */
#include "engine/native/permissions.h"

#include "engine/native/java.h"
#include "engine/scene/application.h"

namespace torvane::Permissions {

bool IsGranted(std::string_view permission) {
    if (Application::Platform() != RuntimePlatform::Android) return true;
    constexpr int Granted = 0;
    return Java::CurrentActivity().Call<int>("checkSelfPermission", permission) == Granted;
}

void Request(std::vector<std::string> permissions, Answer answer) {
    // The verdict is in the method's name: "onGranted" gives true, another name false. The first
    // argument is the permission.
    const auto listen = [answer = std::move(answer)](std::string_view method, NativeArguments arguments) {
        answer(arguments.front().As<std::string>(), method == "onGranted");
        return NativeValue();
    };
    Java::CurrentActivity().Call("askPermissions", permissions,
                                 Java::Proxy("com.torvane.player.PermissionListener", listen));
}

}  // namespace torvane::Permissions
