#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "binding/lua_value.h"
#include "engine/native/messages.h"
#include "engine/scene/component.h"

namespace torvane {

// The scripts' door to the iOS layer, and the receiver of its messages, on the object "IOSManager". It works on every
// platform: without that layer a call does nothing and gives the empty text. Main thread only.
//
// The many members that only pass a script's call on are rows in ios_calls.cpp.
class IOSManager final : public Component, public NativeMessageReceiver {
public:
    static constexpr std::string_view ObjectName = "IOSManager";

    bool Receive(std::string_view member, const std::string& text) override;
    static std::vector<std::string_view> MessageNames();

    static void SharePic(const std::optional<std::string>& filePath);
    static void ToPcmPlayer(const std::optional<std::string>& path);
    static void ToStopPCM();
    static std::string StringPaste();
    static std::string GetIOSDeviceID();

    // While a picker is open, another request is ignored.
    static void IOSOpenCamera(bool flag, LuaFunctionHandle handler);
    static void IOSOpenAlbum(bool flag, LuaFunctionHandle handler);
    static void GetPhotoBook(LuaFunctionHandle handler);
    static void SetScanfQRCodeHandler(LuaFunctionHandle handler);

    // The two functions hear of every fix and every address from now on.
    static void StartLocation(LuaFunctionHandle getLongLat, LuaFunctionHandle getAdr);
    // The last coordinates reported; "0,0" before the first.
    static std::string GetLongLat();

    // `callback` gets whether the picture was saved, and a status: "SAVED", "BUSY", "INVALID_IMAGE", "UNSUPPORTED" or
    // one of the iOS layer's own.
    static void SaveImageToAlbum(const std::optional<std::string>& path, LuaFunctionHandle callback);
};

}  // namespace torvane
