#include "engine/canvas/canvas_system.h"

#include <algorithm>

#include "base/log.h"
#include "base/scope_exit.h"
#include "engine/canvas/canvas_batch.h"
#include "engine/canvas/text.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

// A rebuild may run a script that dirties more, and may overflow a font's atlas. What is dirty after this many rounds
// waits for the next frame.
constexpr int MaxRounds = 6;

}  // namespace

CanvasSystem::CanvasSystem() {
    Engine::Current().On(Phase::Events, [this] { FitAll(); });
    Engine::Current().On(Phase::Layout, [this] { Update(); });
}

void CanvasSystem::Watch(Font& font) {
    const Ref<Font> handle(font);
    if (std::ranges::find(fonts, handle, &WatchedFont::font) != fonts.end()) return;
    fonts.push_back({handle, font.AtlasVersion()});
}

void CanvasSystem::FitAll() {
    for (Canvas* canvas : canvases) canvas->Fit();
}

void CanvasSystem::Update() {
    if (updating) return;
    updating = true;
    const ScopeExit done([&] { updating = false; });

    FitAll();
    for (const auto& graphic : unfinished) {
        if (graphic) graphic->QueueRebuild();
    }
    unfinished.clear();
    for (int round = 0; round < MaxRounds; ++round) {
        if (TakeAtlasChanges()) QueueOutdatedTexts();
        if (queued.empty()) break;
        rebuilding.swap(queued);
        for (const auto& graphic : rebuilding) {
            if (graphic) Log::Guard([&] { graphic->Rebuild(); });
        }
        rebuilding.clear();
    }
    // Texts that no atlas can hold together would otherwise drive each other out in every frame.
    TakeAtlasChanges();
    for (Canvas* canvas : canvases) canvas->batch->Update();
}

bool CanvasSystem::TakeAtlasChanges() {
    std::erase_if(fonts, [](const WatchedFont& watched) { return !watched.font; });
    bool changed = false;
    for (auto& [font, version] : fonts) changed |= std::exchange(version, font->AtlasVersion()) != font->AtlasVersion();
    return changed;
}

void CanvasSystem::QueueOutdatedTexts() {
    for (const Canvas* canvas : canvases) {
        for (Text* text : canvas->GetSceneObject().GetComponentsInChildren<Text>()) {
            if (IsAlive(text->font) && text->atlasVersion != text->font->AtlasVersion()) text->QueueRebuild();
        }
    }
}

}  // namespace torvane
