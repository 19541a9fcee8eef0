/*
 * Scrolls a long grid with a fixed pool of cells. `InitRendererList` measures the parent and makes
 * the pool, `SetDataProvider` reads the entries, resizes the content and frees the cells, and
 * `UpdateRender` then gives free cells to the indices in the window, frame by frame. A cell's
 * rectangle is the mark they share: it names the index the cell holds, and a cell without one is
 * free and hidden. The two set-up calls may come in either order. The `Locate` methods only move
 * the content, and the cells follow in a later update.
 */
#include "ui/widgets/grid_list.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>

#include "binding/marshal.h"
#include "engine/canvas/scroll_view.h"
#include "engine/scene/clock.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Far more than a screen shows: a pool of this size comes from a mistaken cell size.
constexpr double MaxCells = 10000;

}  // namespace

void DynamicInfinityItem::SetDRect(std::optional<DynamicRect> value) {
    mDRect = value;
    GetSceneObject().SetActive(value.has_value());
}

void DynamicInfinityItem::SetData(LuaValue data) {
    if (data.IsNil()) return;
    mData = std::move(data);
    // The handler finds the new data in the cell. It may also destroy the cell, hence the check
    // before `OnRenderer`.
    OnUpdateDataHandler(this);
    if (!IsDestroyed()) OnRenderer();
}

void DynamicInfinityListRenderer::CheckGrid() const {
    if (ColumnCount <= 0) throw InvalidOperationException("ColumnCount must be at least 1");
    // Written as a negation so that NaN fails as well.
    if (!(GetBlockSizeY() > 0)) throw InvalidOperationException("CellSize.y + SpacingSize.y must be more than 0");
}

DynamicRect DynamicInfinityListRenderer::RectOf(int index) const {
    const auto row = static_cast<float>(index / ColumnCount);
    const auto column = static_cast<float>(index % ColumnCount);
    // Rows go down from 0, so y is negative. With 3 columns, cells of 90 x 40 and a spacing of 10,
    // index 4 is in row 1, column 1, and its lower left corner is (100, -90).
    return {{column * GetBlockSizeX(), -row * GetBlockSizeY() - CellSize.y, CellSize.x, CellSize.y}, index};
}

void DynamicInfinityListRenderer::InitRendererList(DynamicInfinityItem::Handler onSelect,
                                                   DynamicInfinityItem::Handler onUpdateData) {
    // A second call is ignored, its handlers included.
    if (mHasInited) return;
    CheckGrid();
    RectTransform& content = GetRectTransform();
    if (!RenderGO || !content.Parent()) throw InvalidOperationException("The grid needs a RenderGO and a parent");
    // Each copy would hold all the copies before it.
    if (content.IsChildOf(RenderGO->GetTransform()))
        throw InvalidOperationException("The grid lies inside its RenderGO");
    mMaskSize = content.Parent()->MakeRect().GetRect().Size();
    // A window that is no whole number of rows high shows a part of one row more.
    const double cells = ColumnCount * (1.0 + std::ceil(std::max(mMaskSize.y, 0.0f) / GetBlockSizeY()));
    // A viewport 200 high with rows of 50 and 3 columns needs 3 * (1 + 4) = 15 cells. The limit is
    // tested on the double, since converting one that is too large for an int is undefined.
    if (cells > MaxCells) throw InvalidOperationException("The grid's cells are too small for its viewport");
    mRendererCount = static_cast<int>(cells);

    for (int i = 0; i < mRendererCount; ++i) {
        SceneObject& object = Instantiate(*RenderGO, &content);
        object.SetLayer(GetSceneObject().Layer());
        auto& cell = object.GetOrAddComponent<DynamicInfinityItem>();
        mList_items.emplace_back(cell);
        cell.SetDRect(RectOf(i));
        cell.OnSelectHandler = onSelect;
        cell.OnUpdateDataHandler = onUpdateData;
        // `SetDRect` has just shown the cell. Until data arrives it stays hidden but keeps its
        // index, so `UpdateRender` does not hand that index out a second time.
        object.SetActive(false);
        RectTransform& rect = object.GetRectTransform();
        rect.SetLocalEulerAngles({0, 0, 0});
        rect.SetLocalScale(Vector3(1));
        rect.SetAnchoredPosition(RectOf(i).mRect.Min());
    }
    Resize(mRendererCount);
    mHasInited = true;
    // Data that was set before the pool existed is applied now, which also frees the cells.
    if (!mDataProviders.IsNil()) RefreshDataProvider();
}

void DynamicInfinityListRenderer::Resize(int count) {
    rectCount = count;
    RectTransform& content = GetRectTransform();
    // 10 entries in 3 columns take 4 rows; an integer division would lose the last, partly filled
    // one.
    const auto height = static_cast<float>(GetBlockSizeY() * std::ceil(static_cast<double>(count) / ColumnCount));
    content.SetSizeDelta({content.SizeDelta().x, height});
    auto* view = content.Parent() ? content.Parent()->GetComponent<ScrollView>() : nullptr;
    if (!view) return;
    view->SetVertical(height > mMaskSize.y);
    // A view that no longer scrolls would never bring a shrunken list back into the window.
    if (!view->Vertical()) content.SetAnchoredPosition({content.AnchoredPosition().x, 0});
}

