/*
 * Turns a label's string, font and settings into UI vertices, adds pictures for sprite tags, and
 * can surround the result with an outline. A rebuild runs through Text::OnPopulateMesh, which
 * passes one request to the generator, keeps its layout and copies the vertices into the mesh;
 * SpriteText then reads that layout to lay pictures over the reserved glyphs. Outline works on
 * whatever vertices it is handed. The preferred sizes use a generator of their own, so measuring
 * leaves the layout behind the mesh untouched.
 */
#include "engine/canvas/text.h"

#include <fmt/format.h>
#include <glm/common.hpp>

#include "base/errors.h"
#include "base/log.h"
#include "engine/canvas/canvas_system.h"
#include "engine/render/sprite.h"
#include "engine/scene/engine.h"
#include "engine/scene/fields.h"

namespace torvane {

// The font's atlas is the label's main texture, so a new font has to dirty the material too.
void Text::SetFont(std::shared_ptr<Font> value) {
    if (font == value) return;
    Change(font, std::move(value));
    SetMaterialDirty();
}

float Text::PixelsPerUnit() const {
    const Canvas* canvas = GetCanvas();
    return canvas ? canvas->ScaleFactor() : 1;
}

// The request refers to the font instead of owning it, so it must not outlive the label's hold on
// the font.
TextGenerator::Request Text::GenerationRequest() const {
    if (!IsAlive(font)) throw InvalidOperationException("The text has no font");
    return {*font, settings, GetRectTransform().GetRect(), GetColor(), PixelsPerUnit(), ReadsSpriteTags()};
}

float Text::PreferredWidth() const {
    if (!IsAlive(font)) return 0;
    auto request = GenerationRequest();
    request.settings.horizontalWrap = HorizontalWrap::Overflow;
    // With best fit on, the result would depend on the rectangle's present size; off, it follows
    // the font size that was set.
    request.settings.bestFit = false;
    return TextGenerator().Measure(text, request).x;
}

float Text::PreferredHeight() const {
    if (!IsAlive(font)) return 0;
    auto request = GenerationRequest();
    request.settings.bestFit = false;
    return TextGenerator().Measure(text, request).y;
}

std::shared_ptr<Texture> Text::MainTexture() const { return IsAlive(font) ? font->Atlas() : nullptr; }

// Projects the aligned point to the screen, rounds it and maps the result back: a point that lands
// at x = 10.3 gives the local equivalent of -0.3 pixels. If the way back fails, the point itself
// stands in and the offset is zero.
Vector2 Text::RoundingOffset() const {
    const Canvas* canvas = GetCanvas();
    if (!canvas || !canvas->PixelPerfect()) return Vector2(0);
    const RectTransform& rect = GetRectTransform();
    const Vector2 point = rect.GetRect().Min() + rect.GetRect().Size() * AnchorPivot(settings.alignment);
    const Vector2 onScreen = WorldToScreenPoint(rect.TransformPoint(Vector3(point, 0)), canvas->EventCamera());
    const Vector2 whole = glm::round(onScreen);
    if (glm::length(whole - onScreen) < 0.01f) return Vector2(0);
    return ScreenPointToLocalPoint(rect, whole, canvas->EventCamera()).value_or(point) - point;
}

void Text::OnPopulateMesh(UIMesh& mesh) {
    if (!IsAlive(font)) {
        generator = {};
        return;
    }
    Slot<CanvasSystem>().Watch(*font);
    generator.Generate(text, GenerationRequest());
    // Read after Generate, since drawing new glyphs can change the version.
    atlasVersion = font->AtlasVersion();
    if (!generator.IsComplete()) Slot<CanvasSystem>().RebuildNextTime(*this);
    mesh.vertices.assign(generator.Vertices().begin(), generator.Vertices().end());

    // Remembered for OnTransformMoved, as a move can put the aligned point between pixels and the
    // offset must then be worked out again.
    snapsToPixels = GetCanvas()->PixelPerfect();
    if (!snapsToPixels) return;
    const Vector3 offset(RoundingOffset(), 0);
    for (UIVertex& vertex : mesh.vertices) vertex.position += offset;
}

void Text::OnAttach() {
    Graphic::OnAttach();
    font = Font::Builtin();
}

void Text::OnTransformMoved() {
    Graphic::OnTransformMoved();
    if (snapsToPixels) QueueRebuild();
}

void Text::Describe(Fields& fields) {
    Graphic::Describe(fields);
    fields("text", text);
    fields("font", font);
    fields("fontSize", settings.fontSize);
    fields("style", settings.style, {"Normal", "Bold", "Italic", "BoldAndItalic"});
    fields("alignment", settings.alignment,
           {"UpperLeft", "UpperCenter", "UpperRight", "MiddleLeft", "MiddleCenter", "MiddleRight", "LowerLeft",
            "LowerCenter", "LowerRight"});
    fields("lineSpacing", settings.lineSpacing);
    fields("horizontalOverflow", settings.horizontalWrap, {"Wrap", "Overflow"});
    fields("verticalOverflow", settings.verticalWrap, {"Truncate", "Overflow"});
    fields("supportRichText", settings.richText);
    fields("bestFit", settings.bestFit);
    fields("bestFitMinSize", settings.minSize);
    fields("bestFitMaxSize", settings.maxSize);
}

void SpriteText::OnPopulateMesh(UIMesh& mesh) {
    Text::OnPopulateMesh(mesh);
    const auto glyphs = Layout().Glyphs();
    int missing = -1;
    // Glyph i owns the i-th quad of the mesh, because the layout makes four vertices for each
    // glyph and the base method copies them in order.
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const int index = glyphs[i].sprite;
        if (index < 0) continue;
        if (index >= std::ssize(sprites) || !IsAlive(sprites[index])) {
            missing = index;
            continue;
        }
        const Sprite& sprite = *sprites[index];
        const Rect box = BoundsOf(QuadAt(mesh.vertices, i));
        const Vector2 native = sprite.GetRect().Size();
        // The longer side fills the reserved height: a 64 by 32 sprite in a box 20 high becomes 20
        // by 10, centred in the box.
        const Vector2 size = native * (box.height / std::max(native.x, native.y));
        const Vector2 corner = box.Center() - size / 2.0f;
        mesh.pictures.push_back({MakeQuad({corner.x, corner.y, size.x, size.y}, sprite.Uv(), {1, 1, 1, GetColor().a}),
                                 sprite.GetTexture()});
    }
    if (missing >= 0) Log::Warning(fmt::format("The text \"{}\" has no sprite {}", Name(), missing));
}

