/*
 * Shows loading tips one at a time, each a text with a picture. `Start` finds the two parts and,
 * if the config file exists, swaps the scene's tips for the file's. `Change` then steps `index`
 * through them, while `StartChange` and `EndChange` scale the picture so that the swap happens out
 * of sight.
 */
#include "ui/load_data_behaviour.h"

#include "assets/resource_manager.h"
#include "base/files.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/canvas/image.h"
#include "engine/canvas/text.h"
#include "engine/render/sprite.h"
#include "engine/scene/fields.h"
#include "ui/util_fonts.h"
#include "ui/util_scene.h"

namespace torvane {

void LoadDataBehaviour::Describe(Fields& fields) {
    fields("Tips", Tips);
    fields("Sprites", Sprites);
    fields("Speed", Speed);
    fields("Wait", Wait);
}

void LoadDataBehaviour::Start() {
    imgTips = RequirePart<Image>(GetTransform(), "ImgTips");
    txtTips = RequirePart<Text>(GetTransform(), "ImgTips/TxtTips");
    imgTips->GetSceneObject().SetActive(false);

    const std::string path = Util::DataPath() + "loadConfig.txt";
    if (Files::Exists(path)) ReadTipList(path);
}

void LoadDataBehaviour::ReadTipList(const std::string& path) {
    const std::string text = Files::ReadText(path);
    const auto lines = SplitLines(text);
    Tips.clear();
    Sprites.clear();
    for (size_t i = 1; i < lines.size(); ++i) {
        const auto fields = Split(lines[i], "|");
        if (fields.size() != 2) continue;
        pictureNames.emplace_back(fields[0]);
        Tips.emplace_back(fields[1]);
    }
}

// The file is read before any bundle can be, so its pictures are loaded only when they are shown.
std::shared_ptr<Sprite> LoadDataBehaviour::CurrentSprite() const {
    if (index < pictureNames.size())
        return ResourceManager::GetSprite("ui/texture/load.assetbundle", pictureNames[index]);
    return index < Sprites.size() ? Sprites[index] : nullptr;
}

void LoadDataBehaviour::Change() {
    // The check for no tips also guards the remainder below, which would otherwise divide by zero.
    // With three tips `index` runs 0, 1, 2, 0.
    if (Tips.empty() || !imgTips || !txtTips) return;
    Util::ApplyRuntimeChineseFont(txtTips.Get());
    txtTips->SetText(Tips[index]);
    imgTips->SetSprite(CurrentSprite());
    index = (index + 1) % Tips.size();
    imgTips->GetSceneObject().SetActive(true);
}

void LoadDataBehaviour::StartChange() {
    if (imgTips) imgTips->GetTransform().SetLocalScale(Vector3(0));
    Change();
}

void LoadDataBehaviour::EndChange() {
    if (imgTips) imgTips->GetTransform().SetLocalScale(Vector3(1));
}

}  // namespace torvane
