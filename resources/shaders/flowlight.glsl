// UI/Flowlight: a broad streak of light, and a thin one behind it, sweep across a sprite from left to right.
#ifdef FRAGMENT_STAGE
uniform vec4 _FlowlightColor;
uniform float _Power;
uniform float _MoveTime;
uniform float _MoveSpeed;        // sweeps a second
uniform float _LargeWidth;       // the square of half a streak's width; lengths are fractions of the sprite's width
uniform float _LittleWidth;
uniform float _Lengthlitandlar;  // from one streak to the other
uniform float _SkewRadio;        // how far the streaks lean
uniform float _WidthRate;        // the sprite's place in its texture
uniform float _HeightRate;
uniform float _XOffset;
uniform float _YOffset;

float Streak(float away, float width) { return max(1.0 - away * away / max(width, 1e-9), 0.0); }

vec4 Shade() {
    vec4 color = texture(_MainTex, uv0) * tint;
    vec2 place = (uv0 - vec2(_XOffset, _YOffset)) / max(vec2(_WidthRate, _HeightRate), 1e-6);
    // A sweep begins and ends well outside the sprite.
    float ahead = place.x + _SkewRadio * (place.y - 0.5) - mix(-0.6, 2.1, fract(_MoveTime * _MoveSpeed));
    float light = max(Streak(ahead, _LargeWidth), Streak(ahead + _Lengthlitandlar, _LittleWidth));
    return vec4(min(color.rgb + Premultiply(_FlowlightColor).rgb * light * _Power * color.a, color.a), color.a);
}
#endif
