/*
 * Declares the table's two registration steps, for scripts and for components.
 */
#pragma once

namespace torvane {

class ComponentCatalog;
class ScriptSurface;

void BindTable(ScriptSurface& surface);
void RegisterTableComponents(ComponentCatalog& catalog);

}  // namespace torvane
