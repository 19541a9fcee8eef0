// Where the Android layer's code is to be found.
#pragma once

#include <string_view>

#include "engine/scene/application.h"

namespace torvane::AndroidLayer {

inline constexpr std::string_view PloxaCall = "com.brindlecor.app2.PloxaCall";
inline constexpr std::string_view Keyboardplugin = "com.brindlecor.app2.Keyboardplugin";
inline constexpr std::string_view NativeEditBox = "com.brindlecor.app2.NativeEditBox";
inline constexpr std::string_view SharetraceWrapper = "com.brindlecor.app2.SharetraceWrapper";
inline constexpr std::string_view ImagePicker = "com.quorpadle.velmorastix.imagepicker.SafeImagePickerActivity";

inline bool IsPresent() { return Application::Platform() == RuntimePlatform::Android; }

}  // namespace torvane::AndroidLayer
