/*
 * Shows a long list through a small pool of cells that is reused line by line. `InitData` and
 * `UpdateData` check the set-up and call `Rebuild`, which sizes the content, fills the pool and
 * binds cells to entries; `Update` then compares the scroll position with `m_PrevPos` and has
 * `MoveLine` carry lines from one end of the pool to the other. `m_CurrentIndex` is the pool's
 * first line and `m_PrevPos` its place, so the two change together. The page, and a template
 * unless the list is empty, must be set before `InitData`. Scripts run inside `Bind`, which stops
 * once `revision` has moved on.
 */
#include "ui/widgets/loop_scroller.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "binding/marshal.h"
#include "engine/canvas/button.h"
#include "engine/canvas/scroll_view.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Far more than a screen shows: a pool of this size comes from a mistaken page.
constexpr int MaxCells = 10000;
// A jump across more lines goes on in the next frames, so that a list of any claimed length cannot stall one.
constexpr int MaxLinesPerFrame = 10000;

// Clamps first, since converting a double beyond the int range is undefined: 2.9 gives 2, and 1e12
// gives 2147483647.
int Truncate(double value) {
    return static_cast<int>(
        std::clamp<double>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int Product(Vector2 sides) { return Truncate(static_cast<double>(Truncate(sides.x)) * Truncate(sides.y)); }

void Discard(const Ref<UILoopItem>& cell) {
    if (!cell) return;
    SceneObject& object = cell->GetSceneObject();
    object.SetActive(false);
    Destroy(&object);
}

}  // namespace

void UILoopItem::setCallFunc(LuaFunctionHandle show, LuaFunctionHandle click) {
    m_callFunshow = std::move(show);
    m_callFunclick = std::move(click);
}

void UILoopItem::UpdateItem(int index, SceneObject* item) {
    // Set before the call, so that the script already finds the new index in the cell.
    _idx = index;
    _item = item;
    m_callFunshow(index, item);
}

void UILoopItem::UpdateDatas(int idx, const LuaValues& list) {
    _idx = idx;
    if (idx < 0 || idx >= std::ssize(list)) return;
    const LuaValue& entry = list[idx];
    // Values without an identity are shown again each time.
    if (entry.Identity() && entry.Identity() == _dataobj.Identity()) return;
    _dataobj = entry;
    m_callFunshow(idx, _item.Get());
}

void UILoopItem::Start() {
    for (int position = 0; position < std::ssize(clickList); ++position) {
        SceneObject* object = clickList[position].Get();
        if (!object) continue;
        const bool made = !object->GetComponent<Button>();
        // Null children are skipped without renumbering the others. The first click may destroy
        // the cell, so `self` is tested again before the second.
        object->GetOrAddComponent<Button>().onClick += [self = Ref(this), position, made] {
            if (self && made) self->Click(position, true);
            if (self) self->Click(position, false);
        };
    }
}

void UILoopItem::Click(int position, bool withCell) const {
    // `_idx` is read at the click, so a reused cell reports the entry it shows now.
    withCell ? m_callFunclick(position, _idx, _item.Get()) : m_callFunclick(position, _idx);
}

void UILoopItem::Describe(Fields& fields) { fields("clickList", clickList); }

void UILoopScroller::Awake() {
    SetDirection(direction);
    if (m_Cell) m_Cell->GetSceneObject().SetActive(false);
}

void UILoopScroller::SetDirection(Direction value) {
    direction = value;
    if (auto* view = GetSceneObject().GetComponentInParent<ScrollView>()) {
        view->SetHorizontal(!IsVertical());
        view->SetVertical(IsVertical());
    }
}

void UILoopScroller::SetCell(RectTransform* cell) {
    ++revision;
    m_Cell = cell;
    if (cell) cell->GetSceneObject().SetActive(false);
    // The pool is emptied before the first cell is discarded, so that a script running meanwhile
    // finds no dying cells in it. Until the next `InitData` or `UpdateData`, `CanRecycle` then
    // keeps `Update` from moving lines.
    std::ranges::for_each(std::exchange(m_InstantiateItems, {}), Discard);
}

void UILoopScroller::InitData(int datalength, LuaFunctionHandle showItemBack, LuaFunctionHandle clickCallback,
                              LuaFunctionHandle requestServer) {
    Check(datalength);
    m_showItemBack = std::move(showItemBack);
    m_clickCallback = std::move(clickCallback);
    m_requestServer = std::move(requestServer);
    for (const auto& cell : m_InstantiateItems) {
        if (cell) cell->setCallFunc(m_showItemBack, m_clickCallback);
    }
    Rebuild(datalength, entryCount > 0);
}

void UILoopScroller::UpdateData(int datalength, bool refush) {
    Check(datalength);
    if (refush) {
        // These and the content's position have to return to 0 together, or the next `Update`
        // would see a jump and move lines.
        m_PrevPos = m_CurrentIndex = 0;
        Content().SetAnchoredPosition({0, 0});
        if (auto* view = GetSceneObject().GetComponentInParent<ScrollView>()) view->StopMovement();
    }
    Rebuild(datalength, true);
}

void UILoopScroller::HideAllList() {
    for (const auto& cell : std::vector(m_InstantiateItems)) {
        if (cell) cell->GetSceneObject().SetActive(false);
    }
}

Vector2 UILoopScroller::CellRect() const { return m_interval + (m_Cell ? m_Cell->GetRect().Size() : Vector2(100)); }

float UILoopScroller::DirectionPos() const { return Content().AnchoredPosition()[IsVertical() ? 1 : 0]; }

// What `InstantiateSize` is, or would now become.
Vector2 UILoopScroller::PoolSize() const {
    // Once stored, the size no longer follows `SetPage` or `SetBufferNo`. A vertical page of 5
    // rows and 3 columns with 2 buffer lines gives 7 x 3, so 21 cells.
    if (m_InstantiateSize != Vector2(0)) return m_InstantiateSize;
    return m_Page + (IsVertical() ? Vector2(m_BufferNo, 0) : Vector2(0, m_BufferNo));
}

// `PoolSize` alone stores nothing, which lets `Check` test a size without fixing it.
Vector2 UILoopScroller::InstantiateSize() { return m_InstantiateSize = PoolSize(); }

int UILoopScroller::InstantiateCount() { return Product(InstantiateSize()); }
int UILoopScroller::PageCount() const { return Product(m_Page); }
int UILoopScroller::PageScale() const { return Truncate(IsVertical() ? m_Page.y : m_Page.x); }
int UILoopScroller::VisibleLines() const { return Truncate(IsVertical() ? m_Page.x : m_Page.y); }

int UILoopScroller::TotalLines(int entries) const {
    if (PageScale() < 1) throw InvalidOperationException("A line of the list needs at least one cell: call SetPage");
    // Rounds up: 10 entries at 3 a line make 4 lines. The sum is 64 bits wide, as it could pass
    // the int range.
    return static_cast<int>((int64_t{entries} + PageScale() - 1) / PageScale());
}

float UILoopScroller::MaxPrevPos() const {
    return static_cast<float>(int64_t{TotalLines(entryCount)} - VisibleLines()) * CellScale();
}

RectTransform& UILoopScroller::Content() const {
    if (m_Rect) return *m_Rect;
    Transform* found = GetTransform().Find("Viewport/Content");
    if (!found) throw InvalidOperationException("The list '" + Name() + "' has no child Viewport/Content");
    return *(m_Rect = found->MakeRect());
}

Vector2 UILoopScroller::PlaceOf(int64_t entry) const {
    const Vector2 lineAndPlace(entry / PageScale(), entry % PageScale());
    const Vector2 steps =
        IsVertical() ? Vector2(lineAndPlace.y, -lineAndPlace.x) : Vector2(lineAndPlace.x, -lineAndPlace.y);
    return m_oneoff + steps * CellRect();
}

void UILoopScroller::Check(int entries) const {
    // These two are called only for the exceptions they raise.
    TotalLines(entries);
    Content();
    if (entries > 0 && !m_Cell)
        throw InvalidOperationException("The list '" + Name() + "' has no template: call SetCell");
    // Each copy would hold all the copies before it.
    if (m_Cell && Content().IsChildOf(*m_Cell))
        throw InvalidOperationException("The list '" + Name() + "' lies inside its own template");
    if (std::min(entries, Product(PoolSize())) > MaxCells)
        throw InvalidOperationException("The list '" + Name() + "' has too many cells on a page");
}

void UILoopScroller::Rebuild(int entries, bool rebind) {
    const uint32_t own = ++revision;
    entryCount = std::max(entries, 0);
    const int lines = TotalLines(entryCount);
    const Vector2 length = 2.0f * m_oneoff + static_cast<float>(lines) * CellRect();
    Content().SetSizeDelta(IsVertical() ? Vector2(0, length.y) : Vector2(length.x, 0));

    // A list that has shrunk must not keep its pool beyond the last entry, from where no scrolling would bring it back.
    const bool allPooled = InstantiateCount() >= entryCount;
    const int furthest = allPooled ? 0 : std::max(lines - std::max(VisibleLines(), 0), 0);
    if (m_CurrentIndex > furthest) {
        m_CurrentIndex = furthest;
        m_PrevPos = -static_cast<double>(furthest) * CellScale();
    }

    auto& pool = m_InstantiateItems;
    std::erase_if(pool, [](const auto& cell) { return !cell; });
    // With no entries this is 0, so `AddCell` does not run without the template that `Check` asks
    // for.
    const auto wanted = static_cast<size_t>(allPooled ? entryCount : std::max(InstantiateCount(), 0));
    for (; allPooled && pool.size() > wanted; pool.pop_back()) Discard(pool.back());
    const size_t kept = pool.size();
    while (pool.size() < wanted) AddCell();

    Bind(kept, pool.size());
    // If a script called from the first `Bind` has remade or dropped the pool, this pass is out of
    // date.
    if (rebind && revision == own) Bind(0, pool.size());
}

// The cell is added hidden, so that no script runs before the pool is whole.
void UILoopScroller::AddCell() {
    m_Cell->GetSceneObject().SetActive(false);
    SceneObject& object = Instantiate(m_Cell->GetSceneObject(), &Content());
    object.SetName("item" + std::to_string(m_InstantiateItems.size()));
    RectTransform& rect = object.GetRectTransform();
    // Anchors and pivot at the upper left make `PlaceOf` an offset from the content's upper left
    // corner.
    rect.SetAnchorMin({0, 1});
    rect.SetAnchorMax({0, 1});
    rect.SetPivot({0, 1});
    rect.SetSizeDelta(m_Cell->GetRect().Size());
    auto& cell = object.GetOrAddComponent<UILoopItem>();
    cell.setCallFunc(m_showItemBack, m_clickCallback);
    m_InstantiateItems.emplace_back(cell);
}

// Places and shows the cells at these positions of the pool. One failing handler does not leave the others stale: its
// error is raised at the end.
void UILoopScroller::Bind(size_t first, size_t end) {
    const uint32_t own = revision;
    std::exception_ptr failure;
    for (size_t position = first; position < end && revision == own && !IsDestroyed() && PageScale() > 0; ++position) {
        UILoopItem* cell = m_InstantiateItems[position].Get();
        if (!cell) continue;
        // With 10 entries at 3 a line and `m_CurrentIndex` 2, position 3 shows entry 9, the last,
        // and positions 4 and 5 are hidden.
        const int64_t entry = int64_t{m_CurrentIndex} * PageScale() + static_cast<int64_t>(position);
        cell->GetRectTransform().SetAnchoredPosition(PlaceOf(entry));
        cell->GetSceneObject().SetActive(entry < entryCount);
        if (entry >= entryCount || cell->IsDestroyed()) continue;
        try {
            cell->Data(entry);
            cell->UpdateItem(static_cast<int>(entry), &cell->GetSceneObject());
        } catch (const std::exception&) {
            if (!failure) failure = std::current_exception();
        }
    }
    if (failure) std::rethrow_exception(failure);
}

bool UILoopScroller::CanRecycle() const {
    // With `m_Rect` set, `Content` returns at once in `Update`, without the search that can throw.
    // `MoveLine` needs at least one full line in the pool to rotate by.
    return IsActiveAndEnabled() && m_Rect && entryCount > 0 && entryCount > PageCount() && PageScale() >= 1 &&
           std::ssize(m_InstantiateItems) >= PageScale();
}

void UILoopScroller::MoveLine(int step) {
    auto& pool = m_InstantiateItems;
    const int count = PageScale();
    m_CurrentIndex += step;
    // Such steps can add up to a hair off 0, which is why `Update` rounds `m_PrevPos` on the way
    // back.
    m_PrevPos -= static_cast<double>(step) * CellScale();
    // In a pool of 21 cells at 3 a line, a step forward takes the first three to the end and binds
    // positions 18 to 20; a step back takes the last three to the front and binds 0 to 2.
    // `m_CurrentIndex` is changed before that, as `Bind` derives the entries from it.
    std::rotate(pool.begin(), step > 0 ? pool.begin() + count : pool.end() - count, pool.end());
    const size_t first = step > 0 ? pool.size() - count : 0;
    Bind(first, first + count);
}

void UILoopScroller::Update() {
    // How far the list is scrolled past the pool's first line, negative going forward. With lines
    // of 50, a scroll of 120 moves one line and takes the lead from -120 to -70; the line comes
    // back once the scroll falls below 100, where the lead rises above -50.
    const auto lead = [this] { return scale() * DirectionPos() - m_PrevPos; };
    int allowance = MaxLinesPerFrame;
    const auto mayMove = [&] { return CanRecycle() && allowance-- > 0; };
    while (mayMove() && lead() < -2.0 * CellScale()) {
        if (static_cast<float>(m_PrevPos) <= -MaxPrevPos()) return;
        MoveLine(1);
        // A script run by `MoveLine` may have destroyed the list.
        if (!IsDestroyed() && int64_t{entryCount} - m_BufferNo - VisibleLines() < m_CurrentIndex) m_requestServer();
    }
    while (mayMove() && lead() > -CellScale() && std::nearbyint(m_PrevPos) < 0 && m_CurrentIndex > 0) MoveLine(-1);
}

void UILoopScroller::Describe(Fields& fields) {
    fields("m_Cell", m_Cell);
    fields("m_Page", m_Page);
    fields("direction", direction, {"Horizontal", "Vertical"});
    fields("m_BufferNo", m_BufferNo);
    fields("m_interval", m_interval);
    fields("m_oneoff", m_oneoff);
}

}  // namespace torvane
