// UI/FlowTexture: a second texture scrolls across a graphic and lightens it. It covers the graphic when _slider is 0,
// and lies a whole width to the left at 1. Its ends fade, so plain white makes a soft band.
#ifdef FRAGMENT_STAGE
uniform sampler2D _FlowTex;
uniform float _slider;

vec4 Shade() {
    vec4 color = texture(_MainTex, uv0) * tint;
    vec2 place = vec2(uv0.x + _slider, uv0.y);
    float strength = 0.5 * (1.0 - smoothstep(0.0, 0.5, abs(place.x - 0.5)));
    return vec4(min(color.rgb + texture(_FlowTex, place).rgb * strength * color.a, color.a), color.a);
}
#endif
