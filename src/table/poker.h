#pragma once

#include <memory>

#include "base/action.h"
#include "binding/lua_value.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/image.h"

namespace torvane {

enum class FlipMode { RightToLeft, LeftToRight, TopToBottom, BottomToTop };

// A card that the player peels open from one of its edges, made of UI images alone. docs/table.md shows the screen that
// it needs. While it is peeled, the back and the flap with the face are both cut at the fold by a mask; on release the
// card springs back or turns over, and then its numbers fade in.
class Poker final : public Component {
public:
    // Called once, when the numbers have faded in.
    LuaFunctionHandle onLuaFinishHandler;
    Ref<Canvas> canvas;
    // The card's area, which must lie at its parent's origin. All points here are in its space.
    Ref<RectTransform> PokerPanel;
    std::shared_ptr<Sprite> background;
    std::shared_ptr<Sprite> pokerBack;
    Color imgcolor{1, 1, 1, 0};  // of the numbers
    Ref<SceneObject> pokerFace;
    bool interactable = true;
    bool enableShadowEffect = true;  // kept for the scripts
    Ref<Image> ClippingPlane;        // the mask on the side of the fold that stays down
    Ref<Image> NextPageClip;         // the mask on the other side
    Ref<Image> Shadow;
    Ref<Image> Left;       // the back, while the card is peeled
    Ref<Image> Right;      // the flap
    Ref<Image> RightNext;  // the back, while the card lies flat
    Action<> OnFlip;
    Ref<Image> Num1, Num2;

    Vector3 EndBottomLeft() const { return edges.left; }
    Vector3 EndBottomRight() const { return edges.right; }
    float Height() const { return PokerPanel->GetRect().height; }

    // Lays a new card face down, whatever was going on. A failure is logged.
    void Reset();
    // Releases the card and freezes it as it then is.
    void StopCorout();

    // For the hot spots on the card's edges.
    void OnMouseDragRightPage() { BeginPeel(FlipMode::RightToLeft); }
    void OnMouseDragLeftPage() { BeginPeel(FlipMode::LeftToRight); }
    void OnMouseDragTopPage() { BeginPeel(FlipMode::TopToBottom); }
    void OnMouseDragBottomPage() { BeginPeel(FlipMode::BottomToTop); }
    void OnMouseRelease();

    // The steps of a peel, which scripts may also drive themselves.
    Vector3 transformPoint(Vector3 screenPoint) const;
    void DragPageToPoint(Vector3 point);
    void UpdatePoker();
    void UpdateBookRTLToPoint(Vector3 point) { Fold(FlipMode::RightToLeft, point); }
    void UpdateBookLTRToPoint(Vector3 point) { Fold(FlipMode::LeftToRight, point); }
    void UpdateBookTTBToPoint(Vector3 point) { Fold(FlipMode::TopToBottom, point); }
    void UpdateBookBTTToPoint(Vector3 point) { Fold(FlipMode::BottomToTop, point); }
    void ReleasePage();
    void TweenForward();
    void TweenBack();
    Routine TweenTo(Vector3 to, float duration, Action<> onFinish);
    // Fades the numbers in, and then calls `onLuaFinishHandler`.
    Routine Countdown();

    void Describe(Fields& fields) override;

private:
    // The middle of each edge, and of the card.
    struct Edges {
        Vector3 right, left, top, bottom, middle;
    };
    struct Layout {
        Vector2 clippingPlane, flap, nextPageClip;
    };

    void Awake() override;
    void Update() override;
    void OnDisable() override;

    void Initialize();
    void EndReveal();
    void BeginPeel(FlipMode direction);
    Vector3 FoldPoint(FlipMode direction, Vector3 point) const;
    Layout LayoutOf(FlipMode direction) const;
    void Fold(FlipMode direction, Vector3 point);
    void ReturnToPanel(std::initializer_list<Ref<Image>> pages) const;
    void ShowFaceOn(const Image& page) const;
    void StartTween(Vector3 to, Action<> onFinish);
    void Flip();
    void PaintNumbers() const;

    Edges edges;
    Vector3 c;  // the fold point: where the lifted edge is
    Vector3 f;  // the follow point, which chases the pointer
    bool pageDragging = false;
    FlipMode mode = FlipMode::RightToLeft;
    RoutineHandle currentCoroutine;
    RoutineHandle fade;
    bool revealing = false;  // from the start of a peel until the card is at rest again
};

}  // namespace torvane
