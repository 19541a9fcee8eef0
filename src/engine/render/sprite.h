#pragma once

#include <memory>

#include "engine/render/texture.h"

namespace torvane {

// A rectangle of a texture. It never changes, and it keeps its texture.
class Sprite final : public Asset {
public:
    // The whole texture. ArgumentNullException without one.
    explicit Sprite(std::shared_ptr<Texture2D> texture);
    // `rect` is in pixels and `pivot` a fraction of it. `border` is the left, bottom, right and top margin, in pixels,
    // that keeps its size when the sprite is drawn sliced. ArgumentException when `rect` reaches outside the texture.
    Sprite(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot = Vector2(0.5f), Vector4 border = {});

    // Null once the sprite is destroyed.
    const std::shared_ptr<Texture2D>& GetTexture() const { return texture; }
    const Rect& GetRect() const { return rect; }
    // The same rectangle in texture coordinates.
    const Rect& Uv() const { return uv; }
    Vector2 Pivot() const { return pivot; }
    Vector4 Border() const { return border; }

private:
    void OnDestroy() override { texture.reset(); }

    std::shared_ptr<Texture2D> texture;
    Rect rect;
    Rect uv;
    Vector2 pivot;
    Vector4 border;
};

}  // namespace torvane
