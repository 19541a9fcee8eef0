// Mouse, touches and keys. A back end or a test posts events; the next frame takes them in before anything else sees
// it. Main thread only.
#pragma once

#include <span>
#include <string>
#include <variant>

#include "engine/scene/geometry.h"

namespace torvane {

// The keys that edit or navigate. What other keys type arrives as text.
enum class KeyCode {
    Backspace,
    Delete,
    Tab,
    Return,
    Escape,
    Space,
    LeftArrow,
    RightArrow,
    UpArrow,
    DownArrow,
    Home,
    End
};

enum class TouchPhase { Began, Moved, Stationary, Ended };

struct Touch {
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition;
    TouchPhase phase = TouchPhase::Began;
};

namespace Input {

// The mouse with its main button. Fingers count from 0.
inline constexpr int MousePointer = -1;

struct PointerEvent {
    enum class Kind { Down, Move, Up } kind;
    Vector2 position;
    int pointer = MousePointer;
};
struct ScrollEvent {
    Vector2 delta;
};
struct KeyEvent {
    KeyCode key;
    bool down = true;
};
struct TextEvent {
    std::string text;
};
using Event = std::variant<PointerEvent, ScrollEvent, KeyEvent, TextEvent>;

void Post(Event event);
// This frame's events, in the order they happened.
std::span<const Event> Events();

// The first finger also acts as the mouse. Button 0 is the only one. "Down" and "Up" hold for one frame.
Vector2 MousePosition();
bool GetMouseButton(int button);
bool GetMouseButtonDown(int button);
bool GetMouseButtonUp(int button);

bool GetKey(KeyCode key);
bool GetKeyDown(KeyCode key);
bool GetKeyUp(KeyCode key);

int TouchCount();
// ArgumentOutOfRangeException when there is no such touch.
Touch GetTouch(int index);

}  // namespace Input
}  // namespace torvane
