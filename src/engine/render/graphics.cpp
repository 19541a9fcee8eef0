/*
 * Forwards the calls of `Graphics` to the one FrameDrawer in its slot, and takes screenshots. A
 * screenshot's path waits until the present phase, when the screen is read on the engine's thread
 * and a writer thread encodes and saves the picture. Layer names are looked up in a packaged
 * table.
 */
#include "engine/render/graphics.h"

#include <algorithm>
#include <future>

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "engine/packaged/packaged.h"
#include "engine/render/camera.h"
#include "engine/render/frame_drawer.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

// Encoding takes longer than a frame, so each screenshot is written by a thread of its own.
class Screenshots {
public:
    Screenshots() {
        Engine::Current().On(Phase::Present, [this] { TakeWanted(); });
        // The future of std::async waits for its thread when destroyed, so clearing the list
        // finishes the pending files.
        Engine::Current().On(Phase::Stop, [this] { writers.clear(); });
    }

    std::vector<std::string> wanted;

private:
    static void Write(const std::string& path, const Picture& picture) {
        Log::Guard([&] { Files::Replace(path, EncodePng(picture, PngChannels::Rgb), Files::Durability::Cached); });
    }

    void TakeWanted() {
        // A wait of zero seconds only polls, so writers still at work do not hold up the frame.
        std::erase_if(writers,
                      [](auto& w) { return w.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
        // Emptied by the exchange, so that each request is served once.
        for (const std::string& path : std::exchange(wanted, {})) {
            // The screen is read here, as an argument, before the thread starts. The thread gets
            // only the finished picture and makes no graphics calls.
            writers.push_back(std::async(std::launch::async, Write, path, Graphics::ReadScreen()));
        }
    }

    std::vector<std::future<void>> writers;  // each joins its thread when it goes
};

}  // namespace

namespace Graphics {

void Install(std::unique_ptr<GraphicsBackend> backend) { Slot<FrameDrawer>().backend = std::move(backend); }

const FrameStats& Stats() {
    FrameDrawer& drawer = Slot<FrameDrawer>();
    // The GLES back end renews these numbers at present, so between render and present they still
    // describe the frame before the one that the draw counts describe.
    const ScreenWork work = drawer.backend->LastFrame();
    drawer.stats.fullClears = work.fullClears;
    drawer.stats.partialClears = work.partialClears;
    drawer.stats.screenCopies = work.copies;
    return drawer.stats;
}

// Only the pointer is kept, so a drawable must be removed before it is destroyed.
void Add(Drawable& drawable) { Slot<FrameDrawer>().drawables.push_back(&drawable); }

void Remove(Drawable& drawable) { std::erase(Slot<FrameDrawer>().drawables, &drawable); }

Picture ReadScreen(int x, int y, int width, int height) {
    // Starts as opaque black, which remains wherever the rectangle leaves the screen: with an x of
    // -10, the first 10 columns stay black.
    Picture picture(width, height, {0, 0, 0, 255});
    Slot<FrameDrawer>().backend->ReadScreen(x, y, picture);
    return picture;
}

Picture ReadScreen() { return ReadScreen(0, 0, Screen::Width(), Screen::Height()); }

}  // namespace Graphics

void ScreenCapture::CaptureScreenshot(const std::string& path) {
    Slot<Screenshots>().wanted.push_back(
        path.starts_with('/') ? path : Files::Combine(Application::PersistentDataPath(), path));
}

int LayerMask::NameToLayer(std::string_view name) {
    for (const std::string_view line : SplitLines(Packaged::Text("layers.txt"))) {
        const auto columns = Split(line, "\t");
        // A line of `8`, a tab and `Water` gives 8 for "Water". Lines without exactly two columns
        // are passed over, and a number that does not parse gives -1, as an unknown name does.
        if (columns.size() == 2 && columns[1] == name) return ParseInteger<int>(columns[0]).value_or(-1);
    }
    return -1;
}

void RegisterRenderComponents(ComponentCatalog& catalog) {
    catalog.Add<Camera>("Camera")
        .Add<MeshFilter>("MeshFilter")
        .Add<MeshRenderer>("MeshRenderer")
        .Add<TextMesh>("TextMesh");
}

}  // namespace torvane
