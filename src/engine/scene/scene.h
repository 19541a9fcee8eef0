// The owner of the scene objects, and the passes over their components. Only the sources of this folder include it.
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/scene/scene_object.h"

namespace torvane {

class Scene {
public:
    SceneObject& Add(std::unique_ptr<SceneObject> object);
    void Enlist(Component& component);

    void StartComponents();
    void FixedUpdate();
    void Update();
    void LateUpdate();

    void NotifyPause(bool paused);
    void NotifyFocus(bool focused);
    void NotifyQuit();

    void DestroyAt(Object& object, double gameTime);
    // Takes over a destroyed object, whose memory must last until the frame ends.
    void Bury(std::unique_ptr<Object> object) { graveyard.push_back(std::move(object)); }
    void Bury(SceneObject& object);
    void EndFrame(double gameTime);
    void DestroyAll();

    SiblingList roots;
    SiblingList templateRoots;

private:
    using List = std::vector<Ref<Component>>;
    struct Doomed {
        Ref<Object> object;
        double gameTime;
    };

    static void RunPass(List& list, void (Component::*step)(), bool Component::* wanted);
    void Broadcast(const std::function<void(Component&)>& notice);

    std::unordered_map<const SceneObject*, std::unique_ptr<SceneObject>> objects;
    List unstarted, fixedUpdating, updating, lateUpdating;  // each in the order of attachment
    std::vector<Doomed> doomed;
    std::vector<std::unique_ptr<Object>> graveyard;
};

}  // namespace torvane
