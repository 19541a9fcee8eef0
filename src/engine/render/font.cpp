/*
 * Draws glyphs on demand into one square atlas and remembers where each lies. `GetGlyph` looks in
 * the cache first; on a miss it has a face draw the ink, and `Store` finds room through `Shelves`,
 * growing or emptying the atlas when there is none. Cached places are in pixels and become
 * fractions of the atlas only when handed out.
 */
#include "engine/render/font.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <vector>

#include "engine/render/font_face.h"
#include "engine/scene/engine.h"

namespace torvane {
namespace {

constexpr int FirstAtlasSide = 256;
constexpr int MaxAtlasSide = 4096;
// Between glyphs, so that filtering takes nothing from a neighbour.
constexpr int Gap = 2;
constexpr Color32 NoInk{255, 255, 255, 0};

struct BuiltinFont {
    std::shared_ptr<Font> font;
};

int ClampSize(int size) { return std::clamp(size, 1, Font::MaxSize); }

uint64_t KeyOf(char32_t character, int size, FontStyle style) {
    // The style takes the low byte, the size the bits from 8 up, the character the upper half.
    // Sizes must be clamped before, or they could spill into the character. Bold 'A' at 20 has 65
    // above and 20 * 256 + 1 = 5121 below.
    return uint64_t{character} << 32 | static_cast<uint64_t>(size) << 8 | static_cast<uint64_t>(style);
}

// Finds room for rectangles in a square, on shelves that each hold those of about one height.
class Shelves {
public:
    std::optional<Vector2> Take(int width, int height, int side) {
        constexpr int HeightStep = 8;
        // Rounded up to a step of 8 with the gap included, so that near heights share a shelf: 15
        // + 2 becomes 24. On an empty atlas, ink 10 wide and 15 high goes to (2, 2); the shelf's
        // next free x is then 14, and the next shelf starts at y 26.
        const int shelfHeight = (height + Gap + HeightStep - 1) / HeightStep * HeightStep;
        const auto fits = [&](const Shelf& shelf) { return shelf.height == shelfHeight && shelf.used + width < side; };
        auto shelf = std::ranges::find_if(shelves, fits);
        if (shelf == shelves.end()) {
            // No room below the last shelf, or ink too wide for any. Nothing has changed yet, so
            // the caller may ask again with a larger side.
            if (top + shelfHeight > side || Gap + width >= side) return std::nullopt;
            shelf = shelves.insert(shelves.end(), {top, shelfHeight, Gap});
            top += shelfHeight;
        }
        return Vector2(std::exchange(shelf->used, shelf->used + width + Gap), shelf->y);
    }

private:
    struct Shelf {
        int y, height, used;
    };
    std::vector<Shelf> shelves;
    int top = Gap;
};

}  // namespace

struct Font::Cache {
    std::unordered_map<uint64_t, Glyph> glyphs;  // with `uv` in pixels, which stays true when the atlas grows
    Shelves shelves;
};

Font::Font(Bytes file) : Font(std::make_shared<Face>(std::move(file))) {}

Font::Font(std::shared_ptr<Face> face)
    : face(std::move(face)),
      cache(std::make_unique<Cache>()),
      atlas(std::make_shared<Texture2D>(Picture(FirstAtlasSide, FirstAtlasSide, NoInk))),
      material(Material::Create("UI/Default")) {
    material->SetMainTexture(atlas);
}

Font::~Font() = default;

const std::shared_ptr<Font>& Font::Builtin() {
    auto& font = Slot<BuiltinFont>().font;
    // A font that was destroyed is made anew at the next call.
    if (!IsAlive(font)) {
        font.reset(new Font(Face::OfSystem()));
        font->SetName("LegacyRuntime");
    }
    return font;
}

Font::Face& Font::FaceFor(char32_t character) { return face->Has(character) ? *face : *Builtin()->face; }

LineMetrics Font::Metrics(int size) { return face->Metrics(ClampSize(size)); }

float Font::Advance(char32_t character, int size, FontStyle style) {
    return FaceFor(character).Advance(character, ClampSize(size), style);
}

bool Font::HasGlyph(char32_t character, int size, FontStyle style) const {
    return cache->glyphs.contains(KeyOf(character, ClampSize(size), style));
}

Glyph Font::GetGlyph(char32_t character, int size, FontStyle style) {
    size = ClampSize(size);
    const uint64_t key = KeyOf(character, size, style);
    auto found = cache->glyphs.find(key);
    if (found == cache->glyphs.end()) {
        Glyph drawn{.advance = Advance(character, size, style)};
        // A character without ink is cached as well, with empty bounds, so it is not drawn again.
        if (const auto ink = FaceFor(character).Draw(character, size, style); !ink.picture.Pixels().empty()) {
            drawn.uv = Store(ink.picture);
            drawn.bounds = {static_cast<float>(ink.left), static_cast<float>(ink.bottom), drawn.uv.width,
                            drawn.uv.height};
        }
        // Added only after `Store`, which may empty the cache and so would drop an earlier entry
        // and void `found`.
        found = cache->glyphs.emplace(key, drawn).first;
    }
    Glyph glyph = found->second;
    const auto side = static_cast<float>(std::max(atlas->Width(), 1));
    // Divided by the present side each time: x 64 is 0.25 in an atlas of 256 and 0.125 once it has
    // grown to 512.
    glyph.uv = {glyph.uv.x / side, glyph.uv.y / side, glyph.uv.width / side, glyph.uv.height / side};
    return glyph;
}

Rect Font::Store(const Picture& ink) {
    std::optional<Vector2> place;
    // The side doubles up to 4096; after that the atlas is emptied and filled afresh. The loop
    // ends because the faces limit ink to about three times its size, which fits an empty atlas of
    // full side.
    while (!(place = cache->shelves.Take(ink.Width(), ink.Height(), atlas->Width()))) {
        const int side = std::clamp(atlas->Width() * 2, FirstAtlasSide, MaxAtlasSide);
        Picture next(side, side, NoInk);
        // Growing keeps the old pixels at the same place, so cached glyphs and shelves stay valid
        // and the shelves just get longer. Emptying must drop both along with the pixels.
        if (side > atlas->Width()) {
            next.Paste(atlas->GetPicture(), 0, 0);
        } else {
            *cache = {};
        }
        atlas->SetPicture(std::move(next));
        ++atlasVersion;
    }
    atlas->Paste(ink, static_cast<int>(place->x), static_cast<int>(place->y));
    return {place->x, place->y, static_cast<float>(ink.Width()), static_cast<float>(ink.Height())};
}

}  // namespace torvane
