// Scenes and templates, from JSON; docs/bundles.md has the format. A faulty document is an InvalidDataException that
// names the object and the field, and leaves nothing behind.
#pragma once

#include <string>

#include "base/json_fwd.h"

namespace torvane {

class AssetStore;
class SceneObject;

// `name` is the root's, unless the document gives it one.
SceneObject& BuildTemplate(const Json& document, const std::string& name, AssetStore& assets);

// Adds the document's objects to the scene. They wake in their order, once all of them stand.
void BuildScene(const Json& document, AssetStore& assets);

}  // namespace torvane
