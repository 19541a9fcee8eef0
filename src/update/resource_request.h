// The requests of the hot update. None follows a redirect, and none keeps more than it expects. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/bytes.h"
#include "engine/scene/routine.h"
#include "update/download_progress.h"
#include "update/manifest.h"

namespace torvane::DirectHotUpdateManager {

// The folder of one release on the server.
struct ReleaseFolder {
    // The query names the manifest, so that no cache answers with another release's file.
    std::string UrlOf(std::string_view relativePath) const;

    std::string url;  // ends in "/"
    std::string manifestHash;
};

struct Reply {
    enum class Outcome {
        Received,
        Failed,        // no connection, a cut, a time-out, or a status other than 2xx
        TooLong,       // stopped as soon as it passed its limit
        Stalled,       // the response began and then nothing came
        RangeIgnored,  // the body does not go on where the file ends
    };

    explicit operator bool() const { return outcome == Outcome::Received; }
    // The error and the status, as warnings about packs give them.
    std::string ErrorWithStatus() const;

    Outcome outcome = Outcome::Received;
    int status = 0;
    std::string error;
    Bytes body;  // of a document
};

// A small document, into memory.
Task<Reply> FetchDocument(std::string url, uint64_t limit);

struct FileOrder {
    std::string url;
    std::string path;
    uint64_t resume = 0;         // the bytes at `path` to go on from
    uint64_t limit = 0;          // the file never grows beyond this
    uint64_t length = 0;         // 0 when only the response can tell
    uint64_t logicalLength = 0;  // what it counts for in the progress
};

// One request straight into a file, which gets only bytes that belong at its end. IOException when it cannot be
// written. The file is closed when this ends, however it ends.
Task<Reply> FetchFile(FileOrder order, DownloadProgress& progress);

}  // namespace torvane::DirectHotUpdateManager
