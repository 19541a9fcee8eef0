#pragma once

namespace torvane {

class ComponentCatalog;
class ScriptSurface;

// Also adds members to the classes of `BindPlatform` and `BindChat`.
void BindMedia(ScriptSurface& surface);
void RegisterMediaComponents(ComponentCatalog& catalog);

}  // namespace torvane
