#pragma once

#include <memory>

#include "engine/canvas/graphic.h"

namespace torvane {

class Sprite;

enum class ImageType {
    Simple,
    Sliced,  // the sprite's border keeps its size and the middle stretches
};

// Shows a sprite, or its plain colour while it has none.
class Image : public Graphic {
public:
    const std::shared_ptr<Sprite>& GetSprite() const { return sprite; }
    void SetSprite(std::shared_ptr<Sprite> value);
    ImageType Type() const { return type; }
    void SetType(ImageType value) { Change(type, value); }
    // Gives the rectangle the sprite's size, a unit for a pixel.
    void SetNativeSize();
    // The pointer passes through where the sprite has less alpha than this.
    void SetAlphaHitThreshold(float value) { alphaHitThreshold = value; }

    bool IsSolidAt(Vector2 local) const override;
    std::shared_ptr<Texture> MainTexture() const override;
    void Describe(Fields& fields) override;

protected:
    void OnPopulateMesh(UIMesh& mesh) override;

private:
    std::shared_ptr<Sprite> sprite;
    ImageType type = ImageType::Simple;
    float alphaHitThreshold = 0;
};

// Shows a part of any texture.
class RawImage : public Graphic {
public:
    const std::shared_ptr<Texture>& GetTexture() const { return texture; }
    void SetTexture(std::shared_ptr<Texture> value);
    // In fractions of the texture.
    Rect UvRect() const { return uvRect; }
    void SetUvRect(Rect value) { Change(uvRect, value); }
    void SetNativeSize();

    std::shared_ptr<Texture> MainTexture() const override { return texture; }
    void Describe(Fields& fields) override;

protected:
    void OnPopulateMesh(UIMesh& mesh) override;

private:
    std::shared_ptr<Texture> texture;
    Rect uvRect{0, 0, 1, 1};
};

}  // namespace torvane
