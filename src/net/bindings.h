/*
 * Declares BindNet, which takes the script surface by reference, so a forward declaration is
 * enough.
 */
#pragma once

namespace torvane {

class ScriptSurface;

void BindNet(ScriptSurface& surface);

}  // namespace torvane
