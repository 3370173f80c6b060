#pragma once
// Gathers a frame's submission from a scene: visibility of every renderer (the
// same answer the null renderer gives), draws per camera, the sun's shadow
// volume per camera, the local lights of each surface, and the widgets.

#include <unordered_map>
#include <vector>

#include "engine/render/frame_submission.h"

namespace engine {

class RenderSystem;
class Scene;
class Renderer;
class ParticleSystem;
class TrailRenderer;
class Transform;

// Fills a frame's widget overlay. The ui library installs its builder when its types are
// registered: render draws whatever list it is given and knows no widgets. Without a builder a
// frame has no overlay.
using OverlayBuilder = void (*)(Scene& scene, const glm::vec2& screenSize, UiDrawList& out);
void setOverlayBuilder(OverlayBuilder builder);

class FrameBuilder {
public:
    // Fills `out` (reusing its storage) and sets every renderer's visible flag.
    void build(RenderSystem& system, const glm::vec2& screenSize, FrameSubmission& out);

private:
    void gatherLights(RenderSystem& system, FrameSubmission& out);
    void gatherContactShadows(RenderSystem& system, FrameSubmission& out);
    void gatherInstances(RenderSystem& system, FrameSubmission& out);
    void fillCameraPass(CameraPass& pass, FrameSubmission& out);
    void assignLights(FrameSubmission& out);
    void addRibbon(const TrailRenderer& trail, const Bounds& bounds, FrameSubmission& out);
    void addSprites(CameraPass& pass);
    // The coarse list of a mesh at that cell, made on first use; nullptr when it would save little.
    const CoarseTriangles* coarseFor(const Mesh& mesh, float cellSize);
    bool tooSmall(const CameraView& view, const Bounds& bounds, float tinyPixels, float renderScale) const;

    struct CoarseEntry {
        float cellSize = 0.0f;
        std::size_t vertexCount = 0;
        std::size_t indexCount = 0;
        std::size_t slots = 0;
        bool worthIt = false;
        std::uint64_t lastFrame = 0;
        CoarseTriangles lists;
    };

    struct VisibleParticles {
        const ParticleSystem* system;
        Bounds bounds;
        int layer;
    };

    std::vector<CameraView> views_;
    std::vector<std::pair<float, std::uint32_t>> sortScratch_;
    std::vector<VisibleParticles> particles_;  // seen by at least one camera this frame
    std::vector<const Transform*> shadowOwners_;  // the object of each contact shadow, in order
    std::unordered_map<std::uint64_t, CoarseEntry> coarse_;  // by mesh id; nodes stay put, so pointers hold
    std::uint64_t frame_ = 0;
};

// The sun's orthographic view-projection covering a camera's view up to
// `distance` metres, snapped to shadow texels so shadows do not shimmer as the
// camera moves.
glm::mat4 sunShadowMatrix(const CameraView& view, float nearPlane, float distance, const glm::vec3& sunDirection, int mapSize);

}  // namespace engine
