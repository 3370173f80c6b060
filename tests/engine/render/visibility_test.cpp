// "Visible" answers: inside the view of at least one enabled camera in the
// latest evaluated frame, the same with and without a window.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/render/frame_builder.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_loop.h"
#include "engine/render/visibility.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Places boxes and particle systems around cameras and checks what isVisible() answers after a
// pass. Three calls produce those answers: evaluateVisibility, evaluateWatchedVisibility, which
// serves renderers that are being watched, and FrameBuilder::build, which prepares a frame as
// well; the tests require them to agree. An answer belongs to the latest pass, so moving a box or
// changing a camera has no effect until the next one, apart from a few exceptions with tests of
// their own. The usual order is therefore to change the scene, run a pass, then ask.
class RenderVisibility : public render_test::RenderScene {};

// One box in front of the fixed camera: where its centre is, the length of its edges, and whether
// it should be seen. The name is printed when a case fails.
struct PlacementCase {
    const char* name;
    glm::vec3 position;
    float size;
    bool visible;
};

// Camera at the origin looking along +Z, 60 degrees vertical, 2:1 screen
// (about 49 degrees either side horizontally), clip planes 0.3 .. 1000 m.
TEST_F(RenderVisibility, BoxesAgainstOneCameraFrustum) {
    const PlacementCase cases[] = {
        {"straight ahead", {0, 0, 10}, 1, true},
        {"behind", {0, 0, -10}, 1, false},
        {"far to the left", {-100, 0, 10}, 1, false},
        {"above the view", {0, 40, 10}, 1, false},
        {"beyond the far plane", {0, 0, 1010}, 1, false},
        {"straddling the left edge", {-11.5f, 0, 10}, 1, true},
        {"around the camera", {0, 0, 0}, 4, true},
        {"between the camera and the near plane", {0, 0, 0.1f}, 0.2f, false},
    };
    // At a depth of 10 the view reaches 10 * 2 * tan(30°), about 11.55, to each side, so the box
    // from -12 to -11 straddles the left edge. The one at 0.1 ends at 0.2, short of the near plane
    // at 0.3, and the one at 1010 begins at 1009.5, past the far plane.
    camera({0, 0, 0});
    for (const auto& c : cases) {
        MeshRenderer* r = box(c.position, c.size);
        evaluateVisibility(system(), screenSize());
        EXPECT_EQ(r->isVisible(), c.visible) << c.name;
        // Takes the box out of the scene's view before the next case adds its own.
        r->object().setActive(false);
    }
}

TEST_F(RenderVisibility, FalseUntilTheFirstEvaluation) {
    camera({0, 0, 0});
    MeshRenderer* r = box({0, 0, 10});
    // The box is well in view, but no pass has run yet that could supply an answer.
    EXPECT_FALSE(r->isVisible());
    evaluateVisibility(system(), screenSize());
    EXPECT_TRUE(r->isVisible());
}

TEST_F(RenderVisibility, DisabledCameraSeesNothing) {
    Camera* cam = camera({0, 0, 0});
    MeshRenderer* r = box({0, 0, 10});
    evaluateVisibility(system(), screenSize());
    // Shows that the camera does see the box, so the false answers below come from switching it
    // off.
    ASSERT_TRUE(r->isVisible());
    cam->setEnabled(false);
    evaluateVisibility(system(), screenSize());
    EXPECT_FALSE(r->isVisible());
    // The component is switched on again while its object is off, so the object's state alone has
    // to stop the camera.
    cam->object().setActive(false);
    cam->setEnabled(true);
    evaluateVisibility(system(), screenSize());
    EXPECT_FALSE(r->isVisible()) << "a camera on an inactive object is off too";
}

