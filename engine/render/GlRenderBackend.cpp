#include "engine/render/GlRenderBackend.h"

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <unordered_map>
#include <variant>

#include "engine/base/Log.h"
#include "engine/base/Mathf.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/OverlayDrawList.h"
#include "engine/render/Texture.h"

namespace nh {

namespace {

const char* LitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel, uView, uProj;
uniform vec4 uUvRect;
out vec3 vWorld; out vec3 vNormal; out vec2 vUv; out float vDepth;
void main() {
    vec4 world = uModel * vec4(aPos, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(transpose(inverse(uModel))) * aNormal;
    vUv = uUvRect.xy + aUv * uUvRect.zw;
    vec4 view = uView * world;
    vDepth = view.z;
    gl_Position = uProj * view;
})";

const char* LitFragment = R"(#version 330 core
in vec3 vWorld; in vec3 vNormal; in vec2 vUv; in float vDepth;
uniform vec4 uColor; uniform sampler2D uTex; uniform int uHasTex; uniform int uLit;
uniform vec3 uAmbient;
uniform int uLightCount;
uniform int uLightType[8]; uniform vec3 uLightPos[8]; uniform vec3 uLightDir[8]; uniform vec3 uLightColor[8];
uniform float uLightRange[8]; uniform float uLightCos[8];
uniform int uFog; uniform vec3 uFogColor; uniform float uFogStart; uniform float uFogEnd;
out vec4 outColor;
void main() {
    vec4 base = uColor;
    if (uHasTex == 1) base *= texture(uTex, vUv);
    vec3 rgb = base.rgb;
    if (uLit == 1) {
        vec3 n = normalize(vNormal);
        vec3 light = uAmbient;
        for (int i = 0; i < uLightCount; ++i) {
            vec3 l; float att = 1.0;
            if (uLightType[i] == 1) {
                l = -uLightDir[i];
            } else {
                vec3 d = uLightPos[i] - vWorld;
                float dist = length(d);
                l = d / max(dist, 1e-4);
                float x = clamp(dist / max(uLightRange[i], 1e-4), 0.0, 1.0);
                att = (1.0 - x * x) * (1.0 - x * x) / (1.0 + 4.0 * dist * dist / (uLightRange[i] * uLightRange[i]));
                if (uLightType[i] == 0) {
                    float c = dot(-l, normalize(uLightDir[i]));
                    att *= smoothstep(uLightCos[i], mix(uLightCos[i], 1.0, 0.2), c);
                }
            }
            light += uLightColor[i] * att * max(dot(n, l), 0.0);
        }
        rgb *= light;
    }
    if (uFog == 1) {
        float f = clamp((vDepth - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0);
        rgb = mix(rgb, uFogColor, f);
    }
    outColor = vec4(rgb, base.a);
})";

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

const char* PointFragment = R"(#version 330 core
in vec4 vColor; uniform sampler2D uTex; uniform int uHasTex;
out vec4 outColor;
void main() {
    vec2 p = gl_PointCoord * 2.0 - 1.0;
    float a = uHasTex == 1 ? texture(uTex, gl_PointCoord).a : clamp(1.0 - dot(p, p), 0.0, 1.0);
    outColor = vec4(vColor.rgb, vColor.a * a);
})";

const char* FullscreenVertex = R"(#version 330 core
out vec2 uv;
void main() {
    vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2);
    uv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
})";

const char* FilterHeader = R"(#version 330 core
in vec2 uv; out vec4 outColor;
uniform sampler2D _MainTex; uniform sampler2D _PrevTex; uniform float _Time; uniform vec2 _ScreenSize; uniform int _Pass;
float rand(vec2 c) { return fract(sin(dot(c, vec2(12.9898, 78.233))) * 43758.5453); }
)";

