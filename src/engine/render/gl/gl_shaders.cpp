/*
 * Supplies the GLSL text for lit surfaces, their shadow depth, the sky, sprites, ribbons, the
 * final image and widgets. A source named as a body needs a #version line first, then any feature
 * defines, then the body, since GLSL wants #version ahead of other code. Stages are joined by
 * name, so an output renamed in a vertex source must be renamed in each fragment source that reads
 * it, as vNdc is by kPostFragment. Attribute locations are a contract with the buffer setup: the
 * lit stage's 0, 1 and 2 are the position, normal and uv of the mesh upload.
 */
#include "engine/render/gl/gl_shaders.h"

namespace engine::gl::shaders {

// Without its #version line: the renderer builds it twice, once with
// INSTANCED defined (the placement comes per instance, and instances are
// scaled evenly so the placement turns normals right as it is).
const char* const kLitVertexBody = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
#ifdef INSTANCED
layout(location = 3) in mat4 aModel;  // locations 3 to 6
#else
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
#endif
uniform mat4 uViewProjection;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
void main() {
#ifdef INSTANCED
    mat4 model = aModel;
    mat3 normalMatrix = mat3(aModel);
#else
    mat4 model = uModel;
    mat3 normalMatrix = uNormalMatrix;
#endif
    vec4 world = model * vec4(aPosition, 1.0);
    vWorldPos = world.xyz;
    vNormal = normalMatrix * aNormal;
    vUv = aUv;
    gl_Position = uViewProjection * world;
}
)";

// Without its #version line, and built per combination of features (see
// gl_lit_programs.h): what a surface does not use is left out of its program
// rather than skipped by a uniform, because a rasteriser that shades pixels in
// SIMD lanes may run both sides of a branch.
const char* const kLitFragmentBody = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
out vec4 fragColor;

uniform vec4 uBaseColor;
uniform vec3 uEmission;
uniform float uShininess;     // the highlight's exponent, from the smoothness
uniform float uSpecularNorm;  // (shininess + 8) / (8 pi): the highlight keeps its energy as it narrows
uniform sampler2D uTexture;
uniform vec3 uCameraPos;
uniform float uWorldTiling;
uniform float uClearCoat;
uniform int uMarkingLanes;
uniform vec2 uMarkingScale;
uniform int uMarkingAlongU;

const int kMaxContactShadows = 4;
uniform int uContactCount;
uniform vec4 uContactCenterHeight[kMaxContactShadows];
uniform vec4 uContactAxisHalf[kMaxContactShadows];
uniform float uContactStrength[kMaxContactShadows];

uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform float uAmbient;
uniform float uFogDensity;

uniform int uSunPresent;
uniform vec3 uSunDirection;
uniform vec3 uSunRadiance;
uniform int uReceiveShadows;
uniform sampler2DShadow uShadowMap;
uniform mat4 uLightViewProjection;
uniform int uShadowRadius;
uniform float uShadowTexel;
uniform float uShadowNormalOffset;
uniform float uShadowDistance;

const int kMaxLights = 8;
uniform int uLightCount;
uniform vec4 uLightPosRange[kMaxLights];
uniform vec4 uLightRadianceType[kMaxLights];
uniform vec4 uLightDirCosOuter[kMaxLights];
uniform float uLightCosInner[kMaxLights];

// Powers by repeated squaring: a software rasteriser spends far more on pow().
float pow5(float x) {
    float x2 = x * x;
    return x2 * x2 * x;
}

#ifdef SUN_SHADOWS
float sunShadow(vec3 n, float ndl) {
    if (uReceiveShadows == 0) return 1.0;
    // Offsetting along the normal hides acne without the peter-panning of a large depth bias.
    vec3 p = vWorldPos + n * uShadowNormalOffset * (1.0 - 0.5 * ndl);
    vec4 s = uLightViewProjection * vec4(p, 1.0);
    vec3 c = s.xyz / s.w * 0.5 + 0.5;
    if (c.x <= 0.0 || c.x >= 1.0 || c.y <= 0.0 || c.y >= 1.0 || c.z >= 1.0) return 1.0;
    // Each filtered tap already weighs 2x2 texels, so taps 2 texels apart cover
    // the kernel's (2r + 2)-texel square with (r + 1)^2 taps, not (2r + 1)^2.
    float sum = 0.0;
    for (int y = 0; y <= uShadowRadius; ++y)
        for (int x = 0; x <= uShadowRadius; ++x) {
            vec2 offset = vec2(2 * x - uShadowRadius, 2 * y - uShadowRadius);
            sum += texture(uShadowMap, vec3(c.xy + offset * uShadowTexel, c.z - 0.0005));
        }
    float lit = sum / float((uShadowRadius + 1) * (uShadowRadius + 1));
    float fade = clamp((length(vWorldPos - uCameraPos) - 0.85 * uShadowDistance) / (0.15 * uShadowDistance), 0.0, 1.0);
    return mix(lit, 1.0, fade);
}
#endif

