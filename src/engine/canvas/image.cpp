/*
 * Turns sprites and textures into quads for the canvas. An image gives one quad, or nine when it
 * is sliced and its sprite has a border; a raw image gives one quad with a free choice of texture
 * area. Hit tests read the finished mesh back, so they rely on four vertices to a quad and on the
 * corner order used there.
 */
#include "engine/canvas/image.h"

#include <algorithm>

#include "engine/render/sprite.h"
#include "engine/scene/fields.h"

namespace torvane {
namespace {

using Cuts = std::array<float, 4>;

// The ends of a span and the inner edges of its two borders, which shrink together when it is too short for them.
Cuts Cut(float start, float length, float before, float after) {
    // Borders of 10 and 20 on a length of 100 from 0 give 0, 10, 80, 100. On a length of 15 the
    // fit is 0.5, which gives 0, 5, 5, 15, so the inner edges meet but never cross. Without
    // borders the division by zero is avoided.
    const float fit = before + after > 0 ? std::clamp(length / (before + after), 0.0f, 1.0f) : 0;
    return {start, start + before * fit, start + length - after * fit, start + length};
}

Rect Cell(const Cuts& xs, const Cuts& ys, size_t x, size_t y) {
    return {xs[x], ys[y], xs[x + 1] - xs[x], ys[y + 1] - ys[y]};
}

void AddSliced(UIMesh& mesh, const Rect& area, const Sprite& sprite, Color color) {
    const Vector4 border = sprite.Border();
    const Rect& uv = sprite.Uv();
    // Texture fraction per sprite pixel, to bring the border into uv units: if 64 pixels span 0.25
    // of the texture, a border of 8 takes 0.03125.
    const Vector2 texel = uv.Size() / sprite.GetRect().Size();
    const Cuts xs = Cut(area.x, area.width, border.x, border.z);
    const Cuts ys = Cut(area.y, area.height, border.y, border.w);
    const Cuts us = Cut(uv.x, uv.width, border.x * texel.x, border.z * texel.x);
    const Cuts vs = Cut(uv.y, uv.height, border.y * texel.y, border.w * texel.y);
    for (size_t y = 0; y < 3; ++y) {
        for (size_t x = 0; x < 3; ++x) mesh.Add(MakeQuad(Cell(xs, ys, x, y), Cell(us, vs, x, y), color));
    }
}

void SetNativeSizeOf(RectTransform& rect, Vector2 size) {
    rect.SetAnchorMax(rect.AnchorMin());
    rect.SetSizeDelta(size);
}

}  // namespace

void Image::SetSprite(std::shared_ptr<Sprite> value) {
    const auto before = MainTexture();
    Change(sprite, std::move(value));
    // Sprites that share a texture differ only in their quads, for which the rebuild queued by
    // Change is enough.
    if (MainTexture() != before) SetMaterialDirty();
}

void Image::SetNativeSize() {
    if (IsAlive(sprite)) SetNativeSizeOf(GetRectTransform(), sprite->GetRect().Size());
}

std::shared_ptr<Texture> Image::MainTexture() const { return sprite ? sprite->GetTexture() : nullptr; }

bool Image::IsSolidAt(Vector2 local) const {
    if (alphaHitThreshold <= 0 || !IsAlive(sprite)) return true;
    // Through the mesh, so that a sliced image is hit as it is seen.
    const Texture2D& texture = *sprite->GetTexture();
    // The first quad that contains the point decides; a point in none of them counts as solid.
    for (size_t i = 0; i < GetMesh().vertices.size() / 4; ++i) {
        const auto quad = QuadAt(GetMesh().vertices, i);
        const Rect area = BoundsOf(quad);
        if (!area.Contains(local)) continue;
        // Corner 3 lies at the area's minimum and corner 1 opposite. A point a quarter of the way
        // across a quad with u from 0.5 to 1 gets 0.625, which is pixel 160 of 256.
        const Vector2 uv = quad[3].uv0 + (quad[1].uv0 - quad[3].uv0) * (local - area.Min()) / area.Size();
        const glm::ivec2 pixel = uv * texture.Size();
        return texture.GetPixel(pixel.x, pixel.y).a >= alphaHitThreshold;
    }
    return true;
}

void Image::OnPopulateMesh(UIMesh& mesh) {
    if (!IsAlive(sprite)) return Graphic::OnPopulateMesh(mesh);
    const Rect& area = GetRectTransform().GetRect();
    if (type == ImageType::Sliced && sprite->Border() != Vector4(0)) return AddSliced(mesh, area, *sprite, GetColor());
    mesh.Add(MakeQuad(area, sprite->Uv(), GetColor()));
}

void Image::Describe(Fields& fields) {
    Graphic::Describe(fields);
    fields("sprite", sprite);
    fields("imageType", type, {"Simple", "Sliced"});
}

void RawImage::SetTexture(std::shared_ptr<Texture> value) {
    if (texture == value) return;
    texture = std::move(value);
    SetMaterialDirty();
}

void RawImage::SetNativeSize() {
    // Counts only the part shown: half the width of a 256 pixel texture makes 128 units.
    if (IsAlive(texture)) SetNativeSizeOf(GetRectTransform(), texture->Size() * uvRect.Size());
}

void RawImage::OnPopulateMesh(UIMesh& mesh) { mesh.Add(MakeQuad(GetRectTransform().GetRect(), uvRect, GetColor())); }

void RawImage::Describe(Fields& fields) {
    Graphic::Describe(fields);
    fields("texture", texture);
    fields("uvRect", uvRect);
}

}  // namespace torvane
