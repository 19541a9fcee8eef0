#pragma once

#include <vector>

#include "binding/lua_value.h"
#include "engine/canvas/events.h"

namespace torvane {

class ScrollView;

// Makes the horizontal scroll view on its object a pager, which snaps to the page nearest the release. Each child of
// the content is a page, as wide as the pager; pages count from 0.
class PageView final : public Component, public DragReceiver {
public:
    Action<int> OnPageChanged;
    LuaFunctionHandle OnChangeHanlder;  // (index), after `OnPageChanged`
    // By default the scroll view's.
    Ref<RectTransform> content;
    // A snap takes 1 / `smooting` seconds.
    float smooting = 4;
    // A release is judged as if the drag had gone on by so many times its length.
    float sensitivity = 0;
    // Its children are the pages' toggles.
    Ref<Transform> toggleList;

    // Sizes the content and counts the pages. It runs at the start; call it again when the pages change.
    void ReSetPage();
    // Jumps to the page, if there is one of that index.
    void PageTo(int index);
    // Switches that page's toggle on.
    void GetIndex(int index);

    void OnBeginDrag(const EventData& event) override;
    void OnEndDrag(const EventData& event) override;
    void Describe(Fields& fields) override;

private:
    void Start() override { ReSetPage(); }
    void Update() override;
    void OnDisable() override { isDrag = false; }
    ScrollView& View() const;
    void Turn(int index);

    float targethorizontal = 0;
    bool isDrag = false;
    std::vector<float> posList;
    int currentPageIndex = -1;
    bool stopMove = true;
    float startTime = 0;
    float startDragHorizontal = 0;
};

}  // namespace torvane
