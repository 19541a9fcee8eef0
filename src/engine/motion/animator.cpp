/*
 * Plays clips on a hierarchy of transforms. In each `Advance`, `ChooseClip` settles which clip
 * runs, the time moves on, `Pose` writes the tracks at that time, and the events passed on the way
 * go out last, in order of time. `current`, `time` and `atStart` belong together: `ChooseClip`
 * sets all three whenever it starts a clip.
 */
#include "engine/motion/animator.h"

#include <algorithm>
#include <map>

#include "engine/motion/receivers.h"

namespace torvane {

void AnimationClip::Track::Describe(Fields& fields) {
    fields("path", path);
    fields("property", property, {"LocalPosition", "LocalEulerAngles", "LocalScale"});
    fields("keys", curve.keys);
}

void AnimationClip::Event::Describe(Fields& fields) {
    fields("time", time);
    fields("name", name);
}

void AnimationClip::Describe(Fields& fields) {
    fields("name", name);
    fields("parameter", parameter);
    fields("length", length);
    fields("loop", loop);
    fields("tracks", tracks);
    fields("events", events);
}

void Animator::SetBool(std::string_view parameter, bool value) {
    if (value) {
        raised.emplace(parameter);
    } else {
        raised.erase(std::string(parameter));
    }
}

void Animator::Describe(Fields& fields) {
    fields("clips", clips);
    fields("speed", speed);
}

void Animator::OnEnable() {
    AnimatedComponent::OnEnable();
    // Without a current clip `ChooseClip` starts over and resets the time as well; the parameters
    // in `raised` stay.
    current.reset();
}

void Animator::ChooseClip() {
    if (current && GetBool(clips[*current].parameter)) return;
    const auto asked = std::ranges::find_if(clips, [&](const AnimationClip& clip) { return GetBool(clip.parameter); });
    // Nothing asks for a clip, so the running one stays though its own parameter is false. Clip 0
    // is the fallback only when none is running.
    if (asked == clips.end() && current) return;
    current = asked == clips.end() ? 0 : asked - clips.begin();
    time = 0;
    atStart = true;
}

void Animator::Advance(float seconds) {
    if (clips.empty()) return;
    ChooseClip();
    const AnimationClip& clip = clips[*current];

    // However fast the clip runs, one frame takes it round once at most.
    const float from = time;
    const float to = from + std::clamp(seconds * speed, 0.0f, std::max(clip.length, 0.0f));
    const bool wraps = clip.loop && clip.length > 0 && to >= clip.length;
    time = wraps ? to - clip.length : std::min(to, clip.length);
    Pose(clip);

    std::multimap<float, std::string> due;
    for (const auto& event : clip.events) {
        if ((atStart || event.time > from) && event.time <= std::min(to, clip.length))
            due.emplace(event.time, event.name);
        // Keyed one round later, so that these sort behind the events before the wrap. With length
        // 1, from 0.9 and a step of 0.3, `time` becomes 0.2, and an event at 0.1 is keyed 1.1,
        // after one at 0.95.
        if (wraps && event.time <= time) due.emplace(event.time + clip.length, event.name);
    }
    atStart = false;
    for (const auto& [when, name] : due) {
        // Asked again for each event, as a receiver may disable the animator.
        if (IsActiveAndEnabled()) Raise(name);
    }
}

void Animator::Pose(const AnimationClip& clip) const {
    // In the order of `Track::Property`, whose value is the index here.
    constexpr void (Transform::* Setters[])(Vector3) = {&Transform::SetLocalPosition, &Transform::SetLocalEulerAngles,
                                                        &Transform::SetLocalScale};
    for (const auto& track : clip.tracks) {
        Transform* target = track.path.empty() ? &GetTransform() : GetTransform().Find(track.path);
        if (target && !track.curve.keys.empty())
            (target->*Setters[static_cast<int>(track.property)])(track.curve.Evaluate(time));
    }
}

void Animator::Raise(std::string_view event) const {
    TellReceivers<AnimationEventReceiver>(GetSceneObject(), [&](auto& receiver) { receiver.OnAnimationEvent(event); });
}

}  // namespace torvane