const std::map<std::string, const char*>& FilterBodies() {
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
  if (size.y <= 1.0) { mapped = vec3(texture(_LutTex, vec2(c.r, 0.5)).r, texture(_LutTex, vec2(c.g, 0.5)).g, texture(_LutTex, vec2(c.b, 0.5)).b); }
  else { float n = size.y; float b = floor(c.b * (n - 1.0) + 0.5);
    vec2 p = vec2((b * n + c.r * (n - 1.0) + 0.5) / size.x, (c.g * (n - 1.0) + 0.5) / n); mapped = texture(_LutTex, p).rgb; }
  outColor = vec4(mix(c.rgb, mapped, _Amount), c.a); })"},
    };
    return bodies;
}

// World text: glyph quads in the object's plane, coloured per vertex, with the camera's fog.
const char* TextVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos; layout(location = 1) in vec2 aUv; layout(location = 2) in vec4 aColor;
uniform mat4 uModel, uView, uProj; out vec2 vUv; out vec4 vColor; out float vDepth;
void main() { vUv = aUv; vColor = aColor; vec4 view = uView * uModel * vec4(aPos, 0.0, 1.0); vDepth = view.z;
  gl_Position = uProj * view; })";

const char* TextFragmentShader = R"(#version 330 core
in vec2 vUv; in vec4 vColor; in float vDepth; uniform sampler2D uTex;
uniform int uFog; uniform vec3 uFogColor; uniform float uFogStart; uniform float uFogEnd; out vec4 outColor;
void main() { vec4 c = vColor * texture(uTex, vUv);
  if (c.a < 0.004) discard;
  if (uFog == 1) c.rgb = mix(c.rgb, uFogColor, clamp((vDepth - uFogStart) / max(uFogEnd - uFogStart, 1e-4), 0.0, 1.0));
  outColor = c; })";

const char* OverlayVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPos; layout(location = 1) in vec2 aUv; layout(location = 2) in vec4 aColor;
uniform vec2 uScreen; out vec2 vUv; out vec4 vColor;
void main() { vUv = aUv; vColor = aColor; gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0); })";

const char* OverlayFragmentShader = R"(#version 330 core
in vec2 vUv; in vec4 vColor; uniform sampler2D uTex; uniform int uHasTex; out vec4 outColor;
void main() { outColor = uHasTex == 1 ? vColor * texture(uTex, vUv) : vColor; })";

GLuint Compile(GLenum type, const std::string& source, std::string& error) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(shader, sizeof log, nullptr, log);
        error = log;
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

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

struct Target {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

void Release(Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

void Ensure(Target& t, int width, int height, bool depth) {
    width = std::max(1, width), height = std::max(1, height);
    if (t.fbo && t.width == width && t.height == height && (t.depth != 0) == depth) return;
    Release(t);
    t.width = width, t.height = height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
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

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
    uint64_t version = 0;
    std::weak_ptr<const Mesh> source;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    std::weak_ptr<const void> source;
};

} // namespace

struct GlRenderBackend::State {
    std::function<void()> present;
    std::function<void(int&, int&)> drawableSize;
    GLuint lit = 0, points = 0, overlay = 0, text = 0;
    std::map<std::string, GLuint> filters;
    GLuint emptyVao = 0, pointVao = 0, pointVbo = 0, overlayVao = 0, overlayVbo = 0, overlayEbo = 0;
    GLuint whiteTexture = 0;
    std::unordered_map<uint64_t, GpuMesh> meshes;
    std::unordered_map<uint64_t, GpuTexture> textures;
    std::unordered_map<const void*, GpuTexture> overlayImages;
    struct TextureTarget {
        Target target;
        std::weak_ptr<const void> source;
    };
    std::unordered_map<uint64_t, TextureTarget> renderTextures;
    std::map<std::string, Target> history; // per camera, for filters reading the previous frame
    Target screen, ping, pong, scene;
    float time = 0;

    GLint U(GLuint program, const char* name) { return glGetUniformLocation(program, name); }

