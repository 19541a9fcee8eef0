#include "engine/scene/scene.h"

#include <algorithm>

#include "base/log.h"

namespace torvane {

SceneObject& Scene::Add(std::unique_ptr<SceneObject> object) {
    SceneObject& added = *object;
    objects.emplace(&added, std::move(object));
    return added;
}

void Scene::Enlist(Component& component) { unstarted.emplace_back(component); }

void Scene::StartComponents() {
    const auto enter = [](List& list, Component& component) {
        const auto attached = [](const Ref<Component>& ref) { return ref.Id().generation; };
        list.emplace(std::ranges::upper_bound(list, component.Id().generation, {}, attached), component);
    };
    // By index: a component that one of these attaches starts in the same pass.
    for (size_t i = 0; i < unstarted.size(); ++i) {
        Component* component = unstarted[i].Get();
        if (!component || !component->running) continue;
        unstarted[i] = nullptr;
        for (List* list : {&fixedUpdating, &updating, &lateUpdating}) enter(*list, *component);
        Log::Guard([&] { component->Start(); });
    }
    std::erase_if(unstarted, [](const Ref<Component>& component) { return !component; });
}

// Only `StartComponents` adds to these lists, so they hold still during a pass.
void Scene::RunPass(List& list, void (Component::*step)(), bool Component::* wanted) {
    std::erase_if(list, [&](const Ref<Component>& entry) {
        Component* component = entry.Get();
        if (component && component->running) Log::Guard([&] { (component->*step)(); });
        return !component || !(component->*wanted);
    });
}

void Scene::FixedUpdate() { RunPass(fixedUpdating, &Component::FixedUpdate, &Component::wantsFixedUpdate); }
void Scene::Update() { RunPass(updating, &Component::Update, &Component::wantsUpdate); }
void Scene::LateUpdate() { RunPass(lateUpdating, &Component::LateUpdate, &Component::wantsLateUpdate); }

void Scene::Broadcast(const std::function<void(Component&)>& notice) {
    std::vector<Component*> listeners;
    for (const auto& [key, object] : objects) {
        for (const auto& component : object->Components()) listeners.push_back(component.get());
    }
    std::ranges::sort(listeners, {}, &Component::GetInstanceID);
    for (Component* component : listeners) {
        if (component->running) Log::Guard([&] { notice(*component); });
    }
}

void Scene::NotifyPause(bool paused) {
    Broadcast([paused](Component& component) { component.OnApplicationPause(paused); });
}

void Scene::NotifyFocus(bool focused) {
    Broadcast([focused](Component& component) { component.OnApplicationFocus(focused); });
}

void Scene::NotifyQuit() {
    Broadcast([](Component& component) { component.OnApplicationQuit(); });
}

void Scene::DestroyAt(Object& object, double gameTime) { doomed.push_back({object, gameTime}); }

void Scene::Bury(SceneObject& object) { Bury(std::move(objects.extract(&object).mapped())); }

void Scene::EndFrame(double gameTime) {
    // By index: destroying one object may doom others, which then go in the same frame.
    for (size_t i = 0; i < doomed.size(); ++i) {
        if (doomed[i].gameTime > gameTime) continue;
        Object* object = std::exchange(doomed[i].object, nullptr).Get();
        Log::Guard([&] { DestroyImmediate(object); });
    }
    std::erase_if(doomed, [](const Doomed& entry) { return !entry.object; });

    // One at a time: a destructor may destroy something else.
    while (!graveyard.empty()) {
        const auto last = std::move(graveyard.back());
        graveyard.pop_back();
    }
}

// The oldest root goes first, and what a callback creates on the way goes after it.
void Scene::DestroyAll() {
    // From a copy, as each one taken from the list would close the hole that the one before left.
    std::vector<Ref<SceneObject>> going;
    while (roots.Size() > 0 || templateRoots.Size() > 0) {
        going.clear();
        for (Transform* root : (roots.Size() > 0 ? roots : templateRoots).View())
            going.emplace_back(root->GetSceneObject());
        for (const Ref<SceneObject>& root : going) DestroyImmediate(root.Get());
    }
    doomed.clear();
    EndFrame(0);
}

}  // namespace torvane
