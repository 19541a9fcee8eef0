// The phone itself, whichever kind it is. Main thread only.
#pragma once

#include <optional>
#include <string>

namespace torvane {

// "" on a desktop.
std::string ReadClipboard();

namespace Util {

// The device's identifier; "" on a desktop.
std::optional<std::string> GetMacDress();

}  // namespace Util
}  // namespace torvane
