#pragma once

namespace torvane {

class ScriptSurface;

void BindBoot(ScriptSurface& surface);

}  // namespace torvane
