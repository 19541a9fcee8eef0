/*
 * Declares the two entry points that make the widgets known to scripts and to the component
 * catalogue.
 */
#pragma once

namespace torvane {

class ComponentCatalog;
class ScriptSurface;

void BindWidgets(ScriptSurface& surface);
void RegisterWidgetComponents(ComponentCatalog& catalog);

}  // namespace torvane