void SpriteText::Describe(Fields& fields) {
    Text::Describe(fields);
    fields("sprites", sprites);
}

void Outline::SetEffectColor(Color value) {
    color = value;
    Invalidate();
}

void Outline::SetEffectDistance(Vector2 value) {
    distance = value;
    Invalidate();
}

void Outline::SetUseGraphicAlpha(bool value) {
    useGraphicAlpha = value;
    Invalidate();
}

void Outline::ModifyMesh(UIMesh& mesh) {
    const size_t count = mesh.vertices.size();
    // The originals move to the last fifth so that they are drawn over the copies: 100 vertices
    // become 500, with the originals at 400 to 499. The span is made after the resize, which may
    // move the storage.
    mesh.vertices.resize(count * 5);
    const std::span original(mesh.vertices.data() + count * 4, count);
    std::copy_n(mesh.vertices.begin(), count, original.begin());

    auto next = mesh.vertices.begin();
    for (const Vector2& way : {Vector2(1, 1), Vector2(1, -1), Vector2(-1, 1), Vector2(-1, -1)}) {
        for (UIVertex vertex : original) {
            // A reserved glyph has no alpha and gets no outline.
            const float alpha = useGraphicAlpha || vertex.color.a == 0 ? vertex.color.a : 1;
            vertex.position += Vector3(distance * way, 0);
            vertex.color = color * Color{1, 1, 1, alpha};
            vertex.uv1 = Vector2(0);
            *next++ = vertex;
        }
    }
}

void Outline::Describe(Fields& fields) {
    fields("effectColor", color);
    fields("effectDistance", distance);
    fields("useGraphicAlpha", useGraphicAlpha);
}

}  // namespace torvane
