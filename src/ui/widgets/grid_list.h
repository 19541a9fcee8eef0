// A vertical grid over a list of data. In each frame the cells of a small pool go to the entries that lie in the
// window.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "base/action.h"
#include "binding/lua_value.h"
#include "engine/scene/scene_object.h"

namespace torvane {

// Where an entry lies in the content, whose upper left corner is the origin.
struct DynamicRect {
    Rect mRect;
    int Index = 0;
};

class DynamicInfinityItem : public Component {
public:
    using Handler = Action<DynamicInfinityItem*>;

    // The list only hands this one on; the cell's own code raises it.
    Handler OnSelectHandler;
    Handler OnUpdateDataHandler;

    // The cell is shown while it has a rectangle.
    const std::optional<DynamicRect>& DRect() const { return mDRect; }
    void SetDRect(std::optional<DynamicRect> value);
    // Nil is ignored.
    void SetData(LuaValue data);
    const LuaValue& GetData() const { return mData; }

private:
    virtual void OnRenderer() {}

    std::optional<DynamicRect> mDRect;
    LuaValue mData;
};

// A cell that leaves all of its filling to the data callback.
class ItemRender final : public DynamicInfinityItem {};

// Belongs on the content, a child of the scroll view. The template is anchored to the upper left, with its pivot at its
// lower left corner. Whatever needs the grid raises InvalidOperationException unless there are columns and the rows
// have a height.
class DynamicInfinityListRenderer final : public Component {
public:
    Vector2 CellSize;
    Vector2 SpacingSize;
    int ColumnCount = 0;
    Ref<SceneObject> RenderGO;

    // Builds the pool, once.
    void InitRendererList(DynamicInfinityItem::Handler onSelect, DynamicInfinityItem::Handler onUpdateData);

    // `datas` is a sequence. It is read now and at each refresh, and the next frame fills the cells anew.
    void SetDataProvider(LuaValue datas);
    const LuaValue& GetDataProvider() const { return mDataProviders; }
    void RefreshDataProvider();

    // Scrolls, within `delay` seconds, until the entry's row is at the top or the list ends. The index counts from 0.
    void LocateRenderItemAtTarget(const LuaValue& target, float delay);
    void LocateRenderItemAtIndex(int index, float delay);

    float GetBlockSizeX() const { return CellSize.x + SpacingSize.x; }
    float GetBlockSizeY() const { return CellSize.y + SpacingSize.y; }

    void Describe(Fields& fields) override;

private:
    void Update() override {
        if (mHasInited) UpdateRender();
    }
    void UpdateRender();
    void CheckGrid() const;
    DynamicRect RectOf(int index) const;
    void Resize(int count);
    void FindVisible();
    Routine Move(Vector2 target, float delay);

    int mRendererCount = 0;
    Vector2 mMaskSize;
    std::vector<Ref<DynamicInfinityItem>> mList_items;
    int rectCount = 0;
    LuaValue mDataProviders;
    LuaValues entries;
    bool mHasInited = false;
    RoutineHandle m_Coroutine;

    std::vector<int> visible;  // rising; a member only so that a frame allocates nothing
    // Goes up with new data, which tells the frame's work that a handler has overtaken it.
    uint32_t revision = 0;
};

}  // namespace torvane
