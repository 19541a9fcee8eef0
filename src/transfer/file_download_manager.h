#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace torvane {

template <class T>
using CallBack = std::function<void(T)>;

// Downloads a file to `savePath` + ".temp" and then renames it, so the target is always whole. Each download lives on
// a scene object "DownLoadFile" of its own, and ends silently if that is destroyed. Main thread only.
class FileDownLoadManager {
public:
    // An expected length up to this counts as none.
    static constexpr int32_t SmallFileBytes = 5 * 1024 * 1024;

    FileDownLoadManager();
    static FileDownLoadManager& Instance();

    // Every URL gets "?v=" and this text, which at first is the time, to get past caches.
    void SetVersion(const std::string& version) { _version = "?v=" + version; }

    // Calls exactly one of `complete(savePath)` and `fail(parm)`; after a failure the target is as it was. With an
    // expected length the download must have that length, reports its progress, and goes on from where an earlier one
    // broke off. Any of the callbacks may be empty.
    void DownloadFile(const std::string& serverUrl, const std::string& savePath, CallBack<const std::string&> complete,
                      CallBack<const std::string&> fail, CallBack<float> progress, int32_t fileLength,
                      std::string parm);

private:
    std::string _version;
};

}  // namespace torvane
