#pragma once

namespace torvane {

class ScriptSurface;

// A LuaManager needs these on the surface before it starts.
void BindLua(ScriptSurface& surface);

}  // namespace torvane
