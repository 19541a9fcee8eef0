/*
 * Copies packaged resources to their target paths on a worker, from zip entries on Android and
 * from plain files on iOS. Each Start returns through onComplete at once for an empty list;
 * otherwise it gives a platform-specific job to RunOnWorker. The job walks its files through
 * ForEachFile, which queues progress for the main thread, and ends in a log text or an exception.
 * RunOnWorker turns either into one log line and one callback, also on the main thread.
 */
#include "update/first_run/ext_files.h"

#include <fmt/core.h>

#include "base/files.h"
#include "base/log.h"
#include "core/loom.h"
#include "engine/codecs/zip.h"
#include "engine/scene/application.h"
#include "ui/loading.h"

namespace torvane {
namespace {

constexpr size_t FilesPerReport = 10;

void ShowProgress(float progress) { Loading::SetTitleAndProgress("正在释放资源...", progress); }

// On the worker.
void ForEachFile(const ExtFiles& files, const std::function<void(const std::string&, const std::string&)>& copy) {
    for (size_t done = 0; const auto& [source, target] : files) {
        Files::CreateFolder(Files::FolderOf(target));
        copy(source, target);
        // Reports every tenth file and the last: 25 files report at 10, 20 and 25. This spares the
        // main thread a call per file and still ends at 1.
        if (++done % FilesPerReport == 0 || done == files.size()) {
            // The fraction is worked out here and bound by value, so the queued call does not
            // touch the worker's counter or map.
            Loom::QueueOnMainThread(
                std::bind_front(ShowProgress, static_cast<float>(done) / static_cast<float>(files.size())));
        }
    }
}

// Both return what the log says of the work done.
std::string ExtractFromPackage(const std::string& packagePath, const ExtFiles& entries) {
    // The package is opened once and serves all the entries.
    auto package = ZipReader::FromFile(packagePath);
    size_t skippedFiles = 0;
    ForEachFile(entries, [&](const std::string& name, const std::string& target) {
        const ZipReader::Entry* entry = package.Find(name);
        // A name that is absent or is a folder does not fail the job. It is counted as skipped and
        // still advances the progress.
        if (!entry || entry->IsFolder()) {
            ++skippedFiles;
            return;
        }
        Files::File output(target, Files::File::Mode::Truncate);
        package.Read(*entry, entry->size, [&](ByteView piece) { output.Write(piece); });
        output.Close();
    });
    // The first number is the entries asked for, including the skipped ones: 100 with 3 skipped
    // means 97 files written.
    return fmt::format("{}, skipped: {}", entries.size(), skippedFiles);
}

std::string CopyFromBundle(const ExtFiles& files) {
    ForEachFile(files, [](const std::string& source, const std::string& target) {
        Files::Copy(source, target);
        // Comparing lengths after the copy catches a short target. The exception stops the loop,
        // so later files are not copied.
        if (const uint64_t expected = Files::Length(source), actual = Files::Length(target); expected != actual) {
            throw IOException(fmt::format("iOS packaged resource length mismatch: {}, expected {}, actual {}", target,
                                          expected, actual));
        }
    });
    return std::to_string(files.size());
}

// Call it on the main thread, since it shows the zero progress directly. The work itself must keep
// off the interface and report through the queue.
void RunOnWorker(std::string_view platform, std::function<std::string()> work, Action<> onComplete,
                 Action<> onFailure) {
    ShowProgress(0);
    Loom::Initialize();
    Loom::RunAsync([=, onComplete = std::move(onComplete), onFailure = std::move(onFailure)]() mutable {
        bool completed = true;
        std::string outcome;
        // Exceptions from the work are caught on the worker and become the failed outcome, so the
        // completion below is queued in either case.
        try {
            outcome = "completed: " + work();
        } catch (const std::exception& error) {
            completed = false;
            outcome = "failed: " + Describe(error);
        }
        Loom::QueueOnMainThread([=, onComplete = std::move(onComplete), onFailure = std::move(onFailure)] {
            // The outcome is logged before the callback, and exactly one of the two callbacks
            // runs.
            Log::Write(completed ? Log::Level::Info : Log::Level::Error,
                       fmt::format("{} full-package resource extraction {}", platform, outcome));
            completed ? onComplete() : onFailure();
        });
    });
}

}  // namespace

// The entry name starts after "!/": "base.apk!/assets/a/b.txt" gives "assets/a/b.txt". A URL
// without the marker throws.
std::string AndroidExtFiles::ZipEntryName(std::string_view url) {
    const size_t marker = url.find("!/assets/");
    if (marker == url.npos) throw IOException(fmt::format("Invalid Android StreamingAssets URL: {}", url));
    return std::string(url.substr(marker + 2));
}

void AndroidExtFiles::Start(const ExtFiles& extFiles, Action<> onComplete) const {
    if (extFiles.empty()) return onComplete();
    ExtFiles entries;
    // Names are converted before the worker starts, so a malformed URL throws to the caller of
    // Start and does not reach UpdateFaildHandler.
    for (const auto& [url, target] : extFiles) entries[ZipEntryName(url)] = target;
    RunOnWorker("Android", std::bind_front(ExtractFromPackage, Application::DataPath(), std::move(entries)),
                std::move(onComplete), UpdateFaildHandler);
}

void IOSExtFiles::Start(const ExtFiles& extFiles, Action<> onComplete) const {
    if (extFiles.empty()) return onComplete();
    // The sources are used directly as file paths, so no name conversion is needed. The map is
    // copied into the job and need not outlive this call.
    RunOnWorker("iOS", std::bind_front(CopyFromBundle, extFiles), std::move(onComplete), UpdateFaildHandler);
}

}  // namespace torvane
