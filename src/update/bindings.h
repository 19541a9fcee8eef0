/*
 * Declares the call that registers the update functions with a script surface.
 */
#pragma once

namespace torvane {

class ScriptSurface;

void BindUpdate(ScriptSurface& surface);

}  // namespace torvane
