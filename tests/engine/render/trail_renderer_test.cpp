// Trails: recording the path, ageing, emitting on and off, clearing; and what
// the frame builder makes of trails and particles (flat ribbons, sorted sprites,
// nothing for what no camera sees).

#include <gtest/gtest.h>

#include "engine/render/frame_builder.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Moves trails by hand and checks the points they record, then builds frames and checks the
// ribbons and sprites that come out. Trail time passes only through advance(), so ages and counts
// follow exactly from the dt values given. moveTo places the object before it advances, because a
// point is recorded where the object is at that moment. Points form pieces, and startsPiece marks
// where a ribbon begins: at the first point, after a gap or a clear, or at the oldest point left
// when earlier ones expire.
class Trails : public render_test::RenderScene {
protected:
    TrailRenderer* trail(float life = 1.0f) {
        SceneObject* o = scene.createObject("Mark");
        auto* t = o->addComponent<TrailRenderer>();
        t->time = life;
        t->minVertexDistance = 0.5f;
        return t;
    }
    void moveTo(TrailRenderer* t, float x, float dt = 0.1f) {
        t->transform().setPosition({x, 0, 0});
        t->advance(dt);
    }
};

TEST_F(Trails, RecordsPointsAtLeastTheMinimumDistanceApart) {
    TrailRenderer* t = trail(10.0f);
    // The distance counts from the last recorded point, not the last position. 0 is recorded, 0.2
    // and 0.4 are too close, 0.6 is recorded, 1.0 is only 0.4 further on, 1.15 is 0.55 further on
    // and is recorded, and so is 2.0: four points.
    for (float x : {0.0f, 0.2f, 0.4f, 0.6f, 1.0f, 1.15f, 2.0f}) moveTo(t, x);
    ASSERT_EQ(t->positionCount(), 4);
    EXPECT_FLOAT_EQ(t->points()[1].position.x, 0.6f);
    EXPECT_FLOAT_EQ(t->points()[2].position.x, 1.15f);
    ASSERT_TRUE(t->head());
    EXPECT_FLOAT_EQ(t->head()->x, 2.0f) << "the live end is where the object is";
}

TEST_F(Trails, PointsAgeAndExpireAfterTheTrailsTime) {
    TrailRenderer* t = trail(1.0f);
    // With a dt of 0 the first point starts at age 0 and then gains 0.5 and 0.4, which makes 0.9.
    // The second has 0.4, since a point does not age in the step that records it.
    moveTo(t, 0.0f, 0.0f);
    moveTo(t, 1.0f, 0.5f);
    moveTo(t, 2.0f, 0.4f);
    ASSERT_EQ(t->positionCount(), 3);
    EXPECT_FLOAT_EQ(t->points()[0].age, 0.9f);
    EXPECT_FLOAT_EQ(t->points()[1].age, 0.4f);
    // Standing still adds no point, but the ages go on: the first reaches 1.1 and is dropped, the
    // second reaches 0.6 and stays.
    moveTo(t, 2.0f, 0.2f);
    ASSERT_EQ(t->positionCount(), 2) << "the oldest point lived its second";
    EXPECT_FLOAT_EQ(t->points()[0].position.x, 1.0f);
    EXPECT_TRUE(t->points()[0].startsPiece) << "the ribbon now starts at the oldest point left";
}

TEST_F(Trails, NotEmittingRecordsNothingAndResumesAsANewPiece) {
    TrailRenderer* t = trail(5.0f);
    moveTo(t, 0.0f);
    moveTo(t, 1.0f);
    t->emitting = false;
    moveTo(t, 2.0f);
    moveTo(t, 3.0f);
    EXPECT_EQ(t->positionCount(), 2);
    EXPECT_FALSE(t->head());
    // Recorded at age 0, then aged by three steps of 0.1, two of them with emitting off.
    EXPECT_FLOAT_EQ(t->points()[0].age, 0.3f) << "points keep ageing while off";
    t->emitting = true;
    moveTo(t, 4.0f);
    moveTo(t, 5.0f);
    ASSERT_EQ(t->positionCount(), 4);
    EXPECT_TRUE(t->points()[2].startsPiece) << "no ribbon across the gap";
    EXPECT_FALSE(t->points()[3].startsPiece);
}

