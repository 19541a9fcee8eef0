/*
 * Puts renderers on the list of what is drawn while they are enabled, and turns text into meshes.
 * A `TextMesh` lays its text out in `LateUpdate` when one of its fields has changed.
 * `MeshRenderer::Draw` lays it out once more if the font's atlas has changed since, then hands
 * mesh, material and atlas to the target.
 */
#include "engine/render/renderer.h"

#include <vector>

#include "base/text.h"
#include "engine/scene/fields.h"
#include "engine/scene/scene_object.h"

namespace torvane {

const std::shared_ptr<Material>& Renderer::GetMaterial() {
    // Assigning `sharedMaterial` directly makes the two differ, so the next call copies it. The
    // default material is copied as well, which keeps a change made here from reaching everything
    // else that uses it.
    if (!IsAlive(sharedMaterial) || sharedMaterial.get() != ownMaterial.Get()) {
        SetMaterial((IsAlive(sharedMaterial) ? sharedMaterial : Material::Default())->Clone());
    }
    return sharedMaterial;
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    // Noted before the move, which leaves `material` null.
    ownMaterial = material.get();
    sharedMaterial = std::move(material);
}

void Renderer::Describe(Fields& fields) {
    fields("sortingOrder", sortingOrder);
    fields("material", sharedMaterial);
}

void Renderer::OnEnable() { Graphics::Add(*this); }

void Renderer::OnDisable() { Graphics::Remove(*this); }

Placement Renderer::GetPlacement() const {
    // Without a live material the renderer counts as not opaque.
    return {.layer = GetSceneObject().Layer(),
            .sortingOrder = sortingOrder,
            .position = GetTransform().Position(),
            .opaque = IsAlive(sharedMaterial) && sharedMaterial->GetShader()->IsOpaque()};
}

void MeshFilter::Describe(Fields& fields) { fields("mesh", mesh); }

void MeshRenderer::Draw(DrawTarget& target) {
    DrawCall call{.material = sharedMaterial.get(), .model = GetTransform().LocalToWorld()};
    // A mesh filter wins even when its mesh is null; the label is then not drawn.
    if (const auto* filter = GetComponent<MeshFilter>()) {
        call.mesh = filter->mesh.get();
    } else if (auto* label = GetComponent<TextMesh>(); label && label->Enabled()) {
        // A text laid out after this one may have grown the atlas.
        if (label->built.atlasVersion != label->EffectiveFont().AtlasVersion()) label->Rebuild();
        // The atlas is asked for after the rebuild, which may itself have grown it.
        call.mesh = label->mesh.get();
        call.texture = label->EffectiveFont().Atlas().get();
    }
    target.Draw(call);
}

void TextMesh::Describe(Fields& fields) {
    fields("text", text);
    fields("font", font);
    fields("fontSize", fontSize);
    fields("characterSize", characterSize);
    fields("color", color);
}

void TextMesh::Start() { GetSceneObject().GetOrAddComponent<MeshRenderer>(); }

Font& TextMesh::EffectiveFont() const { return IsAlive(font) ? *font : *Font::Builtin(); }

void TextMesh::LateUpdate() {
    // The fields are public and report no change, so they are compared with those of the last
    // build. The atlas version is left to `Draw`, as other labels may still change it after this.
    const bool same = built.text == text && built.font.Get() == &EffectiveFont() && built.fontSize == fontSize &&
                      built.characterSize == characterSize && built.color == color;
    if (!same) Rebuild();
}

void TextMesh::Rebuild() {
    Font& face = EffectiveFont();
    // All glyphs go into the atlas first, so that it does not grow under the coordinates taken below.
    for (const char32_t character : ToCodePoints(text)) face.GetGlyph(character, fontSize);
    built = {text, face, face.AtlasVersion(), fontSize, characterSize, color};

    const LineMetrics metrics = face.Metrics(fontSize);
    const auto lines = SplitLines(text);
    std::vector<Vertex> corners;
    // The block is centred on y = 0. Two lines of height 40 and ascent 30 have their baselines at
    // 10 and -30, and fill 40 down to -40.
    Vector2 pen(0, static_cast<float>(lines.size()) * metrics.height / 2 - metrics.ascent);
    for (const std::string_view line : lines) {
        const std::u32string characters = ToCodePoints(line);
        pen.x = 0;
        // Half the line's width to the left: advances of 10 and 20 start the pen at -15.
        for (const char32_t character : characters) pen.x -= face.Advance(character, fontSize) / 2;
        for (const char32_t character : characters) {
            const Glyph glyph = face.GetGlyph(character, fontSize);
            for (const Vector2& corner : QuadCorners) {
                const Vector2 place = pen + glyph.bounds.Min() + corner * glyph.bounds.Size();
                corners.push_back(
                    {{place * characterSize / 10.0f, 0}, ToColor32(color), glyph.uv.Min() + corner * glyph.uv.Size()});
            }
            pen.x += glyph.advance;
        }
        pen.y -= metrics.height;
    }
    mesh->SetQuads(corners);
}

}  // namespace torvane
