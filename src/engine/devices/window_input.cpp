/*
 * Translates SDL's events into posts to `Input`. Mouse and touch places go through one conversion,
 * from window coordinates to those of the screen shown inside the window. Touches also need memory
 * between events: `fingers` gives each SDL finger a small index, which it keeps from its first
 * event until its release has been posted.
 */
#include "engine/devices/window_input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/scene/application.h"
#include "engine/scene/input.h"

namespace torvane {
namespace {

using Kind = Input::PointerEvent::Kind;

// Several SDL keys may share one engine key, as the back key and Escape do. Keys not listed here
// post nothing.
constexpr std::pair<SDL_Keycode, KeyCode> Keys[] = {
    {SDLK_BACKSPACE, KeyCode::Backspace}, {SDLK_DELETE, KeyCode::Delete},   {SDLK_TAB, KeyCode::Tab},
    {SDLK_RETURN, KeyCode::Return},       {SDLK_KP_ENTER, KeyCode::Return}, {SDLK_ESCAPE, KeyCode::Escape},
    {SDLK_AC_BACK, KeyCode::Escape},      {SDLK_SPACE, KeyCode::Space},     {SDLK_LEFT, KeyCode::LeftArrow},
    {SDLK_RIGHT, KeyCode::RightArrow},    {SDLK_UP, KeyCode::UpArrow},      {SDLK_DOWN, KeyCode::DownArrow},
    {SDLK_HOME, KeyCode::Home},           {SDLK_END, KeyCode::End},
};

}  // namespace

void WindowInput::Take(const SDL_Event& event, Vector2 windowSize, const Rect& area) {
    // A window counts from its upper left corner.
    const auto post = [&](Kind kind, Vector2 place, int pointer) {
        const Vector2 fromBelow(place.x, windowSize.y - place.y);
        // In a window of 1000 by 800 with the area at (100, 0), sized 800 by 800, and a screen of
        // 400 by 400, place (500, 200) becomes (500, 600) from below and (200, 300) on the screen.
        // Places on the black bars fall outside the screen's range and are posted too.
        Input::Post(Input::PointerEvent{kind, (fromBelow - area.Min()) / area.Size() * Screen::Size(), pointer});
    };
    const int mouse = Application::IsMobilePlatform() ? 0 : Input::MousePointer;

    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.button != SDL_BUTTON_LEFT) break;
            // Mouse places are whole pixels; adding a half aims at the pixel's middle.
            post(event.type == SDL_MOUSEBUTTONDOWN ? Kind::Down : Kind::Up,
                 Vector2(event.button.x, event.button.y) + 0.5f, mouse);
            break;
        case SDL_MOUSEMOTION:
            // A finger moves only while it touches, so a mouse standing in for one is ignored
            // until its left button is held. A real mouse also reports hovering.
            if (mouse != Input::MousePointer && !(event.motion.state & SDL_BUTTON_LMASK)) break;
            post(Kind::Move, Vector2(event.motion.x, event.motion.y) + 0.5f, mouse);
            break;
        case SDL_MOUSEWHEEL:
            Input::Post(Input::ScrollEvent{{event.wheel.preciseX, event.wheel.preciseY}});
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const int finger = FingerIndex(event.tfinger.fingerId);
            const Kind kind = event.type == SDL_FINGERDOWN ? Kind::Down
                              : event.type == SDL_FINGERUP ? Kind::Up
                                                           : Kind::Move;
            // SDL gives touches as fractions of the window, from 0 to 1, hence the multiplication.
            post(kind, Vector2(event.tfinger.x, event.tfinger.y) * windowSize, finger);
            // Freed only after the post, so that the release carries the same index as the press.
            if (kind == Kind::Up) fingers[finger].reset();
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            for (const auto& [code, key] : Keys) {
                if (code == event.key.keysym.sym) Input::Post(Input::KeyEvent{key, event.type == SDL_KEYDOWN});
            }
            break;
        case SDL_TEXTINPUT:
            Input::Post(Input::TextEvent{event.text.text});
            break;
    }
}

// A new finger gets the lowest index that is free.
int WindowInput::FingerIndex(int64_t id) {
    // A known finger must be looked for first, or each movement would take another slot. If
    // fingers 0 and 1 are down and 0 lifts, the next new one becomes 0 while the other stays 1.
    auto found = std::ranges::find(fingers, std::optional(id));
    if (found == fingers.end()) found = std::ranges::find(fingers, std::optional<int64_t>());
    if (found == fingers.end()) found = fingers.emplace(fingers.end());
    *found = id;
    return static_cast<int>(found - fingers.begin());
}

}  // namespace torvane