    GLuint TextureFor(const std::shared_ptr<Texture>& texture) {
        if (!texture) return whiteTexture;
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
            if (t2d->filterMode == FilterMode::Trilinear) glGenerateMipmap(GL_TEXTURE_2D);
            gpu.version = t2d->version();
            gpu.source = std::shared_ptr<const void>(texture, texture.get());
        }
        const GLint mag = t2d->filterMode == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
        const GLint min = t2d->filterMode == FilterMode::Trilinear ? GL_LINEAR_MIPMAP_LINEAR : mag;
        const GLint wrap = t2d->wrapMode == TextureWrapMode::Clamp    ? GL_CLAMP_TO_EDGE
                           : t2d->wrapMode == TextureWrapMode::Mirror ? GL_MIRRORED_REPEAT
                                                                      : GL_REPEAT;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return gpu.id;
    }

    GpuMesh* MeshFor(const std::shared_ptr<const Mesh>& mesh) {
        if (!mesh || mesh->triangles.empty()) return nullptr;
        GpuMesh& gpu = meshes[mesh->id()];
        if (gpu.version == mesh->version()) return &gpu;
        if (!gpu.vao) {
            glGenVertexArrays(1, &gpu.vao);
            glGenBuffers(1, &gpu.vbo);
            glGenBuffers(1, &gpu.ebo);
        }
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
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->triangles.size() * sizeof(uint32_t)),
                     mesh->triangles.data(), GL_STATIC_DRAW);
        for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(12));
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(24));
        gpu.count = static_cast<GLsizei>(mesh->triangles.size());
        gpu.version = mesh->version();
        gpu.source = mesh;
        return &gpu;
    }

    void DrawScene(const RenderFrame& frame, const CameraView& view, int width, int height) {
        glViewport(0, 0, width, height);
        glEnable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glDisable(GL_CULL_FACE);
        GLbitfield clear = 0;
        if (view.clearFlags == CameraClearFlags::Skybox || view.clearFlags == CameraClearFlags::SolidColor) {
            const Color c =
                view.clearFlags == CameraClearFlags::Skybox && view.fog.enabled ? view.fog.color : view.background;
            glClearColor(c.r, c.g, c.b, c.a);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (view.clearFlags != CameraClearFlags::Nothing) clear |= GL_DEPTH_BUFFER_BIT;
        if (clear) glClear(clear);

        glUseProgram(lit);
        glUniformMatrix4fv(U(lit, "uView"), 1, GL_FALSE, view.view.m);
        glUniformMatrix4fv(U(lit, "uProj"), 1, GL_FALSE, view.projection.m);
        glUniform3f(U(lit, "uAmbient"), frame.ambient.r, frame.ambient.g, frame.ambient.b);
        int count = 0;
        GLint types[8];
        float pos[24], dir[24], col[24], range[8], cosines[8];
        for (int index : view.lights) {
            if (count == 8 || index < 0 || static_cast<size_t>(index) >= frame.lights.size()) continue;
            const DrawLight& l = frame.lights[static_cast<size_t>(index)];
            types[count] = l.type == LightType::Spot ? 0 : l.type == LightType::Directional ? 1 : 2;
            const Vector3 d = l.direction.normalized();
            pos[count * 3] = l.position.x, pos[count * 3 + 1] = l.position.y, pos[count * 3 + 2] = l.position.z;
            dir[count * 3] = d.x, dir[count * 3 + 1] = d.y, dir[count * 3 + 2] = d.z;
            col[count * 3] = l.color.r * l.intensity, col[count * 3 + 1] = l.color.g * l.intensity;
            col[count * 3 + 2] = l.color.b * l.intensity;
            range[count] = l.range;
            cosines[count] = std::cos(l.spotAngle * 0.5f * Mathf::Deg2Rad);
            ++count;
        }
        glUniform1i(U(lit, "uLightCount"), count);
        if (count) {
            glUniform1iv(U(lit, "uLightType"), count, types);
            glUniform3fv(U(lit, "uLightPos"), count, pos);
            glUniform3fv(U(lit, "uLightDir"), count, dir);
            glUniform3fv(U(lit, "uLightColor"), count, col);
            glUniform1fv(U(lit, "uLightRange"), count, range);
            glUniform1fv(U(lit, "uLightCos"), count, cosines);
        }
        glUniform1i(U(lit, "uFog"), view.fog.enabled ? 1 : 0);
        glUniform3f(U(lit, "uFogColor"), view.fog.color.r, view.fog.color.g, view.fog.color.b);
        glUniform1f(U(lit, "uFogStart"), view.fog.start);
        glUniform1f(U(lit, "uFogEnd"), view.fog.end);
        glUniform1i(U(lit, "uTex"), 0);

        // Opaque first, then blended kinds, so sprites and decals blend over what they lie on.
        for (int phase = 0; phase < 2; ++phase) {
            if (phase == 1) {
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                glDepthMask(GL_FALSE);
            }
            for (const DrawCall& d : view.draws) {
                if (d.kind == DrawKind::Text || d.kind == DrawKind::Particles) continue;
                const bool blended = d.kind != DrawKind::Mesh || d.color.a < 1.0f;
                if (blended != (phase == 1)) continue;
                GpuMesh* gpu = MeshFor(d.mesh);
                if (!gpu) continue;
                glUseProgram(lit);
                std::shared_ptr<Texture> texture = d.texture;
                Vector4 uv = d.uvRect;
                bool unlit = d.kind != DrawKind::Mesh;
                if (d.material) {
                    if (!texture) texture = d.material->mainTexture();
                    if (d.kind == DrawKind::Mesh) {
                        const Vector2 o = d.material->GetTextureOffset(), s = d.material->GetTextureScale();
                        uv = {o.x, o.y, s.x, s.y};
                    }
                    unlit = unlit || d.material->shaderName().starts_with("Unlit");
                }
                glActiveTexture(GL_TEXTURE0);
                glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
                glUniform1i(U(lit, "uHasTex"), texture ? 1 : 0);
                glUniform1i(U(lit, "uLit"), unlit ? 0 : 1);
                glUniform4f(U(lit, "uColor"), d.color.r, d.color.g, d.color.b, d.color.a);
                glUniform4f(U(lit, "uUvRect"), uv.x, uv.y, uv.z, uv.w);
                glUniformMatrix4fv(U(lit, "uModel"), 1, GL_FALSE, d.model.m);
                glBindVertexArray(gpu->vao);
                glDrawElements(GL_TRIANGLES, gpu->count, GL_UNSIGNED_INT, nullptr);
            }
        }
        DrawText(view);
        glUseProgram(points);
        glUniformMatrix4fv(U(points, "uView"), 1, GL_FALSE, view.view.m);
        glUniformMatrix4fv(U(points, "uProj"), 1, GL_FALSE, view.projection.m);
        glUniform1f(U(points, "uPixelsPerUnit"), view.projection.m[5] * static_cast<float>(height) * 0.5f);
        glUniform1i(U(points, "uTex"), 0);
        glEnable(GL_PROGRAM_POINT_SIZE);
        for (const DrawCall& d : view.draws) {
            if (d.kind != DrawKind::Particles || d.points.empty()) continue;
            std::vector<float> data;
            for (size_t i = 0; i < d.points.size(); ++i) {
                const Color c = i < d.pointColors.size() ? d.pointColors[i] : Color::white();
                data.insert(data.end(),
                            {d.points[i].x, d.points[i].y, d.points[i].z, d.points[i].w, c.r, c.g, c.b, c.a});
            }
            auto texture = d.material ? d.material->mainTexture() : nullptr;
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, TextureFor(texture));
            glUniform1i(U(points, "uHasTex"), texture ? 1 : 0);
            glBindVertexArray(pointVao);
            glBindBuffer(GL_ARRAY_BUFFER, pointVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                         GL_STREAM_DRAW);
            glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(d.points.size()));
        }
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }

    GLuint FilterProgram(const std::string& shader) {
        auto it = filters.find(shader);
        return it == filters.end() ? 0 : it->second;
    }

    void Pass(GLuint program, GLuint source, const Target& into, const Material* material, int pass, GLuint previous) {
        glBindFramebuffer(GL_FRAMEBUFFER, into.fbo);
        glViewport(0, 0, into.width, into.height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, source);
        glUniform1i(U(program, "_MainTex"), 0);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, previous ? previous : whiteTexture);
        glUniform1i(U(program, "_PrevTex"), 1);
        glUniform1f(U(program, "_Time"), time);
        glUniform2f(U(program, "_ScreenSize"), static_cast<float>(into.width), static_cast<float>(into.height));
        glUniform1i(U(program, "_Pass"), pass);
        int unit = 2;
        if (material)
            for (const auto& [name, value] : material->values()) {
                const GLint at = U(program, name.c_str());
                if (at < 0) continue;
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
                    glUniform1i(at, unit++);
                }
            }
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
        GpuTexture& gpu = overlayImages[image.get()];
        if (!gpu.id) glGenTextures(1, &gpu.id);
        glBindTexture(GL_TEXTURE_2D, gpu.id);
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
                if (batch.indexCount == 0 ||
                    static_cast<size_t>(batch.firstIndex) + batch.indexCount > list.indices.size())
                    continue;
                glActiveTexture(GL_TEXTURE0);
                BindOverlayImage(batch.image);
                glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                               reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
            }
        }
    }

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
            if (batch.clip) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(static_cast<GLint>(batch.clipX), static_cast<GLint>(batch.clipY),
                          static_cast<GLsizei>(std::max(0.0f, batch.clipWidth)),
                          static_cast<GLsizei>(std::max(0.0f, batch.clipHeight)));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glActiveTexture(GL_TEXTURE0);
            const bool hasImage = BindOverlayImage(batch.image);
            glUniform1i(U(overlay, "uHasTex"), hasImage ? 1 : 0);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<uintptr_t>(batch.firstIndex) * sizeof(uint32_t)));
        }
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
        auto dropTextures = [](auto& map) {
            std::erase_if(map, [](auto& e) {
                if (!e.second.source.expired()) return false;
                glDeleteTextures(1, &e.second.id);
                return true;
            });
        };
        dropTextures(textures);
        dropTextures(overlayImages);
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

