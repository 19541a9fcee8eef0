// UI/Emoji: text in which a quad with second texture coordinates shows that part of the emoji atlas, in its own colours.
#ifdef FRAGMENT_STAGE
uniform sampler2D _EmojiTex;

vec4 Shade() {
    vec4 glyph = texture(_MainTex, uv0) * tint;
    vec4 emoji = texture(_EmojiTex, uv1) * tint.a;
    return uv1 == vec2(0.0) ? glyph : emoji;
}
#endif