#ifdef CONTACT_SHADOWS
// Light kept under the objects above: soft ellipses that fade with the height below them.
float contactShade() {
    float keep = 1.0;
    for (int i = 0; i < uContactCount; ++i) {
        vec3 d = vWorldPos - uContactCenterHeight[i].xyz;
        float below = -d.y;
        float height = uContactCenterHeight[i].w;
        if (below < -0.05 || below > height) continue;
        vec2 axis = uContactAxisHalf[i].xy;
        vec2 local = vec2(dot(d.xz, axis), dot(d.xz, vec2(-axis.y, axis.x))) / uContactAxisHalf[i].zw;
        float r = length(local);
        keep *= 1.0 - (1.0 - smoothstep(0.45, 1.2, r)) * (1.0 - clamp(below / height, 0.0, 1.0)) * uContactStrength[i];
    }
    return keep;
}
#endif

#ifdef CLEAR_COAT
// The sky's colour in a direction, without clouds: what lacquer mirrors.
vec3 skyColor(vec3 dir) {
    if (dir.y >= 0.0) return mix(uSkyHorizon, uSkyTop, pow(dir.y, 0.6));
    return mix(uSkyHorizon, uGround, clamp(pow(-dir.y, 0.4) * 1.5, 0.0, 1.0));
}
#endif

#ifdef MARKINGS
// A painted line centred at `center` (metres across), antialiased by its screen size.
float paintLine(float across, float center, float halfWidth) {
    float aa = fwidth(across) * 0.75 + 1e-4;
    return 1.0 - smoothstep(halfWidth - aa, halfWidth + aa, abs(across - center));
}

float roadPaint(vec2 uv) {
    float width = uMarkingScale.x;
    float across = uv.x * width;
    float along = uv.y * uMarkingScale.y;
    const float edgeInset = 0.45;
    float paint = max(paintLine(across, edgeInset, 0.075), paintLine(across, width - edgeInset, 0.075));
    // Dashes between lanes: 3 m of paint, 9 m of gap.
    float dash = 1.0 - smoothstep(0.24, 0.26, fract(along / 12.0));
    for (int i = 1; i < uMarkingLanes; ++i) {
        float center = edgeInset + (width - 2.0 * edgeInset) * float(i) / float(uMarkingLanes);
        paint = max(paint, paintLine(across, center, 0.06) * dash);
    }
    return paint;
}
#endif

