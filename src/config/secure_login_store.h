// The scripts' two login records, "history" and "guest", in the device's secure store. Only Android has one: elsewhere
// every read and write fails. Once the store holds a slot's value, the plain copies that older versions kept are
// deleted.
//
// Nothing here raises. A failure is a warning that names the kind of error, and never a value. Main thread only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace torvane::SecureLoginStore {

inline constexpr size_t MaxBytes = 262144;

bool IsSlot(std::string_view slot);

// The slot's value, moved in from the older storage if need be; "" when neither holds one, and nothing on failure.
std::optional<std::string> Read(std::string_view slot);
// False when it is not stored; a value must be UTF-8 of at most MaxBytes.
bool Write(std::string_view slot, std::string_view value);

}  // namespace torvane::SecureLoginStore
