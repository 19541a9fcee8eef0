// A player with eyes and one finger. It reads what the scene shows and posts input events where a window's enter; it
// never calls a script. Main thread only.
#pragma once

#include <functional>
#include <string>

#include "engine/codecs/picture.h"
#include "engine/scene/input.h"
#include "engine/scene/scene_object.h"
#include "transcript.h"

namespace torvane::tour {

// Each wait ends when its condition holds. It raises at an error in the log, or after `Patience` seconds, which only a
// broken run uses up.
class Player {
public:
    static constexpr double Patience = 60;

    Player(const Transcript& log, std::string screenshotFolder) : log(log), folder(std::move(screenshotFolder)) {}

    // Whether an active label holds `text`.
    static bool Sees(std::string_view text);

    // `what` completes "waiting for …". The condition is asked once in each frame, when that is drawn.
    Routine Await(std::string what, std::function<bool()> condition) const;
    Routine AwaitText(std::string text) const;
    Routine AwaitLog(std::string text) const;
    // The first active object of that name whose middle a finger would hit.
    Task<Ref<SceneObject>> Reach(std::string name) const;

    Routine Tap(std::string name) const;
    Routine Type(std::string text) const;
    Routine Press(KeyCode key) const;

    // The parts of a drag. `Grab` puts the finger on an object's middle; `by` is in fractions of the screen.
    Routine Grab(std::string name);
    Routine Pull(Vector2 by);
    Routine LetGo() const;
    Routine Drag(std::string name, Vector2 by);

    // Saves the screen once its labels are complete. The files are numbered in the order they are taken.
    Routine Photograph(std::string name);
    void Save(std::string_view name, const Picture& picture);

private:
    const Transcript& log;
    const std::string folder;
    int photographs = 0;
    Vector2 finger;
};

}  // namespace torvane::tour
