#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/canvas/canvas.h"
#include "engine/canvas/graphic.h"

namespace torvane {

class Font;

// The slot that keeps every canvas up to date. Private to this folder.
class CanvasSystem {
public:
    CanvasSystem();

    void Add(Canvas& canvas) { canvases.push_back(&canvas); }
    void Remove(Canvas& canvas) { std::erase(canvases, &canvas); }
    // The running ones, in the order they were enabled.
    std::span<Canvas* const> Canvases() const { return canvases; }

    void QueueRebuild(Graphic& graphic) { queued.push_back(graphic); }
    // Not in this update, but in the one after it.
    void RebuildNextTime(Graphic& graphic) { unfinished.push_back(graphic); }
    // Texts that use the font are rebuilt when its atlas is remade.
    void Watch(Font& font);

    void Update();

    CanvasStatistics statistics;

private:
    struct WatchedFont {
        Ref<Font> font;
        uint32_t atlasVersion;
    };

    void FitAll();
    bool TakeAtlasChanges();
    void QueueOutdatedTexts();

    std::vector<Canvas*> canvases;
    std::vector<Ref<Graphic>> queued;
    std::vector<Ref<Graphic>> rebuilding;
    std::vector<Ref<Graphic>> unfinished;
    std::vector<WatchedFont> fonts;
    bool updating = false;
};

}  // namespace torvane
