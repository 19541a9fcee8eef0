// The packaged resources as assets. A name is a path below resources/ without its extension, as in "pk/0". Main thread
// only.
#pragma once

#include <memory>
#include <string_view>

#include "engine/bundles/asset_store.h"
#include "engine/scene/routine.h"

namespace torvane::Resources {

AssetStore& Store();

// Null when there is none.
template <class T>
std::shared_ptr<T> Load(std::string_view name) {
    return Store().LoadAsset<T>(name);
}

// Adds the objects of a packaged scene to the running one. InvalidDataException when it is missing or faulty.
void LoadScene(std::string_view name);

// Frees the assets of every bundle, and the packaged ones, that nothing uses. They are decoded again when asked for.
std::shared_ptr<AsyncOperation> UnloadUnusedAssets();

}  // namespace torvane::Resources