vec3 shade(vec3 albedo, vec3 n, vec3 v, vec3 l, vec3 radiance) {
    float ndl = max(dot(n, l), 0.0);
    if (ndl <= 0.0) return vec3(0.0);
    vec3 h = normalize(l + v);
    float fresnel = 0.04 + 0.96 * pow5(1.0 - max(dot(v, h), 0.0));
    float specular = fresnel * uSpecularNorm * pow(max(dot(n, h), 0.0), uShininess);
    return (albedo * (1.0 - fresnel) + vec3(specular)) * radiance * ndl;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec4 base = uBaseColor;
#if defined(WORLD_TEXTURE)
    // Laid in world space along the plane the surface faces most.
    vec3 a = abs(n);
    vec2 w = (a.y >= a.x && a.y >= a.z) ? vWorldPos.xz : (a.x >= a.z ? vWorldPos.zy : vWorldPos.xy);
    vec3 t = texture(uTexture, w / uWorldTiling).rgb * 2.0;
#ifdef SURFACE_DETAIL
    // A second copy, larger and turned, hides the repeat at driving height.
    vec2 turned = mat2(0.8, -0.6, 0.6, 0.8) * w / (uWorldTiling * 4.7) + vec2(0.37, 0.61);
    t *= texture(uTexture, turned).rgb * 2.0;
#endif
    base.rgb *= t;
#elif defined(UV_TEXTURE)
    base *= texture(uTexture, vUv);
#endif
    vec3 albedo = base.rgb;
#ifdef MARKINGS
    albedo = mix(albedo, vec3(0.75), roadPaint(uMarkingAlongU != 0 ? vUv.yx : vUv));
#endif
    vec3 toCamera = uCameraPos - vWorldPos;
    vec3 v = normalize(toCamera);

#ifdef CONTACT_SHADOWS
    float contact = uContactCount > 0 ? contactShade() : 1.0;
#else
    float contact = 1.0;
#endif
    vec3 skyLight = mix(uSkyHorizon, uSkyTop, 0.5);
    vec3 ambient = mix(uGround, skyLight, n.y * 0.5 + 0.5) * uAmbient * contact;
    vec3 color = albedo * ambient;

    float sunVisible = 0.0;
    if (uSunPresent != 0) {
        vec3 l = -uSunDirection;
        float ndl = max(dot(n, l), 0.0);
#ifdef SUN_SHADOWS
        // With a shadow map the sun's own shadow does most of the work under a car.
        sunVisible = sunShadow(n, ndl) * mix(contact, 1.0, 0.6);
#else
        sunVisible = contact;
#endif
        color += shade(albedo, n, v, l, uSunRadiance) * sunVisible;
    }
#ifdef CLEAR_COAT
    {
        float nv = max(dot(n, v), 0.0);
        float f = (0.04 + 0.96 * pow5(1.0 - nv)) * uClearCoat;
        vec3 mirrored = skyColor(reflect(-v, n)) * uAmbient * contact;
        color = color * (1.0 - f) + mirrored * f;
        if (uSunPresent != 0) {
            vec3 h = normalize(v - uSunDirection);
            float ndl = max(dot(n, -uSunDirection), 0.0);
            color += uSunRadiance * (uClearCoat * 40.0 * pow(max(dot(n, h), 0.0), 900.0) * ndl * sunVisible);
        }
    }
#endif
#ifdef LOCAL_LIGHTS
    for (int i = 0; i < uLightCount; ++i) {
        vec3 toLight = uLightPosRange[i].xyz - vWorldPos;
        float d = length(toLight);
        float range = uLightPosRange[i].w;
        if (d >= range) continue;
        vec3 l = toLight / max(d, 1e-4);
        float x = d / range;
        float window = clamp(1.0 - x * x * x * x, 0.0, 1.0);
        float attenuation = window * window / (1.0 + 25.0 * x * x);
        if (uLightRadianceType[i].w > 1.5) {
            float cd = dot(-l, uLightDirCosOuter[i].xyz);
            attenuation *= smoothstep(uLightDirCosOuter[i].w, uLightCosInner[i], cd);
        }
        color += shade(albedo, n, v, l, uLightRadianceType[i].rgb * attenuation);
    }
#endif
    color += uEmission;

    if (uFogDensity > 0.0) {
        float f = length(toCamera) * uFogDensity;
        color = mix(uSkyHorizon, color, exp(-f * f));
    }
    fragColor = vec4(color, base.a);
}
)";

// Built like the lit vertex stage, with and without INSTANCED.
const char* const kShadowVertexBody = R"(
layout(location = 0) in vec3 aPosition;
#ifdef INSTANCED
layout(location = 3) in mat4 aModel;
#else
uniform mat4 uModel;
#endif
uniform mat4 uLightViewProjection;
void main() {
#ifdef INSTANCED
    gl_Position = uLightViewProjection * aModel * vec4(aPosition, 1.0);
#else
    gl_Position = uLightViewProjection * uModel * vec4(aPosition, 1.0);
#endif
}
)";

// Does nothing on purpose: the depth written is the one interpolated from the vertex stage's
// gl_Position, and the shadow map's framebuffer has no colour image to fill. Leaving gl_FragDepth
// alone also lets the driver test depth before this stage runs. No texture or alpha is read, so a
// surface casts the shadow of its whole geometry, even where its texture is transparent. Unlike
// the vertex body it is paired with, this source carries its own #version line and serves the
// instanced and the plain build alike, as it takes no inputs from either.
const char* const kShadowFragment = R"(#version 330 core
void main() {}
)";

// One triangle that covers the viewport; no vertex buffer needed.
const char* const kFullScreenVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

// The sky is drawn after the opaque surfaces, at the far plane, so only the
// pixels that nothing covers pay for it.
// The view ray is found per corner and interpolated: between the near and the
// far plane it changes linearly across the screen.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vRay;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vec4 nearPoint = uInverseViewProjection * vec4(p, -1.0, 1.0);
    vec4 farPoint = uInverseViewProjection * vec4(p, 1.0, 1.0);
    vRay = farPoint.xyz / farPoint.w - nearPoint.xyz / nearPoint.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Without its #version line: built with and without CLOUDS.
