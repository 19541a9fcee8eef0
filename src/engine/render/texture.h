// Textures. Like every asset they are made with `std::make_shared` and used on the main thread only. A destroyed
// texture has the size 0 and draws as white.
#pragma once

#include <memory>
#include <utility>

#include "engine/codecs/picture.h"
#include "engine/render/color.h"
#include "engine/render/index_range.h"
#include "engine/scene/object.h"

namespace torvane {

enum class FilterMode { Point, Bilinear };
enum class TextureWrapMode { Repeat, Clamp };

class Texture : public Asset {
public:
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    Vector2 Size() const { return {Width(), Height()}; }

    FilterMode filterMode = FilterMode::Bilinear;
    TextureWrapMode wrapMode = TextureWrapMode::Clamp;
};

// An RGB24 texture is opaque whatever is written to it, and is saved without an alpha channel.
enum class TextureFormat { RGBA32, RGB24 };

// A texture whose pixels the program holds. (0, 0) is the lower left one. A change shows in the next frame.
class Texture2D : public Texture {
public:
    // White. ArgumentOutOfRangeException unless the size is sound for a picture.
    Texture2D(int width, int height, TextureFormat format = TextureFormat::RGBA32);
    explicit Texture2D(Picture picture);

    // From a PNG or JPEG file; raises as `DecodePicture` does.
    static std::shared_ptr<Texture2D> Decode(ByteView file);
    // One white pixel, shared by all: what is drawn where there is no texture.
    static const std::shared_ptr<Texture2D>& White();

    int Width() const override { return picture.Width(); }
    int Height() const override { return picture.Height(); }

    const Picture& GetPicture() const { return picture; }
    // Takes the picture's size too.
    void SetPicture(Picture value);
    // Copies `source` so that its lower left corner lies at (x, y); only the rows that it touches are uploaded.
    void Paste(const Picture& source, int x, int y);
    // A place outside the texture reads as the nearest pixel, and is not written.
    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, Color color);

    // Takes the size and pixels of a PNG or JPEG file. False, with the texture unchanged, when it cannot be read.
    bool LoadImage(ByteView file);
    Bytes EncodeToPNG() const;
    Bytes EncodeToJPG(int quality = 75) const;

    // Copies `area` of the screen, as `Graphics::ReadScreen` gives it, to this texture's lower left corner.
    void ReadPixels(const Rect& area);

    // For the back end: the rows that changed since the last call.
    IndexRange TakeChangedRows() { return std::exchange(changedRows, {}); }

private:
    void OnDestroy() override { picture = {}; }
    void MarkChanged(int64_t firstRow, int64_t endRow);

    Picture picture;
    TextureFormat format = TextureFormat::RGBA32;
    IndexRange changedRows;
};

// A texture that a camera draws into. Its pixels exist in the back end only, and start out transparent.
class RenderTexture final : public Texture {
public:
    static constexpr int MaxSide = 4096;

    // `depth` is the depth buffer's bits, 0 for none; `antiAliasing` the samples of a pixel.
    // ArgumentOutOfRangeException unless each side is from 1 to MaxSide.
    RenderTexture(int width, int height, int depth, int antiAliasing = 1);

    int Width() const override { return width; }
    int Height() const override { return height; }
    int Depth() const { return depth; }
    int AntiAliasing() const { return antiAliasing; }

private:
    void OnDestroy() override { width = height = 0; }

    int width;
    int height;
    int depth;
    int antiAliasing;
};

}  // namespace torvane
