// A typeface as FreeType reads it. Only `Font` uses this.
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/render/font.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace torvane {

class Font::Face {
public:
    struct Ink {
        Picture picture;  // empty for a glyph that has none, or that cannot be drawn
        int left = 0;
        int bottom = 0;
    };

    // InvalidDataException unless the file is a scalable font.
    explicit Face(Bytes file);
    // The system's font, which FreeType maps from its file and reads only where a glyph is asked for. IOException when
    // the file cannot be opened.
    static std::shared_ptr<Face> OfSystem();

    bool Has(char32_t character) const;
    LineMetrics Metrics(int size) const;
    float Advance(char32_t character, int size, FontStyle style);
    Ink Draw(char32_t character, int size, FontStyle style);

private:
    struct Mapped {
        const char* path;
    };
    explicit Face(Mapped file);
    void RequireScalable(bool opened) const;

    Bytes file;  // read for as long as the face is open, unless it is mapped
    std::unique_ptr<FT_LibraryRec_, int (*)(FT_LibraryRec_*)> library;
    FT_FaceRec_* face = nullptr;                   // closed with the library
    std::unordered_map<char32_t, float> advances;  // at the size 1
};

}  // namespace torvane