const char* const kSkyFragmentBody = R"(
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uSkyTop;
uniform vec3 uSkyHorizon;
uniform vec3 uGround;
uniform int uSunPresent;
uniform vec3 uSunDirection;
uniform vec3 uSunRadiance;
uniform int uCloudOctaves;
uniform sampler2D uCloudNoise;

#ifdef CLOUDS
float clouds(vec2 p) {
    float sum = 0.0;
    float amplitude = 0.5;
    float norm = 0.0;
    for (int o = 0; o < uCloudOctaves; ++o) {
        sum += texture(uCloudNoise, p * 0.125).r * amplitude;
        norm += amplitude;
        p = mat2(1.6, 1.2, -1.2, 1.6) * p;
        amplitude *= 0.5;
    }
    return sum / norm;
}
#endif

void main() {
    vec3 dir = normalize(vRay);
    // One pow for both halves: the lanes would run both sides of a branch.
    bool up = dir.y >= 0.0;
    float t = pow(abs(dir.y), up ? 0.6 : 0.4);
    vec3 color = up ? mix(uSkyHorizon, uSkyTop, t) : mix(uSkyHorizon, uGround, clamp(t * 1.5, 0.0, 1.0));
    float toSun = 0.0;
    float sun8 = 0.0;
    if (uSunPresent != 0) {
        toSun = max(dot(dir, -uSunDirection), 0.0);
        // Haze glows along the horizon, most towards the sun.
        vec2 flatDir = normalize(dir.xz + vec2(1e-5));
        vec2 flatSun = normalize(-uSunDirection.xz + vec2(1e-5));
        float band = exp(-abs(dir.y) * 9.0);
        float facing = max(dot(flatDir, flatSun), 0.0);
        color += uSunRadiance * band * (0.05 + 0.12 * facing * facing * facing);
        // toSun to the 8th, 24th and 600th power by squaring.
        float s2 = toSun * toSun, s4 = s2 * s2, s8 = s4 * s4, s16 = s8 * s8, s64 = s16 * s16 * s16 * s16;
        float s512 = s64 * s64;
        s512 *= s512;
        s512 *= s512;
        sun8 = s8;
        color += uSunRadiance * (s512 * s64 * s16 * s8 * 0.6 + s16 * s8 * 0.06);
    }
    float cover = 0.0;
#ifdef CLOUDS
    if (dir.y > 0.0) {
        // A layer of cloud above: its pattern by where the view ray meets it.
        vec2 p = dir.xz / (dir.y + 0.12) * 1.6 + vec2(13.0, 7.0);
        float c = smoothstep(0.56, 0.78, clouds(p)) * smoothstep(0.0, 0.18, dir.y);
        vec3 lit = (uSkyHorizon * 0.6 + uSkyTop * 0.2) * 1.25 + uSunRadiance * (0.18 + 0.5 * sun8);
        color = mix(color, lit, c * 0.85);
        cover = c;
    }
#endif
    if (uSunPresent != 0) {
        // The disc, dimmed behind thick cloud.
        color += uSunRadiance * smoothstep(0.99955, 0.99975, toSun) * 12.0 * (1.0 - 0.9 * cover);
    }
    fragColor = vec4(color, 1.0);
}
)";

const char* const kPostFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform sampler2D uScene;
uniform float uExposure;
vec3 toneMap(vec3 x) {
    // A fitted filmic curve: highlights (emission above 1) roll off instead of clipping.
    x *= 0.6;
    return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}
vec3 encodeSrgb(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}
void main() {
    vec3 hdr = texture(uScene, vNdc * 0.5 + 0.5).rgb;
    fragColor = vec4(encodeSrgb(toneMap(max(hdr, vec3(0.0)) * uExposure)), 1.0);
}
)";

// Camera-facing sprites, one instance per particle; the four corners come
// from the vertex index (a triangle strip).
const char* const kSpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aCenter;
layout(location = 1) in float aSize;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aRotation;
uniform mat4 uViewProjection;
uniform vec3 uCameraPos;
uniform vec3 uCameraRight;
uniform vec3 uCameraUp;
uniform vec3 uCameraForward;
out vec2 vUv;
out vec4 vColor;
out float vDepth;
out float vSize;
out float vDistance;
void main() {
    vec2 c = vec2((gl_VertexID & 1) != 0 ? 0.5 : -0.5, (gl_VertexID & 2) != 0 ? 0.5 : -0.5);
    float s = sin(aRotation);
    float k = cos(aRotation);
    vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k) * aSize;
    vec3 world = aCenter + uCameraRight * r.x + uCameraUp * r.y;
    vUv = c + 0.5;
    vColor = aColor;
    vDepth = dot(world - uCameraPos, uCameraForward);
    vSize = aSize;
    vDistance = length(world - uCameraPos);
    gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// Soft where the sprite meets the scene (depth fade against a copy of the
