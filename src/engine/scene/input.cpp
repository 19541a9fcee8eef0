/*
 * Turns posted input events into per-frame state that can be polled. Post queues an event, and
 * BeginInputFrame moves the queue into the current list and plays it, in order, into the one
 * InputState that the query functions read. The flags and touches of the last frame must be reset
 * before the new events are played, or presses and movement would carry over.
 */
#include "engine/scene/input.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "base/errors.h"
#include "engine/scene/engine_state.h"

namespace torvane {
namespace {

struct Switch {
    // Only a change of state sets a flag, so a repeated key-down event does not count as a new
    // press. A press and release within one frame leave both flags set and `held` false.
    void Set(bool down) {
        if (std::exchange(held, down) != down) (down ? pressed : released) = true;
    }
    void NextFrame() { pressed = released = false; }

    bool held = false, pressed = false, released = false;
};

struct InputState {
    void Take(const Input::PointerEvent& event) {
        using Kind = Input::PointerEvent::Kind;
        const bool isFinger = event.pointer != Input::MousePointer;
        // Comes before the early return below, because fingers that do not lead are still tracked
        // as touches.
        if (isFinger) TakeTouch(event);
        // The first pointer to go down leads until it goes up. A second finger pressed meanwhile
        // does not move the mouse or change its button.
        if (event.kind == Kind::Down && !leadingPointer) leadingPointer = event.pointer;
        if (isFinger && leadingPointer != event.pointer) return;

        mousePosition = event.position;
        // The real mouse gets this far even while a finger leads: it moves the position but leaves
        // the button alone.
        if (event.kind == Kind::Move || leadingPointer != event.pointer) return;
        mouseButton.Set(event.kind == Kind::Down);
        if (event.kind == Kind::Up) leadingPointer.reset();
    }

    void TakeTouch(const Input::PointerEvent& event) {
        using Kind = Input::PointerEvent::Kind;
        // Ended touches stay listed until the next frame. Skipping them lets a finger that lifts
        // and lands again within one frame start a second touch.
        const auto touch = std::ranges::find_if(
            touches, [&](const Touch& t) { return t.fingerId == event.pointer && t.phase != TouchPhase::Ended; });
        if (touch == touches.end()) {
            if (event.kind == Kind::Down) touches.push_back({event.pointer, event.position});
            return;
        }
        // Adds up the moves of one frame: x going from 10 to 12 to 15 gives 2 + 3 = 5.
        touch->deltaPosition += event.position - std::exchange(touch->position, event.position);
        if (event.kind == Kind::Up) touch->phase = TouchPhase::Ended;
        // A touch that began in this frame stays Began even if it also moves.
        if (touch->phase == TouchPhase::Stationary) touch->phase = TouchPhase::Moved;
    }

    Switch& Key(KeyCode key) { return keys.at(static_cast<size_t>(key)); }

    std::vector<Input::Event> posted, current;
    std::vector<Touch> touches;
    std::optional<int> leadingPointer;  // the one that holds the mouse button down
    Vector2 mousePosition;
    Switch mouseButton;
    // Sized by End, the last enumerator; a key added after it would make `at` throw in Key.
    std::array<Switch, static_cast<size_t>(KeyCode::End) + 1> keys;
};

}  // namespace

void BeginInputFrame() {
    auto& input = Slot<InputState>();
    input.mouseButton.NextFrame();
    for (Switch& key : input.keys) key.NextFrame();
    std::erase_if(input.touches, [](const Touch& touch) { return touch.phase == TouchPhase::Ended; });
    for (Touch& touch : input.touches) touch = {touch.fingerId, touch.position, {}, TouchPhase::Stationary};

    input.current.clear();
    // Swapping keeps the capacity of both vectors. Whatever is posted from here on waits for the
    // next frame, and spans from Events hold until then.
    input.current.swap(input.posted);
    for (const Input::Event& event : input.current) {
        if (const auto* pointer = std::get_if<Input::PointerEvent>(&event)) input.Take(*pointer);
        if (const auto* key = std::get_if<Input::KeyEvent>(&event)) input.Key(key->key).Set(key->down);
    }
}

namespace Input {

void Post(Event event) { Slot<InputState>().posted.push_back(std::move(event)); }
std::span<const Event> Events() { return Slot<InputState>().current; }

Vector2 MousePosition() { return Slot<InputState>().mousePosition; }
bool GetMouseButton(int button) { return button == 0 && Slot<InputState>().mouseButton.held; }
bool GetMouseButtonDown(int button) { return button == 0 && Slot<InputState>().mouseButton.pressed; }
bool GetMouseButtonUp(int button) { return button == 0 && Slot<InputState>().mouseButton.released; }

bool GetKey(KeyCode key) { return Slot<InputState>().Key(key).held; }
bool GetKeyDown(KeyCode key) { return Slot<InputState>().Key(key).pressed; }
bool GetKeyUp(KeyCode key) { return Slot<InputState>().Key(key).released; }

int TouchCount() { return static_cast<int>(Slot<InputState>().touches.size()); }

Touch GetTouch(int index) {
    if (index < 0 || index >= TouchCount())
        throw ArgumentOutOfRangeException("There is no touch " + std::to_string(index));
    return Slot<InputState>().touches[index];
}

}  // namespace Input
}  // namespace torvane
