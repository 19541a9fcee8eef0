/*
 * Carries one background load from its request to its callbacks. Init creates the request and a
 * timer handler; OnUpdateHandler polls until the request is done, then passes on the bundle and
 * calls the waiters. Callbacks run through InvokeCallback, so one that throws a standard exception
 * does not stop the next.
 */
#include "assets/create_asset_bundle_async.h"

#include "base/errors.h"
#include "base/log.h"
#include "core/timer_manager.h"
#include "core/util_files.h"
#include "engine/bundles/asset_bundle.h"

namespace torvane {

void InvokeCallback(const Action<>& callback, const std::string& heading) {
    try {
        callback();
    } catch (const std::exception& error) {
        Log::Error(heading + "\n" + Describe(error));
    }
}

void CreateAssetBundleAsync::Init(const std::string& abName, CacheHandler abCacheHandler) {
    assetBundleName = abName;
    assetBundleCacheHandler = std::move(abCacheHandler);
    completed = false;
    assetBundleCreateRequest = std::make_shared<AssetBundleCreateRequest>(Util::DataPath() + abName);
    // Because of shared_from_this, a std::shared_ptr must already own the record when Init is
    // called.
    timerInfo = TimerManager::AddHandler([self = shared_from_this()](float) { self->OnUpdateHandler(); });
}

void CreateAssetBundleAsync::AddCB(const Action<>& onCreateCompleteHandler) {
    if (!onCreateCompleteHandler || std::ranges::find(cbList, onCreateCompleteHandler) != cbList.end()) return;
    if (completed) {
        InvokeCallback(onCreateCompleteHandler, "Late AssetBundle completion callback failed: " + assetBundleName);
    } else {
        cbList.push_back(onCreateCompleteHandler);
    }
}

std::shared_ptr<AssetBundle> CreateAssetBundleAsync::GetAssetBundleSynchronously() const {
    // Gives null before Init and after the end, when the request has been let go.
    return assetBundleCreateRequest ? assetBundleCreateRequest->GetAssetBundle() : nullptr;
}

void CreateAssetBundleAsync::OnUpdateHandler() {
    if (completed || !assetBundleCreateRequest || !assetBundleCreateRequest->IsDone()) return;
    // Set before the callbacks, so that a waiter added by one of them is called at once and not
    // put in a list already taken.
    completed = true;
    TimerManager::RemoveHandler(timerInfo.lock());

    const auto bundle = std::exchange(assetBundleCreateRequest, nullptr)->GetAssetBundle();
    const auto cache = std::exchange(assetBundleCacheHandler, nullptr);
    // The cache comes first, so that a waiter asking the manager for the bundle finds it there.
    InvokeCallback([&] { cache(assetBundleName, bundle); }, "AssetBundle cache callback failed: " + assetBundleName);
    for (const Action<>& waiter : std::exchange(cbList, {})) {
        InvokeCallback(waiter, "AssetBundle completion callback failed: " + assetBundleName);
    }
}

}  // namespace torvane
