/*
 * Finds labels and objects in the live scene and answers them with posted input events. Waits for
 * a condition go through Player::Await, which asks once a frame and raises at a logged error or
 * when its time is up. Reach waits on it for an object that can be hit, and Tap and Grab start
 * from Reach. Send gives each event a frame of its own, so the scene sees a press before its
 * release. Grab, Pull and LetGo share `finger` and have to be called in that order.
 */
#include "player.h"

#include <fmt/core.h>

#include <algorithm>

#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/text.h"
#include "engine/render/graphics.h"
#include "engine/scene/application.h"
#include "engine/scene/clock.h"

namespace torvane::tour {
namespace {

using Kind = Input::PointerEvent::Kind;

// Goes root by root, and this order decides which of several objects with one name FindReachable
// gives.
template <class T>
std::vector<T*> AllActive() {
    std::vector<T*> all;
    for (const Transform* root : SceneObject::Roots()) {
        for (T* found : root->GetSceneObject().GetComponentsInChildren<T>()) {
            if (found->GetSceneObject().ActiveInHierarchy()) all.push_back(found);
        }
    }
    return all;
}

Vector2 MiddleOf(const SceneObject& object) {
    const Canvas* canvas = Canvas::Of(object.GetTransform());
    return ScreenBounds(object.GetRectTransform(), canvas ? canvas->EventCamera() : nullptr).Center();
}

// Tries each object of that name, so one that is covered or scrolled off the screen does not hide
// another that can be touched. The hit may be on something inside the object, such as the label of
// a button.
SceneObject* FindReachable(std::string_view name) {
    for (const RectTransform* rect : AllActive<RectTransform>()) {
        if (rect->Name() != name) continue;
        const Vector2 middle = MiddleOf(rect->GetSceneObject());
        if (!Rect{0, 0, Screen::Size().x, Screen::Size().y}.Contains(middle)) continue;
        const SceneObject* hit = EventSystem::Raycast(middle).object;
        if (hit && hit->GetTransform().IsChildOf(*rect)) return &rect->GetSceneObject();
    }
    return nullptr;
}

// Ends when the frame that takes the event in is drawn.
Routine Send(Input::Event event) {
    Input::Post(std::move(event));
    co_await NextFrame();
    co_await WaitForEndOfFrame();
}

Routine Point(Kind kind, Vector2 at) {
    return Send(Input::PointerEvent{kind, at, Application::IsMobilePlatform() ? 0 : Input::MousePointer});
}

}  // namespace

bool Player::Sees(std::string_view text) {
    return std::ranges::any_of(AllActive<Text>(), [&](const Text* label) { return Contains(label->GetText(), text); });
}

Routine Player::Await(std::string what, std::function<bool()> condition) const {
    // Real time, so the limit does not depend on how the scene's clock runs.
    const double limit = Time::RealtimeSinceStartup() + Patience;
    while (true) {
        co_await WaitForEndOfFrame();
        // Asked before the condition, so an error raises even in the frame where the condition
        // comes true.
        if (const std::string error = log.FirstError(); !error.empty()) {
            throw InvalidOperationException(fmt::format("While waiting for {}: {}", what, error));
        }
        if (condition()) co_return;
        if (Time::RealtimeSinceStartup() > limit) throw InvalidOperationException("Gave up waiting for " + what);
    }
}

Routine Player::AwaitText(std::string text) const {
    // The lambda needs its own copy: this is no coroutine, so its `text` is gone once it has
    // returned, while the wait goes on.
    return Await(fmt::format("\"{}\" on the screen", text), [text] { return Sees(text); });
}

Routine Player::AwaitLog(std::string text) const {
    return Await(fmt::format("\"{}\" in the log", text), [this, text] { return log.Has(text); });
}

Task<Ref<SceneObject>> Player::Reach(std::string name) const {
    SceneObject* object = nullptr;
    // A reference will do here, as this coroutine's variables live on while it waits. The
    // assignment also gives the answer, since null means not yet.
    co_await Await(fmt::format("\"{}\" within reach", name), [&] { return object = FindReachable(name); });
    co_return object;
}

Routine Player::Tap(std::string name) const {
    const Vector2 middle = MiddleOf(*co_await Reach(name));
    co_await Point(Kind::Down, middle);
    co_await Point(Kind::Up, middle);
}

Routine Player::Type(std::string text) const {
    // By code point, so a character of several bytes arrives whole in one event.
    for (const char32_t character : ToCodePoints(text))
        co_await Send(Input::TextEvent{FromCodePoints({&character, 1})});
}

Routine Player::Press(KeyCode key) const {
    co_await Send(Input::KeyEvent{key, true});
    co_await Send(Input::KeyEvent{key, false});
}

Routine Player::Grab(std::string name) {
    finger = MiddleOf(*co_await Reach(name));
    co_await Point(Kind::Down, finger);
}

Routine Player::Pull(Vector2 by) {
    constexpr int Steps = 12;
    // One move a frame. On a screen 1080 high, a `by` of (0, 0.4) is 432 pixels in steps of 36.
    // `finger` keeps the end point for a further Pull or LetGo.
    for (int step = 0; step < Steps; ++step) co_await Point(Kind::Move, finger += by * Screen::Size() / float{Steps});
}

Routine Player::LetGo() const { return Point(Kind::Up, finger); }

Routine Player::Drag(std::string name, Vector2 by) {
    co_await Grab(name);
    co_await Pull(by);
    co_await LetGo();
}

Routine Player::Photograph(std::string name) {
    // New glyphs are drawn over several frames. What moves all the time is taken as it is.
    constexpr int MostFrames = 20;
    int64_t built = -1;
    int frames = 0;
    co_await Await("a still screen", [&] {
        const int64_t now = GetCanvasStatistics().meshesBuilt;
        // Still means that two frames running have the same count of built meshes. The first frame
        // can't match, as `built` starts at -1, and the 20th change ends the wait regardless.
        return std::exchange(built, now) == now || ++frames == MostFrames;
    });
    Save(name, Graphics::ReadScreen());
}

void Player::Save(std::string_view name, const Picture& picture) {
    // Counted up before use, so the names start at 01.
    Files::Replace(fmt::format("{}/{:02}-{}.png", folder, ++photographs, name), EncodePng(picture, PngChannels::Rgb),
                   Files::Durability::Cached);
}

}  // namespace torvane::tour
