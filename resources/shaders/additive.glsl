// Particles/Additive: light that adds to what lies behind it.
#ifdef FRAGMENT_STAGE
vec4 Shade() { return vec4((texture(_MainTex, uv0) * tint).rgb, 0.0); }
#endif
