// White shapes that particles and effects tint.
#include "pictures.h"

namespace torvane {

// Paints a star with four points over a soft round glow. The star's corners are given around the
// origin and then moved to the centre of the picture.
void PaintEffects(Gallery& gallery) {
    constexpr int Side = 64;
    const Vector2 center(Side / 2);

    Painter spark(Side, Side);
    spark.Fill(Circle(center, 9), Rgb(0xFFFFFF, 0.8f), 22);
    std::vector<Vector2> star = {{0, 30}, {4, 4}, {30, 0}, {4, -4}, {0, -30}, {-4, -4}, {-30, 0}, {-4, 4}};
    for (Vector2& corner : star) corner += center;
    spark.Fill(Polygon(star), Color::White(), 1.5f);
    gallery["effects/spark"] = spark.Result();
}

}  // namespace torvane
