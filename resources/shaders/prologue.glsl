// Comes before every shader, in both stages; epilogue.glsl comes after it.
//
// A shader defines `vec4 Shade()` in the fragment stage. One that moves vertices also defines BENDS, and
// `vec3 Bend(vec3 position)` in the vertex stage. A uniform whose name begins with "_" is a property of the material.
// Textures, `tint` and the result of Shade have their alpha multiplied in; colour properties do not.
precision highp float;

#ifdef VERTEX_STAGE
#define VARYING out
#else
#define VARYING in
#endif

VARYING vec4 tint;        // the vertex colour times _Color
VARYING vec2 uv0;         // with the main texture's offset
VARYING vec2 uv1;
VARYING vec2 meshPlace;
VARYING vec3 seenPlace;   // in the camera's space

uniform sampler2D _MainTex;

vec4 Premultiply(vec4 color) { return vec4(color.rgb * color.a, color.a); }

#ifdef FRAGMENT_STAGE
// The direction in which this piece of surface faces the camera.
vec3 SeenNormal() { return normalize(cross(dFdy(seenPlace), dFdx(seenPlace))); }

// Towards the one light, which stands above and to the left of the camera.
const vec3 ToLight = vec3(-0.30, 0.50, -0.81);
#endif
