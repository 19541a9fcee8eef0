#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/action.h"

namespace torvane {

class AssetBundle;
class AssetBundleCreateRequest;
class TimerInfo;

// One asynchronous load of a bundle, polled by a frame timer, and those who wait for it. Main thread only.
class CreateAssetBundleAsync : public std::enable_shared_from_this<CreateAssetBundleAsync> {
public:
    using CacheHandler = std::function<void(const std::string& name, const std::shared_ptr<AssetBundle>& bundle)>;

    // Starts the load. The timer keeps this record until the load has ended; `abCacheHandler` is then told first.
    void Init(const std::string& abName, CacheHandler abCacheHandler);
    // A waiter that is in the list already is not added again. After the end it is called at once.
    void AddCB(const Action<>& onCreateCompleteHandler);
    // Finishes the reading now. The waiters are still called by the next tick.
    std::shared_ptr<AssetBundle> GetAssetBundleSynchronously() const;

private:
    void OnUpdateHandler();

    std::vector<Action<>> cbList;
    std::shared_ptr<AssetBundleCreateRequest> assetBundleCreateRequest;
    std::string assetBundleName;
    std::weak_ptr<TimerInfo> timerInfo;
    CacheHandler assetBundleCacheHandler;
    bool completed = false;
};

// Calls a callback, and logs its failure below `heading`.
void InvokeCallback(const Action<>& callback, const std::string& heading);

}  // namespace torvane
