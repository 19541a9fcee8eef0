#pragma once

#include <string>

namespace torvane {

// Has the desktop open the URL, without waiting for it. No shell sees the URL. One that does not begin with a scheme,
// or a desktop that cannot be asked, gives a warning in the log. Main thread only.
void OpenInBrowser(const std::string& url);

}  // namespace torvane
