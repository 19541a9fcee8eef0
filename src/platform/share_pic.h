#pragma once

#include <memory>
#include <optional>
#include <string>

#include "binding/lua_value.h"
#include "lua/callback_lifetime.h"

namespace torvane {

class TimerInfo;

// One screenshot on its way to being shared: it is saved under a new name in the persistent data folder, watched until
// the file is whole, and handed on. Make it with `std::make_shared`; it then keeps itself until it ends. Main thread
// only.
class SharePic : public std::enable_shared_from_this<SharePic> {
public:
    static constexpr double CaptureTimeout = 15;

    // The picture goes to the group chat when `flag` is "group", and otherwise to WeChat.
    void CaptureScreenshot(std::optional<std::string> flag);
    // `callback` gets the path, or nil when the capture failed. Closing the Lua host cancels it.
    void CaptureScreenshotByLua(LuaFunctionHandle callback);
    void Cancel();

    // Whether the file begins and ends as a PNG file does. IOException when it cannot be read.
    static bool IsCompletePng(const std::string& path);

private:
    void Begin();
    void PollCapture();
    void Finish(std::optional<std::string> path);

    std::string savePath;
    std::weak_ptr<TimerInfo> timerInfo;  // the timer owns this object
    std::optional<std::string> shareToflag;
    LuaFunctionHandle saveComHandler;
    LuaCallbackLifetime::Registration callbackRegistration;
    double startedAt = 0;
    bool finished = false;
};

}  // namespace torvane
