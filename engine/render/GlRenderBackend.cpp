/*
 * Draws frames with OpenGL: shadow maps first, then each camera's scene into an off-screen target,
 * then its filters, the overlay, and at the end a copy to the window. State holds the GL objects
 * and the caches of meshes and textures, which are uploaded when first drawn or when their version
 * changes and freed by Collect once their owners are gone. Create builds all shader programs up
 * front and fails as a whole if one does not build. Creation, rendering, reading back and
 * destruction all need the same GL context to be current.
 */
#include "engine/render/GlRenderBackend.h"

// Must stand before the include: it makes the header declare the GL functions themselves, which
// the program then links to directly.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>
#include <variant>

#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/render/GeometryUtility.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture.h"

namespace nh {

namespace {

// Layers of the shadow maps a frame may hold (six point lights' six faces).
constexpr int MaxShadowLayers = 36;

// Attribute places 0, 1 and 2 match the layout MeshFor sets up. Normals go through the inverse
// transpose so they stay square to the surface under uneven scale. With a tile size the mesh's own
// uv is replaced by the position in metres on the face its normal picks: a unit box scaled to 4 x
// 2 x 1 with a tile of 2 gets 2 x 1 repeats on its front. vDepth grows away from the camera, as
// the fog formula expects.
const char* LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel, uView, uProj;
uniform vec4 uUvRect;
uniform float uTileSize;
out vec3 vWorld; out vec3 vNormal; out vec2 vUv; out float vDepth;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(transpose(inverse(uModel))) * aNormal;
    vec2 uv = aUv;
    if (uTileSize > 0.0) {
        // Boxes of any size: the texture repeats every uTileSize metres of each face.
        vec3 size = vec3(length(uModel[0].xyz), length(uModel[1].xyz), length(uModel[2].xyz));
        vec3 p = aPos * size; vec3 n = abs(aNormal);
        uv = (n.x >= n.y && n.x >= n.z ? p.zy : n.y >= n.z ? p.xz : p.xy) / uTileSize;
    }
    vUv = uUvRect.xy + uv * uUvRect.zw;
    vec4 view = uView * world;
    vDepth = view.z;
    gl_Position = uProj * view;
})";

// Lighting is worked out in linear light: colours and textures are stored as the screen shows them
// (sRGB) and decoded first; the sum is tone-mapped and encoded for the screen, then fogged. Built in
// variants (LIT, NORMAL_MAP) rather than branching: software renderers run both sides of a branch.
// Each draw gets the lights that reach it in three runs: plain ones, point lights with shadow maps,
// then spot lights with a shadow map or a cookie.
const char* LitFragment = R"(
in vec3 vWorld; in vec3 vNormal; in vec2 vUv; in float vDepth;
uniform vec4 uColor; uniform sampler2D uTex;
uniform sampler2D uNormalMap; uniform float uNormalStrength;
uniform float uRoughness; uniform float uMetallic; uniform vec3 uEmission;
uniform vec3 uAmbient; uniform vec3 uCameraPos; uniform float uExposure;
uniform int uPlainCount; uniform int uPointCount; uniform int uSpotCount;
uniform int uLightType[8]; uniform vec3 uLightPos[8]; uniform vec3 uLightDir[8]; uniform vec3 uLightColor[8];
uniform float uLightRange[8]; uniform float uLightCos[8];
uniform int uLightShadow[8]; uniform int uLightSoft[8]; uniform float uLightShadowScale[8]; uniform float uLightTexel[8];
uniform float uLightCookie[8]; uniform mat4 uLightMatrix[8];
uniform mat4 uShadowMatrix[36]; uniform sampler2DArrayShadow uShadowMaps; uniform float uShadowMapSize;
uniform float uReceiveShadows;
uniform sampler2D uCookie;
uniform int uFog; uniform vec3 uFogColor; uniform float uFogStart; uniform float uFogEnd;
out vec4 outColor;

// Gamma 2 stands in for the sRGB curve: close enough for lighting, and cheap on software renderers.
vec3 ToLinear(vec3 c) { return c * c; }
vec3 ToneMap(vec3 x) { return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0); }

#ifdef LIT
vec3 n; vec3 v; vec3 f0; vec3 diffuse; float shininess; vec3 geometric;

// What one light adds, before its shadow and cookie; `l` and `dist` come back for those. Real
// branches on the light's type: a software renderer skips a side no pixel of the block takes.
vec3 Reflected(int i, out vec3 l, out float dist) {
    float att = 1.0;
    dist = 1.0;
    if (uLightType[i] == 1) {
        l = -uLightDir[i];
    } else {
        vec3 d = uLightPos[i] - vWorld;
        dist = length(d);
        l = d / max(dist, 1e-4);
        float range = uLightRange[i];
        float x = clamp(dist / max(range, 1e-4), 0.0, 1.0);
        att = (1.0 - x * x) * (1.0 - x * x) / (1.0 + 4.0 * dist * dist / (range * range));
        if (uLightType[i] == 0) att *= smoothstep(uLightCos[i], mix(uLightCos[i], 1.0, 0.2), dot(-l, uLightDir[i]));
    }
    float ndl = max(dot(n, l), 0.0);
    if (att * ndl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    // exp(-s (1 - x)) for x^s: the same highlight near its peak, for one exponential.
    float spec = exp2(shininess * 1.4427 * (max(dot(n, h), 0.0) - 1.0)) * (shininess + 8.0) / 25.0;
    return uLightColor[i] * (att * ndl) * (diffuse + f0 * spec);
}

// 1 lit, 0 in shadow, from one layer of the shadow maps; the light's map fills `part` of the layer.
float ShadowTap(int layer, vec3 world, float part, int soft) {
    vec4 p = uShadowMatrix[layer] * vec4(world, 1.0);
    vec3 q = p.xyz / max(p.w, 1e-6) * 0.5 + 0.5;
    float texel = 1.0 / uShadowMapSize;
    vec2 lo = vec2(texel * 0.5), hi = vec2(part - texel * 0.5);
    vec2 uv = q.xy * part;
    // Soft: four filtered taps, a 4 x 4 texel footprint; hard: one filtered tap. A loop of a count
    // the draw sets, so a hard shadow costs one tap even where branches cost both sides.
    int taps = soft == 1 ? 4 : 1;
    float spread = soft == 1 ? 1.5 : 0.0;
    float sum = 0.0;
    for (int t = 0; t < taps; ++t) {
        vec2 o = vec2(t == 0 || t == 2 ? -1.0 : 1.0, t < 2 ? -1.0 : 1.0) * texel * spread;
        sum += texture(uShadowMaps, vec4(clamp(uv + o, lo, hi), float(layer), q.z));
    }
    float outside = step(p.w, 0.0) + step(1.0, q.z) + step(q.x, 0.0) + step(q.y, 0.0) + step(1.0, q.x) + step(1.0, q.y);
    return outside > 0.0 ? 1.0 : mix(1.0, sum / float(taps), uReceiveShadows);
}

// The surface pushed off by about a texel of the light's map where it lands, against shadow acne.
vec3 ShadowPoint(int i, vec3 l, float dist) { return vWorld + geometric * (1.5 * dist * uLightTexel[i]) + l * 0.01; }
#endif

void main() {
    vec4 texel = texture(uTex, vUv);
    vec4 base = uColor * texel;
    vec3 rgb = base.rgb;
#ifdef LIT
    vec3 albedo = uColor.rgb * uColor.rgb * ToLinear(texel.rgb);
    geometric = normalize(vNormal);
    n = geometric;
#ifdef NORMAL_MAP
    {
        vec3 mapped = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
        vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld); vec2 duv1 = dFdx(vUv), duv2 = dFdy(vUv);
        vec3 dp2perp = cross(dp2, n), dp1perp = cross(n, dp1);
        vec3 t = dp2perp * duv1.x + dp1perp * duv2.x;
        vec3 b = dp2perp * duv1.y + dp1perp * duv2.y;
        float scale = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-20));
        mapped.xy *= uNormalStrength;
        n = normalize(mat3(t * scale, b * scale, n) * mapped);
    }
#endif
    v = normalize(uCameraPos - vWorld);
    float rough = clamp(uRoughness, 0.04, 1.0);
    shininess = clamp(2.0 / (rough * rough * rough * rough) - 2.0, 1.0, 1024.0);
    f0 = mix(vec3(0.04), albedo, uMetallic);
    diffuse = albedo * (1.0 - uMetallic);
    vec3 light = uAmbient * albedo + uEmission;
    vec3 l; float dist;
    for (int i = 0; i < uPlainCount; ++i) light += Reflected(i, l, dist);
    for (int i = uPlainCount; i < uPlainCount + uPointCount; ++i) {
        vec3 added = Reflected(i, l, dist);
        if (added.r + added.g + added.b <= 0.0) continue; // facing away or out of reach: no shadow to look up
        vec3 d = vWorld - uLightPos[i]; vec3 a = abs(d);
        int face = a.x >= a.y && a.x >= a.z ? (d.x > 0.0 ? 0 : 1) : a.y >= a.z ? (d.y > 0.0 ? 2 : 3) : (d.z > 0.0 ? 4 : 5);
        light += added * ShadowTap(uLightShadow[i] + face, ShadowPoint(i, l, dist), uLightShadowScale[i], uLightSoft[i]);
    }
    for (int i = uPlainCount + uPointCount; i < uPlainCount + uPointCount + uSpotCount; ++i) {
        vec3 added = Reflected(i, l, dist);
        if (added.r + added.g + added.b <= 0.0) continue;
        vec4 c = uLightMatrix[i] * vec4(vWorld, 1.0);
        vec2 cuv = c.xy / max(c.w, 1e-6) * 0.5 + 0.5;
        vec3 cookie = ToLinear(texture(uCookie, cuv).rgb);
        float inCone = step(0.0, c.w) * step(0.0, cuv.x) * step(0.0, cuv.y) * step(cuv.x, 1.0) * step(cuv.y, 1.0);
        added *= mix(vec3(1.0), cookie * inCone, uLightCookie[i]);
        float shadowed = ShadowTap(max(uLightShadow[i], 0), ShadowPoint(i, l, dist), uLightShadowScale[i], uLightSoft[i]);
        light += added * mix(1.0, shadowed, step(0.0, float(uLightShadow[i])));
    }
    rgb = sqrt(ToneMap(light * uExposure));
#endif
    if (uFog == 1) {
        float f = clamp((vDepth - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    outColor = vec4(rgb, base.a);
})";

// The shadow maps hold only depth.
const char* ShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform mat4 uModel, uViewProj;
void main() { gl_Position = uViewProj * (uModel * vec4(aPos, 1.0)); })";

// Nothing to write: depth is stored without the shader's help, and the shadow framebuffer has no
// colour attachment.
const char* ShadowFragment = R"(#version 330 core
void main() {})";

