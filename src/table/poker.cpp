/*
 * Runs the peel of a card from first touch to faded-in numbers. `BeginPeel` sets the mode and lays
 * out the pages; then `Update` moves the follow point `f` towards the pointer, and `Fold` derives
 * the fold point `c` from it and places masks and pages. On release, `ReleasePage` compares `c`
 * with the edges and springs back or goes on to `Flip`, whose `Countdown` ends in the script's
 * handler. Tweens drive the same `Fold`, so dragging and tweening must not run together. `Reset`
 * makes the card ready for another round.
 */
#include "table/poker.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "engine/render/sprite.h"
#include "engine/scene/clock.h"
#include "engine/scene/fields.h"
#include "engine/scene/input.h"
#include "ui/util_scene.h"

namespace torvane {
namespace {

constexpr float FollowRate = 10;
// Together with the step length this makes six steps to a tween.
constexpr float TweenSeconds = 0.15f;
constexpr float StepSeconds = 0.025f;
constexpr float FadeRate = 2;

void Show(const Ref<Image>& image, bool shown) { image->GetSceneObject().SetActive(shown); }

void Paint(const Ref<Image>& image, std::shared_ptr<Sprite> sprite, float alpha) {
    image->SetSprite(std::move(sprite));
    image->SetColor({1, 1, 1, alpha});
}

}  // namespace

void Poker::Awake() {
    // A script that adds the component sets the fields afterwards, and then calls `Reset`.
    if (PokerPanel) Initialize();
}

void Poker::Initialize() {
    Log::Info("awake===========================");
    interactable = true;
    imgcolor = {1, 1, 1, 0};
    Show(Left, false);
    Show(Right, false);
    Paint(RightNext, pokerBack, 1);

    const Vector3 middle = PokerPanel->LocalPosition();
    const Vector2 size = PokerPanel->GetRect().Size();
    const Vector3 across(size.x / 2, 0, 0);
    const Vector3 up(0, size.y / 2, 0);
    // A card of 200 by 300 at the origin has its edges at x 100 and -100 and at y 150 and -150.
    edges = {middle + across, middle - across, middle + up, middle - up, middle};

    for (const auto& image : {ClippingPlane, Shadow, NextPageClip}) image->GetRectTransform().SetSizeDelta(size);
    Show(Shadow, false);
    Left->GetRectTransform().SetPivot(Vector2(0.5f));
    // With the pivot in the centre, a position means the middle of the image, which is what
    // `LayoutOf` computes.
    for (const auto& image : {ClippingPlane, NextPageClip, RightNext, Right, Shadow}) {
        image->GetRectTransform().SetPivot(Vector2(0.5f));
        image->GetTransform().SetPosition(PokerPanel->Position());
    }
}

// Stops whatever is under way, and takes the pages out of the masks.
void Poker::EndReveal() {
    StopAllRoutines();
    pageDragging = revealing = false;
    ReturnToPanel({Left, Right, RightNext});
}

void Poker::Reset() {
    try {
        EndReveal();
        Initialize();
        // `EndReveal` has already taken both pages out of the masks, so the search by name does
        // not meet them there.
        for (const auto& [name, shown] : {std::pair("RightNext", true), std::pair("Right", false)}) {
            Transform* page = GetTransform().Find(name);
            if (!page) throw InvalidOperationException(std::string("The card has no child named ") + name);
            page->GetSceneObject().SetActive(shown);
            page->MakeRect().SetAnchoredPosition({});
        }
        pokerFace->SetActive(false);
        // The face may still hang on the flap or on `RightNext`; it is hidden and moved beside the
        // card.
        Util::SetParent(&pokerFace->GetTransform(), GetTransform().Parent());
        // `Initialize` has set the alpha to 0, so this hides the numbers.
        PaintNumbers();
    } catch (const std::exception& error) {
        Log::Info(std::string("=============================") + error.what());
    }
}

void Poker::OnDisable() {
    StopAllRoutines();
    // The routines that would have finished the reveal are gone, so a card caught half way is laid
    // down anew. One at rest stays as it is.
    if (revealing && !GetSceneObject().IsBeingDestroyed()) Reset();
}

void Poker::StopCorout() {
    Log::Info("Stop");
    // This must come while `interactable` is still set, or the release would be ignored. Whatever
    // tween or fade it starts is stopped below, so its finishing call does not come.
    OnMouseRelease();
    interactable = revealing = false;
    StopAllRoutines();
}

Vector3 Poker::transformPoint(Vector3 screenPoint) const {
    const Canvas* screen = canvas ? canvas.Get() : Canvas::Of(*PokerPanel);
    // If the pointer gives no point on the panel, `f` is returned and the fold stays where it is.
    return {ScreenPointToLocalPoint(*PokerPanel, screenPoint, screen ? screen->EventCamera() : nullptr).value_or(f), 0};
}

void Poker::BeginPeel(FlipMode direction) {
    if (!interactable) return;
    // The mode has to be set first, as the fold point depends on it.
    mode = direction;
    DragPageToPoint(transformPoint({Input::MousePosition(), 0}));
}

void Poker::DragPageToPoint(Vector3 point) {
    // The player has caught the card while it was springing back or turning over.
    currentCoroutine.Stop();
    f = point;
    // A release may come before the first update.
    c = FoldPoint(mode, f);
    pageDragging = revealing = true;

    // `RightNext` is the card as it lay flat, so both pages start exactly over it.
    const Vector3 resting = RightNext->GetTransform().Position();
    for (const auto& page : {Left, Right}) {
        Show(page, true);
        page->GetTransform().SetPosition(resting);
    }
    Left->SetSprite(pokerBack);
    // First among its siblings, the back is drawn beneath the flap.
    Left->GetTransform().SetAsFirstSibling();
    ShowFaceOn(*Right);
    // From here `Left` shows the back, and `RightNext` stays in place but fully transparent.
    Paint(RightNext, background, 0);
}

void Poker::Update() {
    if (pageDragging && interactable) UpdatePoker();
}

void Poker::UpdatePoker() {
    // A frame of 0.02 seconds closes a fifth of the gap to the pointer. The upper limit keeps
    // frames longer than 0.1 seconds from overshooting it.
    const float t = std::clamp(FollowRate * Time::DeltaTime(), 0.0f, 1.0f);
    Fold(mode, f + (transformPoint({Input::MousePosition(), 0}) - f) * t);
}

Vector3 Poker::FoldPoint(FlipMode direction, Vector3 point) const {
    const auto& [R, L, T, B, M] = edges;
    switch (direction) {
        case FlipMode::RightToLeft:
            point *= 1.5f;
            if (point.x > 0) point.x = std::min(point.x, R.x);
            // The fold is half way between the edge's old and new place. With the right edge at
            // 100, a lifted edge at -300 puts it at -100, the far side of the card, so there is
            // nothing left to peel.
            if (point.x < 0) point.x = std::max(point.x, -3 * R.x);
            break;
        case FlipMode::LeftToRight:
            point.x = point.x < L.x ? L.x : std::min(point.x, 3 * R.x);
            break;
        case FlipMode::TopToBottom:
            point.y = point.y > T.y ? T.y : point.y < 0 ? std::max(point.y, -3 * T.y) : point.y;
            break;
        case FlipMode::BottomToTop:
            point.y = point.y < B.y ? B.y : std::min(point.y, 3 * T.y);
            break;
    }
    return point;
}

// The fold lies half way between the lifted edge and where that edge was. Both masks have a side on it.
Poker::Layout Poker::LayoutOf(FlipMode direction) const {
    const auto& [R, L, T, B, M] = edges;
    switch (direction) {
        case FlipMode::RightToLeft:
            // With the right edge at 100 and `c.x` at 20, the fold is at 60. The first mask is
            // centred at -40 and ends at 60, the flap at 120 begins at 20, and the second mask at
            // 160 begins at 60. The sums rely on the card's middle being 0.
            return {{M.x - (R.x - c.x) / 2, R.y}, {R.x + c.x, R.y}, {2 * R.x - (R.x - c.x) / 2, R.y}};
        case FlipMode::LeftToRight:
            return {{M.x + std::abs(L.x - c.x) / 2, L.y}, {L.x + c.x, L.y}, {2 * L.x - (L.x - c.x) / 2, L.y}};
        case FlipMode::TopToBottom:
            return {{T.x, M.y - std::abs(T.y - c.y) / 2}, {T.x, T.y + c.y}, {T.x, 2 * T.y - (T.y - c.y) / 2}};
        case FlipMode::BottomToTop:
            // Here alone the second mask lies half as far out. All that it holds is transparent meanwhile.
            return {{M.x, M.y + std::abs(B.y - c.y) / 2}, {M.x, B.y + c.y}, {M.x, (2 * B.y - (B.y - c.y) / 2) / 2}};
    }
    return {};
}

void Poker::Fold(FlipMode direction, Vector3 point) {
    f = point;
    c = FoldPoint(direction, f);
    // The backs step out of the masks while those move, so that they stay where they lie.
    Right->GetTransform().SetParent(&ClippingPlane->GetTransform());
    ReturnToPanel({Left, RightNext});

    const Layout layout = LayoutOf(direction);
    // The layout is in the panel's space, and the positions set are in world space. The mask moves
    // before the flap, which is its child and would otherwise be carried off its place.
    ClippingPlane->GetTransform().SetPosition(PokerPanel->TransformPoint({layout.clippingPlane, 0}));
    Right->GetTransform().SetPosition(PokerPanel->TransformPoint({layout.flap, 0}));
    NextPageClip->GetTransform().SetPosition(PokerPanel->TransformPoint({layout.nextPageClip, 0}));

    RightNext->GetTransform().SetParent(&NextPageClip->GetTransform());
    Left->GetTransform().SetParent(&ClippingPlane->GetTransform());
    // Joining the mask again puts the back after the flap, so it has to be sent beneath it once
    // more.
    Left->GetTransform().SetAsFirstSibling();
}

void Poker::ReturnToPanel(std::initializer_list<Ref<Image>> pages) const {
    for (const auto& page : pages) page->GetTransform().SetParent(&*PokerPanel);
}

void Poker::ShowFaceOn(const Image& page) const {
    // There is one face object, which moves between the flap and the flat card.
    Util::SetParent(&pokerFace->GetTransform(), &page.GetTransform());
    pokerFace->SetActive(true);
}

void Poker::OnMouseRelease() {
    Log::Info("停止拖拽牌");
    Log::Info("pageDragging" + BoolText(pageDragging));
    if (interactable) ReleasePage();
}

void Poker::ReleasePage() {
    // Only the first release after a drag counts; later ones return here.
    if (!std::exchange(pageDragging, false)) return;
    // The two edges compared differ in one coordinate only, so movement along the edge does not
    // affect the choice.
    const auto away = [&](Vector3 edge) { return glm::distance(Vector2(c), Vector2(edge)); };
    const bool nearStart = mode == FlipMode::RightToLeft   ? away(edges.right) < away(edges.left)
                           : mode == FlipMode::LeftToRight ? away(edges.left) < away(edges.right)
                           : mode == FlipMode::TopToBottom ? away(edges.top) < away(edges.bottom)
                                                           : away(edges.bottom) < away(edges.top);
    nearStart ? TweenBack() : TweenForward();
}

void Poker::TweenForward() {
    // Cards peeled from the top or bottom turn over at once, without a tween.
    if (mode == FlipMode::TopToBottom || mode == FlipMode::BottomToTop) return Flip();
    StartTween(mode == FlipMode::RightToLeft ? edges.left : edges.right, [this] { Flip(); });
}

void Poker::TweenBack() {
    // In the order of `FlipMode`, whose value is the index.
    const Vector3 starts[] = {edges.right, edges.left, edges.top, edges.bottom};
    StartTween(starts[static_cast<int>(mode)], [this] {
        // The flat back becomes opaque again before the flap is hidden.
        Paint(RightNext, pokerBack, 1);
        ReturnToPanel({RightNext, Right});
        Show(Left, true);
        Show(Right, false);
        pageDragging = revealing = false;
    });
}

void Poker::StartTween(Vector3 to, Action<> onFinish) {
    // Two tweens at once would both push `f`.
    currentCoroutine.Stop();
    revealing = true;
    currentCoroutine = StartRoutine(TweenTo(to, TweenSeconds, std::move(onFinish)));
}

Routine Poker::TweenTo(Vector3 to, float duration, Action<> onFinish) {
    constexpr float MaxSteps = 1e6f;
    // At least one step, so a duration of 0 goes straight to the target and the division below is
    // sound. The upper limit keeps the cast within an int.
    const int steps = static_cast<int>(std::clamp(duration / StepSeconds, 1.0f, MaxSteps));
    const Vector3 step = (to - f) / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        // `Fold` stores the new `f`, so the steps add up: from 40 to -100 in six steps, each moves
        // it by about -23.3.
        Fold(mode, f + step);
        co_await WaitForSeconds(StepSeconds);
    }
    onFinish();
}

