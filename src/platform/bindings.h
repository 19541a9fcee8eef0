#pragma once

namespace torvane {

class ComponentCatalog;
class ScriptSurface;

void BindPlatform(ScriptSurface& surface);
void RegisterPlatformComponents(ComponentCatalog& catalog);

// `BindPlatform` calls these.
void BindAndroidCalls(ScriptSurface& surface);
void BindIosCalls(ScriptSurface& surface);

}  // namespace torvane
