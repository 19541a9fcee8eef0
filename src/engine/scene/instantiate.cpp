/*
 * Copies a scene object with its components and children. Cloner first rebuilds the whole
 * structure and notes which copy stands for which original, then a Tape carries the field values
 * across, pair by pair. The order matters: a link can point anywhere in the copied tree, so it can
 * be redirected only once all the counterparts exist.
 */
#include <unordered_map>
#include <variant>

#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

using Counterparts = std::unordered_map<const Object*, Object*>;

// Records the values of one component's fields, then plays them into another of the same class, which asks for them in
// the same order.
class Tape final : public Fields {
public:
    explicit Tape(const Counterparts& counterparts) : counterparts(counterparts) {}

    // Describe runs twice, first reading from the original and then writing to the copy. Fields
    // are matched by position alone; their names are ignored.
    void Copy(Component& from, Component& to) {
        values.clear();
        recording = true;
        from.Describe(*this);
        recording = false;
        position = 0;
        to.Describe(*this);
    }

private:
    template <class T>
    void Pass(T& value) {
        if (recording) {
            values.emplace_back(std::in_place_type<T>, value);
        } else {
            // If the second Describe asks for another type or for more values than were recorded,
            // `get` or `at` throws, and Clone discards the copy.
            value = std::get<T>(values.at(position++));
        }
    }

    bool Enter(std::string_view) override { return true; }
    void EnterItem(size_t) override {}
    void Leave() override {}
    void Flag(bool& value) override { Pass(value); }
    void Integer(int64_t& value, int64_t, int64_t) override { Pass(value); }
    void Text(std::string& value) override { Pass(value); }
    void Choice(size_t& index, std::span<const std::string_view>) override { Pass(index); }
    void Numbers(std::span<float> numbers) override {
        for (float& number : numbers) Pass(number);
    }
    void Colour(Color& value) override { Pass(value); }
    void Rotation(Quaternion& value) override { Pass(value); }
    void ListLength(size_t& length) override { Pass(length); }
    // Copies the shared pointer, so both components use the same asset.
    void AssetLink(std::shared_ptr<Asset>& asset, const std::type_info&) override { Pass(asset); }
    void Link(Object*& target, const ComponentType*) override {
        Pass(target);
        if (recording) return;
        // A link from an object to its own child becomes a link to the child's copy. A target
        // outside the copied tree is not found and stays as it was, and so does null.
        if (const auto inside = counterparts.find(target); inside != counterparts.end()) target = inside->second;
    }

    const Counterparts& counterparts;
    std::vector<
        std::variant<bool, int64_t, size_t, float, std::string, Color, Quaternion, Object*, std::shared_ptr<Asset>>>
        values;
    size_t position = 0;
    bool recording = true;
};

}  // namespace

class Cloner {
public:
    // The copy is built deactivated and outside the hierarchy, so that nothing wakes half made, and so that an object
    // can be copied into one of its own descendants.
    SceneObject& Clone(SceneObject& original, Transform* parent) {
        SceneObject& copy = SceneObject::Create(original.Name());
        copy.SetActive(false);
        try {
            CopyStructure(original, copy);
            Tape tape(counterparts);
            for (const auto& [from, to] : components) tape.Copy(*from, *to);
            // Attached only after CopyStructure has walked the children. With a parent inside the
            // original, an earlier attachment would put the copy among those children and the walk
            // would run into it.
            copy.GetTransform().SetParent(parent, false);
        } catch (const std::exception&) {
            // Takes down the half-made copy with the children created so far, then lets the error
            // go on to the caller.
            DestroyImmediate(&copy);
            throw;
        }
        // Last of all, when the values and the parent are in place. An original that is itself
        // inactive gives an inactive copy.
        copy.SetActive(original.ActiveSelf());
        return copy;
    }

private:
    void CopyStructure(SceneObject& from, SceneObject& to) {
        counterparts[&from] = &to;
        to.tag = from.tag;
        to.layer = from.layer;
        if (from.transform->AsRect()) to.transform->MakeRect();
        Pair(*from.transform, *to.transform);

        for (const auto& component : from.components) {
            if (!component->type || component->IsDestroyed()) continue;
            Component& added = Counterpart(*component->type, to);
            added.enabled = component->enabled;
            Pair(*component, added);
        }
        for (Transform* child : from.transform->Children()) {
            SceneObject& below = SceneObject::Create(child->Name(), to.transform);
            below.SetActive(child->GetSceneObject().ActiveSelf());
            CopyStructure(child->GetSceneObject(), below);
        }
    }

    // A component that another one attached for its own use is taken over, not doubled.
    Component& Counterpart(const ComponentType& type, SceneObject& to) {
        // Suppose adding A to the copy also attaches a B. When the loop reaches the original's B,
        // the B already there is unclaimed and is returned. A second B in the original finds that
        // one claimed and gets a new component.
        for (const auto& existing : to.components) {
            if (existing->type == &type && !counterparts.contains(existing.get())) return *existing;
        }
        return to.AddComponent(type);
    }

    void Pair(Component& from, Component& to) {
        counterparts[&from] = &to;
        // Entering the copy as a key marks it as claimed, which is what Counterpart checks.
        counterparts[&to] = &to;
        components.emplace_back(&from, &to);
    }

    Counterparts counterparts;
    // Parents come before their children, and each object's transform before its other components.
    std::vector<std::pair<Component*, Component*>> components;
};

SceneObject& Instantiate(SceneObject& original, Transform* parent) { return Cloner().Clone(original, parent); }

}  // namespace torvane
