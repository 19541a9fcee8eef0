// The components by which scripts hear and steer drags. A handler that is not set is passed over.
#pragma once

#include <map>
#include <string>

#include "binding/lua_value.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/events.h"

namespace torvane {

class Image;
class ScrollView;

struct DragHandlers {
    LuaFunctionHandle OnBeginDragHandler;  // ()
    LuaFunctionHandle OnDragHandler;       // (x, y, z) of the world point under the pointer
    LuaFunctionHandle OnEndDragHandler;    // (x, y) of the pointer on the screen
    LuaFunctionHandle OnDragDropHandler;   // (the object that was dropped on this one)
};

// Moves its object with the pointer.
class UIForDrag final : public Component, public DragHandlers, public DragReceiver, public DropReceiver {
public:
    // Off, it still hears of what is dropped on it.
    bool isCanDrug = true;
    bool selfCanMove = true;
    // For the scripts' own use.
    std::string matching;

    void OnBeginDrag(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void OnEndDrag(const EventData& event) override;
    void OnDrop(const EventData& event) override;
    void Describe(Fields& fields) override;

private:
    void Awake() override { isCanDrug = true; }
};

// The scripts' front of `UIForDrag`. To an object without one it adds one, and a canvas group, by which a script lets
// the pointer through to the drop's target. Its handlers reach the drag component then, and later only through `Set`.
class DragListener final : public Component, public DragHandlers {
public:
    void Set(LuaFunctionHandle DragHandlers::* which, LuaFunctionHandle handler);

    UIForDrag* MyUIForDrag() const { return drag.Get(); }
    CanvasGroup* MyCanvasGroup() const { return canvasGroup.Get(); }

private:
    void Awake() override;

    Ref<UIForDrag> drag;
    Ref<CanvasGroup> canvasGroup;
};

// Shows a copy of its object's image under each pointer that drags it.
class DragComponent final : public Component, public DragReceiver {
public:
    Ref<Canvas> canvas;
    // Whether an icon lies in the plane of what it is dragged over, instead of the canvas's.
    bool dragOnSurfaces = true;

    template <class T>
    static T* FindInParents(const SceneObject* object) {
        return object ? object->GetComponentInParent<T>() : nullptr;
    }

    void OnBeginDrag(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void OnEndDrag(const EventData& event) override;
    void Describe(Fields& fields) override;

private:
    struct Icon {
        Ref<SceneObject> object;
        Ref<RectTransform> plane;
    };

    void OnDisable() override;

    std::map<int, Icon> m_DraggingIcons;  // by pointer
};

// Reports a drag, with its own object as the argument.
class DragHelper : public Component, public DragReceiver {
public:
    LuaFunctionHandle DragBegin;
    LuaFunctionHandle Drag;
    LuaFunctionHandle DragEnd;

    void OnBeginDrag(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void OnEndDrag(const EventData& event) override;
};

// The same inside a scroll view, which goes on scrolling. While it is dragged, its image lets the pointer through.
class GDragEventDispatcher final : public DragHelper {
public:
    void OnBeginDrag(const EventData& event) override;
    void OnDrag(const EventData& event) override;
    void OnEndDrag(const EventData& event) override;

private:
    void Start() override;
    void OnDisable() override;
    void Release(const EventData& event);

    Ref<ScrollView> anotherScrollRect;
    Ref<Image> thisRaycast;
    std::optional<EventData> running;
};

}  // namespace torvane
