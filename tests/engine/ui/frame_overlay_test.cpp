// The widgets reach the frame: the render library draws the overlay the ui
// library installs when its types are registered, and nothing without it.

#include <gtest/gtest.h>

#include "engine/render/frame_builder.h"
#include "engine/render/render_system.h"
#include "engine/ui/ui_renderer.h"
#include "engine/ui/ui_types.h"
#include "ui_scene.h"

namespace {

class FrameOverlay : public ui_test::UiScene {
protected:
    void TearDown() override {
        engine::registerUiTypes();  // leave the overlay installed, as every program has it
        UiScene::TearDown();
    }
    const engine::UiDrawList& buildFrame() {
        builder.build(scene.system<engine::RenderSystem>(), {800, 600}, frame);
        return frame.ui;
    }
    engine::FrameBuilder builder;
    engine::FrameSubmission frame;
};

TEST_F(FrameOverlay, TheFrameCarriesTheWidgetsOnlyWithTheUiInstalled) {
    engine::Canvas* c = canvas();
    image(c->object(), "Panel", {0, 0}, {200, 100});
    engine::UiDrawList direct;
    engine::buildUiDrawList(scene, {800, 600}, direct);
    ASSERT_FALSE(direct.vertices.empty());

    engine::setOverlayBuilder(nullptr);
    EXPECT_TRUE(buildFrame().vertices.empty()) << "render alone knows no widgets";

    engine::registerUiTypes();
    const engine::UiDrawList& drawn = buildFrame();
    ASSERT_EQ(drawn.vertices.size(), direct.vertices.size());
    EXPECT_EQ(drawn.vertices.front().position, direct.vertices.front().position);
    EXPECT_EQ(drawn.batches.size(), direct.batches.size());
}

}  // namespace
