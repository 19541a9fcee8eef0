// An engine for a target to work in, and content for it that is made by code.
#pragma once

#include <map>
#include <string>

#include "base/bytes.h"
#include "engine/scene/engine.h"

namespace torvane::fuzz {

// A wired engine on a manual clock. Its folders lie in the scratch folder and start out empty; it has no window, which
// is what would open a browser, and every destination of its own is unmapped.
class Stage {
public:
    explicit Stage(RuntimePlatform platform = RuntimePlatform::Desktop);

    void Step(int frames = 1, double seconds = 1.0 / 30);
    // Presses in the middle of the screen, drags, lets go and types.
    void Touch();

private:
    ManualClock clock;
    Engine engine;
};

using FileTree = std::map<std::string, std::string>;

void WriteFile(const std::string& path, std::string_view content);
std::string Zip(const FileTree& files, bool compressed = false);

std::string SampleGif();
// One asset of each kind but the font, all named "probe".
FileTree SampleAssets();
// A template for each component of the running engine's catalog, named after it. The component is on the one child of
// a scroll view. Every field is spelled out, and each link leads to a child or to one of the sample assets.
FileTree SampleTemplates();

}  // namespace torvane::fuzz
