/*
 * Checks a sprite's rectangle against its texture and works out the texture coordinates once, from
 * the size the texture has at that moment.
 */
#include "engine/render/sprite.h"

#include "base/errors.h"

namespace torvane {
namespace {

Rect WholeOf(const Texture2D* texture) {
    const Vector2 size = texture ? texture->Size() : Vector2();
    return {0, 0, size.x, size.y};
}

}  // namespace

// A null texture gets an empty rectangle here, so that it reaches the other constructor and is
// refused there.
Sprite::Sprite(std::shared_ptr<Texture2D> texture) : Sprite(texture, WholeOf(texture.get())) {}

Sprite::Sprite(std::shared_ptr<Texture2D> source, Rect rect, Vector2 pivot, Vector4 border)
    : texture(std::move(source)), rect(rect), pivot(pivot), border(border) {
    if (!IsAlive(texture)) throw ArgumentNullException("texture");
    const Vector2 size = texture->Size();
    const bool inside = rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 && rect.Max().x <= size.x &&
                        rect.Max().y <= size.y;
    if (!inside) throw ArgumentException("The sprite's rectangle reaches outside its texture");
    // In a texture of 256 by 128, the rectangle (64, 32, 64, 32) becomes (0.25, 0.25, 0.25, 0.25).
    uv = {rect.x / size.x, rect.y / size.y, rect.width / size.x, rect.height / size.y};
    SetName(texture->Name());
}

}  // namespace torvane