TEST_F(RenderVisibility, AnyOfSeveralCamerasMakesItVisible) {
    camera({0, 0, 0}, {0, 0, 1});
    camera({0, 0, 0}, {0, 0, -1});
    MeshRenderer* ahead = box({0, 0, 10});
    MeshRenderer* behind = box({0, 0, -10});
    // At right angles to both view directions, while each view reaches only about 49 degrees to
    // either side, so this box falls between the two.
    MeshRenderer* aside = box({50, 0, 0});
    evaluateVisibility(system(), screenSize());
    EXPECT_TRUE(ahead->isVisible());
    EXPECT_TRUE(behind->isVisible());
    EXPECT_FALSE(aside->isVisible());
}

TEST_F(RenderVisibility, ViewportShapeDecidesTheHorizontalView) {
    // 58 degrees to the right: outside a 2:1 view (49 degrees), inside the
    // 4:1 view of a half-height split-screen viewport (67 degrees).
    const float x = 10.0f * std::tan(58.0f * kDeg2Rad);
    Camera* cam = camera({0, 0, 0});
    MeshRenderer* r = box({x, 0, 10}, 0.2f);
    evaluateVisibility(system(), screenSize());
    EXPECT_FALSE(r->isVisible());
    // Half the height at full width makes a viewport of 1000 x 250 on the 1000 x 500 screen. The
    // vertical angle stays the same, so at a depth of 10 the half width grows from about 11.5 to
    // 23.1 and takes in the box at x = 16.
    cam->viewport = Rect(0.0f, 0.5f, 1.0f, 0.5f);
    evaluateVisibility(system(), screenSize());
    EXPECT_TRUE(r->isVisible());
}

TEST_F(RenderVisibility, EmptyOrOffScreenViewportSeesNothing) {
    Camera* cam = camera({0, 0, 0});
    MeshRenderer* r = box({0, 0, 10});
    // No width, a negative height, and a start half a screen width past the right edge: viewports
    // are fractions of the screen, and none of these covers a part of it.
    for (const Rect& rect : {Rect(0, 0, 0, 1), Rect(0, 0, 1, -0.5f), Rect(1.5f, 0, 1, 1)}) {
        cam->viewport = rect;
        evaluateVisibility(system(), screenSize());
        EXPECT_FALSE(r->isVisible()) << rect.min.x << " " << rect.size.x << " " << rect.size.y;
    }
}

TEST_F(RenderVisibility, CullingMaskHidesOtherLayers) {
    Camera* cam = camera({0, 0, 0});
    cam->layers = LayerMask::of(0);
    // Both boxes have the same place and size, so the layer is the one thing that can separate
    // them.
    MeshRenderer* onZero = box({0, 0, 10}, 1, 0);
    MeshRenderer* onFive = box({0, 0, 10}, 1, 5);
    evaluateVisibility(system(), screenSize());
    EXPECT_TRUE(onZero->isVisible());
    EXPECT_FALSE(onFive->isVisible());
}

TEST_F(RenderVisibility, SwitchedOffRendererIsNotVisible) {
    camera({0, 0, 0});
    MeshRenderer* r = box({0, 0, 10});
    evaluateVisibility(system(), screenSize());
    ASSERT_TRUE(r->isVisible());
    r->setEnabled(false);
    EXPECT_FALSE(r->isVisible()) << "at once, not only from the next evaluation";
    evaluateVisibility(system(), screenSize());
    EXPECT_FALSE(r->isVisible());
}

TEST_F(RenderVisibility, RendererWithoutMeshIsNeverVisible) {
    camera({0, 0, 0});
    SceneObject* o = scene.createObject("Bare");
    o->transform().setPosition({0, 0, 10});
    // It stands where other tests see a box; what it lacks is the mesh filter.
    auto* r = o->addComponent<MeshRenderer>();
    evaluateVisibility(system(), screenSize());
    EXPECT_FALSE(r->isVisible());
}

