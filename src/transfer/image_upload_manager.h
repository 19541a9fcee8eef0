#pragma once

#include <string>

#include "binding/lua_value.h"

namespace torvane {

struct ImageUpload {
    static constexpr int DefaultTimeoutSeconds = 90;

    std::string serverUrl;
    std::string localPath;
    std::string toFileName;
    LuaFunctionHandle completeHandler;
    LuaFunctionHandle progressHandler;  // gets a number from 0 to 1
    LuaFunctionHandle errorHandler;
    std::string parm;
    int timeout = DefaultTimeoutSeconds;  // of a multipart upload; 0 or less sets no limit
};

// Image uploads with progress, by the protocol that their URL speaks. Each runs on a scene object "UpLoadFile" of its
// own, and ends silently if that is destroyed. Main thread only.
class ImageUploadManager {
public:
    // A name that ends in "t" is a thumbnail's, whose file may still be in the making for this long.
    static constexpr double LegacyThumbnailReadyTimeoutSeconds = 3;
    static constexpr double UploadNoProgressTimeoutSeconds = 10;

    static ImageUploadManager& Instance();

    // Calls exactly one of `completeHandler(parm)` and, after logging the reason, `errorHandler(parm)`.
    void UploadFile(ImageUpload upload) const;
};

}  // namespace torvane
