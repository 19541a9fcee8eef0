// The emoji atlas: four cells by four, row by row from the top. resources/emoji.txt names them in the same order.
#include <cmath>
#include <iterator>
#include <numbers>

#include "pictures.h"

namespace torvane {
namespace {

// Each emoji is a function that paints into a cell of its own, put together from shared parts such
// as Head, Eyes and Grin. PaintEmoji runs them in the order of the Emoji table and copies each
// cell into the atlas. Coordinates are pixels within the cell, with y growing upward, and later
// fills cover earlier ones.
constexpr int Side = 64;
constexpr int Columns = 4;
const Color Ink = Rgb(0x5A3410);

// A stroke along a circle, with angles in degrees from the right.
void Arc(Painter& p, Vector2 center, float radius, float from, float to) {
    constexpr int Steps = 10;
    const auto at = [&](int step) {
        const float angle = std::lerp(from, to, static_cast<float>(step) / Steps) * std::numbers::pi_v<float> / 180;
        return center + radius * Vector2(std::cos(angle), std::sin(angle));
    };
    // Ten straight pieces, each starting where the one before ended, so the stroke has no gaps.
    for (int step = 0; step < Steps; ++step) p.Fill(Line(at(step), at(step + 1), 3.5f), Ink);
}

void Head(Painter& p, uint32_t top = 0xFFE36B, uint32_t bottom = 0xFFB22E) {
    p.Fill(Circle({32, 32}, 29), LinearGradient({32, 61}, Rgb(top), {32, 3}, Rgb(bottom)));
}
void Eye(Painter& p, float x) { p.Fill(Line({x, 37}, {x, 41}, 6.5f), Ink); }
void Eyes(Painter& p) {
    Eye(p, 22);
    Eye(p, 42);
}
void Grin(Painter& p) { Arc(p, {32, 31}, 15, 210, 330); }
// The top of a circle centred low in the face: the mouth is highest at y = 22 and falls to both
// sides. Grin uses the bottom of a circle instead.
void Frown(Painter& p) { Arc(p, {32, 9}, 13, 45, 135); }

void Heart(Painter& p, Vector2 center, float size) {
    const Color red = Rgb(0xE8394A);
    for (const float side : {-1.0f, 1.0f})
        p.Fill(Circle(center + size * Vector2(side * 0.45f, 0.32f), size * 0.55f), red);
    // Fills the space under and between the two lobes and runs down to the tip.
    std::vector<Vector2> point = {{-0.86f, -0.05f}, {0, 0.4f}, {0.86f, -0.05f}, {0, -0.95f}};
    for (Vector2& corner : point) corner = center + size * corner;
    p.Fill(Polygon(point), red);
}

void Smile(Painter& p) {
    Head(p);
    Eyes(p);
    Grin(p);
}

void Laugh(Painter& p) {
    Head(p);
    for (const float x : {22.0f, 42.0f}) Arc(p, {x, 37}, 5.5f, 10, 170);
    // The rectangle ends at y = 28, the disc's centre, and so leaves only its lower half as the
    // mouth. The tongue is cut by a disc smaller by 2, which keeps a dark rim.
    p.Fill(Intersection(Circle({32, 28}, 17), RoundedRect({0, 0, 64, 28}, 0)), Ink);
    p.Fill(Intersection(Circle({32, 28}, 15), Circle({32, 9}, 11)), Rgb(0xF0626E));
}

void Wink(Painter& p) {
    Head(p);
    Eye(p, 22);
    Arc(p, {42, 35}, 6, 30, 150);
    Grin(p);
}

void Sad(Painter& p) {
    Head(p);
    Eyes(p);
    Frown(p);
}

void Cry(Painter& p) {
    Head(p);
    for (const float x : {20.0f, 44.0f}) {
        p.Fill(Line({x, 34}, {x, 16}, 7), Rgb(0x58B8F5));
        Arc(p, {x, 43}, 6, 200, 340);
    }
    p.Fill(Line({32, 17}, {32, 21}, 9), Ink);
}

void Angry(Painter& p) {
    Head(p, 0xF2543F, 0xFF9A3C);
    for (const float side : {-1.0f, 1.0f}) {
        p.Fill(Circle({32 + side * 10, 35}, 3.5f), Ink);
        // The inner end is at y = 40 and the outer one at 46, so the brows slant down towards the
        // middle on both sides.
        p.Fill(Line({32 + side * 5, 40}, {32 + side * 17, 46}, 3.5f), Ink);
    }
    Frown(p);
}

void Wow(Painter& p) {
    Head(p);
    Eyes(p);
    p.Fill(Line({32, 18}, {32, 22}, 14), Ink);
}

void Cool(Painter& p) {
    Head(p);
    for (const float x : {11.0f, 35.0f}) p.Fill(RoundedRect({x, 31, 18, 13}, 5), Rgb(0x20242C));
    p.Fill(Line({8, 42}, {56, 42}, 3.5f), Rgb(0x20242C));
    Arc(p, {32, 31}, 14, 235, 325);
}

void Love(Painter& p) {
    Head(p);
    for (const float x : {21.0f, 43.0f}) Heart(p, {x, 39}, 8);
    Grin(p);
}

void Sleep(Painter& p) {
    Head(p);
    for (const float x : {22.0f, 42.0f}) Arc(p, {x, 37}, 6, 200, 340);
    p.Fill(Circle({32, 18}, 4), Ink);
    p.Text("z", {52, 53}, 24, Rgb(0x2F7FE0), 1.5f);
}

void BigHeart(Painter& p) { Heart(p, {32, 33}, 28); }

void Star(Painter& p) {
    std::vector<Vector2> corners;
    for (int i = 0; i < 10; ++i) {
        const float angle = static_cast<float>(i) * std::numbers::pi_v<float> / 5;
        // Sine gives x and cosine y, so corner 0 points straight up, at (32, 60).
        corners.push_back(Vector2(32, 30) + (i % 2 ? 14.0f : 30.0f) * Vector2(std::sin(angle), std::cos(angle)));
    }
    p.Fill(Polygon(corners), LinearGradient({32, 60}, Rgb(0xFFDF4F), {32, 4}, Rgb(0xF79A1E)));
}

// The position here decides the cell, so a change of order has to be made in the list of names
// too. Twelve of the sixteen cells are used.
constexpr void (*Emoji[])(Painter&) = {Smile, Laugh, Wink, Sad, Cry, Angry, Wow, Cool, Love, Sleep, BigHeart, Star};

}  // namespace

void PaintEmoji(Gallery& gallery) {
    Painter atlas(Side * Columns, Side * Columns);
    for (int i = 0; i < std::ssize(Emoji); ++i) {
        Painter cell(Side, Side);
        Emoji[i](cell);
        // Rows count from the top but y from the bottom, hence the subtraction: i = 5 is column 1
        // of row 1 and lands at (64, 128).
        atlas.Overlay(cell.Result(), i % Columns * Side, (Columns - 1 - i / Columns) * Side);
    }
    gallery["emoji_atlas"] = atlas.Result();
}

}  // namespace torvane