TEST_F(RenderVisibility, WindowBuilderAndNullPassAgree) {
    camera({0, 1, -5}, {0.3f, -0.1f, 1});
    Camera* second = camera({20, 5, 0}, {-1, 0, 0});
    // The second camera differs from the first in place, direction and viewport, so the comparison
    // covers more than one full-screen view.
    second->viewport = Rect(0.5f, 0.0f, 0.5f, 0.5f);
    std::vector<MeshRenderer*> boxes;
    // Spreads 60 boxes round a circle of radius 30, at heights between -4 and 4 and with edges of
    // 0.5, 1.5 or 2.5 m. The angles are computed, not random, so each run tests the same scene.
    for (int i = 0; i < 60; ++i) {
        const float a = static_cast<float>(i) * 0.7f;
        boxes.push_back(box({std::sin(a) * 30.0f, std::cos(a * 1.3f) * 4.0f, std::cos(a) * 30.0f}, 0.5f + static_cast<float>(i % 3)));
    }
    evaluateVisibility(system(), screenSize());
    std::vector<bool> nullPass;
    for (auto* b : boxes) nullPass.push_back(b->isVisible());
    // Turns each stored answer round before the second pass. Otherwise a box that the builder left
    // alone would still hold the first pass's answer and the comparison would pass for it.
    for (auto* b : boxes) b->setVisible(!b->isVisible());
    FrameBuilder builder;
    FrameSubmission frame;
    builder.build(system(), screenSize(), frame);
    int seen = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->isVisible(), nullPass[i]) << "box " << i;
        seen += nullPass[i] ? 1 : 0;
    }
    // Two passes that see nothing, or see everything, would agree as well, so at least one box
    // must be in view and one out of it.
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, static_cast<int>(boxes.size()));
}

TEST_F(RenderVisibility, WatchedPassAgreesWithTheFullPass) {
    camera({0, 1, -5}, {0.3f, -0.1f, 1});
    std::vector<MeshRenderer*> boxes;
    for (int i = 0; i < 40; ++i) {
        const float a = static_cast<float>(i) * 0.9f;
        boxes.push_back(box({std::sin(a) * 25.0f, std::cos(a * 1.7f) * 3.0f, std::cos(a) * 25.0f}, 0.5f + static_cast<float>(i % 2)));
        // The odd boxes are watched from the start. The even ones join through the questions asked
        // below, because isVisible() itself starts the watching.
        if (i % 2) boxes.back()->watchVisibility();
    }
    evaluateVisibility(system(), screenSize());
    std::vector<bool> full;
    for (auto* b : boxes) full.push_back(b->isVisible());
    // Inverts the answers for the same reason as in the test above: a box that the watched pass
    // skips must show up as a mismatch.
    for (auto* b : boxes) b->setVisible(!b->isVisible());
    evaluateWatchedVisibility(system(), screenSize());
    int seen = 0;
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i]->isVisible(), full[i]) << "box " << i;
        seen += full[i] ? 1 : 0;
    }
    EXPECT_GT(seen, 0);
    EXPECT_LT(seen, static_cast<int>(boxes.size()));
}

TEST_F(RenderVisibility, OnDemandFirstAnswerComesFromWhereTheRendererIsNow) {
    camera({0, 0, 0});
    MeshRenderer* watched = box({0, 0, -10});
    watched->watchVisibility();
    MeshRenderer* asked = box({0, 0, -10});
    // Both boxes are behind the camera during this pass, but it stores an answer for the watched
    // one alone. That is why they differ after the same move into view. Reading
    // visibilityWatched() does not start the watching, while isVisible() does.
    evaluateWatchedVisibility(system(), screenSize());
    EXPECT_FALSE(asked->visibilityWatched()) << "nobody asked, so the pass left it alone";
    watched->transform().setPosition({0, 0, 10});
    asked->transform().setPosition({0, 0, 10});
    EXPECT_FALSE(watched->isVisible()) << "a watched answer belongs to the last evaluated frame";
    EXPECT_TRUE(asked->isVisible()) << "first asked after the pass: seen by that frame's camera where it is now";
    EXPECT_TRUE(asked->visibilityWatched());
    asked->transform().setPosition({0, 0, -10});
    EXPECT_TRUE(asked->isVisible()) << "from then on it follows the evaluated frames";
    // The next pass finds the two boxes in opposite places, so both answers turn round.
    evaluateWatchedVisibility(system(), screenSize());
    EXPECT_FALSE(asked->isVisible());
    EXPECT_TRUE(watched->isVisible());
}

