// A list of any length that is shown by a small pool of cells. The list holds no data, only the number of entries: a
// script fills each cell when it is told which entry the cell now shows.
#pragma once

#include <cstdint>
#include <vector>

#include "binding/lua_value.h"
#include "engine/scene/scene_object.h"

namespace torvane {

// On the template, and so on every cell.
class UILoopItem final : public Component {
public:
    // The cell's clickable children. One that is no button is made one when the cell starts.
    std::vector<Ref<SceneObject>> clickList;

    // show(index, cell); click(position in `clickList`, index). A button that the cell made first reports with the cell
    // as a third argument, and then as the others do.
    void setCallFunc(LuaFunctionHandle show, LuaFunctionHandle click);
    int GetIdx() const { return _idx; }
    void Data(LuaValue entry) { _dataobj = std::move(entry); }
    void UpdateItem(int index, SceneObject* item);
    // Shows the list's entry at `idx`, counted from 0, unless it is the very table or object that is shown already.
    void UpdateDatas(int idx, const LuaValues& list);

    void Describe(Fields& fields) override;

private:
    void Start() override;
    void Click(int position, bool withCell) const;

    LuaFunctionHandle m_callFunshow;
    LuaFunctionHandle m_callFunclick;
    LuaValue _dataobj;
    int _idx = 0;
    Ref<SceneObject> _item;
};

// Belongs on or below a scroll view, and keeps its cells in its child "Viewport/Content". As the user scrolls, it moves
// whole lines of cells from one end of the pool to the other. A handler may fail, change the entries or destroy the
// list at any time.
class UILoopScroller final : public Component {
public:
    enum class Direction { Horizontal, Vertical };

    Direction GetDirection() const { return direction; }
    void SetDirection(Direction value);
    // Hides the template, and destroys the cells that were made from the one before.
    void SetCell(RectTransform* cell);
    // Rows and columns that are visible at once.
    void SetPage(int x, int y) { m_Page = {x, y}; }
    // Lines in the pool beyond the visible ones.
    void SetBufferNo(int lines) { m_BufferNo = lines; }
    void SetInterval(float x, float y) { m_interval = {x, y}; }
    // The first cell's place, seen from the content's upper left corner.
    void SetOneoff(float x, float y) { m_oneoff = {x, y}; }

    // Both raise InvalidOperationException, and change nothing, when a line has no cells, a page has absurdly many, or
    // there is no template or no content. `requestServer` is called for each line that is passed near the end. `refush`
    // returns to the start.
    void InitData(int datalength, LuaFunctionHandle showItemBack, LuaFunctionHandle clickCallback,
                  LuaFunctionHandle requestServer);
    void UpdateData(int datalength, bool refush);
    void HideAllList();

    // A cell with its gaps, and its length along the list.
    Vector2 CellRect() const;
    float CellScale() const { return IsVertical() ? CellRect().y : CellRect().x; }
    float DirectionPos() const;
    // The pool's rows and columns. They are fixed when they are first asked for.
    Vector2 InstantiateSize();
    int InstantiateCount();
    int PageCount() const;
    // Cells in a line.
    int PageScale() const;
    float MaxPrevPos() const;
    float scale() const { return IsVertical() ? -1 : 1; }

    void Describe(Fields& fields) override;

private:
    void Awake() override;
    void Update() override;

    bool IsVertical() const { return direction == Direction::Vertical; }
    int VisibleLines() const;
    Vector2 PoolSize() const;
    int TotalLines(int entries) const;
    RectTransform& Content() const;
    Vector2 PlaceOf(int64_t entry) const;
    bool CanRecycle() const;
    void Check(int entries) const;
    void Rebuild(int entries, bool rebind);
    void AddCell();
    void Bind(size_t first, size_t end);
    void MoveLine(int step);

    Ref<RectTransform> m_Cell;
    Vector2 m_Page;
    Direction direction = Direction::Horizontal;
    int m_BufferNo = 0;
    Vector2 m_interval;
    Vector2 m_oneoff;
    // In the order they are shown: the cell at position k shows entry `m_CurrentIndex` x cells in a line + k.
    std::vector<Ref<UILoopItem>> m_InstantiateItems;
    int entryCount = 0;
    LuaFunctionHandle m_showItemBack;
    LuaFunctionHandle m_clickCallback;
    LuaFunctionHandle m_requestServer;
    double m_PrevPos = 0;  // where the pool's first line lies along the list; wide, as it adds up over a long one
    int m_CurrentIndex = 0;
    Vector2 m_InstantiateSize;
    mutable Ref<RectTransform> m_Rect;
    // Goes up when the pool is remade, which tells a loop over the cells that a handler has overtaken it.
    uint32_t revision = 0;
};

}  // namespace torvane
