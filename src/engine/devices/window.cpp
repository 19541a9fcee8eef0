#include "engine/devices/window.h"

#include <EGL/egl.h>
#include <SDL.h>
#include <dlfcn.h>
#include <glm/common.hpp>
#include <link.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "base/errors.h"
#include "engine/devices/browser.h"
#include "engine/devices/sdl_subsystem.h"
#include "engine/devices/window_input.h"
#include "engine/render/gles/gles_backend.h"
#include "engine/render/graphics.h"
#include "engine/scene/engine.h"

namespace torvane::Window {
namespace {

[[noreturn]] void Fail(const std::string& what) { throw IOException(what + ": " + SDL_GetError()); }

// The leak checker blames this program for the little that a graphics driver still holds when it is unloaded.
void KeepDriversLoaded() {
#if __has_feature(address_sanitizer)
    std::vector<std::string> libraries;
    dl_iterate_phdr(
        [](dl_phdr_info* library, size_t, void* list) {
            static_cast<std::vector<std::string>*>(list)->push_back(library->dlpi_name);
            return 0;
        },
        &libraries);
    for (const std::string& library : libraries) dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
#endif
}

uint32_t VideoFlagFor(const Options& options) {
    if (options.headless) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (!options.headless) SDL_ResetHint(SDL_HINT_VIDEODRIVER);  // a headless window before this one set it
    // Straight to EGL: by way of GLX the same driver would be loaded and started twice, with its threads and memory.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The click that brings the window to the front is a click like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    return SDL_INIT_VIDEO;
}

// The screen's size, made smaller if a window of that size would not fit the display.
glm::ivec2 FittingSize() {
    SDL_Rect display;
    if (SDL_GetDisplayUsableBounds(0, &display) != 0) return Screen::Size();
    const Vector2 room = Vector2(display.w, display.h) / Screen::Size();
    return glm::max(Screen::Size() * std::min({room.x, room.y, 1.0f}), 1.0f);
}

class SdlWindow final : public GlesSurface {
public:
    explicit SdlWindow(const Options& options) : video(VideoFlagFor(options)), headless(options.headless) {
        if (!video.IsStarted()) Fail("There is no display");
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        for (const SDL_GLattr channel : {SDL_GL_RED_SIZE, SDL_GL_GREEN_SIZE, SDL_GL_BLUE_SIZE})
            SDL_GL_SetAttribute(channel, 8);
        // The screen is drawn straight into the window where it fills it, and cameras test depth.
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, headless ? 0 : 24);

        const glm::ivec2 size = headless ? glm::ivec2(1) : FittingSize();
        window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                      size.y, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE));
        if (!window) Fail("The window could not be opened");
        context.reset(SDL_GL_CreateContext(window.get()));
        if (!context) Fail("OpenGL ES 3 is not available");
        // The engine paces its frames itself.
        SDL_GL_SetSwapInterval(0);
        keepsFrames = !headless && HasDepth() && PreserveFrames();
        KeepDriversLoaded();
    }

    bool KeepsItsFrames() const override { return keepsFrames; }

    // The screen keeps its shape, between black bars if need be.
    Rect ScreenArea() const override {
        if (headless) return {};
        const Vector2 room = Size() / Screen::Size();
        const Vector2 size = glm::max(glm::round(Screen::Size() * std::min(room.x, room.y)), 1.0f);
        const Vector2 corner = glm::floor((Size() - size) / 2.0f);
        return {corner.x, corner.y, size.x, size.y};
    }

    void Swap() override { SDL_GL_SwapWindow(window.get()); }

    void Poll() {
        FollowWishes();
        for (SDL_Event event; SDL_PollEvent(&event);) {
            if (event.type == SDL_QUIT) Application::Quit();
            if (event.type == SDL_WINDOWEVENT) Take(event.window);
            input.Take(event, Size(), ScreenArea());
        }
    }

private:
    static bool HasDepth() {
        int bits = 0;
        return SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) == 0 && bits >= 16;
    }

    // Asks EGL to keep the window's buffer through a swap, so that the frame just shown can still be read from it.
    static bool PreserveFrames() {
        const auto display = reinterpret_cast<EGLDisplay (*)()>(SDL_GL_GetProcAddress("eglGetCurrentDisplay"));
        const auto surface = reinterpret_cast<EGLSurface (*)(EGLint)>(SDL_GL_GetProcAddress("eglGetCurrentSurface"));
        const auto set = reinterpret_cast<EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint)>(
            SDL_GL_GetProcAddress("eglSurfaceAttrib"));
        const auto query = reinterpret_cast<EGLBoolean (*)(EGLDisplay, EGLSurface, EGLint, EGLint*)>(
            SDL_GL_GetProcAddress("eglQuerySurface"));
        if (!display || !surface || !set || !query || !display() || !surface(EGL_DRAW)) return false;
        EGLint behaviour = 0;
        return set(display(), surface(EGL_DRAW), EGL_SWAP_BEHAVIOR, EGL_BUFFER_PRESERVED) &&
               query(display(), surface(EGL_DRAW), EGL_SWAP_BEHAVIOR, &behaviour) && behaviour == EGL_BUFFER_PRESERVED;
    }

    Vector2 Size() const {
        glm::ivec2 size;
        SDL_GetWindowSize(window.get(), &size.x, &size.y);
        return size;
    }

    // Filling the display is a phone's wish: on a desktop the window is its user's to size.
    void FollowWishes() {
        const bool mayDim = Screen::Settings().sleepTimeout != Screen::NeverSleep;
        if (mayDim != SDL_IsScreenSaverEnabled()) (mayDim ? SDL_EnableScreenSaver : SDL_DisableScreenSaver)();
        if (std::exchange(screenSize, Screen::Size()) != Screen::Size()) {
            const glm::ivec2 size = FittingSize();
            SDL_SetWindowSize(window.get(), size.x, size.y);
        }
    }

    void Take(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_RESIZED:
                // A simulated phone's screen has the size that it has, and is only shown larger or smaller.
                if (Application::IsMobilePlatform() || event.data1 < 1 || event.data2 < 1) break;
                Screen::Resize(event.data1, event.data2);
                screenSize = Screen::Size();
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Engine::Current().SetFocused(event.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                break;
            case SDL_WINDOWEVENT_MINIMIZED:
                Engine::Current().SetPaused(true);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
                Engine::Current().SetPaused(false);
                break;
        }
    }

    SdlSubsystem video;
    bool headless;
    bool keepsFrames = false;
    std::unique_ptr<SDL_Window, void (*)(SDL_Window*)> window{nullptr, SDL_DestroyWindow};
    std::unique_ptr<void, void (*)(SDL_GLContext)> context{nullptr, SDL_GL_DeleteContext};
    Vector2 screenSize = Screen::Size();
    WindowInput input;
};

}  // namespace

bool HasDisplay() {
    const auto isSet = [](const char* name) { return std::getenv(name) && *std::getenv(name); };
    return isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

void Open(const Options& options) {
    // Left to itself SDL would fall back on drawing where nobody sees it.
    if (!options.headless && !HasDisplay()) throw IOException("There is no display to open a window on");
    const auto window = std::make_shared<SdlWindow>(options);
    Graphics::Install(MakeGlesBackend(window));
    if (options.headless) return;
    Engine::Current().On(Phase::NativeMessages, [weak = std::weak_ptr(window)] {
        if (const auto open = weak.lock()) open->Poll();
    });
    if (!Application::IsMobilePlatform()) Slot<Application::Device>().openUrl = OpenInBrowser;
}

}  // namespace torvane::Window