std::unique_ptr<GlRenderBackend> GlRenderBackend::Create(std::function<void()> present,
                                                         std::function<void(int&, int&)> drawableSize,
                                                         std::string& error) {
    std::unique_ptr<GlRenderBackend> backend(new GlRenderBackend());
    backend->state_ = std::make_unique<State>();
    State& s = *backend->state_;
    s.present = std::move(present);
    s.drawableSize = std::move(drawableSize);
    std::string why;
    s.lit = Link(LitVertex, LitFragment, why);
    if (s.lit) s.points = Link(PointVertex, PointFragment, why);
    if (s.points) s.text = Link(TextVertexShader, TextFragmentShader, why);
    if (s.text) s.overlay = Link(OverlayVertexShader, OverlayFragmentShader, why);
    for (const auto& [name, body] : FilterBodies()) {
        if (!s.overlay) break;
        const GLuint program = Link(FullscreenVertex, std::string(FilterHeader) + body, why);
        if (!program) {
            error = "OpenGL filter shader '" + name + "' failed to build: " + why;
            return nullptr;
        }
        s.filters[name] = program;
    }
    if (!s.overlay) {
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
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(0));
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, 32, reinterpret_cast<void*>(16));
    glGenVertexArrays(1, &s.overlayVao);
    glGenBuffers(1, &s.overlayVbo);
    glGenBuffers(1, &s.overlayEbo);
    glBindVertexArray(s.overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, s.overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s.overlayEbo);
    for (GLuint a = 0; a < 3; ++a) glEnableVertexAttribArray(a);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return backend;
}