TEST_F(Trails, ClearErasesEveryPoint) {
    TrailRenderer* t = trail(5.0f);
    moveTo(t, 0.0f);
    moveTo(t, 1.0f);
    t->Clear();
    EXPECT_EQ(t->positionCount(), 0);
    moveTo(t, 8.0f);
    ASSERT_EQ(t->positionCount(), 1);
    EXPECT_TRUE(t->points()[0].startsPiece) << "not joined to where it was before the clear";
}

TEST_F(Trails, ZeroTimeKeepsNoPoints) {
    TrailRenderer* t = trail(0.0f);
    moveTo(t, 0.0f);
    // Both moves would record a point in a trail with a longer time, so it is the time of 0 that
    // leaves the list empty.
    moveTo(t, 1.0f);
    EXPECT_EQ(t->positionCount(), 0);
}

// ---- what gets drawn ----

class EffectDrawing : public Trails {
protected:
    // A new builder and an empty submission for each call, so nothing carries over from an earlier
    // frame. The scene must be set up before the call.
    FrameSubmission build() {
        FrameSubmission out;
        FrameBuilder builder;
        builder.build(system(), screenSize(), out);
        return out;
    }
};

TEST_F(EffectDrawing, ARibbonLiesFlatAcrossItsPathWithItsWidth) {
    camera({0, 10, -10}, glm::normalize(glm::vec3(0, -1, 1)));
    TrailRenderer* t = trail(10.0f);
    t->width = 0.4f;
    t->transform().setPosition({0, 0.05f, 0});
    t->advance(0.1f);
    t->transform().setPosition({0, 0.05f, 2});
    t->advance(0.1f);
    // No advance follows this move, so z = 4 exists only as the live end. Three places along the
    // path with two edge vertices each make 6 vertices, and the two stretches between them take
    // two triangles each, 12 indices.
    t->transform().setPosition({0, 0.05f, 4});
    const FrameSubmission f = build();
    ASSERT_EQ(f.ribbons.size(), 1u);
    ASSERT_EQ(f.ribbonVertices.size(), 6u) << "two recorded points and the live end";
    EXPECT_EQ(f.ribbonIndices.size(), 12u);
    for (const RibbonVertex& v : f.ribbonVertices) {
        EXPECT_FLOAT_EQ(v.position.y, 0.05f) << "facing up, not towards the camera";
        // The path runs along z, so a width of 0.4 puts the edges at x = -0.2 and x = 0.2.
        EXPECT_NEAR(std::abs(v.position.x), 0.2f, 1e-5f) << "across the path";
    }
    ASSERT_EQ(f.cameras.size(), 1u);
    EXPECT_EQ(f.cameras[0].ribbons.size(), 1u);
}

TEST_F(EffectDrawing, SpritesComeFarToNearAndOnlyForSystemsOnScreen) {
    camera({0, 0, 0});
    SceneObject* o = scene.createObject("Smoke");
    auto* ps = o->addComponent<ParticleSystem>();
    // Keeps the system from starting by itself, so the three particles placed below are the ones
    // that get sorted.
    ps->playOnAwake = false;
    // The order is mixed on purpose: neither emission order nor its reverse gives 20, 10, 5.
    for (float z : {5.0f, 20.0f, 10.0f}) {
        EmitParams p;
        p.position = glm::vec3(0, 0, z);
        ps->Emit(p, 1);
    }
    SceneObject* behind = scene.createObject("Behind");
    behind->transform().setPosition({0, 0, -50});
    auto* hidden = behind->addComponent<ParticleSystem>();
    hidden->playOnAwake = false;
    hidden->shape = ParticleShape::Box;
    // A box of no size starts the four particles at the object itself, 50 m behind the camera, so
    // none can land in view.
    hidden->boxSize = glm::vec3(0);
    hidden->Emit(4);

    const FrameSubmission f = build();
    ASSERT_EQ(f.cameras.size(), 1u);
    const CameraPass& pass = f.cameras[0];
    ASSERT_EQ(pass.spriteBatches.size(), 1u) << "the system behind the camera prepares nothing";
    ASSERT_EQ(pass.sprites.size(), 3u);
    EXPECT_FLOAT_EQ(pass.sprites[0].position.z, 20.0f);
    EXPECT_FLOAT_EQ(pass.sprites[1].position.z, 10.0f);
    EXPECT_FLOAT_EQ(pass.sprites[2].position.z, 5.0f);
    // Building a frame also stores the visibility answer on each system.
    EXPECT_TRUE(ps->isVisible());
    EXPECT_FALSE(hidden->isVisible());
}

}  // namespace