// scene's depth) and near the camera, so puffs never show a hard line.
const char* const kSpriteFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vDepth;
in float vSize;
in float vDistance;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform sampler2D uSceneDepth;
uniform int uSoftDepth;
uniform mat4 uInverseProjection;
uniform vec2 uTargetSize;
uniform float uSoftness;
uniform int uLit;
uniform vec3 uLight;
uniform int uAdditive;
uniform vec3 uFogColor;
uniform float uFogDensity;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    float fade = clamp((vDepth - 0.2) / max(0.3, vSize * 0.5), 0.0, 1.0);
    if (uSoftDepth != 0) {
        float d = texture(uSceneDepth, gl_FragCoord.xy / uTargetSize).r;
        vec4 p = uInverseProjection * vec4(0.0, 0.0, d * 2.0 - 1.0, 1.0);
        float scene = p.z / p.w;
        fade *= clamp((scene - vDepth) / max(0.05, uSoftness * vSize * 0.5), 0.0, 1.0);
    }
    c.a *= fade;
    if (uLit != 0) c.rgb *= uLight;
    if (uFogDensity > 0.0) {
        float f = vDistance * uFogDensity;
        float keep = exp(-f * f);
        if (uAdditive != 0) c.rgb *= keep;
        else c.rgb = mix(uFogColor, c.rgb, keep);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Flat ribbons lit as a surface facing up (tyre marks lie on the road).
const char* const kRibbonVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
out vec3 vWorldPos;
void main() {
    vColor = aColor;
    vUv = aUv;
    vWorldPos = aPosition;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

const char* const kRibbonFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
in vec3 vWorldPos;
out vec4 fragColor;
uniform sampler2D uTexture;
uniform vec3 uLight;
uniform vec3 uCameraPos;
uniform vec3 uFogColor;
uniform float uFogDensity;
void main() {
    vec4 c = vColor * texture(uTexture, vUv);
    // Soft long edges, so a mark does not look cut out with scissors.
    float edge = min(vUv.x, 1.0 - vUv.x);
    c.a *= smoothstep(0.0, 0.18, edge);
    c.rgb *= uLight;
    if (uFogDensity > 0.0) {
        float f = length(uCameraPos - vWorldPos) * uFogDensity;
        c.rgb = mix(uFogColor, c.rgb, exp(-f * f));
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Maps positions from 0 to uScreen onto clip space, so they must be in the same units as uScreen,
// and neither of its components may be 0. On a 1280 by 720 screen, (320, 540) becomes (0.25, 0.75)
// and then (-0.5, 0.5). The y axis is not flipped: y = 0 lands at -1, the bottom edge in OpenGL's
// clip space. What lies outside the screen's range is clipped. All vertices get depth 0, so depth
// says nothing about which widget is in front. The colour passes through unchanged for
// kUiFragmentBody to multiply with its texture value.
const char* const kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Widgets blend in display (sRGB) values, as their colours are given; colour
// textures are stored as sRGB, so what the sampler decodes is encoded again.
// Without its #version line: built once per kind of widget texture (none,
// TEXTURE_COLOUR, TEXTURE_COVERAGE), so a plain panel pays for no texture.
const char* const kUiFragmentBody = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
vec3 encodeSrgb(vec3 c) {
    vec3 low = c * 12.92;
    vec3 high = 1.055 * pow(c, vec3(1.0 / 2.4)) - 0.055;
    return mix(high, low, vec3(lessThanEqual(c, vec3(0.0031308))));
}
void main() {
    vec4 t = vec4(1.0);
#if defined(TEXTURE_COLOUR)
    t = texture(uTexture, vUv);
    t.rgb = encodeSrgb(t.rgb);
#elif defined(TEXTURE_COVERAGE)
    t = vec4(1.0, 1.0, 1.0, texture(uTexture, vUv).r);
#endif
    fragColor = vColor * t;
}
)";

}  // namespace engine::gl::shaders
