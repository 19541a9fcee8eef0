#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/motion/animated_component.h"
#include "engine/motion/keyframes.h"

namespace torvane {

// Moves transforms over time, and raises events on the way.
struct AnimationClip {
    struct Track {
        enum class Property { LocalPosition, LocalEulerAngles, LocalScale };

        std::string path;  // below the animator's object; "" is that object. A track without its object is passed over.
        Property property = Property::LocalPosition;
        Keyframes<Vector3> curve;

        void Describe(Fields& fields);
    };
    struct Event {
        float time = 0;
        std::string name;

        void Describe(Fields& fields);
    };

    std::string name;
    std::string parameter;  // the boolean parameter that asks for this clip
    float length = 1;
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<Event> events;

    void Describe(Fields& fields);
};

// What a component on an animator's object implements to hear the events of its clips.
class AnimationEventReceiver {
public:
    virtual void OnAnimationEvent(std::string_view name) = 0;

protected:
    virtual ~AnimationEventReceiver() = default;
};

// Plays one of its clips at a time, starting with the first whenever it is enabled. A clip goes on while its parameter
// is true; otherwise it gives way to the first clip whose parameter is, if there is one.
class Animator final : public AnimatedComponent {
public:
    std::vector<AnimationClip> clips;
    float speed = 1;  // at 0 or less the clip stands still

    // A parameter that was never set is false.
    bool GetBool(std::string_view parameter) const { return raised.contains(parameter); }
    void SetBool(std::string_view parameter, bool value);

    // "" before the first frame.
    std::string CurrentClipName() const { return current ? clips[*current].name : ""; }

    void Describe(Fields& fields) override;

private:
    void OnEnable() override;
    void Advance(float seconds) override;
    void ChooseClip();
    void Pose(const AnimationClip& clip) const;
    void Raise(std::string_view event) const;

    std::set<std::string, std::less<>> raised;
    std::optional<size_t> current;
    float time = 0;
    bool atStart = true;  // an event at the time 0 is still to come
};

}  // namespace torvane
