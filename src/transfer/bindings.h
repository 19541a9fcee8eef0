/*
 * Declares the one call that registers the transfer classes for scripts.
 */
#pragma once

namespace torvane {

class ScriptSurface;

void BindTransfer(ScriptSurface& surface);

}  // namespace torvane
