#pragma once

namespace torvane {

class ScriptSurface;

// Host.Util's data side, Host.GameConst, the timers and System.DateTime.
void BindCore(ScriptSurface& surface);

}  // namespace torvane
