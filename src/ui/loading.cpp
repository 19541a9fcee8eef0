/*
 * Drives the loading panel and the version label, whose scene parts are kept in slots, the panel's
 * together with the values it was last given. The panel's setters store what they are told and
 * touch a scene part only if it is there, so they also work before `Init` or without it.
 */
#include "ui/loading.h"

#include "base/files.h"
#include "base/log.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/canvas/text.h"
#include "engine/scene/engine.h"
#include "ui/util_fonts.h"
#include "ui/util_scene.h"

namespace torvane {
namespace {

constexpr Vector2 FullBar{1365, 28};

struct LoadingPanel {
    Loading::Status status;
    Ref<SceneObject> root;
    Ref<Text> text;
    Ref<Text> versiontf;
    Ref<RectTransform> progress;
};

struct VersionLabel {
    Ref<Text> version;
};

// The release's version is used only if the hook reports usable resources, the file exists and its
// text is not blank. Otherwise, a read error included, the result is the application's version, so
// an unreadable file does not stop `Init`.
std::string DisplayVersion() {
    try {
        const std::string path = Util::DataPath() + "version.txt";
        if (Slot<UiHooks>().hasUsableLocalResources() && Files::Exists(path)) {
            const std::string text = Files::ReadText(path);
            if (!IsBlank(text)) return std::string(Trim(text));
        }
    } catch (const std::exception& error) {
        Log::Warning(std::string("Failed to read hot-update display version: ") + error.what());
    }
    return Application::Version();
}

}  // namespace

void Loading::Init(Transform& container) {
    if (!Application::IsMobilePlatform()) return container.GetSceneObject().SetActive(false);

    // This replaces the whole slot, so a status set earlier is lost.
    Slot<LoadingPanel>() = {{},
                            container.GetSceneObject(),
                            RequirePart<Text>(container, "Text"),
                            RequirePart<Text>(container, "version"),
                            RequirePart<RectTransform>(container, "bg/mask/progress")};
    SetVersion("V " + DisplayVersion());
    SetTitleAndProgress("", 0);
}

void Loading::SetTitleAndProgress(std::string title, float progress) {
    LoadingPanel& panel = Slot<LoadingPanel>();
    if (panel.text) {
        Util::ApplyRuntimeChineseFont(panel.text.Get());
        panel.text->SetText(title);
    }
    // Moved only now, after the label has read it.
    panel.status.title = std::move(title);
    SetProgressValue(progress);
}

void Loading::SetProgressValue(float progress) {
    LoadingPanel& panel = Slot<LoadingPanel>();
    panel.status.shown = true;
    panel.status.progress = progress;
    if (panel.root) panel.root->SetActive(true);
    // A progress of 0.5 gives a bar 682.5 wide and 28 high.
    if (panel.progress) panel.progress->SetSizeDelta({progress * FullBar.x, FullBar.y});
}

void Loading::SetVersion(std::string text) {
    LoadingPanel& panel = Slot<LoadingPanel>();
    if (panel.versiontf) panel.versiontf->SetText(text);
    panel.status.version = std::move(text);
}

void Loading::Hide() {
    // Setting the progress shows the panel, so this has to come before the steps that hide it.
    SetTitleAndProgress("", 0);
    LoadingPanel& panel = Slot<LoadingPanel>();
    panel.status.shown = false;
    if (panel.root) panel.root->SetActive(false);
}

const Loading::Status& Loading::Current() { return Slot<LoadingPanel>().status; }

void Version::Init(Transform& container) {
    Text* label = container.GetComponent<Text>();
    if (!label) throw InvalidOperationException("The version panel is no label");
    label->SetText("");
    Slot<VersionLabel>().version = label;
}

void Version::ShowVersion(const std::string& number) {
    if (Text* label = Slot<VersionLabel>().version.Get()) label->SetText("version:" + number);
}

}  // namespace torvane
