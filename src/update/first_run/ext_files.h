// Copying packaged files out of the app on a worker thread. The calls, the progress on the loading panel and the
// outcome are all on the main thread.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "base/action.h"

namespace torvane {

// From a file's address in the package to its path on the device.
using ExtFiles = std::map<std::string, std::string>;

// Android's package is a ZIP archive. An entry that it lacks is counted and skipped.
struct AndroidExtFiles {
    // The entry that an address of `Util::AppContentPath` names. IOException for any other address.
    static std::string ZipEntryName(std::string_view url);

    void Start(const ExtFiles& extFiles, Action<> onComplete) const;

    Action<> UpdateFaildHandler;
};

// An iOS bundle is a folder.
struct IOSExtFiles {
    void Start(const ExtFiles& extFiles, Action<> onComplete) const;

    Action<> UpdateFaildHandler;
};

}  // namespace torvane
