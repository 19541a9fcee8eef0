#include "boot/wiring.h"

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "boot/bindings.h"
#include "boot/client.h"
#include "config/production_network_config.h"
#include "core/bindings.h"
#include "core/core_hooks.h"
#include "core/util_files.h"
#include "engine/canvas/canvas.h"
#include "engine/devices/audio.h"
#include "engine/render/graphics.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "lua/bindings.h"
#include "lua/lua_manager.h"

namespace torvane {
namespace {

void BindScripts(ScriptSurface& surface) {
    BindPloxa(surface);
    BindLua(surface);
    BindCore(surface);
    BindBoot(surface);
}

void RegisterComponents(ComponentCatalog& catalog) {
    RegisterRenderComponents(catalog);
    RegisterDevicesComponents(catalog);
    RegisterCanvasComponents(catalog);
    catalog.Add<Client>("Client");
}

void SetHooks() {
    LuaHooks& lua = Slot<LuaHooks>();
    lua.contentRoot = Util::DataPath;

    CoreHooks& core = Slot<CoreHooks>();
    core.productionNetworkJson = ProductionNetworkConfig::SnapshotJson;
}

}  // namespace

void WireHost() {
    BindScripts(Slot<ScriptSurface>());
    RegisterComponents(Slot<ComponentCatalog>());
    SetHooks();
}

}  // namespace torvane
