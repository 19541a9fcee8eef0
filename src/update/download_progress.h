// What the player is told while files arrive. Main thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <span>
#include <string>

#include "update/manifest.h"

namespace torvane {
class RequestLanes;
}

namespace torvane::DirectHotUpdateManager {

// Transfers of one plan in flight at once, files and packs alike.
inline constexpr size_t MaxConcurrentDownloads = 8;

// A transfer in flight. Its physical bytes are those of the file or pack being fetched; its logical bytes are those of
// the missing files that it stands for.
struct ActiveRequest {
    uint64_t BaseBytes = 0;  // on disk before the request began
    uint64_t ReceivedBytes = 0;
    uint64_t PhysicalLength = 0;  // 0 while it is unknown
    uint64_t LogicalLength = 0;

    uint64_t GetLogicalReceivedBytes() const;
};

// The progress of one plan, in logical bytes. It never goes back, and reaches its end only with the last file.
class DownloadProgress {
public:
    using Entry = std::list<ActiveRequest>::iterator;

    struct Report {
        std::string title;
        float progress;
    };

    explicit DownloadProgress(std::span<const ResourceFile> missing);

    // The transfer keeps its entry up to date between the two calls.
    Entry BeginRequest(ActiveRequest request);
    void EndRequest(Entry entry);

    // Files that have arrived in a pack count as progress until they are taken out of it.
    void AddPacked(uint64_t bytes) { packedProgressBytes += bytes; }
    void RemovePacked(uint64_t bytes) { packedProgressBytes -= bytes; }
    void CompleteFile(const ResourceFile& file);

    size_t TotalFiles() const { return totalFiles; }
    // What every transfer of the plan runs in, so that no more than `MaxConcurrentDownloads` are in flight however many
    // are sent ahead.
    const std::shared_ptr<RequestLanes>& Lanes() const { return lanes; }

    // `now` is in real seconds. Each new tenth of the way is logged, with `activeDownloads`.
    Report UpdateDownloadProgress(double now, size_t activeDownloads);

private:
    float UpdateDownloadSpeed(double now, uint64_t downloadedBytes);

    std::list<ActiveRequest> activeRequests;
    const std::shared_ptr<RequestLanes> lanes;
    const size_t totalFiles;
    const uint64_t totalBytes;
    size_t completedFiles = 0;
    uint64_t completedBytes = 0;
    uint64_t packedProgressBytes = 0;
    uint64_t transferredBytes = 0;
    uint64_t highestReportedLogicalBytes = 0;
    int lastLoggedProgressBucket = -1;

    bool hasSpeedSample = false;
    uint64_t speedSampleBytes = 0;
    double speedSampleTime = 0;
    float displayedBytesPerSecond = 0;
};

std::string FormatDownloadSpeed(float bytesPerSecond);

}  // namespace torvane::DirectHotUpdateManager
