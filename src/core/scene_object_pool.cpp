/*
 * Reuses scene objects through two stacks: `availableObjStack` holds up to `maxSize` returned
 * objects and `redundantObjStack` takes the overflow.
 */
#include "core/scene_object_pool.h"

#include <fmt/core.h>

#include <utility>

#include "base/log.h"

namespace torvane {

SceneObjectPool::SceneObjectPool(std::string poolName, SceneObject& poolObjectTemplate, uint32_t maxSize,
                                 Transform* poolRoot)
    : maxSize(maxSize), poolName(std::move(poolName)), poolRoot(poolRoot), poolObjectTemplate(poolObjectTemplate) {}

// Takes from the overflow first, so that it shrinks before the regular stock. Objects destroyed
// while pooled leave null references, which are skipped; when both stacks run out, a new copy is
// made, with no upper limit.
SceneObject& SceneObjectPool::GetObject() {
    for (Stack* stack : {&redundantObjStack, &availableObjStack}) {
        while (!stack->empty()) {
            SceneObject* object = stack->back().Get();
            stack->pop_back();
            if (!object) continue;
            object->SetActive(true);
            return *object;
        }
    }
    return Instantiate(*poolObjectTemplate);
}

void SceneObjectPool::RecycleObject(std::string_view poolname, SceneObject* sceneObject) {
    if (poolname == poolName) {
        AddObjectToPool(sceneObject);
    } else {
        Log::Info(fmt::format("Trying to add object to incorrect pool {0} ", poolName));
    }
}

// With `maxSize` 2, a third returned object goes to the overflow. Nothing checks whether the
// object is already pooled, so callers must return it only once.
void SceneObjectPool::AddObjectToPool(SceneObject* sceneObject) {
    if (!IsAlive(sceneObject)) return;
    sceneObject->SetActive(false);
    sceneObject->GetTransform().SetParent(poolRoot.Get(), false);
    (availableObjStack.size() < maxSize ? availableObjStack : redundantObjStack).push_back(sceneObject);
}

// The stack is emptied before the first `Destroy`, so it never offers an object that is being
// destroyed.
void SceneObjectPool::DestroyRedundantObjects() {
    for (const auto& object : std::exchange(redundantObjStack, {})) Destroy(object.Get());
}

void SceneObjectPool::DestroyAllObjects() {
    DestroyRedundantObjects();
    for (const auto& object : std::exchange(availableObjStack, {})) Destroy(object.Get());
}

}  // namespace torvane