TEST(RenderVisibilityHeadless, NullRendererEvaluatesInTheDrawStage) {
    // Time is shared by the whole process, so it is reset before this runtime starts.
    Time::reset();
    Runtime runtime;
    // Has to be in place before the first frame: it makes frame() evaluate visibility without a
    // window, and the test calls no pass itself.
    installNullRenderer(runtime);
    SceneObject* cam = runtime.scene().createObject("Camera");
    cam->addComponent<Camera>();
    SceneObject* o = runtime.scene().createObject("Box");
    o->transform().setPosition({0, 0, 10});
    o->addComponent<MeshFilter>()->setSharedMesh(makeBoxMesh(glm::vec3(1.0f)));
    auto* r = o->addComponent<MeshRenderer>();
    EXPECT_FALSE(r->isVisible());
    runtime.frame(Time::fixedDeltaTime());
    EXPECT_TRUE(r->isVisible());
    o->transform().setPosition({0, 0, -10});
    EXPECT_TRUE(r->isVisible()) << "the answer belongs to the last drawn frame";
    runtime.frame(Time::fixedDeltaTime());
    EXPECT_FALSE(r->isVisible());
}

// The headless pass keeps a list of the watched renderers: one switched off and
// on again, or watched while off, must still be in it.
TEST_F(RenderVisibility, WatchedRenderersSwitchedOnLaterAreEvaluated) {
    struct Case {
        const char* what;
        bool watchWhileOff;
    } cases[] = {{"watched, then switched off and on", false}, {"watched while switched off", true}};
    camera({0, 0, 0});
    for (const Case& c : cases) {
        MeshRenderer* r = box({0, 0, 10});
        if (!c.watchWhileOff) r->watchVisibility();
        // In the second case this pass runs before the renderer is watched, so the watching has to
        // begin while it is off.
        evaluateWatchedVisibility(system(), screenSize());
        r->setEnabled(false);
        if (c.watchWhileOff) r->watchVisibility();
        r->setEnabled(true);
        evaluateWatchedVisibility(system(), screenSize());
        r->object().transform().setPosition({0, 0, -10});  // out of view after the pass
        // A renderer missing from the list would be answered on the spot from z = -10, which gives
        // false. True can only come from the pass, which ran while the box was at z = 10.
        EXPECT_TRUE(r->isVisible()) << c.what << ": the answer of the pass";
        r->object().setActive(false);
    }
}

// An idle particle system wants no answer from the headless pass; asked later,
// it is answered from where it is then. One that plays keeps the pass's answer.
TEST_F(RenderVisibility, IdleParticleSystemsAreAnsweredWhenAsked) {
    struct Case {
        const char* what;
        bool playing;
        bool visible;  // after moving out of view between the pass and the question
    } cases[] = {{"idle", false, false}, {"playing", true, true}};
    camera({0, 0, 0});
    for (const Case& c : cases) {
        SceneObject* o = scene.createObject("Smoke");
        o->transform().setPosition({0, 0, 10});
        auto* ps = o->addComponent<ParticleSystem>();
        ps->playOnAwake = false;
        // With a rate of 0 the playing system emits nothing over time, so the two cases differ
        // only in whether the system plays.
        ps->rateOverTime = 0.0f;
        if (c.playing) ps->Play();
        // Both systems are watched, so it is being idle, not being unwatched, that leaves the
        // first without an answer from the pass.
        ps->watchVisibility();
        evaluateWatchedVisibility(system(), screenSize());
        o->transform().setPosition({0, 0, -10});
        // The idle system is judged at z = -10, where it is now, and gives false; the playing one
        // keeps the true it got at z = 10.
        EXPECT_EQ(ps->isVisible(), c.visible) << c.what;
        evaluateWatchedVisibility(system(), screenSize());
        EXPECT_FALSE(ps->isVisible()) << c.what << ": out of view at the next pass";
        o->setActive(false);
    }
}

}  // namespace