GlRenderBackend::~GlRenderBackend() {
    if (!state_) return;
    State& s = *state_;
    for (auto& [id, mesh] : s.meshes) mesh.source.reset();
    for (auto& [id, tex] : s.textures) tex.source.reset();
    for (auto& [id, tex] : s.overlayImages) tex.source.reset();
    s.Collect();
    for (auto& [id, t] : s.renderTextures) Release(t.target);
    for (auto& [id, t] : s.history) Release(t);
    Release(s.screen), Release(s.ping), Release(s.pong), Release(s.scene);
    for (auto& [name, p] : s.filters) glDeleteProgram(p);
    glDeleteProgram(s.lit), glDeleteProgram(s.points), glDeleteProgram(s.overlay), glDeleteProgram(s.text);
    glDeleteTextures(1, &s.whiteTexture);
    GLuint vaos[] = {s.emptyVao, s.pointVao, s.overlayVao};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {s.pointVbo, s.overlayVbo, s.overlayEbo};
    glDeleteBuffers(3, buffers);
}

void GlRenderBackend::Render(const RenderFrame& frame) {
    State& s = *state_;
    s.time = frame.time;
    int width = frame.width, height = frame.height;
    if (s.drawableSize) s.drawableSize(width, height);
    Ensure(s.screen, width, height, true);
    glBindFramebuffer(GL_FRAMEBUFFER, s.screen.fbo);
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (const CameraView& view : frame.cameras) {
        const bool toTexture = view.target != nullptr;
        Target* into = nullptr;
        if (toTexture) {
            State::TextureTarget& entry = s.renderTextures[view.target->id()];
            entry.source = std::shared_ptr<const void>(view.target, view.target.get());
            into = &entry.target;
            Ensure(*into, view.target->width(), view.target->height(), true);
        } else {
            Ensure(s.scene, view.width, view.height, true);
            into = &s.scene;
            // Keep what earlier cameras drew under a camera that clears only depth or nothing.
            if (view.clearFlags == CameraClearFlags::Depth || view.clearFlags == CameraClearFlags::Nothing) {
                glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s.scene.fbo);
                glBlitFramebuffer(0, 0, width, height, 0, 0, view.width, view.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
            }
        }
        glBindFramebuffer(GL_FRAMEBUFFER, into->fbo);
        s.DrawScene(frame, view, into->width, into->height);

        GLuint current = into->color;
        bool flip = false;
        for (const FilterPass& pass : view.filters) {
            const GLuint program = s.FilterProgram(pass.shader);
            if (!program) continue;
            Target& out = flip ? s.pong : s.ping;
            Ensure(out, into->width, into->height, false);
            // Only motion blur reads its own previous result.
            const bool keepsHistory = pass.shader == "Filters/MotionBlur";
            Target* history = keepsHistory ? &s.history[view.name + "/" + pass.shader] : nullptr;
            s.Pass(program, current, out, pass.material.get(), pass.pass, history ? history->color : 0);
            if (history) {
                Ensure(*history, out.width, out.height, false);
                glBindFramebuffer(GL_READ_FRAMEBUFFER, out.fbo);
                glBindFramebuffer(GL_DRAW_FRAMEBUFFER, history->fbo);
                glBlitFramebuffer(0, 0, out.width, out.height, 0, 0, out.width, out.height, GL_COLOR_BUFFER_BIT,
                                  GL_NEAREST);
            }
            current = out.color;
            flip = !flip;
        }
        const GLuint copy = s.FilterProgram("Copy");
        if (toTexture) {
            if (current != into->color) s.Pass(copy, current, *into, nullptr, 0, 0);
            if (view.overlay) s.DrawOverlay(*view.overlay, *into, into->width, into->height);
        } else {
            s.Pass(copy, current, s.screen, nullptr, 0, 0);
        }
    }
    if (frame.overlay) s.DrawOverlay(*frame.overlay, s.screen, width, height);

    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (afterOverlay) afterOverlay();
    if (s.present) s.present();
    s.Collect();
}

bool GlRenderBackend::ReadPixels(int& width, int& height, std::vector<uint8_t>& rgba) {
    State& s = *state_;
    if (!s.screen.fbo) return false;
    width = s.screen.width, height = s.screen.height;
    rgba.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.screen.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

} // namespace nh
