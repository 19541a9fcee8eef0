/*
 * Carries native messages on to script functions, and holds the small helpers for callbacks,
 * pictures, numbers and progress that go with them.
 */
#include "platform/relay.h"

#include <cmath>
#include <limits>
#include <utility>

#include "base/errors.h"
#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "lua/lua_manager.h"
#include "ui/loading.h"

namespace torvane {

void Relay::Pass(const std::string& text) const {
    if (!info.empty()) Log::Info(std::string(info) + (options & LogText ? text : ""));
    if (module.empty()) return;
    try {
        Util::CallMethodNoReturn(module, function, text);
    } catch (const std::exception&) {
        if (!(options & DropErrors)) throw;
    }
}

void AnswerOnce(LuaFunctionHandle& waiting, const std::string& text) {
    // Emptied before the call, so that a request made during it can store its own function.
    const LuaFunctionHandle handler = std::exchange(waiting, nullptr);
    try {
        handler(text);
    } catch (const std::exception&) {
        // A newer function stored during the call takes precedence over the one that raised.
        if (!waiting) waiting = handler;
        throw;
    }
}

void HandOverPicture(const LuaFunctionHandle& handler, const std::string& path) {
    if (handler) {
        handler(path);
    } else {
        Util::CallMethodNoReturn("ChatManager", "UpLoadSelectPic", path);
    }
}

void ShowTip(std::string_view text) { Util::CallMethodNoReturn("SystemTipsManager", "Show", text); }

float ReadMessageNumber(std::string_view text) {
    const auto number = ParseNumber(text);
    // The range is checked before the cast: 1e39 fits a double but no float.
    if (!number || std::abs(*number) > std::numeric_limits<float>::max()) {
        throw FormatException("A native message holds no number where one is needed.");
    }
    return static_cast<float>(*number);
}

// The loading display takes a fraction, so 45 percent is passed as 0.45.
void ShowDownloadProgress(float percent) { Loading::SetTitleAndProgress("正在下载中...", percent / 100); }

}  // namespace torvane
