#pragma once
// Small scenes for render tests: boxes with renderers and cameras, on a
// screen of a known size (restored afterwards).

#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/math/math.h"
#include "engine/mesh/mesh_filter.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/screen.h"

namespace render_test {

class RenderScene : public ::testing::Test {
protected:
    void SetUp() override { engine::screen::setSize({1000, 500}); }
    void TearDown() override { engine::screen::setSize(engine::screen::kHeadlessSize); }

    // A box of `size` metres with a renderer, alive at once.
    engine::MeshRenderer* box(const glm::vec3& position, float size = 1.0f, int layer = 0) {
        engine::SceneObject* o = scene.createObject("Box");
        o->transform().setPosition(position);
        o->setLayer(layer);
        o->addComponent<engine::MeshFilter>()->setSharedMesh(engine::makeBoxMesh(glm::vec3(size)));
        return o->addComponent<engine::MeshRenderer>();
    }
    // A camera at `position` looking along `forward`.
    engine::Camera* camera(const glm::vec3& position, const glm::vec3& forward = {0, 0, 1}) {
        engine::SceneObject* o = scene.createObject("Camera");
        o->transform().setPosition(position);
        o->transform().setRotation(engine::lookRotation(forward));
        return o->addComponent<engine::Camera>();
    }
    engine::RenderSystem& system() { return scene.system<engine::RenderSystem>(); }
    glm::vec2 screenSize() const { return engine::screen::sizeF(); }

    engine::Scene scene;
};

}  // namespace render_test
