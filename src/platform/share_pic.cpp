/*
 * Takes a screenshot into a file and hands its path to one receiver. Begin starts the capture and
 * a timer, PollCapture checks whether the file is complete, and Finish closes the request before
 * it calls the script's function, the group chat or the platform's share call. The timer's
 * function owns a share of the object, which keeps it alive while it waits.
 */
#include "platform/share_pic.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "base/digest.h"
#include "base/files.h"
#include "base/log.h"
#include "binding/marshal.h"
#include "core/timer_manager.h"
#include "engine/render/graphics.h"
#include "engine/scene/engine.h"
#include "lua/lua_manager.h"
#include "platform/android_manager.h"
#include "platform/ios_manager.h"

namespace torvane {

using namespace std::string_view_literals;

void SharePic::CaptureScreenshot(std::optional<std::string> flag) {
    shareToflag = std::move(flag);
    Begin();
}

void SharePic::CaptureScreenshotByLua(LuaFunctionHandle callback) {
    saveComHandler = std::move(callback);
    if (LuaManager* lua = LuaManager::Instance(); lua && saveComHandler) {
        // When the scripts' callback lifetime ends, Cancel drops the function, so it isn't called
        // afterwards.
        callbackRegistration = lua->CallbackLifetime().Register([this] { Cancel(); });
    }
    Begin();
}

void SharePic::Cancel() {
    // Removing the timer may release the last other owner, so the object holds on to itself until
    // the end of the call.
    const auto self = shared_from_this();
    finished = true;
    saveComHandler = nullptr;
    if (const auto timer = std::exchange(timerInfo, {}).lock()) TimerManager::RemoveHandler(timer);
    callbackRegistration.Dispose();
}

bool SharePic::IsCompletePng(const std::string& path) {
    constexpr auto Signature = "\x89PNG\r\n\x1A\n"sv;
    // A PNG closes with an empty IEND chunk, which a half-written file still lacks. The literal
    // starts with zero bytes, so it needs the sv suffix to keep its length.
    constexpr auto LastChunk = "\0\0\0\0IEND\xAE\x42\x60\x82"sv;
    if (!Files::Exists(path)) return false;
    const Bytes file = Files::Read(path);
    return AsText(file).starts_with(Signature) && AsText(file).ends_with(LastChunk);
}

void SharePic::Begin() {
    try {
        Files::CreateFolder(Application::PersistentDataPath());
        // A random name keeps an earlier picture from being taken for this one.
        const std::string name = "Torvane-Share-" + ToHex(RandomBytes(16)) + ".png";
        savePath = Files::Combine(Application::PersistentDataPath(), name);
        startedAt = Time::RealtimeSinceStartup();
        // Mobile platforms get the bare name, others the full path; PollCapture looks for the file
        // at savePath either way.
        ScreenCapture::CaptureScreenshot(Application::IsMobilePlatform() ? name : savePath);
        timerInfo = TimerManager::AddHandler([self = shared_from_this()](float) { self->PollCapture(); });
    } catch (const std::exception& error) {
        Log::Warning("Screenshot could not start: " + KindOf(error));
        Finish(std::nullopt);
    }
}

void SharePic::PollCapture() {
    if (finished) return;
    try {
        if (IsCompletePng(savePath)) return Finish(savePath);
    } catch (const IOException&) {
        // Waiting helps with every failure but this one.
        if (access(savePath.c_str(), R_OK) != 0 && errno == EACCES) return Finish(std::nullopt);
    }
    // Checked after the file, so a picture completed just at the deadline still counts.
    if (Time::RealtimeSinceStartup() - startedAt >= CaptureTimeout) {
        Log::Warning("Screenshot timed out");
        Finish(std::nullopt);
    }
}

void SharePic::Finish(std::optional<std::string> path) {
    if (finished) return;
    const auto self = shared_from_this();
    // Copied first, because Cancel clears the member.
    const LuaFunctionHandle handler = saveComHandler;
    Cancel();
    try {
        if (handler) {
            // A script's function also hears of a failure, as an empty path; the other receivers
            // are called only with a picture.
            handler(path);
        } else if (!path) {
            return;
        } else if (shareToflag == "group") {
            Util::CallMethodNoReturn("GroupChat", "CaptureScreenBackFun", *path);
        } else if (Application::Platform() == RuntimePlatform::Android) {
            AndroidManager::SharePic(path);
        } else if (Application::Platform() == RuntimePlatform::IPhone) {
            IOSManager::SharePic(path);
        }
    } catch (const std::exception& error) {
        Log::Warning("Screenshot callback failed: " + KindOf(error));
    }
}

}  // namespace torvane