// A point's w is its size in world units. uPixelsPerUnit is how many pixels one unit covers at
// distance 1, so dividing by depth gives the size on screen: at 60 degrees and 1080 pixels it is
// about 935, and a 0.1 point at 5 metres is some 19 pixels wide. The least size of 1 keeps far
// points from vanishing, and the least depth of 0.01 keeps the division finite.
const char* PointVertex = R"(#version 330 core
layout(location = 0) in vec4 aPoint;
layout(location = 1) in vec4 aColor;
uniform mat4 uView, uProj; uniform float uPixelsPerUnit;
out vec4 vColor;
void main() {
    vec4 view = uView * vec4(aPoint.xyz, 1.0);
    gl_Position = uProj * view;
    gl_PointSize = max(1.0, aPoint.w * uPixelsPerUnit / max(view.z, 0.01));
    vColor = aColor;
})";

// A texture gives its alpha alone, so colour comes from the particle. Without one the point is a
// soft disc, solid in the middle and clear from radius 1 outwards, where 1 - dot(p, p) reaches 0.
const char* PointFragment = R"(#version 330 core
in vec4 vColor; uniform sampler2D uTex; uniform int uHasTex;
out vec4 outColor;
void main() {
    vec2 p = gl_PointCoord * 2.0 - 1.0;
    float a = uHasTex == 1 ? texture(uTex, gl_PointCoord).a : clamp(1.0 - dot(p, p), 0.0, 1.0);
    outColor = vec4(vColor.rgb, vColor.a * a);
})";

// One triangle made from the vertex number, with no buffers: numbers 0, 1 and 2 give (0, 0), (2,
// 0) and (0, 2), which land on (-1, -1), (3, -1) and (-1, 3). The part inside the screen has uv
// from 0 to 1, and there is no diagonal seam as with two triangles.
const char* FullscreenVertex = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

// Put before every filter body, so bodies use these names without declaring them; Pass sets the
// uniforms. `rand` gives the same value for the same input, which is why the noise effects mix in
// a fraction of _Time to move from frame to frame.
const char* FilterHeader = R"(#version 330 core
in vec2 uv; out vec4 outColor;
uniform sampler2D _MainTex; uniform sampler2D _PrevTex; uniform float _Time; uniform vec2 _ScreenSize; uniform int _Pass;
float rand(vec2 c) { return fract(sin(dot(c, vec2(12.9898, 78.233))) * 43758.5453); }
)";

// Keyed by the names the filters' shaderName() returns, plus "Copy" for the back end's own use. A
// new filter needs its body here: Render drops passes whose name has no program. The uniform names
// in a body are the ones its filter's Prepare writes, letter for letter.
const std::map<std::string, const char*>& FilterBodies() {
    // Bodies that bend coordinates paint black outside the picture, as the clamped border would
    // smear otherwise. The colour lookup reads level 0 explicitly, since coordinates jump between
    // slices and an automatic level would show seams. It rounds blue to the nearest slice: in a
    // 16-cube, blue 0.5 gives floor(0.5 * 15 + 0.5) = slice 8, which starts at column 128 of the
    // 256 x 16 strip.
    static const std::map<std::string, const char*> bodies = {
        {"Copy", "void main() { outColor = texture(_MainTex, uv); }"},
        {"Filters/Gamma", R"(uniform sampler2D _RgbTex;
void main() { vec4 c = texture(_MainTex, uv);
  outColor = vec4(texture(_RgbTex, vec2(c.r, 0.125)).r, texture(_RgbTex, vec2(c.g, 0.375)).g,
                  texture(_RgbTex, vec2(c.b, 0.625)).b, c.a); })"},
        {"Filters/NormalOverlay",
         R"(uniform sampler2D _BlendTex; uniform sampler2D _BumpMap; uniform float _BlendAmount;
uniform float _EdgeSharpness; uniform float _Distortion;
void main() { vec4 overlay = texture(_BlendTex, uv); vec2 bump = texture(_BumpMap, uv).xy * 2.0 - 1.0;
  float mask = clamp((overlay.a - (1.0 - _BlendAmount)) * _EdgeSharpness + _BlendAmount * 0.0, 0.0, 1.0) * step(0.0001, _BlendAmount);
  vec4 scene = texture(_MainTex, uv + bump * _Distortion * mask * 0.05);
  outColor = vec4(mix(scene.rgb, scene.rgb * overlay.rgb, mask), 1.0); })"},
        {"Filters/Blur", R"(uniform float _Radius;
void main() { vec2 px = _Radius / _ScreenSize; vec4 s = vec4(0.0);
  for (int x = -2; x <= 2; ++x) for (int y = -2; y <= 2; ++y) s += texture(_MainTex, uv + vec2(x, y) * px * 0.5);
  outColor = s / 25.0; })"},
        {"Filters/MotionBlur", R"(uniform float _Amount;
void main() { outColor = mix(texture(_MainTex, uv), texture(_PrevTex, uv), _Amount); })"},
        // Passes: 0 dithered, 1 plain; 2 as glyphs from the "ascii" strip (square glyphs side by side,
        // darkest first) and 3 as red, green and blue cells, both dithered when _Dither is 1.
        {"Filters/PixelDither",
         R"(uniform vec4 bitsPerChannel; uniform sampler2D orderedBayer; uniform int levels; uniform vec4 screenSize;
uniform sampler2D ascii; uniform int _Dither;
void main() { vec2 cell = floor(uv * screenSize.xy); vec2 suv = (cell + 0.5) / screenSize.xy;
  vec3 c = texture(_MainTex, suv).rgb;
  bool dither = _Pass == 0 || (_Pass >= 2 && _Dither == 1);
  float t = dither ? texture(orderedBayer, (mod(cell, screenSize.z) + 0.5) / screenSize.z).r - 0.5 : 0.0;
  vec3 steps = max(vec3(1.0), 256.0 / bitsPerChannel.rgb - 1.0);
  c = clamp(floor(c * steps + 0.5 + t * float(levels) / 256.0) / steps, 0.0, 1.0);
  vec2 inCell = fract(uv * screenSize.xy);
  if (_Pass == 2) { vec2 strip = vec2(textureSize(ascii, 0)); float glyphs = max(1.0, floor(strip.x / max(1.0, strip.y)));
    float g = min(glyphs - 1.0, floor(dot(c, vec3(0.299, 0.587, 0.114)) * glyphs));
    c *= texture(ascii, vec2((g + inCell.x) / glyphs, inCell.y)).r; }
  else if (_Pass == 3) { float sub = floor(inCell.x * 3.0);
    vec3 mask = sub < 1.0 ? vec3(1.0, 0.0, 0.0) : sub < 2.0 ? vec3(0.0, 1.0, 0.0) : vec3(0.0, 0.0, 1.0);
    c = clamp(c * mask * 3.0 * (inCell.y < 0.85 ? 1.0 : 0.25), 0.0, 1.0); }
  outColor = vec4(c, 1.0); })"},
        {"Filters/ColorPrecision", R"(uniform int _Colors; uniform int _usePalette; uniform sampler2D _Palette;
void main() { vec3 c = floor(texture(_MainTex, uv).rgb * float(_Colors)) / float(_Colors);
  if (_usePalette == 1) c = texture(_Palette, vec2(dot(c, vec3(0.299, 0.587, 0.114)), 0.5)).rgb;
  outColor = vec4(c, 1.0); })"},
        {"Filters/VHS",
         R"(uniform sampler2D _VHSTex; uniform float _yScanline; uniform float _xScanline; uniform vec4 _Color;
void main() { float dy = abs(uv.y - _yScanline); float dx = abs(uv.x - _xScanline);
  vec2 p = uv; if (dy < 0.02) p.x += (0.02 - dy) * 0.5;
  vec4 c = texture(_MainTex, p) * _Color; vec4 n = texture(_VHSTex, uv + vec2(0.0, _Time));
  if (dx < 0.01) c.rgb += 0.1;
  outColor = vec4(mix(c.rgb, n.rgb, 0.1 * n.a), 1.0); })"},
        {"Filters/CRT",
         R"(uniform float _Distortion; uniform float _Gamma; uniform float _YExtra; uniform float _curvatureSet1;
uniform float _curvatureSet2; uniform float _dotWeight; uniform vec4 _TextureSize;
uniform float _rgb1R, _rgb1G, _rgb1B, _rgb2R, _rgb2G, _rgb2B; uniform float _LumaSharpen;
void main() { vec2 cc = uv - 0.5; float d = dot(cc, cc) * _Distortion; vec2 p = uv + cc * (_curvatureSet1 + d) * d * _curvatureSet2;
  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) { outColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
  vec3 c = pow(texture(_MainTex, p).rgb, vec3(_Gamma));
  vec2 px = 1.0 / _ScreenSize; vec3 around = 0.25 * (texture(_MainTex, p + vec2(px.x, 0.0)).rgb + texture(_MainTex, p - vec2(px.x, 0.0)).rgb
    + texture(_MainTex, p + vec2(0.0, px.y)).rgb + texture(_MainTex, p - vec2(0.0, px.y)).rgb);
  c += dot(c - pow(around, vec3(_Gamma)), vec3(0.299, 0.587, 0.114)) * (_LumaSharpen - 1.0);
  float line = 0.5 + 0.5 * sin(p.y * _TextureSize.y * 3.14159 * 2.0);
  float dotMask = mod(floor(p.x * _TextureSize.x), 2.0);
  vec3 tint = mix(vec3(_rgb1R, _rgb1G, _rgb1B), vec3(_rgb2R, _rgb2G, _rgb2B), dotMask);
  c *= mix(1.0, line * (1.0 + _YExtra), 0.3 * _dotWeight) * tint;
  outColor = vec4(c, 1.0); })"},
        {"Filters/Grain", R"(uniform float _Intensity; uniform float _Size;
void main() { vec4 c = texture(_MainTex, uv); float n = rand(floor(uv * _ScreenSize / _Size) + fract(_Time) * 91.0) - 0.5;
  outColor = vec4(c.rgb + n * _Intensity, c.a); })"},
        {"Filters/ColorLookup", R"(uniform sampler2D _LutTex; uniform float _Amount;
void main() { vec4 c = texture(_MainTex, uv); vec2 size = vec2(textureSize(_LutTex, 0)); vec3 mapped;
  vec3 k = clamp(c.rgb, 0.0, 1.0);
  if (size.y <= 1.0) { vec3 u = (k * (size.x - 1.0) + 0.5) / size.x;
    mapped = vec3(textureLod(_LutTex, vec2(u.r, 0.5), 0.0).r, textureLod(_LutTex, vec2(u.g, 0.5), 0.0).g, textureLod(_LutTex, vec2(u.b, 0.5), 0.0).b); }
  else { float n = size.y; float b = floor(k.b * (n - 1.0) + 0.5);
    vec2 p = vec2((b * n + k.r * (n - 1.0) + 0.5) / size.x, (k.g * (n - 1.0) + 0.5) / n); mapped = textureLod(_LutTex, p, 0.0).rgb; }
  outColor = vec4(mix(c.rgb, mapped, _Amount), c.a); })"},
        {"Filters/OldTvScreen",
         R"(uniform float _Saturation; uniform float _Aberration; uniform float _Noise; uniform float _Static;
uniform float _StaticVertical;
void main() { vec2 shift = (uv - 0.5) * 2.0 * _Aberration / _ScreenSize;
  vec3 c = vec3(texture(_MainTex, uv + shift).r, texture(_MainTex, uv).g, texture(_MainTex, uv - shift).b);
  c = mix(vec3(dot(c, vec3(0.299, 0.587, 0.114))), c, _Saturation);
  float snow = rand(floor(uv * _ScreenSize) + fract(_Time) * 117.0);
  c = mix(c, vec3(snow), _Noise * 0.5);
  float band = 1.0 - smoothstep(0.0, 0.06, abs(uv.y - _StaticVertical));
  c = mix(c, vec3(rand(vec2(floor(uv.y * _ScreenSize.y), fract(_Time) * 53.0))), band * _Static);
  outColor = vec4(c, 1.0); })"},
        {"Filters/OldTvTube", R"(uniform int _ScanLines; uniform float _RadialDistortion;
void main() { vec2 cc = uv - 0.5; vec2 p = uv + cc * dot(cc, cc) * _RadialDistortion;
  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) { outColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
  vec3 c = texture(_MainTex, p).rgb;
  if (_ScanLines > 0) c *= 0.75 + 0.25 * sin(p.y * float(_ScanLines) * 6.28318);
  outColor = vec4(c, 1.0); })"},
        {"Filters/NtscCrt",
         R"(uniform int _VideoMode; uniform vec4 _DisplaySize; uniform int _Stretch; uniform float _Curvature;
uniform int _RollingFlicker; uniform float _RFNoise; uniform float _LumaSharpen;
void main() { vec2 p = uv;
  if (_Stretch == 0) { float want = _DisplaySize.x / _DisplaySize.y, have = _ScreenSize.x / _ScreenSize.y;
    if (have > want) p.x = (p.x - 0.5) * have / want + 0.5; else p.y = (p.y - 0.5) * want / have + 0.5; }
  vec2 cc = p - 0.5; p += cc * dot(cc, cc) * _Curvature;
  if (p.x < 0.0 || p.y < 0.0 || p.x > 1.0 || p.y > 1.0) { outColor = vec4(0.0, 0.0, 0.0, 1.0); return; }
  vec2 cell = 1.0 / _DisplaySize.xy; vec2 q = (floor(p / cell) + 0.5) * cell;
  vec3 c = texture(_MainTex, q).rgb;
  vec3 around = 0.5 * (texture(_MainTex, q + vec2(cell.x, 0.0)).rgb + texture(_MainTex, q - vec2(cell.x, 0.0)).rgb);
  if (_VideoMode == 0) { float y = dot(c, vec3(0.299, 0.587, 0.114)); vec3 bleed = mix(c, around, 0.6);
    c = vec3(y) + (bleed - vec3(dot(bleed, vec3(0.299, 0.587, 0.114)))); }
  c += (c - around) * _LumaSharpen * 0.5;
  c *= 0.85 + 0.15 * sin(p.y * _DisplaySize.y * 3.14159);
  if (_RollingFlicker == 1) c *= 0.92 + 0.08 * sin((p.y + _Time * 0.25) * 6.28318);
  c = mix(c, vec3(rand(q * 731.0 + fract(_Time) * 97.0)), _RFNoise * 0.4);
  outColor = vec4(clamp(c, 0.0, 1.0), 1.0); })"},
    };
    return bodies;
}

