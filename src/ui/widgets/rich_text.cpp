/*
 * Works in two passes that are tied by index. `SetVerticesDirty` parses the quad tags into
 * `m_ImageMatches` and gives each match the image at the same index of `m_ImagesPool`.
 * `OnPopulateMesh` then moves each image over its tag's glyph and tells the scripts of the places.
 */
#include "ui/widgets/rich_text.h"

#include <fmt/format.h>

#include <algorithm>

#include "assets/resource_manager.h"
#include "base/log.h"
#include "base/text.h"
#include "binding/marshal.h"
#include "engine/render/sprite.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

constexpr float MaxChatScale = 1.5f;
// An input box writes two.
constexpr size_t MaxMarkers = 8;

}  // namespace

std::optional<RichText::Endpoints> RichText::TryGetTextEndpoints(std::span<const UIVertex> vertices) {
    // A glyph is a quad of four vertices, so with fewer there is no text whose ends could be told.
    if (vertices.size() < 4) return std::nullopt;
    const Rect last = BoundsOf(vertices.last<4>());
    return Endpoints{BoundsOf(vertices.first<4>()).Min(), {last.Max().x, last.y}};
}

void RichText::InputDataInit(LuaFunctionHandle onInputHeight, LuaFunctionHandle onCaret) {
    OnChangeInputHight = std::move(onInputHeight);
    ShowTextHightFun99 = std::move(onCaret);
}

void RichText::ShowDataInit(LuaFunctionHandle onStart, LuaFunctionHandle onEnd) {
    ShowTextHightFun98 = std::move(onStart);
    ShowTextHightFun99 = std::move(onEnd);
}

void RichText::SetVerticesDirty() {
    Text::SetVerticesDirty();
    // Enabling the label comes back here.
    if (!IsActiveAndEnabled()) return;

    FindTags();
    // Dropping a destroyed image shifts those after it to other tags. `LoadPicture` compares the
    // names, so each still ends up with its own tag's sprite.
    std::erase_if(m_ImagesPool, [](const Ref<Image>& image) { return !image; });
    // A clone takes over the images that were copied with it.
    if (m_ImagesPool.empty() && !m_ImageMatches.empty()) {
        for (Image* image : GetSceneObject().GetComponentsInChildren<Image>()) {
            if (&image->GetSceneObject() != &GetSceneObject()) m_ImagesPool.emplace_back(image);
        }
    }

    // Lives for one pass: a missing sprite that several tags name is asked for and logged once,
    // then tried again at the next change.
    std::vector<std::string> missing;
    for (size_t i = 0; i < m_ImageMatches.size(); ++i) {
        const ImageMatch& match = m_ImageMatches[i];
        const bool isPicture = !IsLayoutMarker(match.name);
        Image& image = ImageAt(i);
        if (isPicture) LoadPicture(image, match.name, missing);
        image.SetRaycastTarget(false);
        image.GetRectTransform().SetSizeDelta(match.size);
        // A marker takes an image too, which keeps the indices aligned, but that image stays
        // disabled.
        image.SetEnabled(isPicture && image.GetSprite());
        image.SetName(match.name);
    }
    for (size_t i = m_ImageMatches.size(); i < m_ImagesPool.size(); ++i) m_ImagesPool[i]->SetEnabled(false);
}

void RichText::FindTags() {
    m_ImageMatches.clear();
    size_t pictures = 0;
    size_t markers = 0;
    const auto source = std::string_view(GetText()).substr(0, MaxTextBytes);
    for (size_t at = source.find("<quad"); at != source.npos; at = source.find("<quad", at + 1)) {
        const auto tag = ParseQuadTag(source.substr(at));
        if (!tag) continue;
        const auto parts = Split(tag->name, "|");
        // Pictures and markers are counted apart, so a text full of pictures still has its caret.
        // A tag over its limit gets no match and thus no image.
        if (IsLayoutMarker(parts[0]) ? ++markers > MaxMarkers : ++pictures > MaxPictures) continue;
        const auto side = [&](size_t part) {
            // `rose|40` has only two parts, so both sides are the tag's size. With three parts, a
            // side that is not a number falls back to that size on its own.
            const auto given = parts.size() >= 3 ? ParseNumber(parts[part]) : std::nullopt;
            return std::clamp<double>(given.value_or(tag->size), 0, MaxTextSize);
        };
        m_ImageMatches.push_back({at, std::string(parts[0]), {side(1), side(2)}});
    }
}

