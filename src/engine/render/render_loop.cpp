/*
 * Connects drawing to the runtime's Draw hook: the full renderer builds a submission from the
 * scene and passes it to its backend, while the null installation only evaluates watched
 * visibility.
 */
#include "engine/render/render_loop.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/render/render_system.h"
#include "engine/render/screen.h"

namespace engine {

void NullRenderBackend::render(const FrameSubmission& frame) {
    ++frames_;
    // A camera with 3 opaque and 2 transparent entries adds 5.
    for (const auto& c : frame.cameras) drawCalls_ += c.opaque.size() + c.transparent.size();
}

void FrameRenderer::draw(Scene& scene) {
    builder_.build(scene.system<RenderSystem>(), screen::sizeF(), frame_);
    // A black window is puzzling; say why once, until a camera turns up again.
    if (frame_.cameras.empty() && !reportedNoCamera_) log::info("No enabled camera with a viewport: only widgets are drawn");
    reportedNoCamera_ = frame_.cameras.empty();
    backend_->render(frame_);
}

void installNullRenderer(Runtime& runtime) {
    Runtime* rt = &runtime;
    runtime.setDrawsPictures(false);
    runtime.addHook(Runtime::Hook::Draw, [rt] { evaluateWatchedVisibility(rt->scene().system<RenderSystem>(), screen::sizeF()); });
}

std::shared_ptr<FrameRenderer> installRenderer(Runtime& runtime, std::unique_ptr<RenderBackend> backend) {
    auto renderer = std::make_shared<FrameRenderer>(std::move(backend));
    Runtime* rt = &runtime;
    runtime.setDrawsPictures(true);
    // The lambda shares ownership, so the renderer survives the caller dropping the returned
    // pointer. The runtime is held by plain pointer, and its scene is fetched on each call.
    runtime.addHook(Runtime::Hook::Draw, [rt, renderer] { renderer->draw(rt->scene()); });
    return renderer;
}

}  // namespace engine
