#include "update/first_run/update_manager.h"

#include <fmt/core.h>

#include <future>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "core/loom.h"
#include "core/util_codes.h"
#include "core/util_files.h"
#include "engine/codecs/zip.h"
#include "engine/scene/engine.h"
#include "engine/scene/preferences.h"
#include "lua/module_snapshot.h"
#include "ui/tips.h"
#include "update/first_run/ext_files.h"
#include "update/hot_update.h"
#include "update/mirror.h"

namespace torvane::UpdateManager {
namespace {

using DirectHotUpdateManager::GetLocalPath;
using IndexedLuaSourceSnapshot::IndexFileName;
using IndexedLuaSourceSnapshot::MaxIndexBytes;

constexpr std::string_view PackageContentVersion = "12";
constexpr int PackageIndexLoadTimeoutSeconds = 30;

struct Completion {
    Action<> handler;
};

std::string OutFile() { return GetLocalPath("version.txt"); }

bool ExtractAgain(std::string_view reason) {
    Log::Warning(fmt::format("{}; packaged resources will be extracted again.", reason));
    return false;
}

bool IsMarkerCurrent() {
    const auto target = DirectHotUpdateManager::TryGetRuntimeResourceTarget(Application::Platform());
    if (!target) return true;
    const std::string marker = GetLocalPath(DirectHotUpdateManager::AssetBundleTargetMarkerFileName);
    if (!Files::Exists(marker)) return ExtractAgain("AssetBundle target marker is missing");
    const std::string found(Trim(Files::ReadText(marker)));
    return found == target->expectedTarget ||
           ExtractAgain(
               fmt::format("AssetBundle target marker mismatch. Expected {}, found {}", target->expectedTarget, found));
}

bool IsLocalCopyUsable() {
    if (!IsMarkerCurrent()) return false;
    return (Files::Exists(GetLocalPath("StreamingAssets")) && Files::Exists(GetLocalPath("lua/Logic/Game.lua"))) ||
           ExtractAgain("Packaged resource mirror is incomplete");
}

void ShowFailureTip() { UpdateTip::TipNet("释放文件出错，请检查磁盘空间！！！", &Application::Quit); }

void Complete() {
    const bool recorded = Log::Guard([] {
        if (!IsLocalCopyUsable()) {
            throw IOException("Packaged resource extraction completed without a usable local resource mirror.");
        }
        Files::Replace(OutFile(), PackageContentVersion);
    });
    recorded ? UpdateCompleteHandler()() : ShowFailureTip();
}

// On a worker. `package` is the archive that holds the index, or "" when `url` is a plain path.
Bytes ReadPackagedIndex(const std::string& package, const std::string& url) {
    if (package.empty()) return Files::Read(url, MaxIndexBytes);
    auto archive = ZipReader::FromFile(package);
    const auto* entry = archive.Find(AndroidExtFiles::ZipEntryName(url));
    if (!entry) throw IOException("the package holds no index");
    return archive.Read(*entry, MaxIndexBytes);
}

Task<Bytes> LoadPackagedIndex() {
    const std::string url = Util::AppContentPath() + std::string(IndexFileName);
    if (Application::Platform() == RuntimePlatform::IPhone) co_return Files::Read(url, MaxIndexBytes);

    Log::Info("[Startup] Android packaged files.txt load started: " + url);
    const std::string package = Application::Platform() == RuntimePlatform::Android ? Application::DataPath() : "";
    const auto load = std::make_shared<std::packaged_task<Bytes()>>(std::bind_front(ReadPackagedIndex, package, url));
    auto index = load->get_future();
    Loom::RunAsync([load] { (*load)(); });

    const double startedAt = Time::RealtimeSinceStartup();
    while (index.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
        if (Time::RealtimeSinceStartup() - startedAt >= PackageIndexLoadTimeoutSeconds) {
            throw IOException(fmt::format("Android packaged files.txt load timed out after {} seconds.",
                                          PackageIndexLoadTimeoutSeconds));
        }
        co_await NextFrame();
    }
    try {
        Bytes bytes = index.get();
        Log::Info(fmt::format("[Startup] Android packaged files.txt load completed in {:.2f}s.",
                              Time::RealtimeSinceStartup() - startedAt));
        co_return bytes;
    } catch (const std::exception& error) {
        throw IOException(fmt::format("Android packaged files.txt load failed: {}", error.what()));
    }
}

// The index has two lines of header, and then "path|MD5" for each file.
ExtFiles FilesToCopy(std::string_view index) {
    ExtFiles extFiles;
    const auto fileList = SplitLines(index);
    for (size_t line = 2; line < fileList.size(); ++line) {
        if (IsBlank(fileList[line])) continue;
        const auto fields = Split(fileList[line], "|");
        const auto target = Files::Inside(Util::DataPath(), fields[0]);
        if (!target || fields.size() < 2)
            throw InvalidDataException(fmt::format("Invalid files.txt entry at line {}", line + 1));
        if (!Files::Exists(*target) || Util::md5file(*target) != Trim(fields[1])) {
            extFiles[Util::AppContentPath() + std::string(fields[0])] = *target;
        }
    }
    return extFiles;
}

Routine Extract() {
    ExtFiles extFiles;
    try {
        Log::Info("outFile：" + GetLocalPath(IndexFileName));
        const Bytes index = co_await LoadPackagedIndex();
        Files::Replace(GetLocalPath(IndexFileName), index);
        Log::Info("==================OnUpdateModeFileListCreateComplete exec:0");
        extFiles = FilesToCopy(AsText(index));
    } catch (const std::exception& error) {
        Log::Error(fmt::format("[Startup] {}", error.what()));
        co_return ShowFailureTip();
    }
    Log::Info(fmt::format("==================extFiles.Count:{}", extFiles.size()));
    if (extFiles.empty()) Log::Info("无需释放");
    if (Application::Platform() == RuntimePlatform::Android) {
        AndroidExtFiles{ShowFailureTip}.Start(extFiles, Complete);
    } else {
        IOSExtFiles{ShowFailureTip}.Start(extFiles, Complete);
    }
}

}  // namespace

Action<>& UpdateCompleteHandler() { return Slot<Completion>().handler; }

void Start() {
    for (const char* key : {"gameversion", "IOSVersion", "gameChannel"}) Preferences::SetString(key, "2");
    if (Util::ReadFile(OutFile()) == PackageContentVersion && IsLocalCopyUsable()) return UpdateCompleteHandler()();
    if (Loom* loom = Loom::Current()) loom->StartRoutine(Extract());
}

}  // namespace torvane::UpdateManager
