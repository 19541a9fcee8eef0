// Legacy Shaders/Bumped Specular: a solid, lit surface, for tiles and dice.
#ifdef FRAGMENT_STAGE
uniform float _Metallic;    // how far the highlight takes the surface's colour
uniform float _Glossiness;  // how small and bright the highlight is

vec4 Shade() {
    vec3 surface = (texture(_MainTex, uv0) * tint).rgb;
    vec3 normal = SeenNormal();
    float diffuse = min(0.55 + 0.55 * max(dot(normal, ToLight), 0.0), 1.0);
    float facing = max(dot(normal, normalize(ToLight - normalize(seenPlace))), 0.0);
    float highlight = pow(facing, mix(8.0, 96.0, _Glossiness)) * 0.5 * _Glossiness;
    return vec4(surface * diffuse + mix(vec3(1.0), surface, _Metallic) * highlight, 1.0);
}
#endif
