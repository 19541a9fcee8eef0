// The drawing of a frame. Until a back end is installed the null one serves, which counts and draws nothing. Main
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/codecs/picture.h"
#include "engine/render/drawable.h"

namespace torvane {

class ComponentCatalog;
class GraphicsBackend;

namespace Graphics {

void Install(std::unique_ptr<GraphicsBackend> backend);

// What the last frame cost.
struct FrameStats {
    int drawCalls = 0;
    int64_t triangles = 0;
    int64_t verticesUploaded = 0;
    // Of the back end, up to its Present.
    int fullClears = 0;
    int partialClears = 0;
    int screenCopies = 0;
};
const FrameStats& Stats();

// The screen's pixels from (x, y) on, opaque, and black where they lie outside it. They are those of the last frame,
// or of this one as far as it is drawn. ArgumentOutOfRangeException unless the size is sound for a picture.
Picture ReadScreen(int x, int y, int width, int height);
Picture ReadScreen();

}  // namespace Graphics

namespace ScreenCapture {

// Saves the screen as a PNG file once the current frame is drawn; the file appears whole, some time later. A relative
// path lies in the persistent data folder. A failure is logged.
void CaptureScreenshot(const std::string& path);

}  // namespace ScreenCapture

// The project's layer table, resources/layers.txt.
namespace LayerMask {

// -1 for a name that is not in the table.
int NameToLayer(std::string_view name);

}  // namespace LayerMask

void RegisterRenderComponents(ComponentCatalog& catalog);

}  // namespace torvane
