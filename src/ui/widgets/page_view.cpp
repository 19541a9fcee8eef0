/*
 * Works in the scroll view's normalized position. `ReSetPage` fills `posList` with one position
 * for each page; the end of a drag picks the nearest as the target, and `Update` moves there frame
 * by frame. Jumps and releases both go through `Turn`, which tells the handlers and then sets the
 * toggle.
 */
#include "ui/widgets/page_view.h"

#include <algorithm>
#include <cmath>

#include "binding/marshal.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/toggle.h"
#include "engine/scene/clock.h"
#include "engine/scene/fields.h"

namespace torvane {

ScrollView& PageView::View() const {
    auto* view = GetComponent<ScrollView>();
    if (!view || !view->Content()) {
        throw InvalidOperationException("The pager '" + Name() + "' needs a scroll view with a content");
    }
    return *view;
}

void PageView::ReSetPage() {
    RectTransform& pages = *View().Content();
    RectTransform& sized = content ? *content : pages;
    const Vector2 page = GetRectTransform().GetRect().Size();
    sized.SetSize({page.x * static_cast<float>(sized.ChildCount()), page.y});

    // What can be scrolled is the content less the page in view. Three pages of 400 hide 800,
    // which gives 0, 0.5 and 1; a single page hides nothing and gets 0 instead of a division by
    // zero.
    const float hidden = pages.GetRect().width - page.x;
    posList.clear();
    for (int i = 0; i < pages.ChildCount(); ++i)
        posList.push_back(hidden > 0 ? static_cast<float>(i) * page.x / hidden : 0);
}

void PageView::PageTo(int index) {
    if (index < 0 || index >= std::ssize(posList)) return;
    View().SetHorizontalNormalizedPosition(posList[index]);
    Turn(index);
}

void PageView::GetIndex(int index) {
    if (!toggleList || index < 0 || index >= toggleList->ChildCount()) return;
    if (auto* toggle = toggleList->GetChild(index).GetComponent<Toggle>()) toggle->SetIsOn(true);
}

void PageView::Turn(int index) {
    // The index is stored before the handlers run, so a handler that turns to this same page does
    // not set them off again.
    if (std::exchange(currentPageIndex, index) != index) {
        OnPageChanged(index);
        OnChangeHanlder(index);
    }
    // A handler may have turned the page again.
    GetIndex(currentPageIndex);
}

void PageView::OnBeginDrag(const EventData&) {
    startDragHorizontal = View().HorizontalNormalizedPosition();
    isDrag = true;
}

void PageView::OnEndDrag(const EventData&) {
    isDrag = false;
    if (posList.empty()) return;
    const float released = View().HorizontalNormalizedPosition();
    // With pages at 0, 0.5 and 1, a drag from 0 to 0.2 goes back to 0. A sensitivity of 1 judges
    // it at 0.4, which leads to 0.5.
    const float judged = std::clamp(released + (released - startDragHorizontal) * sensitivity, 0.0f, 1.0f);
    const auto nearest = std::ranges::min_element(posList, {}, [&](float page) { return std::abs(page - judged); });

    // The snap is set up first, so that it happens whatever the handlers do.
    targethorizontal = *nearest;
    startTime = 0;
    stopMove = false;
    Turn(static_cast<int>(nearest - posList.begin()));
}

void PageView::Update() {
    if (isDrag || stopMove) return;
    startTime += Time::DeltaTime();
    const float share = std::clamp(startTime * smooting, 0.0f, 1.0f);
    // The share reaches 1 in the last frame, which still moves the view and so lands exactly on
    // the target.
    stopMove = share >= 1;
    ScrollView& view = View();
    view.SetHorizontalNormalizedPosition(std::lerp(view.HorizontalNormalizedPosition(), targethorizontal, share));
}

void PageView::Describe(Fields& fields) {
    fields("content", content);
    fields("smooting", smooting);
    fields("sensitivity", sensitivity);
    fields("toggleList", toggleList);
}

}  // namespace torvane