// `index` may be at most the pool's size. The loop in `SetVerticesDirty` counts up from 0, so
// adding one image at the end is enough.
Image& RichText::ImageAt(size_t index) {
    if (index == m_ImagesPool.size()) {
        SceneObject& object = SceneObject::Create("Image", &GetTransform());
        object.SetLayer(GetSceneObject().Layer());
        m_ImagesPool.emplace_back(object.AddComponent<Image>());
    }
    return *m_ImagesPool[index];
}

void RichText::LoadPicture(Image& image, const std::string& name, std::vector<std::string>& missing) const {
    // The name alone does not do, as the image may still refer to a sprite that has been
    // destroyed.
    if (IsAlive(image.GetSprite()) && image.GetSprite()->Name() == name) return;
    if (std::ranges::find(missing, name) != missing.end()) return image.SetSprite(nullptr);
    image.SetSprite(ResourceManager::GetSprite(path, name));
    if (image.GetSprite()) return;
    missing.push_back(name);
    Log::Warning(fmt::format("The bundle {:?} has no sprite {:?}", path, name));
}

void RichText::OnPopulateMesh(UIMesh& mesh) {
    Text::OnPopulateMesh(mesh);
    const bool inChat = fromFlag == "chat";
    const Transform* parent = GetTransform().Parent();
    const bool inOthersBubble = parent && parent->Name().starts_with("personmsg_pai_paopao_other");

    // Scripts are told at the end, as they may change the text.
    struct Marker {
        bool isCaret;
        Vector2 place;
    };
    std::vector<Marker> markers;
    for (size_t i = 0; i < m_ImageMatches.size(); ++i) {
        const ImageMatch& match = m_ImageMatches[i];
        // The pool can be shorter than the matches, or hold an image destroyed since they were
        // made.
        Image* image = i < m_ImagesPool.size() ? m_ImagesPool[i].Get() : nullptr;
        if (!image) continue;
        const int glyph = SupportRichText() ? Layout().GlyphAt(match.offset) : -1;
        const bool isPicture = !IsLayoutMarker(match.name);
        // Set before the early exit below, so that an image vanishes when its tag has no glyph.
        image->SetEnabled(glyph >= 0 && isPicture && image->GetSprite());
        if (glyph < 0) continue;

        const Rect box = BoundsOf(QuadAt(mesh.vertices, static_cast<size_t>(glyph)));
        Vector2 place;
        Vector2 scale(1);
        if (isPicture) {
            place = box.Center() + (inOthersBubble ? OtherTablePopupImageOffset : Vector2(0));
            // A picture 40 wide over a glyph 50 wide is scaled by 1.25; over one 80 wide it stops
            // at 1.5. Counting the width as at least 1 avoids a division by zero.
            if (inChat) scale = Vector2(std::min(box.width / std::max(match.size.x, 1.0f), MaxChatScale));
        } else {
            const bool isCaret = match.name == "p99";
            // A caret of 40 by 30 whose glyph has its lower left corner at (100, -20) is placed at
            // (110, -10): a quarter across and a third up.
            place = box.Min() + match.size * Vector2(isCaret ? 0.25f : 0.5f, 1.0f / 3);
            if (isCaret) scale = {0.13f, 1.2f};
            markers.push_back({isCaret, place});
        }
        // Anchored at the label's pivot, an image counts from where the glyphs do.
        RectTransform& rect = image->GetRectTransform();
        rect.SetAnchorMin(GetRectTransform().Pivot());
        rect.SetAnchorMax(GetRectTransform().Pivot());
        rect.SetAnchoredPosition(place);
        rect.SetLocalScale({scale, 1});
    }

    // The markers' places go to the same two handlers, so a text that has markers does not report
    // its ends as well.
    const bool reportsEnds = inChat && !Contains(GetText(), "name=p98") && !Contains(GetText(), "name=p99");
    if (const auto ends = reportsEnds ? TryGetTextEndpoints(mesh.vertices) : std::nullopt) {
        ShowTextHightFun98(ends->start.x, ends->start.y);
        ShowTextHightFun99(ends->end.x, ends->end.y);
    }
    for (const auto& [isCaret, place] : markers) {
        if (!isCaret) OnChangeInputHight(place.y);
        (isCaret ? ShowTextHightFun99 : ShowTextHightFun98)(place.x, place.y);
    }
}

void RichText::Describe(Fields& fields) {
    Text::Describe(fields);
    fields("path", path);
    fields("fromFlag", fromFlag);
    fields("IsShowImage", IsShowImage);
}

}  // namespace torvane
