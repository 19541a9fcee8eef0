#pragma once

namespace torvane {

// Joins the floors in the running engine: fills the script surface and the component catalog, and sets the hooks by
// which a floor reaches those further down. Once, before the start scene is loaded.
void WireHost();

}  // namespace torvane
