#include "boot/wiring.h"

#include "assets/bindings.h"
#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"
#include "boot/bindings.h"
#include "boot/client.h"
#include "boot/game_manager.h"
#include "chat/bindings.h"
#include "config/production_network_config.h"
#include "config/secure_login_store.h"
#include "core/bindings.h"
#include "core/core_hooks.h"
#include "core/util_files.h"
#include "engine/canvas/canvas.h"
#include "engine/devices/audio.h"
#include "engine/motion/components.h"
#include "engine/motion/physics.h"
#include "engine/render/graphics.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"
#include "lua/bindings.h"
#include "lua/lua_manager.h"
#include "lua/module_snapshot.h"
#include "media/bindings.h"
#include "net/bindings.h"
#include "net/http_request_instance.h"
#include "net/network_manager.h"
#include "platform/bindings.h"
#include "table/bindings.h"
#include "transfer/bindings.h"
#include "ui/bindings.h"
#include "ui/loading.h"
#include "ui/widgets/bindings.h"
#include "update/bindings.h"
#include "update/hot_update.h"

namespace torvane {
namespace {

void BindScripts(ScriptSurface& surface) {
    BindPloxa(surface);
    BindLua(surface);
    BindCore(surface);
    BindAssets(surface);
    BindUi(surface);
    BindUpdate(surface);
    BindWidgets(surface);
    BindNet(surface);
    BindPlatform(surface);
    BindTransfer(surface);
    BindChat(surface);
    BindMedia(surface);
    BindTable(surface);
    BindBoot(surface);
}

void RegisterComponents(ComponentCatalog& catalog) {
    RegisterRenderComponents(catalog);
    RegisterDevicesComponents(catalog);
    RegisterCanvasComponents(catalog);
    RegisterUiComponents(catalog);
    RegisterWidgetComponents(catalog);
    RegisterPlatformComponents(catalog);
    RegisterMotionComponents(catalog);
    RegisterTableComponents(catalog);
    RegisterMediaComponents(catalog);
    catalog.Add<NetworkManager>("NetworkManager");
    catalog.Add<Client>("Client");
}

void SetHooks() {
    LuaHooks& lua = Slot<LuaHooks>();
    lua.takeVerifiedLua = DirectHotUpdateManager::TakeVerifiedLua;
    lua.contentRoot = Util::DataPath;
    lua.cancelHttpRequests = HttpRequestInstance::CancelAllRequests;

    UiHooks& ui = Slot<UiHooks>();
    ui.hasUsableLocalResources = DirectHotUpdateManager::HasUsableLocalResourcesForCurrentPlatform;
    ui.tipShown = [] { GameManager::EndRunWithoutWindow("A dialog waits for a confirm"); };

    CoreHooks& core = Slot<CoreHooks>();
    core.raycast = [](const Ray& ray) {
        const auto hit = Physics::Raycast(ray);
        return hit ? std::optional(hit->point) : std::nullopt;
    };
    core.productionNetworkJson = ProductionNetworkConfig::SnapshotJson;
    core.readSecureLogin = SecureLoginStore::Read;
    core.writeSecureLogin = SecureLoginStore::Write;
    core.cancelAllRequests = HttpRequestInstance::CancelAllRequests;
    core.failAllRequests = HttpRequestInstance::FailAllRequests;
}

}  // namespace

void WireHost() {
    BindScripts(Slot<ScriptSurface>());
    RegisterComponents(Slot<ComponentCatalog>());
    SetHooks();
}

}  // namespace torvane
