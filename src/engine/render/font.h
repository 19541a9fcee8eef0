#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/render/material.h"
#include "engine/render/texture.h"

namespace torvane {

enum class FontStyle { Normal, Bold, Italic, BoldAndItalic };

// A character at one size and style. Lengths are pixels.
struct Glyph {
    Rect bounds;  // seen from the pen on the base line, y up; empty for a character without ink
    Rect uv;      // where `bounds` lies in the atlas
    float advance = 0;
};

struct LineMetrics {
    float ascent = 0;   // above the base line
    float descent = 0;  // below it, so negative
    float height = 0;   // from one base line to the next
};

// A scalable typeface, and an atlas of the glyphs that have been asked for: white, with their coverage as alpha. A
// character that the typeface lacks comes from the built-in one. Main thread only.
class Font final : public Asset {
public:
    // Sizes are clamped to the range from 1 to this.
    static constexpr int MaxSize = 300;

    // From a TrueType or OpenType file. InvalidDataException when it is none.
    explicit Font(Bytes file);
    ~Font() override;
    // The system's font, which has Latin and Chinese glyphs. Its name is "LegacyRuntime".
    static const std::shared_ptr<Font>& Builtin();

    LineMetrics Metrics(int size);
    // Draws the glyph into the atlas unless it is there.
    Glyph GetGlyph(char32_t character, int size, FontStyle style = FontStyle::Normal);
    // Whether it is there, so that getting it costs next to nothing.
    bool HasGlyph(char32_t character, int size, FontStyle style) const;
    // The glyph's advance, without touching the atlas: for measuring, and for trying out sizes.
    float Advance(char32_t character, int size, FontStyle style = FontStyle::Normal);

    // The same texture for all the font's life.
    const std::shared_ptr<Texture2D>& Atlas() const { return atlas; }
    // Goes up whenever a full atlas grows or is emptied, which any `GetGlyph` may cause. Every `uv` handed out before
    // is then void, and the texts that hold one must be laid out again.
    uint32_t AtlasVersion() const { return atlasVersion; }
    // "UI/Default" on the atlas.
    const std::shared_ptr<Material>& GetMaterial() const { return material; }

private:
    class Face;
    struct Cache;

    explicit Font(std::shared_ptr<Face> face);
    Face& FaceFor(char32_t character);
    Rect Store(const Picture& ink);

    std::shared_ptr<Face> face;
    std::unique_ptr<Cache> cache;
    std::shared_ptr<Texture2D> atlas;
    std::shared_ptr<Material> material;
    uint32_t atlasVersion = 0;
};

}  // namespace torvane
