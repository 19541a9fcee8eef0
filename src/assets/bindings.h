/*
 * Declares the one call that opens asset loading to scripts.
 */
#pragma once

namespace torvane {

class ScriptSurface;

void BindAssets(ScriptSurface& surface);

}  // namespace torvane
