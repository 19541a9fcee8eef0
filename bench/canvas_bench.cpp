/*
 * Measures the canvas: draw calls, heap growth, the work of changed and unchanged screens, and the
 * time of text layout. Three groups start a BenchEngine, fill a screen with MakeScreen and run
 * frames; two of them first run some uncounted frames, so that building the screen is not charged
 * to the figure. The two text groups call TextGenerator directly and need no canvas.
 */
#include <malloc.h>

#include <algorithm>
#include <cmath>

#include "base/text.h"
#include "bench.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/event_system.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/devices/window.h"
#include "engine/render/graphics.h"
#include "engine/render/sprite.h"

namespace torvane::bench {
namespace {

// A screen of images from one atlas, in which every `labelEvery`th element is a label instead.
std::vector<Graphic*> MakeScreen(int count, int labelEvery) {
    SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    auto& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
    const auto atlas = std::make_shared<Texture2D>(256, 256);
    std::vector<Graphic*> graphics;
    for (int i = 0; i < count; ++i) {
        SceneObject& object = SceneObject::Create("element", &canvas.GetTransform());
        // Rows of 40, spaced 30 by 28: element 45 is column 5 of row 1, at (-450, -312).
        object.GetRectTransform().SetAnchoredPosition({i % 40 * 30 - 600, i / 40 * 28 - 340});
        // With 1,000 elements and a label every 10, elements 9, 19 and so on become 100 labels. A
        // `labelEvery` above `count` gives none, and it must not be 0.
        if ((i + 1) % labelEvery == 0) {
            auto& text = object.AddComponent<Text>();
            text.SetText("Room " + std::to_string(i));
            graphics.push_back(&text);
        } else {
            auto& image = object.AddComponent<Image>();
            // Each image has a sprite of its own but shares the texture. The sprites cycle through
            // 16 cells: element 17 starts at x = 16.
            image.SetSprite(std::make_shared<Sprite>(atlas, Rect{static_cast<float>(i % 16 * 16), 0, 16, 16}));
            graphics.push_back(&image);
        }
    }
    return graphics;
}

TORVANE_BENCH(CanvasBatching) {
    BenchEngine engine;
    // 501 is more than the number of elements, so all 500 are images.
    MakeScreen(500, 501);
    engine.Frame();
    ReportCount("500 images of one atlas", Graphics::Stats().drawCalls, "draw calls", 1);
}

// Without a display the driver finishes a frame only when asked; what it keeps of frames it has not drawn would grow.
TORVANE_BENCH(HeadlessMemory) {
    BenchEngine engine;
    Window::Open({.headless = true});
    MakeScreen(1000, 10);
    for (int i = 0; i < 10; ++i) engine.Frame();
    // mallinfo2 reports what malloc has handed out, so it also sees memory taken by C code that
    // never calls operator new. The ten frames before it keep the first frames' allocations out of
    // the growth.
    const auto before = static_cast<double>(mallinfo2().uordblks);
    for (int i = 0; i < 400; ++i) engine.Frame();
    const double grown = static_cast<double>(mallinfo2().uordblks) - before;
    // 16 MB over 400 frames allows about 42 KB a frame.
    ReportCount("heap growth in 400 headless frames of a still screen of 1,000", grown / (1 << 20), "MB", 16);
}

TORVANE_BENCH(CanvasUpdates) {
    BenchEngine engine;
    const auto graphics = MakeScreen(1000, 10);
    for (int i = 0; i < 3; ++i) engine.Frame();

    const int64_t built = GetCanvasStatistics().meshesBuilt;
    const int64_t allocations = AllocationsOf([&] { engine.Frame(); });
    ReportCount("unchanged screen of 1,000", static_cast<double>(GetCanvasStatistics().meshesBuilt - built), "meshes",
                0);
    ReportCount("unchanged screen of 1,000", static_cast<double>(allocations), "allocations", 0);

    Transform& moving = graphics[500]->GetTransform();
    Compare(
        "moving 1 of 1,000 / rebuilding all",
        [&] {
            // Negating the position gives a real change each time without drift: two runs bring
            // the element back. Element 500 is an image, since 501 % 10 is not 0.
            moving.SetLocalPosition(-moving.LocalPosition());
            engine.Frame();
        },
        [&] {
            for (Graphic* graphic : graphics) graphic->SetVerticesDirty();
            engine.Frame();
        },
        AtMost(0.1));
}

TORVANE_BENCH(TextLayout) {
    BenchEngine engine;
    const TextGenerator::Request request{*Font::Builtin(), {.verticalWrap = VerticalWrap::Overflow}, {0, 0, 600, 100}};
    std::string little, much;
    // The phrase has 40 characters, so 25 of them make the 1,000 and ten times that the 10,000.
    for (int i = 0; i < 25; ++i) little += "Three more hands before dinner. 再打三圈就吃饭。";
    for (int i = 0; i < 10; ++i) much += little;
    TextGenerator generator;
    // Linear layout would give a ratio near 10 and quadratic layout one near 100, so 12 leaves
    // little room beyond linear.
    Compare(
        "laying out 10,000 characters / 1,000", [&] { generator.Generate(much, request); },
        [&] { generator.Generate(little, request); }, AtMost(12));
}

// The first layout of each, with none of its glyphs in the atlas yet.
TORVANE_BENCH(HostileText) {
    std::string distinct, sized, tags;
    // 20,736 different ideographs. `sized` cycles through sizes 1 to 50, so neighbours differ in
    // size, and `tags` follows each complete quad with one that is never closed.
    for (char32_t c = 0x4E00; c < 0x9F00; ++c) {
        const std::string character = FromCodePoints({&c, 1});
        distinct += character;
        sized += "<size=" + std::to_string(c % 50 + 1) + ">" + character;
        tags += "<quad name=a size=1 width=1 /><quad name=<<<";
    }
    double worst = 0;
    for (const std::string& text : {distinct, "<b><size=50>" + distinct, "<b><size=500>" + distinct, sized, tags}) {
        BenchEngine engine;
        const TextGenerator::Request request{
            *Font::Builtin(), {.verticalWrap = VerticalWrap::Overflow}, {0, 0, 600, 100}};
        // Each text is timed once, on an engine of its own: a second run would find the glyphs
        // that the first one left.
        worst = std::max(worst, SecondsOf([&] { TextGenerator().Generate(text, request); }));
    }
    ReportCount("slowest layout of a hostile text", std::round(worst * 1000), "ms", 100);
}

}  // namespace
}  // namespace torvane::bench
