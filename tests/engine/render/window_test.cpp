// The screen in a real window, on a display of its own.
#include "engine/devices/window.h"

#include <cstdlib>
#include <filesystem>

#include "base/text.h"
#include "engine/render/camera.h"
#include "engine/scene/scene_object.h"
#include "support/pixels/pixel_test.h"
#include "support/program/program.h"

// On a display SDL opens the desktop's message bus, and never has that library free its own memory.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1\n"; }

namespace torvane {
namespace {

// Started before the engine and stopped after it, so that the window closes while its display is there.
struct Display {
    Program server{{"sh", "-c", "exec Xvfb -displayfd 1 -noreset -nolisten tcp -screen 0 640x480x24 2>/dev/null"}};
};

class OnADisplay : private Display, public EngineTest {
protected:
    explicit OnADisplay(RuntimePlatform platform = RuntimePlatform::Desktop) : EngineTest(platform) {}

    void SetUp() override {
        if (!std::filesystem::exists("/usr/bin/Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server.WaitFor("\n")) << "Xvfb did not start";
        setenv("DISPLAY", (":" + std::string(Trim(server.Output()))).c_str(), 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        Screen::Resize(Width, Height);
        Window::Open({});
        auto& camera = SceneObject::Create().AddComponent<Camera>();
        camera.backgroundColor = Color{1, 0, 0};
        for (int i = 0; i < 3; ++i) {
            auto& canvas = SceneObject::Create().AddComponent<Camera>();
            canvas.clearFlags = CameraClearFlags::Depth;
            canvas.cullingMask = 0;
        }
    }

    void TearDown() override {
        Restart();
        unsetenv("DISPLAY");
    }

    static constexpr int Width = 320, Height = 240;
};

TEST_F(OnADisplay, AScreenThatFillsTheWindowIsDrawnThereAndItsLastFrameStaysReadable) {
    Step(3);
    EXPECT_EQ(Graphics::Stats().fullClears, 1);
    EXPECT_EQ(Graphics::Stats().partialClears, 0);
    EXPECT_EQ(Graphics::Stats().screenCopies, 0);
    EXPECT_THAT(PixelAt(10, 10), IsColor({1, 0, 0}));
    EXPECT_THAT(PixelAt(Width - 1, Height - 1), IsColor({1, 0, 0}));
    SaveScreenshot("window");
}

class OnAPhonesDisplay : public OnADisplay {
protected:
    OnAPhonesDisplay() : OnADisplay(RuntimePlatform::Android) {}
};

// A phone's screen larger than the display is shown smaller, so it is drawn apart and copied.
TEST_F(OnAPhonesDisplay, AScreenShownSmallerIsCopiedAndStillReadAtItsOwnSize) {
    Screen::Resize(1280, 960);
    Step(3);
    EXPECT_EQ(Graphics::Stats().fullClears, 1);
    EXPECT_EQ(Graphics::Stats().screenCopies, 1);
    EXPECT_THAT(PixelAt(1279, 959), IsColor({1, 0, 0}));
}

}  // namespace
}  // namespace torvane
