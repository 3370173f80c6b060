#include "engine/render/gl/gl_warm_up.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/surface_textures.h"

namespace engine::gl {

namespace {
constexpr float kSize = 64.0f;  // pixels: the states matter, not the picture
}

WarmUpFrame::WarmUpFrame() {
    mesh_ = makeBoxMesh(glm::vec3(1.0f));
    surface_ = generateSurfaceTexture("asphalt", 16);
    image_ = makeSolidTexture(4, 4, 0xFFFFFFFFu);
    coverage_ = std::make_shared<Texture>();
    coverage_->format = Texture::Format::Alpha8;
    coverage_->width = coverage_->height = 4;
    coverage_->pixels.assign(16, 255);

    FrameSubmission& f = frame_;
    f.screen = glm::vec2(kSize);
    f.quality = quality::settings();
    f.sun = {true, glm::normalize(glm::vec3(0.3f, -1.0f, 0.4f)), glm::vec3(2.0f), true};
    f.environment.skyTop = glm::vec3(0.1f, 0.2f, 0.6f);
    f.environment.skyHorizon = glm::vec3(0.5f, 0.6f, 0.7f);
    f.environment.ground = glm::vec3(0.1f);
    f.environment.fogDensity = 0.002f;

    // Three boxes ahead of the camera: two alike (one instanced draw), one of each other look.
    auto instance = [&](const glm::vec3& at) {
        RenderInstance inst;
        inst.mesh = mesh_.get();
        inst.meshId = mesh_->id();
        inst.meshVersion = mesh_->version();
        inst.model = glm::translate(glm::mat4(1.0f), at);
        inst.bounds = Bounds(at, glm::vec3(1.0f));
        inst.seen = true;
        f.instances.push_back(inst);
        return static_cast<std::uint32_t>(f.instances.size() - 1);
    };
    auto draw = [&](std::uint32_t inst, const ResolvedMaterial& m) {
        f.draws.push_back({inst, mesh_->submesh(0), m});
        return static_cast<std::uint32_t>(f.draws.size() - 1);
    };
    ResolvedMaterial ground;
    ground.texture = surface_.get();
    ground.worldTiling = 3.0f;
    ground.markingLanes = 2;
    ground.markingScale = {8.0f, 20.0f};
    ResolvedMaterial paint;
    paint.clearCoat = 1.0f;
    paint.texture = image_.get();
    ResolvedMaterial glass;
    glass.baseColor = glm::vec4(0.1f, 0.1f, 0.1f, 0.5f);
    glass.transparent = true;

    // The last box carries a contact shadow and a local light: the single path with both.
    f.lights.push_back({LightType::Spot, {0, 2, 4}, {0, -1, 0}, glm::vec3(3.0f), 10.0f, 0.8f, 0.9f});
    f.contactShadows.push_back({{0, 1, 6}, {1, 0}, {1, 2}, 1.0f, 0.7f, Bounds({0, 0.5f, 6}, glm::vec3(4, 1, 4))});
    const std::uint32_t a = instance({-1.5f, 0, 5}), b = instance({1.5f, 0, 5}), c = instance({0, 0, 6}), d = instance({0, 0, 4});
    f.instances[c].lightCount = 1;
    f.instances[c].contactShadowCount = 1;

    CameraPass pass;
    pass.view.view = glm::lookAtLH(glm::vec3(0, 2, 0), glm::vec3(0, 0, 5), glm::vec3(0, 1, 0));
    pass.view.projection = glm::perspectiveLH_NO(glm::radians(60.0f), 1.0f, 0.3f, 100.0f);
    pass.view.viewProjection = pass.view.projection * pass.view.view;
    pass.view.viewport = Rect(0.0f, 0.0f, kSize, kSize);
    pass.view.position = glm::vec3(0, 2, 0);
    pass.clear = CameraClear::Sky;
    pass.opaque = {draw(a, ground), draw(b, ground), draw(c, paint)};
    pass.transparent = {draw(d, glass)};
    pass.shadow.enabled = f.quality.shadowMapSize > 0;
    pass.shadow.mapSize = f.quality.shadowMapSize;
    pass.shadow.filterRadius = f.quality.shadowFilterRadius;
    pass.shadow.lightViewProjection = glm::orthoLH_NO(-10.0f, 10.0f, -10.0f, 10.0f, -50.0f, 50.0f) *
                                      glm::lookAtLH(glm::vec3(0), f.sun.direction, glm::vec3(0, 0, 1));
    pass.shadow.casters = {0, 1, 2};

    // A tyre mark on the ground, a smoke puff and a glow.
    for (int i = 0; i < 4; ++i)
        f.ribbonVertices.push_back({glm::vec3(i % 2 ? 0.2f : -0.2f, 0.01f, 3.0f + (i / 2)), glm::vec4(0, 0, 0, 0.5f),
                                    glm::vec2(i % 2, i / 2)});
    f.ribbonIndices = {0, 1, 2, 1, 3, 2};
    f.ribbons.push_back({0, 6, nullptr, Bounds({0, 0, 3.5f}, glm::vec3(1)), 0});
    pass.ribbons = {0};
    pass.sprites.push_back({glm::vec3(0, 1, 4), 1.0f, glm::vec4(1, 1, 1, 0.5f), 0.0f});
    pass.sprites.push_back({glm::vec3(0.5f, 1, 4), 0.5f, glm::vec4(1, 0.6f, 0.2f, 1), 0.0f});
    pass.spriteBatches.push_back({0, 1, nullptr, false, 0.5f, true});
    pass.spriteBatches.push_back({1, 1, image_.get(), true, 0.5f, false});
    f.cameras.push_back(std::move(pass));

    // Widgets: a plain panel, an image and text coverage, one clipped.
    for (const Texture* t : {static_cast<const Texture*>(nullptr), static_cast<const Texture*>(image_.get()),
                             static_cast<const Texture*>(coverage_.get())}) {
        UiBatch batch;
        batch.texture = t;
        batch.firstVertex = static_cast<std::uint32_t>(f.ui.vertices.size());
        batch.vertexCount = 3;
        for (const glm::vec2 p : {glm::vec2(2, 2), glm::vec2(30, 2), glm::vec2(2, 30)})
            f.ui.vertices.push_back({p, p / kSize, glm::vec4(1)});
        if (t == image_.get()) batch.clip = Rect(0.0f, 0.0f, 20.0f, 20.0f);
        f.ui.batches.push_back(batch);
    }
}

}  // namespace engine::gl
