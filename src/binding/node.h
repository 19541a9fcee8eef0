// Parameters for members that work on the hierarchy.
#pragma once

#include "binding/marshal.h"
#include "engine/scene/scene_object.h"

namespace torvane {

// A place in the hierarchy, which a script may name by the object, its transform or any of its components.
struct Node {
    Transform& transform;
};

// The same for a member that passes over what is missing: nil, or something that was destroyed.
struct NodeIfAny {
    Transform* transform;
};

template <>
struct Marshal<Node> {
    static constexpr TypeName name{"object or component"};
    static bool Is(lua_State* s, int i) { return Marshal<SceneObject>::Is(s, i) || Marshal<Component>::Is(s, i); }
    static Node Get(lua_State* s, int i) {
        return {Marshal<Component>::Is(s, i) ? Marshal<Component>::Get(s, i).GetTransform()
                                             : Marshal<SceneObject>::Get(s, i).GetTransform()};
    }
};

template <>
struct Marshal<NodeIfAny> : MarshalOrNil<Node> {
    static NodeIfAny Get(lua_State* s, int i) {
        const bool missing = Is(s, i) && !Marshal<Ref<Object>>::Get(s, i);
        return {missing ? nullptr : &Marshal<Node>::Get(s, i).transform};
    }
};

}  // namespace torvane
