/*
 * Puts a whole subtree on a named layer, or gives its renderers one sorting order.
 */
#include "table/layers.h"

#include "base/errors.h"
#include "engine/render/graphics.h"
#include "engine/render/renderer.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"

namespace torvane {

int Layers::NameToLayer(std::string_view name) { return LayerMask::NameToLayer(name); }

void Layers::ChangeLayer(Transform& root, std::string_view name) {
    // Resolved before the loop, so that an unknown name throws with no object changed.
    const int layer = NameToLayer(name);
    if (layer < 0) throw ArgumentException("There is no layer named " + std::string(name));
    for (Transform* transform : root.GetSceneObject().GetComponentsInChildren<Transform>())
        transform->GetSceneObject().SetLayer(layer);
}

void ParticalDepth::Describe(Fields& fields) { fields("order", order); }

void ParticalDepth::OnEnable() {
    // Renderers that are added later keep their own order until the component is enabled again.
    for (Renderer* renderer : GetSceneObject().GetComponentsInChildren<Renderer>()) renderer->sortingOrder = order;
}

}  // namespace torvane
