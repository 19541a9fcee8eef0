#include "update/bindings.h"

#include "binding/surface.h"
#include "engine/scene/scene_object.h"
#include "update/electronic_games.h"

namespace torvane {

void BindUpdate(ScriptSurface& surface) {
    surface.Host()
        .Statics("ElectronicGameResources")
        .StaticProperty("Enabled", &ElectronicGameResources::Enabled)
        .Static("StartDownload", &ElectronicGameResources::StartDownload)
        .Static("GetStatus", &ElectronicGameResources::GetStatus)
        .Static("GetMessage", &ElectronicGameResources::GetMessage)
        .Static("GetProgress", &ElectronicGameResources::GetProgress)
        .Static("ShowButtonStatus", &ElectronicGameResources::ShowButtonStatus);
}

}  // namespace torvane
