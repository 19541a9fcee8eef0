// Components that a scene or template uses to suit the display. One that lacks the camera or canvas it works with does
// nothing.
#pragma once

#include <optional>

#include "engine/scene/application.h"
#include "engine/scene/transform.h"

namespace torvane {

// Keeps its camera's viewport clear of the notch whenever the screen turns.
class CheckSwitchScreen final : public Component {
public:
    // The notch's depth on a screen that is 2280 pixels long.
    float OffsetX = 80;

    void Describe(Fields& fields) override;

private:
    void Update() override;

    std::optional<ScreenOrientation> lastSeen;
};

// On the two notched phones that it knows by their size, insets each child once from both ends of one axis.
class ScreenAdaptation final : public Component {
public:
    void Describe(Fields& fields) override;

private:
    void Start() override;

    float offset = 85;
};

// These two only carry their fields, for the templates that name them.
class SafeAreaPanel final : public Component {
public:
    void ApplySafeArea() {}
    void Describe(Fields& fields) override;

private:
    void Awake() override { target = GetTransform().AsRect(); }

    Ref<RectTransform> target;
    float offset = 85;
    bool isP = false;
};

class IphoneX final : public Component {
public:
    void Describe(Fields& fields) override;

private:
    Ref<RectTransform> rect;
    float offset = 85;
    bool isP = false;
};

namespace SafeAreaUtils {

// The whole screen, in pixels.
Rect Get();

}  // namespace SafeAreaUtils

// Gives its camera the screen's aspect, but no less than that of 16:9.
class CameraUtil final : public Component {
private:
    void Start() override;
};

// Stays a square that is `offset` smaller than its canvas's shorter side.
class chat_KeepW final : public Component {
public:
    void Describe(Fields& fields) override;

private:
    void Start() override { Update(); }
    void Update() override;

    int offset = 5;
};

// Stays as large as its canvas turned by a quarter.
class chat_changeWH final : public Component {
private:
    void Start() override { Update(); }
    void Update() override;
};

}  // namespace torvane
