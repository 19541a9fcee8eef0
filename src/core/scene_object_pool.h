#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/scene_object.h"

namespace torvane {

// Copies of one template that wait, inactive, under a root. The scene owns them, and one that is destroyed while it
// waits is passed over. Main thread only.
class SceneObjectPool {
public:
    // Objects beyond `maxSize` are redundant: they are handed out first, and can be destroyed apart from the rest.
    SceneObjectPool(std::string poolName, SceneObject& poolObjectTemplate, uint32_t maxSize, Transform* poolRoot);

    // A waiting object, activated, or else a new copy of the template.
    SceneObject& GetObject();
    // Takes the object back, unless `poolname` names another pool.
    void RecycleObject(std::string_view poolname, SceneObject* sceneObject);
    void AddObjectToPool(SceneObject* sceneObject);

    void DestroyRedundantObjects();
    void DestroyAllObjects();

private:
    using Stack = std::vector<Ref<SceneObject>>;

    uint32_t maxSize;
    std::string poolName;
    Ref<Transform> poolRoot;
    Ref<SceneObject> poolObjectTemplate;
    Stack availableObjStack;
    Stack redundantObjStack;
};

}  // namespace torvane