// World text: glyph quads in the object's plane, coloured per vertex, with the camera's fog.
const char* TextVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos; layout(location = 1) in vec2 aUv; layout(location = 2) in vec4 aColor;
uniform mat4 uModel, uView, uProj; out vec2 vUv; out vec4 vColor; out float vDepth;
void main() { vUv = aUv; vColor = aColor; vec4 view = uView * uModel * vec4(aPos, 0.0, 1.0); vDepth = view.z;
  gl_Position = uProj * view; })";

// Fog uses the same linear formula as the surfaces, so text and wall at one distance fade alike.
// Fragments under 0.004 alpha, about one step of an 8-bit channel, are dropped since blending them
// would change nothing visible.
const char* TextFragmentShader = R"(#version 330 core
in vec2 vUv; in vec4 vColor; in float vDepth; uniform sampler2D uTex;
uniform int uFog; uniform vec3 uFogColor; uniform float uFogStart; uniform float uFogEnd; out vec4 outColor;
void main() { vec4 c = vColor * texture(uTex, vUv);
  if (c.a < 0.004) discard;
  if (uFog == 1) c.rgb = mix(c.rgb, uFogColor, clamp((vDepth - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0));
  outColor = c; })";

// Positions are pixels from the bottom left: (960, 540) on a 1920 x 1080 target lands on (0, 0),
// the middle. y is not flipped.
const char* OverlayVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos; layout(location = 1) in vec2 aUv; layout(location = 2) in vec4 aColor;
uniform vec2 uScreen; out vec2 vUv; out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0); })";

// The flag lets batches without an image, such as plain rectangles, show their vertex colour
// alone.
const char* OverlayFragmentShader = R"(#version 330 core
in vec2 vUv; in vec4 vColor; uniform sampler2D uTex; uniform int uHasTex; out vec4 outColor;
void main() { outColor = uHasTex == 1 ? vColor * texture(uTex, vUv) : vColor; })";

// Returns 0 on failure, with the driver's log in `error` and nothing left to free. On success
// `error` is untouched and the caller owns the shader.
GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        // Filled with zeros so the text ends properly even if the driver writes no log; longer
        // logs are cut to fit.
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Builds a program from two sources, or returns 0 with the log of the step that failed. Each way
// out frees what was made before it, so a caller has just the returned program to look after.
GLuint Link(const std::string& vertex, const std::string& fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return 0;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // Deleting an attached shader merely marks it: it lives on until the program goes. Done before
    // the link check so that success and failure both clean up.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(program, sizeof log, nullptr, log);
        error = log;
        glDeleteProgram(program);
        return 0;
    }
    return program;
}

// An off-screen picture to draw into: a colour texture that later passes can sample, and a depth
// buffer where one is wanted. Zeros mean that nothing has been made yet.
struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Resetting to zeros makes a second call harmless and tells the next Ensure to build afresh.
void Release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

// Makes the target exist at this size, with or without depth. When it already fits, nothing
// happens and its picture stays; otherwise it is rebuilt, the picture is lost and the colour
// texture may get a new id, so ids must be read after this call. A rebuild also changes the bound
// framebuffer, which is why callers bind theirs afterwards.
void Ensure(Target& t, int width, int height, bool depth) {
    // A side of 0, as a minimised window may report, would make the framebuffer incomplete.
    width = std::max(1, width), height = std::max(1, height);
    // Compared after the clamp, so repeated 0 x 0 requests keep their 1 x 1 target instead of
    // rebuilding it.
    if (t.fbo && t.width == width && t.height == height && (t.depth != 0) == depth) return;
    Release(t);
    t.width = width, t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Filters read past the edge when they blur or shift; clamping repeats the border there
    // instead of wrapping to the far side.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    if (depth) {
        glGenRenderbuffers(1, &t.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    }
}

// The uploaded copy of one mesh. Uploads are decided by comparing versions, and 0 here stands for
// none yet, so a mesh must carry a version other than 0 by the time it is drawn. The weak pointer
// does not keep the mesh alive; it tells Collect when to free the buffers.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    uint64_t version = 0;
    std::weak_ptr<const Mesh> source;
};

// The owner is held as `const void` so that one type serves both engine textures and overlay
// images.
struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    std::weak_ptr<const void> source;
};

} // namespace

struct GlRenderBackend::State {
    // Shows the finished frame in the window; may be empty.
    std::function<void()> present;
    // When given, replaces the frame's own width and height with the window's drawable size.
    std::function<void(int&, int&)> drawableSize;
    GLuint points = 0, overlay = 0, text = 0, shadow = 0;
    // Filter name to program, "Copy" included; filled once in Create.
    std::map<std::string, GLuint> filters;
    // The frame's shadow maps: one layer per spot light, six per point light, all the largest side a
    // shadowed light asks for (a light asking for less draws into a corner of its layers).
    GLuint shadowMaps = 0, shadowFbo = 0;
    int shadowMapSize = 0, shadowLayers = 0;
    // Where one light's shadow lies in the maps. A first layer of -1 means it casts none, and the
    // shader tests for that sign.
    struct LightShadow {
        int firstLayer = -1;
        float part = 1.0f;  // of the layer its map fills
        float texel = 0.0f; // world size of a map texel one metre from the light
    };
    std::vector<LightShadow> lightShadows; // per frame light
    std::vector<Matrix4x4> shadowMatrices; // per layer: world to the map's clip space
    // What each shadowed light's layers were last drawn from: a light whose casters and own place
    // are as they were keeps its maps (the house's lamps are drawn once, the flashlight every frame).
    std::vector<uint64_t> drawnShadows;
    // The core profile refuses to draw without a vertex array bound, even when the shader reads no
    // attributes, hence the empty one. The overlay's set also serves world text, which has the
    // same vertex format.
    GLuint emptyVao = 0, pointVao = 0, pointVbo = 0, overlayVao = 0, overlayVbo = 0, overlayEbo = 0;
    GLuint whiteTexture = 0, emptyShadowMaps = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    // Overlay images are keyed by address, which may be reused after one is freed;
    // BindOverlayImage guards against that.
    std::unordered_map<const void*, GpuTexture> overlayImages;
    struct TextureTarget {
        Target target;
        std::weak_ptr<const void> source;
    };
    // Pictures drawn by cameras with a target texture. TextureFor looks here first, so a material
    // can show what such a camera saw.
    std::unordered_map<uint64_t, TextureTarget> renderTextures;
    std::map<std::string, Target> history; // per camera, for filters reading the previous frame
    // `screen` gathers the whole frame until it is copied to the window, `scene` holds one
    // camera's picture, and `ping` and `pong` take turns as filter output, because a pass cannot
    // read the texture it is writing.
    Target screen, ping, pong, scene;
    float time = 0;

