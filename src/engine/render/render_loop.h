#pragma once
// Connects drawing to a runtime's frame loop (its Draw stage, after the
// after-frame callbacks).
//
// installNullRenderer: headless runs. Only evaluates visibility from the camera
// frusta, and only for the renderers whose answer is wanted, so
// Renderer::isVisible() answers as it would with a window.
// installRenderer: builds the whole submission each frame and hands it to a
// backend. The runtime keeps the returned renderer alive as long as itself.

#include <memory>

#include "engine/render/frame_builder.h"
#include "engine/render/render_backend.h"

namespace engine {

class Runtime;
class Scene;

class FrameRenderer {
public:
    explicit FrameRenderer(std::unique_ptr<RenderBackend> backend) : backend_(std::move(backend)) {}
    // Builds and renders the scene's frame at the current screen size.
    void draw(Scene& scene);
    RenderBackend& backend() { return *backend_; }
    const FrameSubmission& lastFrame() const { return frame_; }

private:
    std::unique_ptr<RenderBackend> backend_;
    FrameBuilder builder_;
    FrameSubmission frame_;
    bool reportedNoCamera_ = false;
};

void installNullRenderer(Runtime& runtime);
std::shared_ptr<FrameRenderer> installRenderer(Runtime& runtime, std::unique_ptr<RenderBackend> backend);

}  // namespace engine
