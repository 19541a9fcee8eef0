// The application's window. Main thread only.
#pragma once

#include <string>

namespace torvane::Window {

struct Options {
    std::string title = "Torvane";
    // Draws the same pixels without a display, and takes no input.
    bool headless = false;
};

// Whether there is a display to open a window on.
bool HasDisplay();

// Opens a window of the screen's size for the rest of the run, and makes OpenGL ES the engine's graphics back end. From
// then on its mouse, touches and keys reach `Input`, its focus and minimising reach the engine, and closing it quits.
// IOException when the system gives no window or no OpenGL ES 3.
void Open(const Options& options);

}  // namespace torvane::Window