    // Gives -1 for a name the program lacks or does not use; setting a uniform at -1 is silently
    // ignored.
    GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }
    // The surface programs: unlit, lit, lit with a normal map. Their uniforms are looked up by name
    // once (string literals, so the pointer is the key): they are set for every draw, and a driver's
    // lookup by name is not free.
    struct LitProgram {
        GLuint id = 0;
        bool lit = false;
        // The pointer is compared, not the text. Equal literals at two addresses merely make two
        // entries with the same answer, but a pointer to a temporary string must not be passed.
        std::unordered_map<const char*, GLint> locations;
        GLint L(const char* name) {
            // The 0 is a placeholder: a newly added entry is asked of the driver at once. An
            // answer of -1 is kept too, so missing names are not looked up again.
            auto [it, added] = locations.try_emplace(name, 0);
            if (added) it->second = glGetUniformLocation(id, name);
            return it->second;
        }
    };
    // 0 unlit, 1 lit, 2 lit with a normal map. Create builds them in this order and DrawScene
    // picks by these numbers.
    LitProgram litPrograms[3];

    // The lights of the camera being drawn, as the shader takes them.
    struct ViewLights {
        // Eight slots, as many as the arrays in the fragment shader; a change here needs the same
        // change there and in DrawScene.
        GLint types[8], shadowLayer[8];
        Vector3 pos[8], dir[8], col[8];
        GLint soft[8];
        float range[8], cosines[8], part[8], texel[8], cookie[8];
        Matrix4x4 matrices[8];
    } viewLights;

    // Hands a draw its lights in the order given (indices into the view's lights), so the shader
    // reads them by its loop counter.
    static void UploadLights(LitProgram& program, const ViewLights& from, const int* order, int used) {
        // With no lights the counts DrawScene sends are all 0, so the shader does not read the
        // arrays.
        if (used == 0) return;
        // Repacked into one run per property: with order {0, 3, 1}, slot 1 of each array takes the
        // view's light 3.
        ViewLights to;
        for (int k = 0; k < used; ++k) {
            const int i = order[k];
            to.types[k] = from.types[i], to.shadowLayer[k] = from.shadowLayer[i];
            to.pos[k] = from.pos[i], to.dir[k] = from.dir[i], to.col[k] = from.col[i];
            to.range[k] = from.range[i], to.cosines[k] = from.cosines[i], to.part[k] = from.part[i];
            to.texel[k] = from.texel[i], to.soft[k] = from.soft[i], to.cookie[k] = from.cookie[i];
            to.matrices[k] = from.matrices[i];
        }
        glUniform1iv(program.L("uLightType"), used, to.types);
        // Passing the address of the first x relies on a Vector3 being exactly three floats with
        // no padding.
        glUniform3fv(program.L("uLightPos"), used, &to.pos[0].x);
        glUniform3fv(program.L("uLightDir"), used, &to.dir[0].x);
        glUniform3fv(program.L("uLightColor"), used, &to.col[0].x);
        glUniform1fv(program.L("uLightRange"), used, to.range);
        glUniform1fv(program.L("uLightCos"), used, to.cosines);
        glUniform1iv(program.L("uLightShadow"), used, to.shadowLayer);
        glUniform1iv(program.L("uLightSoft"), used, to.soft);
        glUniform1fv(program.L("uLightShadowScale"), used, to.part);
        glUniform1fv(program.L("uLightTexel"), used, to.texel);
        glUniform1fv(program.L("uLightCookie"), used, to.cookie);
        glUniformMatrix4fv(program.L("uLightMatrix"), used, GL_FALSE, to.matrices[0].m);
    }
    // Points into the frame's camera views, so it is valid just while Render runs; kept as a
    // member to reuse its memory.
    std::vector<const FilterPass*> framePasses;

    // Pass timings: the clock read after each stretch of work has finished (a software renderer
    // draws late, at its next flush, so the GL's own timestamps would credit the wrong pass).
    bool timing = false;
    std::chrono::steady_clock::time_point lastMark;
    PassTimes timed;
    // The first glFinish waits out work from before the frame, which would otherwise be charged to
    // its first pass.
    void BeginTimings(bool on) {
        timing = on;
        timed = {};
        if (!on) return;
        glFinish();
        lastMark = std::chrono::steady_clock::now();
    }
    // Charges the time since the last mark to `kind`, adding up, as scene and filters are marked
    // once per camera. With timing off it returns before glFinish, which would stall the GPU in
    // normal play.
    void Mark(PassTimes::Kind kind) {
        if (!timing) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        timed.ms[kind] += std::chrono::duration<double, std::milli>(now - lastMark).count();
        lastMark = now;
    }

    // The order opaque draws go in, nearest first, so hidden pixels fail the depth test before shading.
    std::vector<std::pair<float, uint32_t>> drawOrder;

    // The GL texture to bind for an engine texture, uploading it when needed, and white when there
    // is nothing to show. It may bind the texture and set its sampling on the unit active at the
    // time, so the unit meant for the texture has to be made active first.
    GLuint TextureFor(const std::shared_ptr<Texture>& texture) {
        if (!texture) return whiteTexture;
        // Comes before the other checks, as these pixels exist on the GPU and there is nothing to
        // upload.
        if (auto it = renderTextures.find(texture->id()); it != renderTextures.end()) return it->second.target.color;
        auto* t2d = dynamic_cast<Texture2D*>(texture.get());
        if (!t2d || t2d->width() == 0 || t2d->height() == 0) return whiteTexture;
        GpuTexture& gpu = textures[texture->id()];
        if (!gpu.id) glGenTextures(1, &gpu.id);
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        if (gpu.version != t2d->version()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t2d->width(), t2d->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         t2d->rgba().data());
            // The condition matches the one for the mipmap filters below: such a filter on a
            // texture without its levels makes the texture incomplete, and it samples black.
            // Levels are made at upload, so switching a texture to mipmaps goes with a new
            // version.
            if (t2d->filterMode == FilterMode::Trilinear || t2d->mipMaps) glGenerateMipmap(GL_TEXTURE_2D);
            gpu.version = t2d->version();
            // Shares ownership with the texture under another pointer type, which the weak pointer
            // can then watch.
            gpu.source = std::shared_ptr<const void>(texture, texture.get());
        }
        const GLint mag = t2d->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        // Bilinear with mip levels reads one level (half the texels of trilinear, on a software
        // renderer a fair share of a textured frame).
        const GLint min = t2d->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR
                          : t2d->mipMaps ? (mag == GL_NEAREST ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST)
                                         : mag;
        const GLint wrap = t2d->wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                           : t2d->wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                      : GL_REPEAT;
        // Set on each use, not just at upload, because filter and wrap modes are plain fields that
        // can change without a new version.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return gpu.id;
    }

    // Returns the buffers of a mesh, uploading them if its version moved on, or null when there
    // are no triangles; callers skip the draw then. The pointer stays good while other meshes are
    // added, since an unordered_map does not move its elements.
    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh) {
        if (!mesh || mesh->triangles.empty()) return nullptr;
        GpuMesh& gpu = meshes[mesh->id()];
        if (gpu.version == mesh->version()) return &gpu;
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ebo);
        }
        // Eight floats per vertex in one buffer: position, normal, uv. Arrays shorter than the
        // vertex list are filled up, with an upward normal and uv (0, 0), so a mesh without
        // normals still draws.
        std::vector<float> data;
        data.reserve(mesh->vertices.size() * 8);
        for (size_t i = 0; i < mesh->vertices.size(); ++i) {
            const Vector3 p = mesh->vertices[i];
            const Vector3 n = i < mesh->normals.size() ? mesh->normals[i] : Vector3::up();
            const Vector2 t = i < mesh->uv.size() ? mesh->uv[i] : Vector2{0, 0};
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
        }
        glBindVertexArray(gpu.vao);
        glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        // The index buffer's binding is recorded in the vertex array, so the array must be bound
        // first; later draws then bind the array alone.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles.size() * sizeof(uint32_t)),
                     mesh->triangles.data(), GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        // Stride 32 is 8 floats of 4 bytes; the normal starts after 3 floats at 12, the uv after 6
        // at 24.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        gpu.count = static_cast<GLsizei>(mesh->triangles.size());
        gpu.version = mesh->version();
        gpu.source = mesh;
        return &gpu;
    }

    // World to a spot light's clip space: its cone as a square perspective view out to its range.
    static Matrix4x4 SpotMatrix(const DrawLight& l) {
        const Vector3 forward = l.direction.sqrMagnitude() > 1e-12f ? l.direction.normalized() : Vector3::forward();
        // Looking almost straight up or down, within about 8 degrees, the usual up vector is
        // nearly parallel to the view and gives no stable rotation.
        const Vector3 up = std::abs(forward.y) > 0.99f ? Vector3::forward() : Vector3::up();
        const Matrix4x4 view =
            Matrix4x4::TRS(l.position, Quaternion::LookRotation(forward, up), Vector3::one()).inverse();
        // Towards 180 degrees the projection's tangent grows without bound. DrawShadowMaps clamps
        // the same way for its texel size, and the two must agree.
        const float fov = Mathf::Clamp(l.spotAngle, 1.0f, 170.0f);
        // The near plane is 0.2% of the range but at least 2 cm: a range of 20 gives 0.04. The far
        // plane stays at 0.05 or more, so it lies beyond the near one even for a light with no
        // range.
        return Matrix4x4::Perspective(fov, 1.0f, std::max(0.02f, l.range * 0.002f), std::max(l.range, 0.05f)) * view;
    }

    // Everything a light's maps are drawn from, hashed.
    static uint64_t ShadowSignature(const RenderFrame& frame, const DrawLight& l, size_t bit, int firstLayer,
                                    int resolution) {
        uint64_t h = 1469598103934665603ull;
        // Takes in the bytes one at a time, xor then multiply, so both their values and their
        // order count.
        auto mix = [&h](const void* data, size_t size) {
            const auto* bytes = static_cast<const uint8_t*>(data);
            for (size_t i = 0; i < size; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        };
        // Colour and intensity are left out because they do not change depth: a flickering lamp
        // keeps its maps.
        const float light[] = {l.position.x,  l.position.y,  l.position.z, l.direction.x,
                               l.direction.y, l.direction.z, l.range,      l.spotAngle};
        mix(light, sizeof light);
        // Layer and resolution belong here, as a light that moves to other layers finds another
        // light's depth there and must be drawn again.
        const int layout[] = {static_cast<int>(l.type), firstLayer, resolution};
        mix(layout, sizeof layout);
        for (const ShadowCaster& caster : frame.shadowCasters) {
            // Just the casters this light is marked for: one that moves, joins or leaves changes
            // the hash, while movement elsewhere in the world does not.
            if (!(caster.lights & (1u << bit)) || !caster.mesh) continue;
            // The version catches a mesh whose vertices were edited in place under the same id.
            const uint64_t mesh[] = {caster.mesh->id(), caster.mesh->version()};
            mix(mesh, sizeof mesh);
            mix(caster.model.m, sizeof caster.model.m);
        }
        return h;
    }

    // Keeps the texture array while the size is the same and there are enough layers; fewer lights
    // do not shrink it. Otherwise it is made anew, at exactly the size and layers asked for.
    void EnsureShadowMaps(int size, int layers) {
        if (shadowMaps && size == shadowMapSize && layers <= shadowLayers) return;
        // The new layers hold nothing, so what was drawn into the old ones is forgotten. The list
        // stays empty for the rest of this frame, and the signatures are recorded from the next
        // one on.
        drawnShadows.clear();
        if (shadowMaps) glDeleteTextures(1, &shadowMaps);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowMaps);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMaps);
        glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, size, size, layers, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        // With comparison on, linear filtering blends the results of four neighbouring tests,
        // which softens even a single tap.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // The shader's sampler2DArrayShadow needs this mode; LEQUAL makes a lookup give 1 when the
        // surface is no farther than the stored depth.
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        shadowMapSize = size;
        shadowLayers = layers;
    }

    // Draws the depth of every caster into the maps of the frame's shadowed lights, before any camera.
    void DrawShadowMaps(const RenderFrame& frame) {
        // Resets all lights to no shadow; those that get layers below are filled in. The list runs
        // parallel to the frame's lights.
        lightShadows.assign(frame.lights.size(), {});
        shadowMatrices.clear();
        drawnShadows.resize(MaxShadowedLights, 0);
        // A first walk finds the map size and the number of layers, as the array has to exist
        // before anything is drawn into it.
        int size = 0, layers = 0;
        for (int index : frame.shadowedLights) {
            // Bad indices are skipped in both walks by the same test, so the two stay in step.
            if (index < 0 || static_cast<size_t>(index) >= frame.lights.size()) continue;
            const DrawLight& l = frame.lights[static_cast<size_t>(index)];
            const int needed = l.type == LightType::Point ? 6 : 1;
            // Six point lights use up all 36 layers. The walk stops at the first light that does
            // not fit, even if a later spot light would, and the second walk stops at the same
            // one.
            if (layers + needed > MaxShadowLayers) break;
            size = std::max(size, std::clamp(l.shadowResolution, 16, MaxShadowResolution));
            layers += needed;
        }
        // Leaves shadowMatrices empty, by which DrawScene knows there is nothing to send.
        if (layers == 0) return;
        EnsureShadowMaps(size, layers);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        // There is no colour attachment, so drawing to and reading from colour are switched off
        // for the framebuffer to be complete.
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        // Both sides of a triangle cast, so flat one-sided meshes throw a shadow whichever way
        // they face the light.
        glDisable(GL_CULL_FACE);
        // Pushes the stored depth back a little, more on steep surfaces, so that a lit surface
        // does not shadow itself through rounding.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 4.0f);
        glUseProgram(shadow);
        const GLint modelAt = U(shadow, "uModel"), viewProjAt = U(shadow, "uViewProj");
        // `bit` is the place in shadowedLights, not the light's index in the frame; a caster's
        // `lights` mask is tested by this place.
        for (size_t bit = 0; bit < frame.shadowedLights.size(); ++bit) {
            const int index = frame.shadowedLights[bit];
            if (index < 0 || static_cast<size_t>(index) >= frame.lights.size()) continue;
            const DrawLight& l = frame.lights[static_cast<size_t>(index)];
            const int faces = l.type == LightType::Point ? 6 : 1;
            if (static_cast<int>(shadowMatrices.size()) + faces > layers) break;
            // Cannot exceed `size`, which is the largest resolution any accepted light asked for.
            const int resolution = std::clamp(l.shadowResolution, 16, size);
            LightShadow& entry = lightShadows[static_cast<size_t>(index)];
            entry.firstLayer = static_cast<int>(shadowMatrices.size());
            // A light asking for 512 in maps of 2048 gets a part of 0.25; the shader scales its
            // coordinates by this and clamps them within the corner.
            entry.part = static_cast<float>(resolution) / static_cast<float>(size);
            const float fov = l.type == LightType::Point ? 90.0f : Mathf::Clamp(l.spotAngle, 1.0f, 170.0f);
            // The view's width one metre away is 2 * tan(fov / 2), shared out over the texels: 90
            // degrees at 1024 gives about 0.002 metres. The shader multiplies by distance to push
            // its lookup point off the surface by a matching amount.
            entry.texel = 2.0f * std::tan(fov * 0.5f * Mathf::Deg2Rad) / static_cast<float>(resolution);
            const uint64_t signature = ShadowSignature(frame, l, bit, entry.firstLayer, resolution);
            // The bounds checks matter because the list is empty right after the maps were
            // rebuilt: nothing counts as unchanged then, and every light is drawn.
            const bool unchanged = bit < drawnShadows.size() && drawnShadows[bit] == signature;
            if (bit < drawnShadows.size()) drawnShadows[bit] = signature;
            for (int face = 0; face < faces; ++face) {
                Matrix4x4 viewProj;
                if (l.type == LightType::Point) {
                    // The order +x, -x, +y, -y, +z, -z is the one by which the fragment shader
                    // picks a face, 0 to 5, from the largest component of the direction.
                    static const Vector3 axes[6] = {{1, 0, 0},  {-1, 0, 0}, {0, 1, 0},
                                                    {0, -1, 0}, {0, 0, 1},  {0, 0, -1}};
                    // The faces looking along y need another up vector, as theirs would be
                    // parallel to the view.
                    const Vector3 up = face == 2 || face == 3 ? Vector3::forward() : Vector3::up();
                    const Matrix4x4 view =
                        Matrix4x4::TRS(l.position, Quaternion::LookRotation(axes[face], up), Vector3::one()).inverse();
                    // Six square views of 90 degrees meet edge to edge, so together they cover
                    // every direction from the light.
                    viewProj = Matrix4x4::Perspective(90.0f, 1.0f, std::max(0.02f, l.range * 0.002f),
                                                      std::max(l.range, 0.05f)) *
                               view;
                } else {
                    viewProj = SpotMatrix(l);
                }
                const int layer = static_cast<int>(shadowMatrices.size());
                // Pushed for unchanged lights too: the list is rebuilt each frame, and a layer's
                // number is its place in it.
                shadowMatrices.push_back(viewProj);
                if (unchanged) continue;
                glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowMaps, 0, layer);
                glViewport(0, 0, size, size);
                // Clears the whole layer, whatever corner of it the light then draws into.
                glClear(GL_DEPTH_BUFFER_BIT);
                // The light's own map sits in the lower left corner; the viewport maps its full
                // clip space onto just that square.
                glViewport(0, 0, resolution, resolution);
                glUniformMatrix4fv(viewProjAt, 1, GL_FALSE, viewProj.m);
                // Each face is culled by its own planes, so most of a room is not drawn six times
                // for a point light.
                const FrustumPlanes planes = GeometryUtility::CalculateFrustumPlanes(viewProj);
                for (const ShadowCaster& caster : frame.shadowCasters) {
                    if (!(caster.lights & (1u << bit))) continue;
                    if (!GeometryUtility::TestPlanesAABB(planes, caster.bounds)) continue;
                    GpuMesh* gpu = MeshFor(caster.mesh);
                    if (!gpu) continue;
                    glUniformMatrix4fv(modelAt, 1, GL_FALSE, caster.model.m);
                    glBindVertexArray(gpu->vao);
                    glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
                }
            }
        }
        // Left on, it would shift the depth of the scene as well.
        glDisable(GL_POLYGON_OFFSET_FILL);
    }

    // Draws one camera's picture into the framebuffer the caller has bound: clear, gather lights,
    // set each program's view uniforms, then opaque meshes, blended ones, text and particles.
    // Shadow maps must already be drawn for this frame, since their layers and matrices are read
    // here. On return blending is off and depth writes are on, which the next clear depends on.
    void DrawScene(const RenderFrame& frame, const CameraView& view, int width, int height) {
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        // Has to come before the clear, because glClear leaves depth alone while depth writes are
        // off.
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        GLbitfield clear = 0;
        if (view.clearFlags == CameraClearFlags::Skybox || view.clearFlags == CameraClearFlags::SolidColor) {
            // With fog on, a skybox camera clears to the fog's colour, so far geometry melts into
            // the background rather than standing out against it.
            const Color c =
                view.clearFlags == CameraClearFlags::Skybox && view.fog.enabled ? view.fog.color : view.background;
            glClearColor(c.r, c.g, c.b, c.a);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (view.clearFlags != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
        if (clear) glClear(clear);

        ViewLights& lights = viewLights;
        // Lights taken so far. The arrays hold eight; further ones in the view's list are ignored,
        // so its order decides which survive.
        int count = 0;
        // Which run of a draw's lights a light goes in: 0 plain, 1 point with shadows, 2 spot with a
        // shadow or a cookie.
        struct Reach {
            LightType type;
            Vector3 position;
            float range;
            int list;
        } reach[8];
        std::shared_ptr<Texture> frameCookie;
        for (int index : view.lights) {
            if (count == 8 || index < 0 || static_cast<size_t>(index) >= frame.lights.size()) continue;
            const DrawLight& l = frame.lights[static_cast<size_t>(index)];
            // The shader's own numbers: 0 tests the cone, 1 uses the direction with no falloff,
            // and anything else is a point light.
            lights.types[count] = l.type == LightType::Spot ? 0 : l.type == LightType::Directional ? 1 : 2;
            const Vector3 d = l.direction.normalized();
            lights.pos[count] = l.position;
            lights.dir[count] = d;
            // In linear light, as the shader sums them.
            lights.col[count] = {l.color.r * l.color.r * l.intensity, l.color.g * l.color.g * l.intensity,
                                 l.color.b * l.color.b * l.intensity};
            lights.range[count] = l.range;
            // The shader compares cosines, so half the cone's angle is turned into one: a 60
            // degree spot gives cos 30, about 0.87. It fades in from that edge towards the centre.
            lights.cosines[count] = std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad);
            const LightShadow shadowOf = static_cast<size_t>(index) < lightShadows.size()
                                             ? lightShadows[static_cast<size_t>(index)]
                                             : LightShadow{};
            lights.shadowLayer[count] = shadowOf.firstLayer;
            lights.part[count] = shadowOf.part;
            lights.texel[count] = shadowOf.texel;
            lights.soft[count] = l.softShadows ? 1 : 0;
            lights.cookie[count] = 0.0f;
            lights.matrices[count] = Matrix4x4::identity();
            // One cookie a frame: the first spot light's that has one (the flashlight's).
            if (l.type == LightType::Spot && l.cookie && (!frameCookie || frameCookie == l.cookie)) {
                frameCookie = l.cookie;
                lights.cookie[count] = 1.0f;
            }
            // A plain light costs no shadow lookup in the shader. A directional light stays in run
            // 0 even if it was given a layer.
            int list = 0;
            if (l.type == LightType::Point && shadowOf.firstLayer >= 0) list = 1;
            if (l.type == LightType::Spot && (shadowOf.firstLayer >= 0 || lights.cookie[count] > 0)) {
                list = 2;
                // Made from the same function as the shadow map, so cookie and shadow line up on
                // the surface. Lights in other runs do not read their matrix.
                lights.matrices[count] = SpotMatrix(l);
            }
            reach[count] = {l.type, l.position, l.range, list};
            ++count;
        }
        // Uniforms belong to a program, so each of the three gets the view's values; doing it here
        // spares every draw from repeating them.
        for (LitProgram& program : litPrograms) {
            if (!program.id) continue;
            glUseProgram(program.id);
            glUniformMatrix4fv(program.L("uView"), 1, GL_FALSE, view.view.m);
            glUniformMatrix4fv(program.L("uProj"), 1, GL_FALSE, view.projection.m);
            glUniform1i(program.L("uFog"), view.fog.enabled ? 1 : 0);
            glUniform3f(program.L("uFogColor"), view.fog.color.r, view.fog.color.g, view.fog.color.b);
            glUniform1f(program.L("uFogStart"), view.fog.start);
            glUniform1f(program.L("uFogEnd"), view.fog.end);
            glUniform1i(program.L("uTex"), 0);
            // The unlit variant has none of the uniforms that follow.
            if (!program.lit) continue;
            // Squared to bring the colour into linear light, matching the shader's ToLinear: an
            // ambient of 0.5 adds 0.25.
            glUniform3f(program.L("uAmbient"), frame.ambient.r * frame.ambient.r, frame.ambient.g * frame.ambient.g,
                        frame.ambient.b * frame.ambient.b);
            glUniform3f(program.L("uCameraPos"), view.position.x, view.position.y, view.position.z);
            glUniform1f(program.L("uExposure"), 1.0f);
            // DrawShadowMaps stops at MaxShadowLayers, so the list fits the shader's array of 36.
            if (!shadowMatrices.empty())
                glUniformMatrix4fv(program.L("uShadowMatrix"), static_cast<GLsizei>(shadowMatrices.size()), GL_FALSE,
                                   shadowMatrices[0].m);
            // At least 1, because the shader divides by it even when the frame has no maps.
            glUniform1f(program.L("uShadowMapSize"), static_cast<float>(std::max(1, shadowMapSize)));
            // Samplers of different types may not point at the same unit when a draw is made, so
            // each gets its own number, used or not.
            glUniform1i(program.L("uNormalMap"), 1);
            glUniform1i(program.L("uShadowMaps"), 2);
            glUniform1i(program.L("uCookie"), 3);
        }
        // Units 2 and 3 are bound once for the view; the surface draws below touch just 0 and 1.
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D_ARRAY, shadowMaps ? shadowMaps : emptyShadowMaps);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, frameCookie ? TextureFor(frameCookie) : whiteTexture);

        // Opaque first, then blended kinds, so sprites and decals blend over what they lie on.
        LitProgram* current = nullptr;
        for (int phase = 0; phase < 2; ++phase) {
            if (phase == 1) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                // Blended surfaces are still hidden by walls but do not write depth, or a pane
                // drawn first would hide another one behind it.
                glDepthMask(GL_FALSE);
            }
            drawOrder.clear();
            for (size_t i = 0; i < view.draws.size(); ++i) {
                const DrawCall& d = view.draws[i];
                // Text and particles have their own programs and are drawn after both phases.
                if (d.kind == DrawKind::Text || d.kind == DrawKind::Particles || !d.mesh) continue;
                // A mesh with a colour alpha under 1 counts as blended; alpha in its texture alone
                // does not move it.
                const bool blended = d.kind != DrawKind::Mesh || d.color.a < 1.0f;
                if (blended != (phase == 1)) continue;
                // The centre of the box, not the object's origin, which may lie far from the mesh.
                const Vector3 at = d.model.MultiplyPoint3x4(d.mesh->bounds().center);
                // Blended draws keep their order within a sorting order; opaque ones go nearest first.
                drawOrder.emplace_back(phase == 0 ? (at - view.position).sqrMagnitude() : 0.0f,
                                       static_cast<uint32_t>(i));
            }
            // Equal distances fall back on the index, the pair's second member, so the order does
            // not jitter between frames.
            if (phase == 0)
                std::sort(drawOrder.begin(), drawOrder.end());
            else
                std::stable_sort(drawOrder.begin(), drawOrder.end(), [&](const auto& a, const auto& b) {
                    return view.draws[a.second].sortingOrder < view.draws[b.second].sortingOrder;
                });
            for (const auto& [distance, drawIndex] : drawOrder) {
                const DrawCall& d = view.draws[drawIndex];
                GpuMesh* gpu = MeshFor(d.mesh);
                if (!gpu) continue;
                std::shared_ptr<Texture> texture = d.texture;
                Vector4 uv = d.uvRect;
                bool unlit = d.kind != DrawKind::Mesh;
                // Sprites and decals take no more than a texture from their material; its surface
                // values are for meshes.
                const Material* material = d.kind == DrawKind::Mesh ? d.material.get() : nullptr;
                if (d.material) {
                    // The draw's own texture wins over the material's.
                    if (!texture) texture = d.material->mainTexture();
                    if (d.kind == DrawKind::Mesh) {
                        // The material's offset and scale replace the draw's uvRect for meshes,
                        // while sprites keep their rectangle.
                        const Vector2 o = d.material->GetTextureOffset(), s = d.material->GetTextureScale();
                        uv = {o.x, o.y, s.x, s.y};
                    }
                    // Goes by the start of the shader's name, so any name beginning with "Unlit"
                    // skips the lighting.
                    unlit = unlit || d.material->shaderName().starts_with("Unlit");
                }
                const std::shared_ptr<Texture> normalMap =
                    material && !unlit ? material->GetTexture("_BumpMap") : nullptr;
                // Without a map the plain lit program is used, which saves the derivatives and the
                // extra texture read.
                LitProgram& program = litPrograms[unlit ? 0 : normalMap ? 2 : 1];
                if (&program != current) {
                    current = &program;
                    glUseProgram(program.id);
                }
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
                glUniform4f(program.L("uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
                glUniform4f(program.L("uUvRect"), uv.x, uv.y, uv.z, uv.w);
                glUniformMatrix4fv(program.L("uModel"), 1, GL_FALSE, d.model.m);
                if (!unlit) {
                    // Leaves texture unit 0 active, as the rest of the loop assumes.
                    SetSurface(program, material, normalMap, d.receiveShadows);
                    // Only the lights that reach the draw's box are summed for its pixels, in their runs.
                    const Bounds box = GeometryUtility::TransformBounds(d.model, d.mesh->bounds());
                    // `order` lists light numbers run by run and `sizes` counts each run. If
                    // lights 0 and 3 are plain, 1 is a shadowed point light and 2 a spot with a
                    // cookie, order is {0, 3, 1, 2} and sizes {2, 1, 1}, and the shader finds each
                    // run by adding up the counts.
                    int order[8], sizes[3] = {0, 0, 0}, used = 0;
                    for (int list = 0; list < 3; ++list)
                        for (int i = 0; i < count; ++i) {
                            if (reach[i].list != list) continue;
                            // Squared distance from the light to the nearest part of the box, so a
                            // big floor is lit by a lamp near its edge. Directional lights have no
                            // position and reach everything.
                            if (reach[i].type != LightType::Directional &&
                                box.SqrDistance(reach[i].position) > reach[i].range * reach[i].range)
                                continue;
                            order[used++] = i;
                            ++sizes[list];
                        }
                    UploadLights(program, lights, order, used);
                    glUniform1i(program.L("uPlainCount"), sizes[0]);
                    glUniform1i(program.L("uPointCount"), sizes[1]);
                    glUniform1i(program.L("uSpotCount"), sizes[2]);
                } else {
                    // The vertex shader is shared by all variants; 0 keeps the mesh's own uv.
                    glUniform1f(program.L("uTileSize"), 0.0f);
                }
                glBindVertexArray(gpu->vao);
                glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
            }
        }
        // Comes after the blended phase, which left blending on and depth writes off; the
        // particles below lean on the same state.
        DrawText(view);
        glUseProgram(points);
        glUniformMatrix4fv(U(points, "uView"), 1, GL_FALSE, view.view.m);
        glUniformMatrix4fv(U(points, "uProj"), 1, GL_FALSE, view.projection.m);
        // Element 5 is the projection's vertical scale, 1 / tan(fov / 2) in a perspective view;
        // times half the height it gives pixels per unit at distance 1.
        glUniform1f(U(points, "uPixelsPerUnit"), view.projection.m[5] * static_cast<float>(height) * 0.5f);
        glUniform1i(U(points, "uTex"), 0);
        // Without this the size the vertex shader writes is ignored.
        glEnable(GL_PROGRAM_POINT_SIZE);
        for (const DrawCall& d : view.draws) {
            if (d.kind != DrawKind::Particles || d.points.empty()) continue;
            std::vector<float> data;
            for (size_t i = 0; i < d.points.size(); ++i) {
                // Points beyond the end of the colour list are white.
                const Color c = i < d.pointColors.size() ? d.pointColors[i] : Color::white();
                data.insert(data.end(),
                            {d.points[i].x, d.points[i].y, d.points[i].z, d.points[i].w, c.r, c.g, c.b, c.a});
            }
            auto texture = d.material ? d.material->mainTexture() : nullptr;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
            // Asks whether a texture was given, not what was bound: TextureFor falls back on
            // white, which would show as hard squares instead of soft discs.
            glUniform1i(U(points, "uHasTex"), texture ? 1 : 0);
            glBindVertexArray(pointVao);
            glBindBuffer(GL_ARRAY_BUFFER, pointVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                         GL_STREAM_DRAW);
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(d.points.size()));
        }
        // Puts back what the phases changed, so the next clear can write depth.
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    // The material's surface beyond its colour and main texture: normal map ("_BumpMap", strength
    // "_BumpScale"), "_Roughness" (or 1 - "_Glossiness"), "_Metallic", "_EmissionColor", and
    // "_TileSize", the metres one repeat of the textures covers on each face of a box.
    void SetSurface(LitProgram& program, const Material* material, const std::shared_ptr<Texture>& normalMap,
                    bool receiveShadows) {
        // Used when there is no material, or when it does not set the property.
        float roughness = 0.8f, metallic = 0.0f, tile = 0.0f, strength = 1.0f;
        Color emission = Color::black();
        if (material) {
            const auto& values = material->values();
            // Tells a property that was set from one that was not, which matters where the default
            // is not 0, as for roughness and normal strength.
            auto given = [&](const char* property) { return values.find(property) != values.end(); };
            // Roughness wins if both are set; a glossiness of 0.3 alone becomes a roughness of
            // 0.7.
            if (given("_Roughness"))
                roughness = material->GetFloat("_Roughness");
            else if (given("_Glossiness"))
                roughness = 1.0f - material->GetFloat("_Glossiness");
            metallic = material->GetFloat("_Metallic");
            tile = material->GetFloat("_TileSize");
            if (given("_BumpScale")) strength = material->GetFloat("_BumpScale");
            emission = material->GetColor("_EmissionColor");
        }
        if (normalMap) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, TextureFor(normalMap));
            // Back to unit 0, where the caller and the next draw bind the main texture.
            glActiveTexture(GL_TEXTURE0);
            glUniform1f(program.L("uNormalStrength"), strength);
        }
        glUniform1f(program.L("uRoughness"), Mathf::Clamp01(roughness));
        glUniform1f(program.L("uMetallic"), Mathf::Clamp01(metallic));
        glUniform1f(program.L("uTileSize"), std::max(0.0f, tile));
        // Squared into linear light like the other colours, and not clamped: values above 1 glow
        // until the tone map rolls them off.
        glUniform3f(program.L("uEmission"), emission.r * emission.r, emission.g * emission.g, emission.b * emission.b);
        glUniform1f(program.L("uReceiveShadows"), receiveShadows ? 1.0f : 0.0f);
    }

    // 0 for an unknown name, by which Render leaves the pass out.
    GLuint FilterProgram(const std::string& shader) {
        auto it = filters.find(shader);
        return it == filters.end() ? 0 : it->second;
    }

    // Runs one full-screen program from `source` into `into`. The two must not be the same
    // texture, as reading what is being written is undefined. The material's values are sent by
    // name, and `pass` picks the variant inside shaders that have several.
    void Pass(GLuint program, GLuint source, const Target& into, const Material* material, int pass, GLuint previous) {
        glBindFramebuffer(GL_FRAMEBUFFER, into.fbo);
        glViewport(0, 0, into.width, into.height);
        // The pass covers the target entirely, so it replaces the old picture without a clear, a
        // depth test or blending.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(U(program, "_MainTex"), 0);
        glActiveTexture(GL_TEXTURE1);
        // Unit 1 is reserved for the previous result even in filters that do not read it, so the
        // material's textures start at 2.
        glBindTexture(GL_TEXTURE_2D, previous ? previous : whiteTexture);
        glUniform1i(U(program, "_PrevTex"), 1);
        glUniform1f(U(program, "_Time"), time);
        glUniform2f(U(program, "_ScreenSize"), static_cast<float>(into.width), static_cast<float>(into.height));
        glUniform1i(U(program, "_Pass"), pass);
        int unit = 2;
        if (material)
            for (const auto& [name, value] : material->values()) {
                const GLint at = U(program, name.c_str());
                // A material may hold values its shader does not use; they have no location and
                // are passed over.
                if (at < 0) continue;
                // The stored type chooses the call, and it must match the GLSL declaration: a
                // float sent to an int uniform is a GL error and leaves the old value. So a
                // Prepare has to use SetInt for ints.
                if (auto* f = std::get_if<float>(&value))
                    glUniform1f(at, *f);
                else if (auto* i = std::get_if<int>(&value))
                    glUniform1i(at, *i);
                else if (auto* v = std::get_if<Vector4>(&value))
                    glUniform4f(at, v->x, v->y, v->z, v->w);
                else if (auto* c = std::get_if<Color>(&value))
                    glUniform4f(at, c->r, c->g, c->b, c->a);
                else if (auto* t = std::get_if<std::shared_ptr<Texture>>(&value)) {
                    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
                    glBindTexture(GL_TEXTURE_2D, TextureFor(*t));
                    // Each texture takes the next unit, so no two of the material's share one.
                    glUniform1i(at, unit++);
                }
            }
        // The three corners come from the vertex number alone.
        glBindVertexArray(emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

    // Binds an overlay image (uploaded again when its version changed); the white texture and false
    // when there is none or its pixels are short.
    bool BindOverlayImage(const std::shared_ptr<const OverlayImage>& image) {
        if (!image || image->width <= 0 || image->height <= 0 ||
            image->rgba.size() < static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4) {
            glBindTexture(GL_TEXTURE_2D, whiteTexture);
            return false;
        }
        // Finds or makes the entry for this address; a new one has an expired source, so it is
        // uploaded below.
        GpuTexture& gpu = overlayImages[image.get()];
        if (!gpu.id) glGenTextures(1, &gpu.id);
        glBindTexture(GL_TEXTURE_2D, gpu.id);
        // An expired owner means a new image sits at a freed image's address. Versions alone could
        // match by chance and show the old pixels.
        if (gpu.version != image->version || gpu.source.expired()) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image->width, image->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                         image->rgba.data());
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            gpu.version = image->version;
            gpu.source = std::shared_ptr<const void>(image, image.get());
        }
        return true;
    }

    // Called inside the scene pass with blending on and depth writes off: the glyphs are tested
    // against the depth of what was drawn, so walls hide them, and blend over what lies behind.
    void DrawText(const CameraView& view) {
        // State is set when the first text turns up, so a view without any pays nothing.
        bool started = false;
        for (const DrawCall& d : view.draws) {
            if (d.kind != DrawKind::Text || !d.glyphs || d.glyphs->indices.empty()) continue;
            const OverlayDrawList& list = *d.glyphs;
            if (!started) {
                started = true;
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
                glUseProgram(text);
                glUniformMatrix4fv(U(text, "uView"), 1, GL_FALSE, view.view.m);
                glUniformMatrix4fv(U(text, "uProj"), 1, GL_FALSE, view.projection.m);
                glUniform1i(U(text, "uTex"), 0);
                glUniform1i(U(text, "uFog"), view.fog.enabled ? 1 : 0);
                glUniform3f(U(text, "uFogColor"), view.fog.color.r, view.fog.color.g, view.fog.color.b);
                glUniform1f(U(text, "uFogStart"), view.fog.start);
                glUniform1f(U(text, "uFogEnd"), view.fog.end);
                // Shares the overlay's vertex array, as both use OverlayVertex; its attributes
                // already point at overlayVbo, which each text refills.
                glBindVertexArray(overlayVao);
            }
            glUniformMatrix4fv(U(text, "uModel"), 1, GL_FALSE, d.model.m);
            glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(OverlayVertex)),
                         list.vertices.data(), GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayEbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                         list.indices.data(), GL_STREAM_DRAW);
            for (const OverlayBatch& batch : list.batches) {
                // A batch that runs past the index list is skipped, since the GPU would read
                // outside the buffer. The sum is made in size_t so that large 32-bit values cannot
                // wrap round and pass.
                if (batch.indexCount == 0 ||
                    static_cast<size_t>(batch.firstIndex) + batch.indexCount > list.indices.size())
                    continue;
                glActiveTexture(GL_TEXTURE0);
                // The result is not needed: text shaders sample in any case, and without an image
                // the white texture gives plain colour.
                BindOverlayImage(batch.image);
                // The last argument is an offset in bytes into the bound index buffer: a first
                // index of 6 starts at byte 24.
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
            }
        }
    }

    // Draws a list of pixel-space batches over a target, in list order, so later ones lie on top.
    // The size given is the space the positions are in, and it should match the target. Returns
    // with scissor and blending off.
    void DrawOverlay(const OverlayDrawList& list, const Target& into, int width, int height) {
        if (list.indices.empty() || list.vertices.empty()) return;
        glBindFramebuffer(GL_FRAMEBUFFER, into.fbo);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(overlay);
        glUniform2f(U(overlay, "uScreen"), static_cast<float>(width), static_cast<float>(height));
        glUniform1i(U(overlay, "uTex"), 0);
        glBindVertexArray(overlayVao);
        glBindBuffer(GL_ARRAY_BUFFER, overlayVbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.vertices.size() * sizeof(OverlayVertex)),
                     list.vertices.data(), GL_STREAM_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, overlayEbo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(list.indices.size() * sizeof(uint32_t)),
                     list.indices.data(), GL_STREAM_DRAW);
        for (const OverlayBatch& batch : list.batches) {
            if (batch.indexCount == 0 || static_cast<size_t>(batch.firstIndex) + batch.indexCount > list.indices.size())
                continue;
            // The clip rectangle is in pixels from the bottom left, as GL counts. A negative size
            // would be a GL error, so it becomes 0 and the batch shows nothing.
            if (batch.clip) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(batch.clipX), static_cast<GLint>(batch.clipY),
                          static_cast<GLsizei>(std::max(0.0f, batch.clipWidth)),
                          static_cast<GLsizei>(std::max(0.0f, batch.clipHeight)));
            } else {
                // Lifts the clip an earlier batch may have left.
                glDisable(GL_SCISSOR_TEST);
            }
            glActiveTexture(GL_TEXTURE0);
            const bool hasImage = BindOverlayImage(batch.image);
            glUniform1i(U(overlay, "uHasTex"), hasImage ? 1 : 0);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        }
        // A scissor left on would also cut the clears and copies of the next frame.
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_BLEND);
    }

    // Textures and meshes whose owners are gone are let go.
    void Collect() {
        std::erase_if(meshes, [](auto& e) {
            if (!e.second.source.expired()) return false;
            glDeleteVertexArrays(1, &e.second.vao);
            glDeleteBuffers(1, &e.second.vbo);
            glDeleteBuffers(1, &e.second.ebo);
            return true;
        });
        // Generic, because the two maps have different key types.
        auto dropTextures = [](auto& map) {
            std::erase_if(map, [](auto& e) {
                if (!e.second.source.expired()) return false;
                glDeleteTextures(1, &e.second.id);
                return true;
            });
        };
        dropTextures(textures);
        dropTextures(overlayImages);
        // These own a framebuffer as well as a texture, so they go through Release; erase hands
        // back the next entry to go on from.
        for (auto it = renderTextures.begin(); it != renderTextures.end();) {
            if (it->second.source.expired()) {
                Release(it->second.target);
                it = renderTextures.erase(it);
            } else {
                ++it;
            }
        }
    }
};