void DynamicInfinityListRenderer::SetDataProvider(LuaValue datas) {
    CheckGrid();
    entries = datas.As<LuaValues>();
    mDataProviders = std::move(datas);
    ++revision;
    Resize(static_cast<int>(entries.size()));
    // `UpdateRender` skips an index that a cell already holds, so the cells must give theirs up to
    // be filled with the new data.
    for (const auto& cell : mList_items) {
        if (cell) cell->SetDRect(std::nullopt);
    }
}

void DynamicInfinityListRenderer::RefreshDataProvider() {
    if (mDataProviders.IsNil()) throw InvalidOperationException("dataProviders 为空！请先使用SetDataProvider ");
    SetDataProvider(mDataProviders);
}

void DynamicInfinityListRenderer::FindVisible() {
    // The window in the content's coordinates. With the content moved up by 120, a window 200 high
    // spans y from -320 to -120; with rows of 50 and cells 40 high, rows 1 to 7 are then tried and
    // rows 2 to 6 overlap.
    const Rect window{0, -mMaskSize.y - GetRectTransform().AnchoredPosition().y, mMaskSize.x, mMaskSize.y};
    // The rows that arithmetic cannot rule out, and one more on each side for its rounding.
    const auto firstOfRow = [&](double row) {
        // NaN has to be replaced before the cast, as clamping would let it through.
        return static_cast<int>(std::clamp<double>(std::isnan(row) ? 0 : row * ColumnCount, 0, rectCount));
    };
    const int first = firstOfRow(std::floor((-window.Max().y - CellSize.y) / GetBlockSizeY()));
    const int end = firstOfRow(std::ceil(-window.y / GetBlockSizeY()) + 1);
    visible.clear();
    for (int index = first; index < end; ++index) {
        if (RectOf(index).mRect.Overlaps(window)) visible.push_back(index);
    }
}

void DynamicInfinityListRenderer::UpdateRender() {
    CheckGrid();
    FindVisible();
    const uint32_t own = revision;
    // Cells are freed before any is handed out, since the pool has only one row to spare beyond
    // the window's height. The binary search relies on `visible` being in rising order.
    for (const auto& cell : mList_items) {
        if (cell && cell->DRect() && !std::ranges::binary_search(visible, cell->DRect()->Index)) cell->SetDRect({});
    }
    for (const int index : visible) {
        // `SetData` runs a handler that may replace the data, destroy the list or set
        // `ColumnCount` to 0, by which `RectOf` would divide.
        if (revision != own || IsDestroyed() || ColumnCount <= 0) return;
        const auto showsIt = [&](const auto& cell) { return cell && cell->DRect() && cell->DRect()->Index == index; };
        if (std::ranges::any_of(mList_items, showsIt)) continue;
        const auto free = std::ranges::find_if(mList_items, [](const auto& cell) { return cell && !cell->DRect(); });
        if (free == mList_items.end()) throw InvalidOperationException("Error");

        DynamicInfinityItem& cell = **free;
        const DynamicRect place = RectOf(index);
        cell.GetRectTransform().SetAnchoredPosition(place.mRect.Min());
        cell.SetDRect(place);
        // Before any data is set, `rectCount` is the pool's size while `entries` is empty.
        if (index < std::ssize(entries)) cell.SetData(entries[index]);
    }
}

void DynamicInfinityListRenderer::LocateRenderItemAtTarget(const LuaValue& target, float delay) {
    // The first entry that is equal by Lua's raw equality wins. A target that is not found becomes
    // -1, for which the call below throws.
    const auto found = std::ranges::find_if(entries, [&](const LuaValue& entry) { return entry.RawEquals(target); });
    LocateRenderItemAtIndex(found == entries.end() ? -1 : static_cast<int>(found - entries.begin()), delay);
}

void DynamicInfinityListRenderer::LocateRenderItemAtIndex(int index, float delay) {
    const auto count = static_cast<int>(entries.size());
    if (index < 0 || index >= count) throw ArgumentOutOfRangeException("Locate Index Error " + std::to_string(index));
    CheckGrid();
    const int row = std::max(0, std::min(index, count - mRendererCount + 2)) / ColumnCount;
    // Left running, the view's own movement or an earlier `Move` would go on writing the same
    // position.
    if (auto* view = GetSceneObject().GetComponentInParent<ScrollView>()) view->StopMovement();
    m_Coroutine.Stop();
    m_Coroutine =
        StartRoutine(Move({GetRectTransform().AnchoredPosition().x, GetBlockSizeY() * static_cast<float>(row)}, delay));
}

Routine DynamicInfinityListRenderer::Move(Vector2 target, float delay) {
    const Vector2 start = GetRectTransform().AnchoredPosition();
    for (float elapsed = 0;;) {
        co_await WaitForEndOfFrame();
        elapsed += Time::DeltaTime();
        // A `delay` of 0 or less ends here after one frame, before the division.
        if (elapsed >= delay) break;
        GetRectTransform().SetAnchoredPosition(glm::mix(start, target, elapsed / delay));
    }
    GetRectTransform().SetAnchoredPosition(target);
}

void DynamicInfinityListRenderer::Describe(Fields& fields) {
    fields("CellSize", CellSize);
    fields("SpacingSize", SpacingSize);
    fields("ColumnCount", ColumnCount);
    fields("RenderGO", RenderGO);
}

}  // namespace torvane
