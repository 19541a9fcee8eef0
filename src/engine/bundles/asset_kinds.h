// Which files become which assets.
#pragma once

#include <memory>
#include <span>
#include <string_view>
#include <typeinfo>

#include "engine/bundles/asset_store.h"

namespace torvane {

struct AssetKind {
    std::string_view extension;
    const std::type_info* type;
    // `store` is where the file's references to other assets start from.
    std::shared_ptr<Asset> (*decode)(Bytes file, AssetStore& store);
};

std::span<const AssetKind> AssetKinds();

// What a document names as "builtin:Quad" or "builtin:Cube"; otherwise null.
std::shared_ptr<Asset> BuiltinAsset(std::string_view reference, const std::type_info& type);

}  // namespace torvane
