#pragma once

namespace torvane {

class ComponentCatalog;
class ScriptSurface;

// The panels, the listeners, the canvas registry and this floor's side of `Util`. The widgets have a list of their own.
void BindUi(ScriptSurface& surface);
void BindUiUtil(ScriptSurface& surface);  // a part of `BindUi`

void RegisterUiComponents(ComponentCatalog& catalog);

}  // namespace torvane
