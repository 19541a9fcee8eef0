// Android's runtime permissions, by their full names. Off Android nothing needs asking: every permission is granted.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace torvane::Permissions {

// Called on a thread of Java's, once for each permission that was asked for. See `Java::Proxy` for what it may hold.
using Answer = std::function<void(const std::string& permission, bool granted)>;

bool IsGranted(std::string_view permission);

// Asks the user and returns at once. JavaException off Android.
void Request(std::vector<std::string> permissions, Answer answer);

}  // namespace torvane::Permissions
