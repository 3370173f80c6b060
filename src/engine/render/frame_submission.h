#pragma once
// Everything one frame draws, gathered from the scene on the CPU: a plain
// record that a backend (OpenGL, or the null one of headless runs) consumes
// without looking at components. Colours here are linear unless noted.

#include <array>
#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/mesh/coarse_triangles.h"
#include "engine/mesh/mesh.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/quality.h"
#include "engine/render/ui_draw_list.h"
#include "engine/render/visibility.h"

namespace engine {

class Texture;

inline constexpr int kMaxLightsPerDraw = 8;
inline constexpr int kMaxContactShadowsPerDraw = 4;

struct ResolvedMaterial {
    glm::vec4 baseColor{1.0f};  // linear RGB and alpha
    glm::vec3 emission{0.0f};   // linear, may exceed 1
    const Texture* texture = nullptr;
    float smoothness = 0.3f;
    float worldTiling = 0.0f;  // metres per texture repeat in world space; 0: mesh UVs
    float clearCoat = 0.0f;
    int markingLanes = 0;
    glm::vec2 markingScale{1.0f};
    bool markingAlongU = false;
    bool transparent = false;

    // Draws that compare equal can share one instanced draw.
    bool sameLook(const ResolvedMaterial& o) const {
        return baseColor == o.baseColor && emission == o.emission && texture == o.texture && smoothness == o.smoothness &&
               worldTiling == o.worldTiling && clearCoat == o.clearCoat && markingLanes == o.markingLanes &&
               markingScale == o.markingScale && markingAlongU == o.markingAlongU && transparent == o.transparent;
    }
};

// One renderer's mesh and placement this frame.
struct RenderInstance {
    const Mesh* mesh = nullptr;
    // Drawn with this coarse list (over the same vertices) instead of the mesh's own; nullptr: full detail.
    const CoarseTriangles* coarse = nullptr;
    std::uint64_t meshId = 0;
    std::uint64_t meshVersion = 0;
    glm::mat4 model{1.0f};
    Bounds bounds;
    int layer = 0;
    bool castShadows = true;
    bool receiveShadows = true;
    bool seen = false;  // by at least one camera
    std::uint8_t lightCount = 0;
    std::array<std::uint16_t, kMaxLightsPerDraw> lights{};  // into FrameSubmission::lights
    std::uint8_t contactShadowCount = 0;
    std::array<std::uint16_t, kMaxContactShadowsPerDraw> contactShadows{};  // into FrameSubmission::contactShadows
};

// A soft patch darkening what lies under an object: an ellipse in the ground
// plane, turned with the object's heading.
struct ContactShadowData {
    glm::vec3 center{0.0f};
    glm::vec2 axis{1.0f, 0.0f};  // the footprint's local X in world X and Z, unit
    glm::vec2 halfSize{0.5f};    // across and along
    float height = 1.0f;
    float strength = 0.7f;
    Bounds bounds;  // the box it can darken
};

// One sub-mesh of an instance with its material.
struct DrawCall {
    std::uint32_t instance = 0;
    SubMesh range;  // into the instance's coarse list when it has one, else into the mesh's triangles
    ResolvedMaterial material;
};

struct LightData {
    LightType type = LightType::Point;
    glm::vec3 position{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};  // where the light travels
    glm::vec3 radiance{0.0f};               // linear colour x intensity
    float range = 0.0f;
    float cosOuter = -1.0f;  // spot cone edge
    float cosInner = -1.0f;  // full strength inside
};

struct SunData {
    bool present = false;
    glm::vec3 direction{0.0f, -1.0f, 0.0f};  // where the light travels, unit
    glm::vec3 radiance{0.0f};
    bool shadows = false;
};

struct ShadowPass {
    bool enabled = false;
    glm::mat4 lightViewProjection{1.0f};
    int mapSize = 0;
    int filterRadius = 0;
    std::vector<std::uint32_t> casters;  // draw indices
};

// One camera-facing particle sprite: world position, metres across, linear
// colour with alpha, rotation about the view axis in radians.
struct Sprite {
    glm::vec3 position{0.0f};
    float size = 1.0f;
    glm::vec4 color{1.0f};
    float rotation = 0.0f;
};

// A run of sprites of one particle system in a camera pass.
struct SpriteBatch {
    std::uint32_t first = 0;  // into CameraPass::sprites
    std::uint32_t count = 0;
    const Texture* texture = nullptr;  // nullptr: the built-in soft puff
    bool additive = false;
    float softness = 0.5f;
    bool lit = true;  // alpha-blended smoke and dust take the scene's light; additive glows
};

// Flat ribbons (tyre marks): camera-independent geometry shared by the passes.
struct RibbonVertex {
    glm::vec3 position{0.0f};
    glm::vec4 color{1.0f};  // linear, with alpha
    glm::vec2 uv{0.0f};     // u across, v along the path in metres
};

struct RibbonBatch {
    std::uint32_t firstIndex = 0;  // into FrameSubmission::ribbonIndices
    std::uint32_t indexCount = 0;
    const Texture* texture = nullptr;
    Bounds bounds;
    int layer = 0;
};

struct CameraPass {
    CameraView view;
    CameraClear clear = CameraClear::Sky;
    glm::vec3 clearColor{0.0f};
    float nearPlane = 0.3f;
    float farPlane = 1000.0f;
    std::vector<std::uint32_t> opaque;       // draw indices, front to back
    std::vector<std::uint32_t> transparent;  // draw indices, back to front
    std::vector<std::uint32_t> ribbons;      // into FrameSubmission::ribbons
    std::vector<Sprite> sprites;             // this camera's sprites, each batch's run sorted far to near
    std::vector<SpriteBatch> spriteBatches;  // back to front
    ShadowPass shadow;
};

struct EnvironmentData {
    glm::vec3 skyTop{0.0f};
    glm::vec3 skyHorizon{0.0f};
    glm::vec3 ground{0.0f};
    float ambientIntensity = 1.0f;
    float fogDensity = 0.0f;
    float exposure = 1.0f;
};

struct FrameSubmission {
    glm::vec2 screen{0.0f};
    std::vector<RenderInstance> instances;
    std::vector<DrawCall> draws;
    std::vector<LightData> lights;
    std::vector<ContactShadowData> contactShadows;
    std::vector<RibbonVertex> ribbonVertices;
    std::vector<std::uint32_t> ribbonIndices;
    std::vector<RibbonBatch> ribbons;
    SunData sun;
    EnvironmentData environment;
    std::vector<CameraPass> cameras;
    UiDrawList ui;
    quality::Settings quality;

    // Empties the lists but keeps their storage for the next frame.
    void clear();
};

}  // namespace engine
