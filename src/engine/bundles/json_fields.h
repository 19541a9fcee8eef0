#pragma once

#include <functional>
#include <string>

#include "base/json_fwd.h"
#include "engine/bundles/asset_store.h"
#include "engine/scene/fields.h"

namespace torvane {

// Where a document's references lead.
struct DocumentScope {
    AssetStore& assets;
    // The document's own object at a path, or null.
    std::function<SceneObject*(std::string_view path)> findObject;
};

// Sets the fields that `describe` lists from the members of a JSON object; a field without a member stays as it is.
// A member of the wrong shape, or one that is no field, is an InvalidDataException that names it below `place`.
void ReadFields(const Json& object, const std::string& place, const DocumentScope& scope,
                const std::function<void(Fields&)>& describe);

}  // namespace torvane
