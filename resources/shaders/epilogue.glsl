
#ifdef VERTEX_STAGE
layout(location = 0) in vec3 vertexPosition;
layout(location = 1) in vec4 vertexColor;
layout(location = 2) in vec2 vertexUv0;
layout(location = 3) in vec2 vertexUv1;

uniform mat4 toCamera;
uniform mat4 projection;
uniform vec4 _Color;
uniform vec2 _MainTex_Offset;

void main() {
#ifdef BENDS
    vec3 position = Bend(vertexPosition);
#else
    vec3 position = vertexPosition;
#endif
    tint = Premultiply(vertexColor * _Color);
    uv0 = vertexUv0 + _MainTex_Offset;
    uv1 = vertexUv1;
    meshPlace = position.xy;
    seenPlace = (toCamera * vec4(position, 1.0)).xyz;
    gl_Position = projection * vec4(seenPlace, 1.0);
}
#else
out vec4 fragmentColor;

// A draw with a clip rectangle has a program of its own: without one a fragment is the shader's colour alone, and a
// software renderer shades it for less.
#ifdef CLIPS
uniform vec4 clipRect;  // left, bottom, right, top

void main() {
    vec2 inside = step(clipRect.xy, meshPlace) * step(meshPlace, clipRect.zw);
    fragmentColor = Shade() * inside.x * inside.y;
}
#else
void main() { fragmentColor = Shade(); }
#endif
#endif
