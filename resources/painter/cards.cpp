// A deck of playing cards. Card n is rank n % 13 (ace to king) of suit n / 13 (spades, hearts, clubs, diamonds):
//
//   pk/n         its face
//   pk/qszn      its face without the corner indices, which would give it away while it is being peeled
//   pk/numn      its corner index alone
//   pk/bigBack1  the back of all cards
#include <fmt/format.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

#include "pictures.h"

namespace torvane {
namespace {

// PaintCards paints one blank and copies it for each of the 52 faces, then adds a large pip, rows
// of pips or a court picture. The face is stored once before its corner indices go on and once
// after, so that order matters. Shapes are measured in pixels with y growing upward, which is why
// the upper index has the larger y. Pips are outlined in units of half their height and scaled
// when painted.
constexpr int Width = 276;
constexpr int Height = 400;
constexpr int IndexWidth = 52;
constexpr int IndexHeight = 92;
constexpr int IndexMargin = 8;
const Vector2 Middle(Width / 2, Height / 2);

// The order is that of the deck, since PaintCards casts card / 13 to a Suit.
enum Suit { Spades, Hearts, Clubs, Diamonds };
constexpr const char* Ranks[] = {"A", "2", "3", "4", "5", "6", "7", "8", "9", "10", "J", "Q", "K"};

Color InkOf(Suit suit) { return suit == Hearts || suit == Diamonds ? Rgb(0xD0212B) : Rgb(0x1B1D24); }

// The inset moves all four edges: Card(14, 9) starts at (14, 14) and measures 248 by 372.
Shape Card(float inset, float radius) {
    return RoundedRect({inset, inset, Width - 2 * inset, Height - 2 * inset}, radius);
}

// Two round lobes over a point, within a square from -1 to 1.
std::vector<Vector2> HeartOutline() {
    std::vector<Vector2> outline = {{0, -1}, {0.3f, -0.58f}};
    // Eleven points around the right lobe. The last, at 164 degrees, lies almost on the axis near
    // y = 0.6, where the notch is.
    for (float degrees = -36; degrees <= 164; degrees += 20) {
        const float angle = degrees * glm::pi<float>() / 180;
        outline.push_back(Vector2(0.45f, 0.47f) + 0.47f * Vector2(std::cos(angle), std::sin(angle)));
    }
    // Walks back along the right half, mirrored, to close the outline. It stops before index 0,
    // the tip, which lies on the axis and would otherwise come twice.
    for (size_t i = outline.size() - 1; i > 0; --i) outline.push_back(outline[i] * Vector2(-1, 1));
    return outline;
}

// `size` is half the pip's height; a negative one stands it on its head.
void PaintPip(Painter& painter, Suit suit, Vector2 center, float size) {
    const auto fill = [&](std::vector<Vector2> corners, Vector2 scale = Vector2(1), Vector2 shift = {}) {
        // Scale and shift apply before size. For the spade, the heart's tip at -1 becomes -1 *
        // -0.82 + 0.18 = 1, the top of the pip.
        for (Vector2& corner : corners) corner = center + (corner * scale + shift) * size;
        painter.Fill(Polygon(corners), InkOf(suit));
    };
    if (suit == Hearts) fill(HeartOutline());
    if (suit == Spades) fill(HeartOutline(), {0.92f, -0.82f}, {0, 0.18f});
    if (suit == Diamonds)
        fill({{0, 1},
              {0.35f, 0.46f},
              {0.78f, 0},
              {0.35f, -0.46f},
              {0, -1},
              {-0.35f, -0.46f},
              {-0.78f, 0},
              {-0.35f, 0.46f}});
    if (suit == Clubs) {
        for (const Vector2& leaf : {Vector2(0, 0.55f), Vector2(-0.49f, -0.16f), Vector2(0.49f, -0.16f)}) {
            // The offset keeps the sign of `size`, so the leaves turn over with the pip, but a
            // radius has to be positive.
            painter.Fill(Circle(center + leaf * size, 0.44f * std::abs(size)), InkOf(suit));
        }
        painter.Fill(Circle(center, 0.25f * std::abs(size)), InkOf(suit));
    }
    if (suit == Spades || suit == Clubs)
        fill({{0.05f, 0}, {0.12f, -0.68f}, {0.34f, -1}, {-0.34f, -1}, {-0.12f, -0.68f}, {-0.05f, 0}});
}

// In half the distance between the outer columns, and between the outer rows.
std::vector<Vector2> PipPlaces(int count) {
    std::vector<Vector2> places;
    const auto row = [&](float y) { places.insert(places.end(), {{-1, y}, {1, y}}); };
    if (count == 2 || count == 3) places = {{0, 1}, {0, -1}};
    // The comma keeps both calls under the `if`. The steps add up: for 8 there are three rows of
    // two and two single pips, for 10 four rows and two. A count of 1 gives no places, and the ace
    // is painted by the caller.
    if (count >= 4) row(1), row(-1);
    if (count >= 6 && count <= 8) row(0);
    if (count >= 9) row(1.0f / 3), row(-1.0f / 3);
    if (count == 3 || count == 5 || count == 9) places.push_back({0, 0});
    if (count == 7 || count == 8) places.push_back({0, 0.5f});
    if (count == 8) places.push_back({0, -0.5f});
    if (count == 10) places.insert(places.end(), {{0, 2.0f / 3}, {0, -2.0f / 3}});
    return places;
}

// A crown, with more points for a higher rank, over the rank's letter.
void PaintCourt(Painter& painter, Suit suit, int rank) {
    const Color gold = Rgb(0xD9A520);
    const Shape frame = RoundedRect({62, 48, Width - 124, Height - 96}, 8);
    painter.Fill(frame, Rgb(0xFBF1D6));
    painter.Fill(Outline(frame, 3), InkOf(suit));
    // Three points for a jack, four for a queen, five for a king. Ranks below 10 must not come
    // here, as points - 1 is a divisor further down.
    const int points = rank - 7;
    // Starts with the base from right to left, so that the points, added from left to right, close
    // the outline without crossing it.
    std::vector<Vector2> crown = {Middle + Vector2(38, 66), Middle + Vector2(-38, 66)};
    for (int i = 0; i < 2 * points - 1; ++i) {
        crown.push_back(Middle + Vector2(-48 + 48.0f * i / (points - 1), i % 2 ? 90 : 118));
        if (i % 2 == 0) painter.Fill(Circle(crown.back(), 6), gold);
    }
    painter.Fill(Polygon(crown), gold);
    painter.Text(Ranks[rank], Middle, 112, InkOf(suit), 4);
    PaintPip(painter, suit, Middle - Vector2(0, 102), 30);
}

Picture IndexOf(Suit suit, int rank) {
    Painter painter(IndexWidth, IndexHeight);
    // Rank 9 is "10", the only label with two characters, and is set smaller to fit the width.
    painter.Text(Ranks[rank], {IndexWidth / 2, 66}, rank == 9 ? 41 : 46, InkOf(suit), 2);
    PaintPip(painter, suit, {IndexWidth / 2, 22}, 16);
    return painter.Result();
}

Painter Blank() {
    Painter painter(Width, Height);
    // The darker card shows as an edge 1.5 wide around the lighter one. The radius shrinks by the
    // same 1.5, so the edge is equally wide at the corners.
    painter.Fill(Card(1, 18), Rgb(0xB9B6AC));
    painter.Fill(Card(2.5f, 16.5f), Rgb(0xFFFEFA));
    return painter;
}

Picture Back() {
    Painter painter = Blank();
    const Color lace = Rgb(0xC9D8F5);
    painter.Fill(Card(14, 9), RadialGradient(Middle, Rgb(0x2A56B0), 240, Rgb(0x17357A)));
    const Shape lattice{Card(0, 0).bounds, [](Vector2 point) {
                            constexpr float Mesh = 24;
                            const Vector2 p = point - Middle;
                            const auto toLine = [](float at) {
                                return std::abs(std::remainder(at, Mesh)) / std::sqrt(2.0f);
                            };
                            return std::min(toLine(p.x + p.y), toLine(p.x - p.y)) - 0.7f;
                        }};
    painter.Fill(Intersection(lattice, Card(24, 5)), Rgb(0xC9D8F5, 0.45f));
    painter.Fill(Outline(Card(24, 5), 2), lace);
    painter.Fill(Circle(Middle, 58), Rgb(0x17357A));
    for (const float radius : {58, 50}) painter.Fill(Outline(Circle(Middle, radius), 2), lace);
    std::vector<Vector2> star;
    for (int i = 0; i < 16; ++i) {
        const float angle = i * glm::pi<float>() / 8;
        // Odd corners lie at 14; the even ones alternate between 44 and 30, which gives four long
        // and four short points.
        star.push_back(Middle + Vector2(std::cos(angle), std::sin(angle)) * (i % 2 ? 14.0f : i % 4 ? 30.0f : 44.0f));
    }
    painter.Fill(Polygon(star), Rgb(0xF0C75A));
    return painter.Result();
}

}  // namespace

void PaintCards(Gallery& gallery) {
    gallery["pk/bigBack1"] = Back();
    const Painter blank = Blank();
    for (int card = 0; card < 52; ++card) {
        const auto suit = static_cast<Suit>(card / 13);
        const int rank = card % 13;
        Painter face = blank;
        if (rank == 0) {
            PaintPip(face, suit, Middle, 68);
        } else if (rank >= 10) {
            PaintCourt(face, suit, rank);
        } else {
            // For example, the place (-1, -1) lands at (90, 74), upside down. Pips in the middle
            // row have y = 0 and stand upright.
            for (const Vector2& place : PipPlaces(rank + 1))
                PaintPip(face, suit, Middle + place * Vector2(48, 126), place.y < 0 ? -29 : 29);
        }
        gallery[fmt::format("pk/qsz{}", card)] = face.Result();

        // `index` is a copy, so reversing it below leaves the stored picture upright.
        Picture index = gallery[fmt::format("pk/num{}", card)] = IndexOf(suit, rank);
        face.Overlay(index, IndexMargin, Height - IndexMargin - IndexHeight);
        // Reversing all pixels turns the picture by 180 degrees, as the opposite corner needs.
        std::ranges::reverse(index.Pixels());
        face.Overlay(index, Width - IndexMargin - IndexWidth, IndexMargin);
        gallery[fmt::format("pk/{}", card)] = face.Result();
    }
}

}  // namespace torvane