void Poker::Flip() {
    ReturnToPanel({Left, Right, RightNext});
    Show(Left, true);
    Show(Right, false);
    ShowFaceOn(*RightNext);
    // An earlier fade left running would call the handler a second time.
    fade.Stop();
    revealing = true;
    fade = StartRoutine(Countdown());
    // The open card cannot be peeled again until `Reset` allows it.
    interactable = false;
    OnFlip();
}

Routine Poker::Countdown() {
    imgcolor.a = 0;
    while (imgcolor.a < 1) {
        // At 2 a second the fade takes half a second; frames of 0.1 seconds add 0.2 each.
        imgcolor.a = std::min(imgcolor.a + FadeRate * Time::DeltaTime(), 1.0f);
        PaintNumbers();
        co_await NextFrame();
    }
    // Cleared before the handler runs, so that a handler which disables the card does not make
    // `OnDisable` reset it.
    revealing = false;
    onLuaFinishHandler();
}

void Poker::PaintNumbers() const {
    for (const auto& number : {Num1, Num2}) {
        // Either number may be missing.
        if (number) number->SetColor(imgcolor);
    }
}

void Poker::Describe(Fields& fields) {
    fields("canvas", canvas);
    fields("PokerPanel", PokerPanel);
    fields("background", background);
    fields("pokerBack", pokerBack);
    fields("pokerFace", pokerFace);
    fields("interactable", interactable);
    fields("enableShadowEffect", enableShadowEffect);
    fields("ClippingPlane", ClippingPlane);
    fields("NextPageClip", NextPageClip);
    fields("Shadow", Shadow);
    fields("Left", Left);
    fields("Right", Right);
    fields("RightNext", RightNext);
    fields("Num1", Num1);
    fields("Num2", Num2);
}

}  // namespace torvane
