/*
 * Registers `ElectronicGameResources` with the scripting host as a group of static functions and
 * one static property, under the names that scripts use.
 */
#include "update/bindings.h"

#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "update/electronic_games.h"

namespace torvane {

void BindUpdate(ScriptSurface& surface) {
    // The braces name the parameters, in the order in which the C++ function takes them.
    surface.Host()
        .Statics("ElectronicGameResources")
        .StaticProperty("Enabled", &ElectronicGameResources::Enabled)
        .Static("StartDownload", &ElectronicGameResources::StartDownload, {"id"})
        .Static("GetStatus", &ElectronicGameResources::GetStatus, {"id"})
        .Static("GetMessage", &ElectronicGameResources::GetMessage, {"id"})
        .Static("GetProgress", &ElectronicGameResources::GetProgress, {"id"})
        .Static("ShowButtonStatus", &ElectronicGameResources::ShowButtonStatus, {"button", "id"});
}

}  // namespace torvane
