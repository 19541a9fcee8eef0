/*
 * Turns JSON documents into scene objects, in a template or in the running scene. Builder first
 * creates the tree with its components and queues their members, then SetFields reads the queue,
 * so AddObject or AddChildren must come before SetFields. Both entry points build under a root
 * that a scope guard destroys if an exception ends the work. BuildScene then moves the finished
 * objects out of its stage and wakes them.
 */
#include "engine/bundles/scene_document.h"

#include "base/errors.h"
#include "base/json.h"
#include "base/scope_exit.h"
#include "engine/bundles/json_fields.h"
#include "engine/scene/engine.h"
#include "engine/scene/scene_object.h"

namespace torvane {
namespace {

// The members of a JSON object, except those that are read in another way.
Json Without(const Json& object, std::initializer_list<std::string_view> names) {
    // Passed on as it is, so that ReadFields refuses it with an error that has the place in it.
    if (!object.is_object()) return object;
    Json rest = Json::object();
    for (const auto& member : object.items()) {
        if (std::ranges::find(names, member.key()) == names.end()) rest[member.key()] = member.value();
    }
    return rest;
}

const Json::array_t& Items(const Json& object, const std::string& name, const std::string& place) {
    // Static because a reference to it is returned. Otherwise the reference leads into the
    // document, which must outlive its use.
    static const Json::array_t none;
    const auto member = object.find(name);
    if (member == object.end()) return none;
    if (!member->is_array()) throw InvalidDataException(place + "." + name + ": expected a list");
    return member->get_ref<const Json::array_t&>();
}

// Works in two passes, so that a field may refer to an object that the document names later. Everything is built below
// a template root, where nothing wakes.
class Builder {
public:
    Builder(AssetStore& assets, SceneObject& root)
        : scope{assets, [&root](std::string_view path) -> SceneObject* {
                    // Paths start below the root and leave out its name; "." stands for the root
                    // itself.
                    const Transform* found = path == "." ? &root.GetTransform() : root.GetTransform().Find(path);
                    return found ? &found->GetSceneObject() : nullptr;
                }} {}

    void AddObject(const Json& node, SceneObject& object, const std::string& above) {
        std::string name = object.Name(), tag = object.Tag();
        bool active = true;
        // The parent's layer is the default, so a child without "layer" below an object on layer 5
        // gets 5. This relies on the parent having its layer before its children are added.
        int layer = object.GetTransform().Parent() ? object.GetTransform().Parent()->GetSceneObject().Layer() : 0;
        // The name is looked up ahead of the other fields so that errors can already carry it, as
        // in "Menu/Play.layer". A node that is no object is refused here, before the lookups
        // below.
        ReadFields(Without(node, {"transform", "rect", "components", "children"}), above + NameIn(node, name), scope,
                   [&](Fields& fields) {
                       fields("name", name);
                       fields("tag", tag);
                       fields("active", active);
                       fields("layer", layer);
                   });
        const std::string place = above + name;
        if (layer < 0 || layer > 31) throw InvalidDataException(place + ".layer: expected an integer from 0 to 31");
        object.SetName(name);
        object.SetTag(tag);
        object.SetActive(active);
        object.SetLayer(layer);

        if (node.contains("transform"))
            pending.push_back({&object.GetTransform(), node["transform"], place + ".transform"});
        if (node.contains("rect")) pending.push_back({&object.GetRectTransform(), node["rect"], place + ".rect"});
        for (const Json& component : Items(node, "components", place)) AddComponent(component, object, place);
        AddChildren(Items(node, "children", place), object, place + "/");
    }

    void AddChildren(const Json::array_t& nodes, SceneObject& parent, const std::string& above) {
        for (const Json& node : nodes)
            AddObject(node, SceneObject::Create("SceneObject", &parent.GetTransform()), above);
    }

    // Call once, after the whole tree stands. "enabled" is read here for every queued entry, so no
    // Describe has to list it, and it is true when absent.
    void SetFields() {
        for (const auto& [component, members, place] : pending) {
            ReadFields(members, place, scope, [&](Fields& fields) {
                bool enabled = true;
                fields("enabled", enabled);
                component->SetEnabled(enabled);
                component->Describe(fields);
            });
        }
    }

private:
    // Keeps its own copy of the members, while the component belongs to its object.
    struct Pending {
        Component* component;
        Json members;
        std::string place;
    };

    static std::string NameIn(const Json& node, const std::string& otherwise) {
        const auto name = node.find("name");
        return name != node.end() && name->is_string() ? name->get<std::string>() : otherwise;
    }

    void AddComponent(const Json& node, SceneObject& object, const std::string& place) {
        const auto name = node.find("type");
        if (name == node.end() || !name->is_string()) throw InvalidDataException(place + ": a component has no type");
        const std::string typeName = *name;
        const ComponentType* type = Slot<ComponentCatalog>().Find(typeName);
        if (!type) throw InvalidDataException(place + ": there is no component '" + typeName + "'");
        // "type" is taken out because the component's description does not ask for it, and
        // ReadFields would refuse it as an unknown field.
        pending.push_back({&object.AddComponent(*type), Without(node, {"type"}), place + "." + typeName});
    }

    DocumentScope scope;
    std::vector<Pending> pending;
};

}  // namespace

SceneObject& BuildTemplate(const Json& document, const std::string& name, AssetStore& assets) {
    SceneObject* unfinished = &SceneObject::CreateTemplate(name);
    const ScopeExit discard([&] { DestroyImmediate(unfinished); });
    Builder builder(assets, *unfinished);
    builder.AddObject(document, *unfinished, "");
    builder.SetFields();
    // The exchange happens before the guard runs, so the guard finds null and the finished root
    // goes to the caller.
    return *std::exchange(unfinished, nullptr);
}

void BuildScene(const Json& document, AssetStore& assets) {
    SceneObject& stage = SceneObject::CreateTemplate("scene");
    // Also runs on success, when the stage has been emptied and only the stage itself goes.
    const ScopeExit discard([&] { DestroyImmediate(&stage); });
    // Describes no fields at all, so a member other than "objects" is an error, and so is a
    // document that is not an object.
    ReadFields(Without(document, {"objects"}), "scene", {assets}, [](Fields&) {});
    Builder builder(assets, stage);
    builder.AddChildren(Items(document, "objects", "scene"), stage, "");
    builder.SetFields();

    // Each is in the scene before the first wakes.
    std::vector<SceneObject*> waking;
    while (stage.GetTransform().ChildCount() > 0) {
        // Index 0 each time, as the child leaves the stage at the end of the round and the next
        // one moves up.
        SceneObject& root = stage.GetTransform().GetChild(0).GetSceneObject();
        // Remembers what the document wanted, then switches the object off so that it does not
        // wake on leaving the stage. With A and C active and B not, only A and C are switched on
        // again below, in that order.
        if (root.ActiveSelf()) waking.push_back(&root);
        root.SetActive(false);
        root.GetTransform().SetParent(nullptr, false);
    }
    for (SceneObject* root : waking) root->SetActive(true);
}

}  // namespace torvane
