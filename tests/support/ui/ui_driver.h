// Plays the user: posts real input events and runs the frames that take them in.
//
//     class LobbyTest : public WithUi<LuaTest> {};
//     TEST_F(LobbyTest, …) { MakeCanvas(); …; Click("Canvas/join"); Type("name"); Press(KeyCode::Return); }
#pragma once

#include <functional>
#include <string_view>

#include "engine/canvas/canvas.h"
#include "engine/scene/input.h"
#include "support/engine_test.h"

namespace torvane {

// A place on the screen: in pixels, or the middle of an object's rectangle, or of the one that `SceneObject::Find`
// gives.
struct Spot {
    Spot(Vector2 pixels) : pixels(pixels) {}
    Spot(float x, float y) : pixels(x, y) {}
    Spot(const SceneObject& object);
    Spot(const Component& component) : Spot(component.GetSceneObject()) {}
    Spot(const char* path);

    Vector2 pixels;
};

class UiDriver {
public:
    explicit UiDriver(std::function<void()> runFrame) : runFrame(std::move(runFrame)) {}

    // An overlay canvas in which a unit is a pixel, and an event system unless there is one.
    static Canvas& MakeCanvas(std::string name = "Canvas");
    // A child whose rectangle is `area`, seen from the parent's lower left corner.
    static SceneObject& MakeRect(std::string name, const Component& parent, Rect area);

    // Each of these takes one frame.
    void PointerDown(Spot at, int pointer = Input::MousePointer) const;
    void PointerMove(Spot to, int pointer = Input::MousePointer) const;
    void PointerUp(Spot at, int pointer = Input::MousePointer) const;
    void Type(std::string_view text) const;

    void Click(Spot at, int pointer = Input::MousePointer) const;
    // Presses, moves just far enough for a drag to begin, moves on by exactly `by` in `frames` frames, and lets go.
    void Drag(Spot from, Vector2 by, int frames = 4) const;
    // Notches of the wheel; positive y is away from the user.
    void Scroll(Spot at, Vector2 notches) const;
    void Press(KeyCode key) const;

private:
    std::function<void()> runFrame;
};

// Adds the driver to a fixture.
template <class Fixture>
class WithUi : public Fixture, public UiDriver {
protected:
    template <class... Args>
    explicit WithUi(Args&&... arguments)
        : Fixture(std::forward<Args>(arguments)...), UiDriver([this] { this->Step(); }) {}
    template <class T, class... Args>
    explicit WithUi(std::initializer_list<T> list, Args&&... arguments)
        : Fixture(list, std::forward<Args>(arguments)...), UiDriver([this] { this->Step(); }) {}
};

}  // namespace torvane
