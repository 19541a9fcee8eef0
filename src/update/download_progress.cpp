/*
 * Turns the state of a plan's transfers into the title and fraction shown to the player. A
 * transfer enters through BeginRequest, its owner updates the entry as bytes arrive, and
 * EndRequest removes it, while CompleteFile and the packed counter carry the logical bytes that
 * have outlived their request. UpdateDownloadProgress sums these sources, caps the sum, holds it
 * at the highest value reported so far and passes the physical byte count on to the speed
 * estimate.
 */
#include "update/download_progress.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "engine/web/web_request.h"

namespace torvane::DirectHotUpdateManager {
namespace {

constexpr double DownloadSpeedSampleIntervalSeconds = 0.5;
constexpr float DownloadSpeedSmoothingFactor = 0.25f;
constexpr float Megabyte = 1 << 20;

// An empty whole counts as finished, which also avoids a division by zero.
double Share(uint64_t part, uint64_t whole) {
    return whole == 0 ? 1 : static_cast<double>(part) / static_cast<double>(whole);
}

}  // namespace

// Scales physical bytes to logical ones when the two lengths differ. With 100 of 400 physical
// bytes present and a logical length of 1000, the result is 250. An unknown physical length gives
// no ratio, so the bytes count one for one, up to the logical length.
uint64_t ActiveRequest::GetLogicalReceivedBytes() const {
    const uint64_t present = BaseBytes + ReceivedBytes;
    if (PhysicalLength == 0 || PhysicalLength == LogicalLength) return std::min(LogicalLength, present);
    if (present >= PhysicalLength) return LogicalLength;
    return static_cast<uint64_t>(Share(present, PhysicalLength) * static_cast<double>(LogicalLength));
}

DownloadProgress::DownloadProgress(std::span<const ResourceFile> missing)
    : lanes(std::make_shared<RequestLanes>(MaxConcurrentDownloads)),
      totalFiles(missing.size()),
      totalBytes(TotalLength(missing)) {}

// The iterator stays valid while other entries come and go, because a list never moves its nodes.
DownloadProgress::Entry DownloadProgress::BeginRequest(ActiveRequest request) {
    return activeRequests.insert(activeRequests.end(), request);
}

void DownloadProgress::EndRequest(Entry entry) {
    // Keeps the received bytes in the running total before the entry goes, so the speed sample
    // sees no drop. BaseBytes are left out, since this plan's request did not transfer them.
    transferredBytes += entry->ReceivedBytes;
    activeRequests.erase(entry);
}

void DownloadProgress::CompleteFile(const ResourceFile& file) {
    ++completedFiles;
    completedBytes += file.Length;
}

DownloadProgress::Report DownloadProgress::UpdateDownloadProgress(double now, size_t activeDownloads) {
    uint64_t logical = completedBytes + packedProgressBytes;
    uint64_t transferred = transferredBytes;
    for (const ActiveRequest& request : activeRequests) {
        logical += request.GetLogicalReceivedBytes();
        transferred += request.ReceivedBytes;
    }
    const bool workRemains = completedFiles < totalFiles;
    // While a file is outstanding the sum stops one byte short of the total, even if all bytes
    // have arrived. The test for a zero total keeps the unsigned subtraction from wrapping.
    logical = std::min(logical, workRemains && totalBytes > 0 ? totalBytes - 1 : totalBytes);
    // Logical bytes can dip, for instance between EndRequest and CompleteFile; the maximum hides
    // that from the player.
    const uint64_t shown = highestReportedLogicalBytes = std::max(highestReportedLogicalBytes, logical);
    // When all the files are empty there are no bytes to measure, so the share is taken from the
    // file count.
    const double share = totalBytes > 0 ? Share(shown, totalBytes) : Share(completedFiles, totalFiles);

    // A share of 0.37 falls in bucket 3. The initial -1 makes the first report log as well.
    if (const int bucket = static_cast<int>(share * 10); bucket != lastLoggedProgressBucket) {
        lastLoggedProgressBucket = bucket;
        Log::Info(fmt::format("[HotUpdateProgress] logical={}/{}, completed={}/{}, active={}, transferred={}.", shown,
                              totalBytes, completedFiles, totalFiles, activeDownloads, transferred));
    }
    // One byte short of a large total would still round to 100.0.
    const double percent = std::min(share * 100, workRemains ? 99.9 : 100);
    return {fmt::format("更新 {:.1f}%  {:.1f}/{:.1f}MB  {}/{}  {}", percent, static_cast<float>(shown) / Megabyte,
                        static_cast<float>(totalBytes) / Megabyte, completedFiles, totalFiles,
                        FormatDownloadSpeed(UpdateDownloadSpeed(now, transferred))),
            static_cast<float>(share)};
}

// The first call only sets a baseline and returns 0. Calls within half a second of the last sample
// return the old speed and leave the sample alone, so the interval keeps growing.
float DownloadProgress::UpdateDownloadSpeed(double now, uint64_t downloadedBytes) {
    if (hasSpeedSample) {
        const double elapsed = now - speedSampleTime;
        if (elapsed < DownloadSpeedSampleIntervalSeconds) return displayedBytesPerSecond;
        const auto instant = static_cast<float>(static_cast<double>(downloadedBytes - speedSampleBytes) / elapsed);
        // A quarter of the new reading is blended in: 1000 shown and 2000 measured give 1250. From
        // zero the reading is taken whole, so the display need not climb slowly.
        displayedBytesPerSecond = displayedBytesPerSecond > 0
                                      ? std::lerp(displayedBytesPerSecond, instant, DownloadSpeedSmoothingFactor)
                                      : instant;
    }
    hasSpeedSample = true;
    speedSampleBytes = downloadedBytes;
    speedSampleTime = now;
    return displayedBytesPerSecond;
}

std::string FormatDownloadSpeed(float bytesPerSecond) {
    return bytesPerSecond >= Megabyte ? fmt::format("{:.1f}MB/s", bytesPerSecond / Megabyte)
                                      : fmt::format("{:.0f}KB/s", bytesPerSecond / 1024);
}

}  // namespace torvane::DirectHotUpdateManager