// Builds the back end in the current GL context, or returns null with the reason in `error`. What
// was already made is then freed by the destructor as `backend` goes out of scope.
std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::function<void()> present,
                                                         std::function<void(int&, int&)> drawableSize,
                                                         std::string& error) {
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend());
    backend->state_ = std::make_unique<State>();
    State& s = *backend->state_;
    s.present = std::move(present);
    s.drawableSize = std::move(drawableSize);
    std::string why;
    // Placed between the version line and the shared source, since GLSL wants #version first;
    // LitFragment therefore has no version line of its own.
    const char* variants[3] = {"", "#define LIT\n", "#define LIT\n#define NORMAL_MAP\n"};
    bool built = true;
    for (int v = 0; v < 3 && built; ++v) {
        s.litPrograms[v].id = Link(LitVertex, std::string("#version 330 core\n") + variants[v] + LitFragment, why);
        s.litPrograms[v].lit = v > 0;
        built = s.litPrograms[v].id != 0;
    }
    // Each program is tried just if the one before it was built, so the first failure leaves all
    // later ones at 0 and its log in `why`. A single check of the last one then covers the whole
    // chain.
    if (built) s.points = Link(PointVertex, PointFragment, why);
    if (s.points) s.text = Link(TextVertexShader, TextFragmentShader, why);
    if (s.text) s.overlay = Link(OverlayVertexShader, OverlayFragmentShader, why);
    if (s.overlay) s.shadow = Link(ShadowVertex, ShadowFragment, why);
    for (const auto& [name, body] : FilterBodies()) {
        // The chain has failed already; the message is made below.
        if (!s.shadow) break;
        const GLuint program = Link(FullscreenVertex, std::string(FilterHeader) + body, why);
        if (!program) {
            error = "OpenGL filter shader '" + name + "' failed to build: " + why;
            return nullptr;
        }
        s.filters[name] = program;
    }
    if (!s.shadow) {
        error = "OpenGL shaders failed to build: " + why;
        return nullptr;
    }
    glGenVertexArrays(1, &s.emptyVao);
    glGenVertexArrays(1, &s.pointVao);
    glGenBuffers(1, &s.pointVbo);
    glBindVertexArray(s.pointVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.pointVbo);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    // Eight floats per point: position and size in the first four, colour from byte 16.
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glGenVertexArrays(1, &s.overlayVao);
    glGenBuffers(1, &s.overlayVbo);
    glGenBuffers(1, &s.overlayEbo);
    glBindVertexArray(s.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.overlayVbo);
    // Bound while the vertex array is, which records it; the attribute pointers below likewise
    // remember the vertex buffer bound now.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.overlayEbo);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
    // Offsets come from the struct, so its members can be reordered without changing this, as long
    // as their types stay.
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                          reinterpret_cast<void*>(offsetof(OverlayVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                          reinterpret_cast<void*>(offsetof(OverlayVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(OverlayVertex),
                          reinterpret_cast<void*>(offsetof(OverlayVertex, color)));
    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &s.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, s.whiteTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mip levels, and without them this single texel would
    // sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Bound where a frame has no shadow maps: one layer at the far plane, so every test passes.
    const uint32_t far = 0xFFFFFFFFu;
    glGenTextures(1, &s.emptyShadowMaps);
    glBindTexture(GL_TEXTURE_2D_ARRAY, s.emptyShadowMaps);
    glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, 1, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, &far);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    return backend;
}

// Frees the GL objects, so the context must still be current. It also runs on a half-built back
// end when Create fails; GL ignores deletes of 0.
GlRenderBackend::~GlRenderBackend() {
    if (!state_) return;
    State& s = *state_;
    // Dropping the owners makes every entry look abandoned, so Collect frees them with its usual
    // code, even those whose assets live on.
    for (auto& [id, mesh] : s.meshes) mesh.source.reset();
    for (auto& [id, tex] : s.textures) tex.source.reset();
    for (auto& [id, tex] : s.overlayImages) tex.source.reset();
    s.Collect();
    // Those still in use by someone were passed over by Collect, as their sources were not reset.
    for (auto& [id, t] : s.renderTextures) Release(t.target);
    for (auto& [id, t] : s.history) Release(t);
    Release(s.screen), Release(s.ping), Release(s.pong), Release(s.scene);
    for (auto& [name, p] : s.filters) glDeleteProgram(p);
    for (auto& program : s.litPrograms) glDeleteProgram(program.id);
    glDeleteProgram(s.points), glDeleteProgram(s.overlay), glDeleteProgram(s.text);
    glDeleteProgram(s.shadow);
    glDeleteTextures(1, &s.whiteTexture);
    glDeleteTextures(1, &s.emptyShadowMaps);
    if (s.shadowMaps) glDeleteTextures(1, &s.shadowMaps);
    if (s.shadowFbo) glDeleteFramebuffers(1, &s.shadowFbo);
    GLuint vaos[] = {s.emptyVao, s.pointVao, s.overlayVao};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {s.pointVbo, s.overlayVbo, s.overlayEbo};
    glDeleteBuffers(3, buffers);
}

// Draws the whole frame and shows it. The order matters: shadows before any camera that samples
// them, cameras in the list's order as each draws over the last, the overlay after all filters so
// it stays crisp, and Collect at the very end. A camera's picture goes through the scene target,
// its filters and a copy to the screen target, with steps skipped where the result would be the
// same.
void GlRenderBackend::Render(const RenderFrame& frame) {
    State& s = *state_;
    s.time = frame.time;
    s.BeginTimings(measurePasses);
    // Once per frame: the maps depend on lights and casters, not on the camera, so all views share
    // them.
    s.DrawShadowMaps(frame);
    s.Mark(PassTimes::Shadows);
    int width = frame.width, height = frame.height;
    // May change both values, and everything below uses the result.
    if (s.drawableSize) s.drawableSize(width, height);
    Ensure(s.screen, width, height, true);
    glBindFramebuffer(GL_FRAMEBUFFER, s.screen.fbo);
    glViewport(0, 0, width, height);
    // Black lies under the cameras, so parts of the screen that none of them clears still have a
    // defined colour.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (const CameraView& view : frame.cameras) {
        const bool toTexture = view.target != nullptr;
        const bool keepsBelow =
            view.clearFlags == CameraClearFlags::Depth || view.clearFlags == CameraClearFlags::Nothing;
        // A screen camera that draws nothing over what lies below and filters nothing changes nothing.
        if (!toTexture && keepsBelow && view.draws.empty() && view.filters.empty()) continue;
        // A screen camera the size of the screen that clears draws straight onto it (or its last filter
        // does), saving a copy of the whole picture.
        const bool direct = !toTexture && !keepsBelow && view.width == width && view.height == height;
        Target* into = nullptr;
        if (toTexture) {
            // Recorded under the texture's id, where TextureFor finds it when a later camera's
            // material shows this texture.
            State::TextureTarget& entry = s.renderTextures[view.target->id()];
            entry.source = std::shared_ptr<const void>(view.target, view.target.get());
            into = &entry.target;
            Ensure(*into, view.target->width(), view.target->height(), true);
        } else if (direct && view.filters.empty()) {
            into = &s.screen;
        } else {
            // Shared by all cameras that need it, so it is rebuilt whenever two in a row differ in
            // size.
            Ensure(s.scene, view.width, view.height, true);
            into = &s.scene;
            // Keep what earlier cameras drew under a camera that clears only depth or nothing.
            if (keepsBelow) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.scene.fbo);
                // The whole screen is scaled to the view's size. Colour alone is copied: depth
                // from earlier cameras is not carried over.
                glBlitFramebuffer(0, 0, width, height, 0, 0, view.width, view.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            }
        }
        // Needed after the lines above, since Ensure and the copy both change the framebuffer
        // bindings.
        glBindFramebuffer(GL_FRAMEBUFFER, into->fbo);
        s.DrawScene(frame, view, into->width, into->height);
        s.Mark(PassTimes::Scene);

        // The texture holding the picture so far; each pass reads it and then replaces it.
        GLuint current = into->color;
        bool flip = false;
        std::vector<const FilterPass*>& passes = s.framePasses;
        passes.clear();
        // Passes without a program are dropped beforehand, so that `last` below means the last one
        // really drawn and the picture reaches the screen.
        for (const FilterPass& pass : view.filters)
            if (s.FilterProgram(pass.shader)) passes.push_back(&pass);
        for (size_t p = 0; p < passes.size(); ++p) {
            const FilterPass& pass = *passes[p];
            const GLuint program = s.FilterProgram(pass.shader);
            // Only motion blur reads its own previous result.
            const bool keepsHistory = pass.shader == "Filters/MotionBlur";
            const bool last = p + 1 == passes.size();
            // The last pass may write straight to the screen, sparing a copy. Motion blur is kept
            // off that path and copied over afterwards like the rest. With three filters on a
            // direct camera the outputs are ping, pong, screen.
            Target& out = last && direct && !keepsHistory ? s.screen : flip ? s.pong : s.ping;
            // The screen target must keep its depth and size, so it is left out; the filter
            // targets need no depth.
            if (&out != &s.screen) Ensure(out, into->width, into->height, false);
            // Keyed by camera name and shader, so each camera trails its own picture; two cameras
            // of the same name would share one.
            Target* history = keepsHistory ? &s.history[view.name + "/" + pass.shader] : nullptr;
            // Runs before the history is refreshed, so it sees the result of the frame before.
            s.Pass(program, current, out, pass.material.get(), pass.pass, history ? history->color : 0);
            // Stores the blended result, not the raw scene, so trails build up: with an amount of
            // 0.5 a picture weighs a half, then a quarter, then an eighth.
            if (history) {
                Ensure(*history, out.width, out.height, false);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, out.fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, history->fbo);
                glBlitFramebuffer(0, 0, out.width, out.height, 0, 0, out.width, out.height, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
            }
            current = out.color;
            // The next pass reads what was just written, so it must write to the other one.
            flip = !flip;
        }
        const GLuint copy = s.FilterProgram("Copy");
        if (toTexture) {
            // After filters the picture lies in ping or pong, but whoever uses the texture samples
            // `into`, so it is copied back.
            if (current != into->color) s.Pass(copy, current, *into, nullptr, 0, 0);
            if (view.overlay) s.DrawOverlay(*view.overlay, *into, into->width, into->height);
        } else if (current != s.screen.color) {
            // Stretches the view over the full screen and replaces what is there; cameras that
            // keep what lies below already carry it in their picture.
            s.Pass(copy, current, s.screen, nullptr, 0, 0);
        }
        s.Mark(PassTimes::Filters);
    }
    if (frame.overlay) s.DrawOverlay(*frame.overlay, s.screen, width, height);

    // Framebuffer 0 is the window's. Sizes match, so nearest filtering copies pixel for pixel.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // Runs with the window's framebuffer bound, so what it draws appears in the window but not in
    // `screen`, nor in ReadPixels.
    if (afterOverlay) afterOverlay();
    s.Mark(PassTimes::Overlay);
    // Taken before presenting, so waiting for the display is not counted as drawing.
    if (measurePasses) lastPassTimes = s.timed;
    if (s.present) s.present();
    s.Collect();
}

// Reads the last frame from the off-screen picture, which, unlike the window's buffer, is still
// defined after presenting. Returns false and leaves the arguments alone before the first Render.
// Rows run from the bottom up, four bytes a pixel.
bool GlRenderBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    State& s = *state_;
    if (!s.screen.fbo) return false;
    width = s.screen.width, height = s.screen.height;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Blending leaves odd alpha values in the picture; a saved image would show them as holes, so
    // all pixels are made opaque.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

} // namespace nh
