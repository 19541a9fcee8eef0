// Plane/RubCard: a card that lies face down, from the origin to (_PosXMax, 0, _PosZMax), with its long side along x.
// _MainTex is its back and _SecTex its face; both are upright pictures.
#define BENDS

#ifdef VERTEX_STAGE
uniform float _PosXMax;
uniform float _PosZMax;
uniform float _PosX;       // how much of the card is lifted: from the left,
uniform float _Pos_X;      // the right,
uniform float _PosZ;       // the near edge
uniform float _Pos_Z;      // and the far edge
uniform float _Radius;     // of the bend
uniform float _PosHeight;  // how high a lifted edge may rise
uniform float _Lerp;       // whole turns about the long axis: at 0.5 the card lies face up

const float Pi = 3.14159265;

// Bends the card round a roll that lies `fold` from one edge. Takes a point's distance from that edge, and gives how
// far the point moves away from the edge, and up.
vec2 Curl(float fromEdge, float fold) {
    float lifted = fold - fromEdge;
    if (lifted <= 0.0) return vec2(0.0);
    float radius = max(_Radius, 0.001);
    // The flap leaves the roll a little before its top, and rises as it runs back over the card.
    float rise = clamp((_PosHeight - 2.0 * radius) / max(fold - Pi * radius, 0.001), 0.0, 0.25);
    float angle = min(lifted / radius, Pi - asin(rise));
    float straight = lifted - angle * radius;
    return vec2(lifted - radius * sin(angle) - straight * cos(angle), radius * (1.0 - cos(angle)) + straight * sin(angle));
}

vec3 Bend(vec3 resting) {
    vec2 left = Curl(resting.x, _PosX);
    vec2 right = Curl(_PosXMax - resting.x, _Pos_X);
    vec2 near = Curl(resting.z, _PosZ);
    vec2 far = Curl(_PosZMax - resting.z, _Pos_Z);
    vec3 bent = resting + vec3(left.x - right.x, left.y + right.y + near.y + far.y, near.x - far.x);

    // It turns on the spot, lifted so that its lower edge just clears the table.
    float turn = 2.0 * Pi * _Lerp;
    float middle = _PosZMax / 2.0;
    float across = bent.z - middle;
    return vec3(bent.x, bent.y * cos(turn) - across * sin(turn) + middle * abs(sin(turn)),
                middle + across * cos(turn) + bent.y * sin(turn));
}
#else
uniform sampler2D _SecTex;

vec4 Shade() {
    vec4 back = texture(_MainTex, vec2(uv0.y, 1.0 - uv0.x));
    vec4 face = texture(_SecTex, 1.0 - uv0.yx);
    vec4 color = (gl_FrontFacing ? back : face) * tint;
    float light = mix(0.55, 1.0, sqrt(abs(SeenNormal().z)));
    // The rounded corners must not hide the part of the card that lies below them.
    if (color.a < 0.3) discard;
    return vec4(color.rgb * light, color.a);
}
#endif
