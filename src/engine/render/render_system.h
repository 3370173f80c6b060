#pragma once
// The scene's live renderers, cameras and lights (those active and enabled),
// kept up to date by their own enable and disable callbacks so the per-frame
// passes never scan every component of the scene.

#include <cstdint>
#include <vector>

#include "engine/core/scene.h"
#include "engine/render/visibility.h"

namespace engine {

class Renderer;
class Camera;
class Light;
class RenderEnvironment;
class ContactShadow;

class RenderSystem : public SceneSystem {
public:
    explicit RenderSystem(Scene& scene) : scene_(&scene) {}

    void add(Renderer& r);
    void remove(Renderer& r);
    void add(Camera& c);
    void remove(Camera& c);
    void add(Light& l);
    void remove(Light& l);
    void add(RenderEnvironment& e);
    void remove(RenderEnvironment& e);
    void add(ContactShadow& s);
    void remove(ContactShadow& s);

    // In the order they were enabled.
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    // The live renderers whose visibility is watched, for the headless pass.
    const std::vector<Renderer*>& watchedRenderers() const { return watched_; }
    // Joins a live renderer that has started to be watched to that list.
    void watch(Renderer& r);
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ContactShadow*>& contactShadows() const { return contactShadows_; }
    // The first enabled environment, or nullptr for the defaults.
    const RenderEnvironment* environment() const { return environments_.empty() ? nullptr : environments_.front(); }
    // Enabled cameras by depth (ties: enable order).
    std::vector<Camera*> camerasInDrawOrder() const;
    // The same into `out`, whose storage is kept from frame to frame.
    void camerasInDrawOrder(std::vector<Camera*>& out) const;

    Scene& scene() const { return *scene_; }
    // Frames evaluated so far (visibility passes); 0 before the first.
    std::uint64_t evaluatedFrames() const { return evaluatedFrames_; }
    void countEvaluatedFrame() { ++evaluatedFrames_; }
    // Camera views of the latest frame evaluated on demand (headless runs).
    const std::vector<CameraView>& onDemandViews() const { return onDemandViews_; }
    std::vector<CameraView>& onDemandViews() { return onDemandViews_; }
    bool visibilityOnDemand() const { return onDemand_; }
    void setVisibilityOnDemand(bool on) { onDemand_ = on; }

    void componentDestroyed(Component& c) override;

private:
    Scene* scene_;
    std::vector<Renderer*> renderers_;
    std::vector<Renderer*> watched_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<RenderEnvironment*> environments_;
    std::vector<ContactShadow*> contactShadows_;
    std::uint64_t evaluatedFrames_ = 0;
    std::vector<CameraView> onDemandViews_;
    bool onDemand_ = false;
};

}  // namespace engine
