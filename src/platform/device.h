// The phone itself, whichever kind it is. Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace torvane {

// In the resource root: who invited the owner of this installation. Once lost, it is not recorded again.
inline constexpr std::string_view ReferralFileName = "regist.txt";

// "" on a desktop.
std::string ReadClipboard();

namespace Util {

// The device's identifier; "" on a desktop.
std::optional<std::string> GetMacDress();

}  // namespace Util
}  // namespace torvane
