// UI/Default: the texture times the vertex colour.
#ifdef FRAGMENT_STAGE
vec4 Shade() { return texture(_MainTex, uv0) * tint; }
#endif
