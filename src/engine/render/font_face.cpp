/*
 * Measures and rasterizes characters with FreeType. A face is opened from bytes or from a path,
 * and either way must pass `RequireScalable` before use. `Metrics` and `Advance` scale the font's
 * design units themselves, while `Draw` sets a pixel size on the shared FreeType face and
 * overwrites its one glyph slot, so each result is copied out before it returns.
 */
#include "engine/render/font_face.h"

#include <freetype/freetype.h>
#include <freetype/ftadvanc.h>
#include <freetype/ftoutln.h>

#include <algorithm>
#include <cmath>

#include "base/errors.h"

namespace torvane {
namespace {

// FreeType counts 64ths of a pixel.
constexpr int Subpixels = 64;
// Bold strokes are wider by this much of the size, and italics lean by this much of their height.
constexpr float BoldWeight = 1.0f / 28;
// In 16.16 fixed point. x grows by 0x3600 / 0x10000, about 0.21, of y, so a point 20 pixels up
// moves some 4 to the right.
constexpr FT_Matrix ItalicShear{0x10000, 0x3600, 0, 0x10000};
// No honest glyph is this many times as large as its size.
constexpr int MaxInkFactor = 3;

bool IsBold(FontStyle style) { return style == FontStyle::Bold || style == FontStyle::BoldAndItalic; }
bool IsItalic(FontStyle style) { return style == FontStyle::Italic || style == FontStyle::BoldAndItalic; }

FT_Library OpenLibrary() {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library)) throw InvalidOperationException("FreeType did not start");
    return library;
}

}  // namespace

Font::Face::Face(Bytes bytes) : file(std::move(bytes)), library(OpenLibrary(), FT_Done_FreeType) {
    // FreeType does not copy these bytes; `file` must stay unchanged for as long as the face is
    // used.
    RequireScalable(FT_New_Memory_Face(library.get(), file.data(), static_cast<FT_Long>(file.size()), 0, &face) == 0);
}

Font::Face::Face(Mapped mapped) : library(OpenLibrary(), FT_Done_FreeType) {
    const FT_Error error = FT_New_Face(library.get(), mapped.path, 0, &face);
    // Told apart from a file that opens but is no font, which raises InvalidDataException below.
    if (error == FT_Err_Cannot_Open_Resource) throw IOException(std::string("Cannot open ") + mapped.path);
    RequireScalable(error == 0);
}

void Font::Face::RequireScalable(bool opened) const {
    // `opened` is tested first, since `face` is not usable after a failure. A zero `units_per_EM`
    // would be a divisor in `Metrics` and `Advance`.
    if (!opened || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) {
        throw InvalidDataException("The file is no scalable font");
    }
}

// Reading the whole file, some megabytes, at every start cost more than drawing the start scene's text.
std::shared_ptr<Font::Face> Font::Face::OfSystem() {
    return std::shared_ptr<Face>(new Face(Mapped{TORVANE_SYSTEM_FONT}));
}

bool Font::Face::Has(char32_t character) const { return FT_Get_Char_Index(face, character) != 0; }

LineMetrics Font::Face::Metrics(int size) const {
    const float scale = static_cast<float>(size) / face->units_per_EM;
    const float ascent = std::round(face->ascender * scale);
    const float descent = std::round(face->descender * scale);
    // Rounding can leave the height short of ascent and descent together, and lines would overlap.
    // With 1000 units to the em, ascender 930, descender -230 and height 1160, size 20 gives 19,
    // -5 and 23, so 24 is returned.
    return {ascent, descent, std::max({std::round(face->height * scale), ascent - descent, 1.0f})};
}

float Font::Face::Advance(char32_t character, int size, FontStyle style) {
    // Kept once for each character as a fraction of the em, which serves every size and style. If
    // FreeType has no answer, it stays 0.
    const auto [entry, isNew] = advances.try_emplace(character);
    if (isNew) {
        FT_Fixed units = 0;
        FT_Get_Advance(face, FT_Get_Char_Index(face, character), FT_LOAD_NO_SCALE, &units);
        entry->second = static_cast<float>(units) / face->units_per_EM;
    }
    // Characters that do not move the pen stay that way in bold. An advance of half an em at size
    // 28 is 14, and 15 in bold.
    const float weight = IsBold(style) && entry->second > 0 ? BoldWeight : 0;
    return std::round((entry->second + weight) * static_cast<float>(size));
}

Font::Face::Ink Font::Face::Draw(char32_t character, int size, FontStyle style) {
    if (FT_Set_Pixel_Sizes(face, 0, size) || FT_Load_Char(face, character, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP)) {
        return {};
    }
    FT_GlyphSlot glyph = face->glyph;
    if (glyph->format != FT_GLYPH_FORMAT_OUTLINE) return {};
    if (IsBold(style)) {
        // About one pixel at size 28, and half as much vertically.
        const auto weight = static_cast<FT_Pos>(static_cast<float>(size * Subpixels) * BoldWeight);
        FT_Outline_EmboldenXY(&glyph->outline, weight, weight / 2);
    }
    if (IsItalic(style)) FT_Outline_Transform(&glyph->outline, &ItalicShear);

    FT_BBox box;
    FT_Outline_Get_CBox(&glyph->outline, &box);
    // Measured after bold and italic have changed the outline, and before rendering, which
    // allocates a bitmap of this extent. At size 20 the limit is 60 pixels, or 3840 units.
    if (std::max(box.xMax - box.xMin, box.yMax - box.yMin) > MaxInkFactor * size * Subpixels) return {};
    const FT_Bitmap& bitmap = glyph->bitmap;
    // Rendering must come first here: it fills the slot's bitmap that `bitmap` refers to.
    if (FT_Render_Glyph(glyph, FT_RENDER_MODE_NORMAL) || bitmap.width == 0 || bitmap.rows == 0) return {};

    const int width = static_cast<int>(bitmap.width);
    const int height = static_cast<int>(bitmap.rows);
    // `bitmap_top` counts from the base line up to the top row, so a top of 15 and a height of 20
    // put the bottom at -5.
    Ink ink{Picture(width, height, Color32::White()), glyph->bitmap_left, glyph->bitmap_top - height};
    for (int y = 0; y < height; ++y) {
        // FreeType's rows run from the top down and the picture's from the bottom up. Rows are
        // `pitch` bytes apart, which may be more than the width.
        const uint8_t* coverage = bitmap.buffer + (height - 1 - y) * bitmap.pitch;
        for (int x = 0; x < width; ++x) ink.picture.At(x, y).a = coverage[x];
    }
    return ink;
}

}  // namespace torvane
