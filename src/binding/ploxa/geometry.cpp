/*
 * Registers the value types that scripts calculate with: vectors, quaternions, colours, rectangles
 * and rays. Vector2 and Vector3 share their members through BindVector, which returns the builder
 * so that each can add its own constructor and fields. Operators that could overflow pass their
 * result through Finite, which throws instead of giving a script an infinity or NaN. Text output
 * goes through VectorText, and Color and Rect borrow it by packing themselves into a Vector4.
 */
#include "engine/scene/geometry.h"

#include <fmt/core.h>
#include <glm/gtc/quaternion.hpp>

#include "binding/ploxa/ploxa.h"
#include "binding/surface.h"

namespace torvane {
namespace {

// Works for any vector with a static length() and indexing. The first component is preceded by the
// bracket and the others by a comma, so (1.5, 2.5) prints as "(1.5, 2.5)".
template <class V>
std::string VectorText(V v) {
    std::string text;
    for (int i = 0; i < V::length(); ++i) text += fmt::format("{}{}", i == 0 ? "(" : ", ", v[i]);
    return text + ")";
}

// Arithmetic must not smuggle in the infinities and NaN that parameters refuse.
template <class V>
V Finite(V v) {
    // One bad component is enough to reject the whole vector. Dividing (1, 0) by 0 gives infinity
    // and NaN, so it throws, and so does adding 3e38 to 3e38, which exceeds the float range.
    for (int i = 0; i < V::length(); ++i) {
        if (!std::isfinite(v[i])) throw OverflowException("The resulting vector is not finite");
    }
    return v;
}

// Binds what both vector sizes have in common. Only x and y are registered as fields, because V
// may be Vector2; the caller adds z on the returned builder.
template <class V>
ClassBuilder<V> BindVector(const ScriptSurface::Space& ploxa, std::string_view name) {
    // Normalized returns zero for lengths up to 1e-6, where dividing by the length could yield
    // NaN; (3, 4) has length 5 and becomes (0.6, 0.8). Lerp clamps t, so 1.5 gives b and not a
    // point beyond it. Multiplication is bound twice so that the number may stand on either side.
    // Negation skips Finite, since it cannot make a finite value infinite.
    return ploxa.Value<V>(name)
        .Field("x", &V::x)
        .Field("y", &V::y)
        .Constant("Zero", V(0))
        .Constant("One", V(1))
        .Property("Magnitude", [](V v) { return glm::length(v); })
        .Property("Normalized", [](V v) { return glm::length(v) > 1e-6f ? glm::normalize(v) : V(0); })
        .Static("Distance", [](V a, V b) { return glm::distance(a, b); }, {"a", "b"})
        .Static("Dot", [](V a, V b) { return glm::dot(a, b); }, {"a", "b"})
        .Static("Lerp", [](V a, V b, float t) { return glm::mix(a, b, glm::clamp(t, 0.0f, 1.0f)); }, {"a", "b", "t"})
        .Operator("__add", [](V a, V b) { return Finite(a + b); })
        .Operator("__sub", [](V a, V b) { return Finite(a - b); })
        .Operator("__mul", [](V v, float factor) { return Finite(v * factor); })
        .Operator("__mul", [](float factor, V v) { return Finite(v * factor); })
        .Operator("__div", [](V v, float divisor) { return Finite(v / divisor); })
        .Operator("__unm", [](V v) { return -v; })
        .Operator("__tostring", &VectorText<V>);
}

}  // namespace

void BindPloxaGeometry(ScriptSurface& surface) {
    const auto ploxa = surface.Ploxa();
    BindVector<Vector2>(ploxa, "Vector2").Constructor<float, float>({"x", "y"});
    // z is optional and defaults to 0, so Vector3(1, 2) is (1, 2, 0).
    BindVector<Vector3>(ploxa, "Vector3")
        .Constructor([](float x, float y, std::optional<float> z) { return Vector3(x, y, z.value_or(0)); },
                     {"x", "y", "z"})
        .Field("z", &Vector3::z);
    ploxa.Value<Vector4>("Vector4")
        .Constructor<float, float, float, float>({"x", "y", "z", "w"})
        .Field("x", &Vector4::x)
        .Field("y", &Vector4::y)
        .Field("z", &Vector4::z)
        .Field("w", &Vector4::w)
        .Operator("__tostring", &VectorText<Vector4>);

    // The glm constructor takes w first, so (1, 0, 0, 0) is the identity rotation. Euler accepts
    // one vector or three numbers, and both end in FromEuler. Multiplying two rotations normalizes
    // the product so that rounding does not build up over long chains.
    ploxa.Value<Quaternion>("Quaternion")
        .Constant("Identity", Quaternion(1, 0, 0, 0))
        .Static("Euler", &FromEuler, {"angles"})
        .Static("Euler", [](float x, float y, float z) { return FromEuler({x, y, z}); }, {"x", "y", "z"})
        .Property("EulerAngles", &ToEuler)
        .Operator("__mul", [](Quaternion a, Quaternion b) { return glm::normalize(a * b); })
        .Operator("__mul", [](Quaternion rotation, Vector3 v) { return Finite(rotation * v); });

    // Alpha defaults to 1 when left out.
    ploxa.Value<Color>("Color")
        .Constructor([](float r, float g, float b, std::optional<float> a) { return Color{r, g, b, a.value_or(1)}; },
                     {"r", "g", "b", "a"})
        .Field("r", &Color::r)
        .Field("g", &Color::g)
        .Field("b", &Color::b)
        .Field("a", &Color::a)
        .Constant("White", Color::White())
        .Constant("Black", Color::Black())
        .Constant("Clear", Color::Clear())
        .Operator("__tostring", [](Color c) { return VectorText(Vector4(c.r, c.g, c.b, c.a)); });

    ploxa.Value<Rect>("Rect")
        .Constructor<float, float, float, float>({"x", "y", "width", "height"})
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height)
        .Property("Size", &Rect::Size)
        .Property("Center", &Rect::Center)
        .Method("Contains", &Rect::Contains, {"point"})
        .Method("Overlaps", &Rect::Overlaps, {"other"})
        .Operator("__tostring", [](Rect r) { return VectorText(Vector4(r.x, r.y, r.width, r.height)); });

    ploxa.Value<Ray>("Ray")
        .Constructor<Vector3, Vector3>({"origin", "direction"})
        .Field("Origin", &Ray::origin)
        .Field("Direction", &Ray::direction);
}

}  // namespace torvane
