/*
 * Lets a caller fill its catalog without including the component headers.
 */
#pragma once

namespace torvane {

class ComponentCatalog;

void RegisterMotionComponents(ComponentCatalog& catalog);

}  // namespace torvane
