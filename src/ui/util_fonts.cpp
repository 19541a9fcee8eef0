/*
 * Replaces legacy fonts on labels and puts readable captions on buttons. Each font choice goes
 * through `IsLegacyRuntimeUIFont` or `GetRuntimeChineseFont`, and the latter keeps the loaded font
 * in an engine slot for all labels. `SetRuntimeButtonLabel` first hides the old captions, then
 * creates or refreshes a label with a reserved name, by which later calls find it again.
 */
#include "ui/util_fonts.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "assets/resource_manager.h"
#include "base/errors.h"
#include "base/files.h"
#include "base/text.h"
#include "core/util_files.h"
#include "engine/canvas/canvas.h"
#include "engine/canvas/text.h"
#include "engine/render/renderer.h"
#include "engine/scene/engine.h"

namespace torvane::Util {
namespace {

// Compared without regard to case, and only as whole names.
constexpr std::array<std::string_view, 8> LegacyRuntimeUIFontNames = {"fzzyjt",
                                                                      "zyc",
                                                                      "FZZDHJW GB",
                                                                      "Arial",
                                                                      "LegacyRuntime",
                                                                      "FZZhunYuan-M02S",
                                                                      "FZZhengHeiS-EB-GB",
                                                                      "Tensentype JiaLiZhunCuYuanJ"};
constexpr std::array<std::string_view, 5> OldCaptionNames = {"normalText", "selectText", "qyqimg", "dlmimg", "Text"};
// Marks the labels made here. `EnsureRuntimeLabel` finds them by it and `GatherOldCaptions` passes
// them over, so both must use the same name.
constexpr std::string_view RuntimeLabelName = "__runtimeText";

struct RuntimeFonts {
    std::shared_ptr<Font> chinese;
};

// The font that a label which has `present` should change to, or null.
std::shared_ptr<Font> ReplacementFor(const std::shared_ptr<Font>& present) {
    // Null has two meanings here: the label's font is to be kept, or the Chinese one cannot be
    // had. In both cases the callers leave the label as it is.
    return IsLegacyRuntimeUIFont(present.get()) ? GetRuntimeChineseFont() : nullptr;
}

// Unlike `ReplacementFor`, this falls back to the built-in font, since a newly made label has none
// of its own to keep.
std::shared_ptr<Font> GetRuntimeLabelFont() {
    const std::shared_ptr<Font> chinese = GetRuntimeChineseFont();
    return chinese ? chinese : Font::Builtin();
}

// Walks the whole tree, also below a caption that matched, and only collects. The hiding waits
// until the walk is over, because a script that runs on it could change the lists being walked.
void GatherOldCaptions(const Transform& parent, std::vector<SceneObject*>& captions) {
    for (const Transform* child : parent.Children()) {
        if (child->Name() == RuntimeLabelName) continue;
        if (std::ranges::count(OldCaptionNames, child->Name())) captions.push_back(&child->GetSceneObject());
        GatherOldCaptions(*child, captions);
    }
}

Text& CreateRuntimeLabel(Transform& container) {
    SceneObject& object = CreateStretched(std::string(RuntimeLabelName), container);
    // A container of 200 by 60 leaves the label 184 by 52.
    object.GetRectTransform().SetOffsetMin({8, 4});
    object.GetRectTransform().SetOffsetMax({-8, -4});

    Text& label = object.AddComponent<Text>();
    label.SetColor(Color::White());
    label.SetAlignment(TextAnchor::MiddleCenter);
    label.SetStyle(FontStyle::Bold);
    label.SetFontSize(32);
    // A long caption wraps and shrinks, but not below size 18. What still does not fit is cut off
    // by the vertical truncation.
    label.SetBestFit(true);
    label.SetBestFitMinSize(18);
    label.SetBestFitMaxSize(34);
    label.SetHorizontalOverflow(HorizontalWrap::Wrap);
    label.SetVerticalOverflow(VerticalWrap::Truncate);
    // The label lies over the button's graphics and must not catch the pointer in their place.
    label.SetRaycastTarget(false);

    Outline& outline = object.AddComponent<Outline>();
    outline.SetEffectColor({0.3f, 0.2f, 0.1f, 0.9f});
    outline.SetEffectDistance({1.5f, -1.5f});
    outline.SetUseGraphicAlpha(true);
    return label;
}

void EnsureRuntimeLabel(Transform& container, std::string_view caption, bool visible) {
    const Transform* existing = container.Find(RuntimeLabelName);
    // An object that has the name but no text gets a bare `Text`, without the layout and outline
    // of a new label.
    Text& label = existing ? existing->GetSceneObject().GetOrAddComponent<Text>() : CreateRuntimeLabel(container);
    // Set on each call, so a label that began with the built-in font changes to the Chinese one
    // once that can be loaded.
    label.SetFont(GetRuntimeLabelFont());
    label.SetText(std::string(caption));
    // Later siblings are drawn on top, so this keeps the caption above images that were added
    // since.
    label.GetTransform().SetAsLastSibling();
    label.GetSceneObject().SetActive(visible);
}

}  // namespace

bool IsLegacyRuntimeUIFont(const Font* font) {
    // The test for a missing or destroyed font must stay first, because the name comparison reads
    // through the pointer.
    return !IsAlive(font) || font == Font::Builtin().get() ||
           std::ranges::any_of(LegacyRuntimeUIFontNames,
                               [&](auto name) { return EqualsIgnoreCase(font->Name(), name); });
}

std::shared_ptr<Font> GetRuntimeChineseFont() {
    // A reference into the slot, so the assignment below keeps the font for later calls. A load
    // that gives null is not remembered as a failure: the next call tries again.
    std::shared_ptr<Font>& font = Slot<RuntimeFonts>().chinese;
    if (IsAlive(font)) return font;
    // Content need not bring the font, and asking for a bundle that is not there would log an error for every label.
    const std::string bundle = "fonts/fonts.assetbundle";
    if (!Files::Exists(DataPath() + bundle)) return nullptr;
    return font = ResourceManager::GetFont(bundle, "楷体-简_黑体_App常用精简版");
}

void ApplyRuntimeChineseFont(Text* label) {
    if (!label) return;
    if (auto font = ReplacementFor(label->GetFont())) label->SetFont(std::move(font));
}

void ApplyRuntimeChineseFont(TextMesh* label) {
    const auto font = label ? ReplacementFor(label->font) : nullptr;
    if (!font) return;
    label->font = font;
    // A text mesh is drawn with its renderer's material, which holds the font's glyph texture.
    // With the old material the new font's glyph positions would be looked up in the wrong
    // texture.
    if (Renderer* renderer = label->GetComponent<Renderer>()) renderer->sharedMaterial = font->GetMaterial();
}

void SetRuntimeButtonLabel(Transform* buttonRoot, std::string_view caption, bool visible) {
    if (!buttonRoot) return;
    std::vector<SceneObject*> captions;
    // Gathered from the root, so old captions inside the "normal" and "select" states are hidden
    // too.
    GatherOldCaptions(*buttonRoot, captions);
    for (SceneObject* old : captions) old->SetActive(false);

    bool hasStates = false;
    for (const char* name : {"normal", "select"}) {
        if (Transform* state = buttonRoot->Find(name)) {
            EnsureRuntimeLabel(*state, caption, visible);
            hasStates = true;
        }
    }
    // The button itself gets a label only if it has neither state. One with just "normal" gets a
    // single label, inside that state.
    if (!hasStates) EnsureRuntimeLabel(*buttonRoot, caption, visible);
}

int GetTextWidth(const Text& text, std::string_view message) {
    if (!IsAlive(text.GetFont())) throw InvalidOperationException("The label has no font");
    // Summed unrounded and rounded once: three characters of 10.4 make 31.2 and give 31, where
    // rounding each would give 30.
    double width = 0;
    // Goes by code points, since one Chinese character takes several bytes in UTF-8. The size is
    // the label's set font size, not one that best fit arrives at.
    for (const char32_t c : ToCodePoints(message)) width += text.GetFont()->Advance(c, text.FontSize(), text.Style());
    return static_cast<int>(std::lround(width));
}

}  // namespace torvane::Util
