/*
 * Fills the script class `Util` with static functions and properties, in five groups that
 * `BindUiUtil` runs in turn on the same class. Most entries forward to a native `Util` function; a
 * lambda stands between where a script's object first has to become a transform, a rectangle or
 * plain text. The groups keep no state of their own, so a property such as `IsWifi` is worked out
 * when it is read.
 */
#include "base/log.h"
#include "binding/node.h"
#include "binding/surface.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/scroll_view.h"
#include "engine/canvas/text.h"
#include "engine/devices/audio.h"
#include "engine/render/renderer.h"
#include "engine/scene/application.h"
#include "ui/bindings.h"
#include "ui/loading.h"
#include "ui/local_data.h"
#include "ui/util_fonts.h"
#include "ui/util_materials.h"
#include "ui/util_memory.h"
#include "ui/util_scene.h"
#include "ui/util_screenshots.h"

namespace torvane {
namespace {

using UtilClass = ClassBuilder<ScriptSurface::NoInstances>;
using Parent = std::optional<Node>;

// A missing parent becomes a null pointer, so the parent setters below can pass it on instead of
// failing here.
Transform* TransformOf(const Parent& parent) { return parent ? &parent->transform : nullptr; }

// `AsRect` gives null for an object that is no UI element. Throwing here keeps that null from
// being dereferenced in the return, and the name in the message tells the script which object was
// wrong.
const RectTransform& RectOf(Node node) {
    const RectTransform* rect = node.transform.AsRect();
    if (!rect) throw ArgumentException("The object " + node.transform.Name() + " is no UI element");
    return *rect;
}

void BindHierarchy(UtilClass util) {
    // Bound under two names, `SetUIParent` and `SetUIParentV`, so a change here reaches both.
    const auto setUIParent = [](Node self, Parent parent) { Util::SetUIParent(self.transform, TransformOf(parent)); };
    util.Static("Child", [](Node go, std::string_view subnode) { return Util::Child(go.transform, subnode); },
                {"object", "path"})
        .Static("Peer", [](Node go, std::string_view subnode) { return Util::Peer(go.transform, subnode); },
                {"object", "path"})
        .Static("FindInChildByName",
                [](Node parent, std::optional<std::string_view> name) {
                    // An absent name is searched for as empty text, so the native function gets a
                    // valid view either way.
                    return Util::FindInChildByName(parent.transform, name.value_or(""));
                },
                {"parent", "name"})
        .Static("ClearChild", [](NodeIfAny go) { Util::ClearChild(go.transform); }, {"object"})
        .Static("HideAllChild", [](Node owner) { Util::HideAllChild(owner.transform); }, {"object"})
        .Static("ShowAllChild", [](Node owner) { Util::ShowAllChild(owner.transform); }, {"object"})
        .Static("SetParent",
                [](NodeIfAny self, Parent parent) { Util::SetParent(self.transform, TransformOf(parent)); },
                {"object", "parent"})
        .Static("SetUIParent", setUIParent, {"object", "parent"})
        .Static("SetUIParentV", setUIParent, {"object", "parent"})
        .Static("SetUIParentNoReSet",
                [](Node self, Parent parent) { Util::SetUIParentNoReSet(self.transform, TransformOf(parent)); },
                {"object", "parent"})
        .Static("SetToFirst", [](Node self) { self.transform.SetAsFirstSibling(); }, {"object"})
        .Static("SetToLast", [](Node self) { self.transform.SetAsLastSibling(); }, {"object"})
        .Static("TestRect", [](Node ts) { Util::TestRect(RectOf(ts)); }, {"element"});
}

// `GetScreenSize` gives the width for 1 and the height for each other number: on a screen of 1920
// by 1080, 1 returns 1920, while 0 and 2 both return 1080. `CaptureScreenshot` goes through
// `RectOf`, so it throws for an object that is no UI element.
void BindScreen(UtilClass util) {
    util.Static("ForceUpdateCanvases", &Canvas::ForceUpdateCanvases)
        .Static("ChangeCanvasModel", &Util::ChangeCanvasModel, {"type"})
        .Static("ChangeScrollRectModel", &Util::ChangeScrollRectModel, {"scrollRect", "type"})
        .Static("ScreenOrientationLandscapeLeft", [] { Screen::SetOrientation(ScreenOrientation::LandscapeLeft); })
        .Static("ScreenOrientationPortrait", [] { Screen::SetOrientation(ScreenOrientation::Portrait); })
        .Static("GetScreenSize", [](int num) { return num == 1 ? Screen::Width() : Screen::Height(); },
                {"oneForTheWidth"})
        .Static("HideLoading", &Loading::Hide)
        .Static("CaptureScreenshot", [](Node kongjian) { return Util::CaptureScreenshot(RectOf(kongjian)); },
                {"element"})
        .Static("CaptureScreenshotRet", &Util::CaptureScreenshotRet, {"x", "y", "width", "height"});
}

// The two entries called `ApplyRuntimeChineseFont` are overloads, one for a `Text` and one for a
// `TextMesh`. Both accept a second argument and ignore it, so the font that a script passes has no
// influence on the one applied.
void BindFonts(UtilClass util) {
    util.Static("GetTextWidth", &Util::GetTextWidth, {"text", "message"})
        .Static("ApplyRuntimeChineseFont",
                [](Ref<Text> label, LuaValue) { Util::ApplyRuntimeChineseFont(label.Get()); }, {"label", "font"})
        .Static("ApplyRuntimeChineseFont",
                [](Ref<TextMesh> label, LuaValue) { Util::ApplyRuntimeChineseFont(label.Get()); }, {"label", "font"})
        .Static("SetRuntimeButtonLabel",
                [](NodeIfAny root, std::optional<std::string_view> caption, bool visible) {
                    Util::SetRuntimeButtonLabel(root.transform, caption.value_or(""), visible);
                },
                {"root", "caption", "visible"});
}

void BindMaterials(UtilClass util) {
    util.Static("CreateRenderTexture",
                [](int width, int height, int depth) { return std::make_shared<RenderTexture>(width, height, depth); },
                {"width", "height", "depth"})
        .Static("SetImageMaterial", &Util::SetImageMaterial, {"texture"})
        .Static("SetMaterialTest", &Util::SetMaterialTest, {"image", "texture"})
        .Static("ChangeColor1", &Util::ChangeColor1, {"uvx", "uvy", "meshRenderer", "r", "g", "b", "a"})
        .Static("OffsetMaterial", &Util::OffsetMaterial, {"uvx", "uvy", "metallic", "smoothness", "meshRenderer"})
        .Static("SetMaterialUV", &Util::SetMaterialUV, {"uvx", "uvy", "material"})
        .Static("PlaySound",
                [](Ref<SceneObject> go, std::shared_ptr<AudioClip> clip, bool loop, float delty, float volume) {
                    // `PlaySound` returns a reference, and taking its address hands on that very
                    // object, not a copy. The clip is moved because the lambda already holds its
                    // own share of it.
                    return &Util::PlaySound(go.Get(), std::move(clip), loop, delty, volume);
                },
                {"object", "clip", "loop", "delay", "volume"})
        .Static("StopSound", &Util::StopSound, {"object"});
}

// On mobile data `NetAvailable` is true and `IsWifi` false; without a connection both are false.
// The cleanup properties ask `Util::MemoryCleanup()` at each read, so a script that waits for a
// change has to read them again.
void BindDevice(UtilClass util) {
    using enum NetworkReachability;
    util.Static("ClearMemory", &Util::ClearMemory)
        .StaticProperty("MemoryCleanupRequestCount", [] { return Util::MemoryCleanup().requestCount; })
        .StaticProperty("MemoryCleanupRunCount", [] { return Util::MemoryCleanup().runCount; })
        .StaticProperty("MemoryCleanupFailureCount", [] { return Util::MemoryCleanup().failureCount; })
        .StaticProperty("ManagedCollectionCount", [] { return Util::MemoryCleanup().managedCollectionCount; })
        .StaticProperty("IsMemoryCleanupRunning", [] { return Util::MemoryCleanup().running; })
        .StaticProperty("NetAvailable", [] { return Application::InternetReachability() != NotReachable; })
        .StaticProperty("IsWifi", [] { return Application::InternetReachability() == ViaLocalAreaNetwork; })
        .Static("PhoneVibrate",
                [] {
                    Application::Vibrate();
                    Log::Info(" Util Phone Vibrate");
                })
        .Static("SetSaveLocalData", &Util::SetSaveLocalData, {"key", "text"})
        .Static("GetSaveLocalData", &Util::GetSaveLocalData, {"key"})
        // These two ask after an editor's project, and the program never runs inside one.
        .Static("CheckEnvironment", [] { return true; })
        .Static("CheckRuntimeFile", [] { return 0; });
}

}  // namespace

void BindUiUtil(ScriptSurface& surface) {
    // Each group takes its builder by value, so it is given one of its own for the same class. No
    // name appears in two groups, so their order has no effect. A new group has to join this list,
    // or its functions never reach the scripts.
    for (const auto bind : {BindHierarchy, BindScreen, BindFonts, BindMaterials, BindDevice}) {
        bind(surface.Host().Statics("Util"));
    }
}

}  // namespace torvane
