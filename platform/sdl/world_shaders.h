/*
 * Holds the shader text in pieces that WorldRenderer::Init joins into the mesh, billboard and sky
 * programs. The Bend and Fog pieces declare uniforms that the main pieces also use, such as
 * uCamera and uFog, so a piece does not compile without the ones it leans on. Vertex stages bend
 * the world and pass on the distance to the camera, and fragment stages turn that distance into
 * fog. Attribute locations and uniform names must match those set in the renderer.
 */
#pragma once
// GLSL 3.30 sources of the world renderer. Every world point goes through Bend: beyond the bend's
// start distance ahead of the camera it is lowered and pushed sideways by the square of the
// distance, so the road falls away and swings toward the horizon.
namespace platform::sdl::shaders {

// Distance is measured along world z, not along the view. With start 10 and 0.01 down, a point 30
// ahead has d = 20 and sinks by 4; points nearer than the start, or behind the camera, stay put.
inline constexpr const char* kBend = R"(
uniform vec3 uCamera;
uniform vec3 uBend;  // x: down per unit squared, y: side per unit squared, z: start distance
vec3 Bend(vec3 world) {
    float d = max(world.z - uCamera.z - uBend.z, 0.0);
    float d2 = d * d;
    return world + vec3(uBend.y * d2, -uBend.x * d2, 0.0);
}
)";

// The cubic eases both ends of the fade, so no edge shows where the fog begins. From 20 to 60, a
// distance of 30 is a quarter of the way but gives only about 0.16 fog.
inline constexpr const char* kFog = R"(
uniform vec3 uFogColor;
uniform vec2 uFog;  // start, end distance
vec3 Fog(vec3 color, float distance) {
    float f = clamp((distance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    return mix(color, uFogColor, f * f * (3.0 - 2.0 * f));
}
)";

// The mat4 constructor takes columns, so the rows are transposed back into place. Normals use the
// inverse transpose to stay perpendicular under uneven scale, which needs a scale without zeros.
// The normal is not bent along with the position.
inline constexpr const char* kMeshVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aRow0;
layout(location = 3) in vec4 aRow1;
layout(location = 4) in vec4 aRow2;
uniform mat4 uViewProjection;
out vec3 vNormal;
out float vDistance;
out float vHeight;
void main() {
    mat4 model = transpose(mat4(aRow0, aRow1, aRow2, vec4(0.0, 0.0, 0.0, 1.0)));
    vec3 world = (model * vec4(aPosition, 1.0)).xyz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vec3 bent = Bend(world);
    vDistance = length(bent - uCamera);
    vHeight = world.y;
    gl_Position = uViewProjection * vec4(bent, 1.0);
}
)";

// uToLight is not normalised here, so it must arrive with length 1. The ambient factor runs from
// 1.15 for a face looking up to 0.45 for one looking down. Fog changes the colour but leaves alpha
// alone.
inline constexpr const char* kMeshFragment = R"(
in vec3 vNormal;
in float vDistance;
in float vHeight;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uToLight;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, uToLight), 0.0);
    // Sky light from above, a little bounce from below.
    vec3 ambient = uAmbient * (0.8 + 0.35 * n.y);
    vec3 lit = uColor.rgb * (ambient + uLightColor * diffuse) + uEmission;
    fragColor = vec4(Fog(lit, vDistance), uColor.a);
}
)";

// Just the centre is bent; the corners are added afterwards along the camera's axes, so the square
// stays flat and faces the viewer.
inline constexpr const char* kBillboardVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenter;  // xyz, size
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
out vec2 vCorner;
out vec4 vColor;
out float vDistance;
void main() {
    vec3 bent = Bend(aCenter.xyz);
    vec3 world = bent + (uRight * aCorner.x + uUp * aCorner.y) * aCenter.w;
    vCorner = aCorner;
    vColor = aColor;
    vDistance = length(bent - uCamera);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Cuts the square to a disc that softens toward its rim. In fog an additive billboard fades to
// black, which adds nothing, while a covering one takes on the fog's colour.
inline constexpr const char* kBillboardFragment = R"(
in vec2 vCorner;
in vec4 vColor;
in float vDistance;
uniform float uAdditive;
out vec4 fragColor;
void main() {
    float r = length(vCorner);
    if (r > 1.0) discard;
    float soft = 1.0 - r;
    float core = soft * soft * (0.6 + 0.4 * smoothstep(0.5, 1.0, soft * 2.0));
    float f = clamp((vDistance - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
    if (uAdditive > 0.5) {
        fragColor = vec4(vColor.rgb * vColor.a * core * (1.0 - f), 1.0);
    } else {
        fragColor = vec4(mix(vColor.rgb, uFogColor, f), vColor.a * smoothstep(0.0, 0.35, soft));
    }
}
)";

// Vertices 0, 1 and 2 give the corners (0, 0), (2, 0) and (0, 2), in clip space (-1, -1), (3, -1)
// and (-1, 3). That one triangle covers the screen, where vScreen runs from 0 to 1.
inline constexpr const char* kSkyVertex = R"(
out vec2 vScreen;
void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vScreen = corner;
    gl_Position = vec4(corner * 2.0 - 1.0, 0.9999, 1.0);
}
)";

// Stars sit in cells of 3 × 3 pixels, and the hash depends on the cell alone, so they hold still
// on screen. With uStars at 1 a cell needs a hash of at least 0.994, about 6 in 1000. They dim
// toward the horizon, and the 0.05 avoids a division by zero when the horizon is at the top.
inline constexpr const char* kSkyFragment = R"(
in vec2 vScreen;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform float uHorizon;  // screen height (0..1) of the horizon
uniform float uStars;
uniform vec2 uPixels;
out vec4 fragColor;
float Hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
void main() {
    float above = clamp((vScreen.y - uHorizon) / max(1.0 - uHorizon, 0.05), 0.0, 1.0);
    vec3 color = mix(uSkyHorizon, uSkyTop, pow(above, 0.6));
    if (uStars > 0.0) {
        vec2 cell = floor(vScreen * uPixels / 3.0);
        float h = Hash(cell);
        float star = step(1.0 - 0.006 * uStars, h) * above * (0.5 + 0.5 * Hash(cell + 7.0));
        color += vec3(star);
    }
    fragColor = vec4(color, 1.0);
}
)";

}  // namespace platform::sdl::shaders
