// Bodies drawn between fixed steps: at 60 frames a second over 50 Hz steps an
// interpolated body moves in every drawn frame, every callback and the simulation
// see only simulated poses (so the steps are the same whatever is drawn and at
// any frame rate), and teleports are not smeared.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

using namespace engine;

namespace {

constexpr float kFrame60 = 1.0f / 60.0f;

// Records the pose of its object in every fixed step, where the frame callbacks
// are told it will be drawn, and where it is drawn; runs what the test asks at
// chosen moments.
class PoseRecorder : public Component {
    SANDBOX_COMPONENT(PoseRecorder)
public:
    std::vector<glm::vec3> framePositions, announcedPositions, drawnPositions, stepPositions;
    std::vector<glm::quat> stepRotations;
    std::function<void(int step)> atFixedStep;
    std::function<void(int frame)> atFrame;
    void onFixedStep() override {
        if (atFixedStep) atFixedStep(static_cast<int>(stepPositions.size()));
        stepPositions.push_back(transform().position());
        stepRotations.push_back(transform().rotation());
    }
    void onFrame() override {
        if (atFrame) atFrame(static_cast<int>(framePositions.size()));
        framePositions.push_back(transform().position());
        glm::vec3 p;
        glm::quat q;
        scene().system<PhysicsWorld>().drawnPose(*object().getComponent<RigidBody>(), p, q);
        announcedPositions.push_back(p);
    }
    void onDrawn() { drawnPositions.push_back(transform().position()); }
};

class Interpolation : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        registerPhysicsTypes();
        runtime = std::make_unique<Runtime>();
    }
    void TearDown() override {
        runtime.reset();
        Time::reset();
    }
    Scene& scene() { return runtime->scene(); }

    // A box gliding along +Z at `speed` with no gravity or drag, turning about Y.
    RigidBody* glider(RigidbodyInterpolation mode, float speed, SceneObject* parent = nullptr) {
        SceneObject* o = scene().createObject("Glider", parent);
        o->addComponent<BoxCollider>()->setSize({1, 1, 1});
        auto* rb = o->addComponent<RigidBody>();
        rb->setUseGravity(false);
        rb->setDrag(0.0f);
        rb->setAngularDrag(0.0f);
        rb->setInterpolation(mode);
        rb->setVelocity({0, 0, speed});
        rb->setAngularVelocity({0, 1.0f, 0});
        return rb;
    }
    PoseRecorder* recorder(RigidBody* rb) {
        auto* r = rb->object().addComponent<PoseRecorder>();
        runtime->addHook(Runtime::Hook::Draw, [r] { r->onDrawn(); });
        return r;
    }
    void frames(int n, float dt = kFrame60) {
        for (int i = 0; i < n; ++i) runtime->frame(dt);
    }

    std::unique_ptr<Runtime> runtime;
};

TEST_F(Interpolation, At60FramesOver50HzStepsTheDrawnBodyMovesEveryFrame) {
    struct Case {
        RigidbodyInterpolation mode;
        bool standsStillInSomeFrame;
    };
    // Without interpolation every sixth frame has no step: the fault being fixed.
    const Case cases[] = {{RigidbodyInterpolation::None, true},
                          {RigidbodyInterpolation::Interpolate, false},
                          {RigidbodyInterpolation::Extrapolate, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        SetUp();
        const float speed = 30.0f;
        PoseRecorder* rec = recorder(glider(c.mode, speed));
        frames(120);
        int still = 0;
        ASSERT_EQ(rec->drawnPositions.size(), 120u);
        for (std::size_t i = 12; i < rec->drawnPositions.size(); ++i) {
            // The frame callbacks are told exactly where it is drawn.
            EXPECT_EQ(rec->announcedPositions[i], rec->drawnPositions[i]) << "frame " << i;
            const float advance = rec->drawnPositions[i].z - rec->drawnPositions[i - 1].z;
            if (advance < 0.25f * speed * kFrame60) ++still;
            // Never more than one step's worth in one frame.
            EXPECT_LT(advance, speed * 0.02f + 1e-3f) << "frame " << i;
        }
        EXPECT_EQ(still > 0, c.standsStillInSomeFrame) << still << " frames stood still";
        if (c.mode == RigidbodyInterpolation::Interpolate) {
            // Drawn one step behind game time, along the true path.
            const float t = static_cast<float>(Time::exactTime());
            EXPECT_NEAR(rec->drawnPositions.back().z, speed * (t - 0.02f), 1e-2f);
        }
        TearDown();
    }
}

// The per-step poses of a small pile: a glider hitting a box on the ground, a body
// nested under the glider, all watched in the fixed steps, with a ray cast in every
// frame callback and while every frame is drawn.
struct PileRun {
    std::vector<glm::vec3> positions;
    std::vector<glm::quat> rotations;
    glm::vec3 finalPosition{0.0f};
};

TEST_F(Interpolation, SimulationIsTheSameWhateverTheBodiesDraw) {
    struct Case {
        RigidbodyInterpolation mode;
        float frameDt;
    };
    const Case cases[] = {{RigidbodyInterpolation::None, 0.02f},
                          {RigidbodyInterpolation::None, kFrame60},
                          {RigidbodyInterpolation::Interpolate, kFrame60},
                          {RigidbodyInterpolation::Extrapolate, kFrame60},
                          {RigidbodyInterpolation::Interpolate, 1.0f / 144.0f},
                          {RigidbodyInterpolation::Interpolate, 0.035f}};
    std::vector<PileRun> runs;
    for (const Case& c : cases) {
        SetUp();
        SceneObject* ground = scene().createObject("Ground");
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<BoxCollider>()->setSize({200, 1, 200});
        SceneObject* crate = scene().createObject("Crate");
        crate->transform().setPosition({0.3f, 0.5f, 6.0f});
        crate->addComponent<BoxCollider>()->setSize({1, 1, 1});
        crate->addComponent<RigidBody>()->setMass(2.0f);
        RigidBody* g = glider(c.mode, 12.0f);
        g->transform().setPosition({0, 0.6f, 0});
        g->setUseGravity(true);
        RigidBody* nested = glider(RigidbodyInterpolation::None, 0.0f, &g->object());
        nested->transform().setLocalPosition({0, 3, 0});
        PoseRecorder* a = recorder(g);
        PoseRecorder* b = recorder(nested);
        PoseRecorder* cr = recorder(&*crate->getComponent<RigidBody>());
        // A frame callback that queries the world (as the camera does) while the drawn poses are out.
        auto query = [this] {
            RaycastHit hit;
            scene().system<PhysicsWorld>().raycast({0, 10, 3}, {0, -1, 0}, hit, 20.0f);
        };
        a->atFrame = [query](int) { query(); };
        runtime->addHook(Runtime::Hook::Draw, query);
        // Whole steps only: 3 s of game time.
        while (runtime->fixedSteps() < 150) runtime->frame(c.frameDt);
        PileRun run;
        for (std::size_t i = 0; i < 150; ++i)
            for (PoseRecorder* r : {a, b, cr}) {
                run.positions.push_back(r->stepPositions.at(i));
                run.rotations.push_back(r->stepRotations.at(i));
            }
        run.finalPosition = cr->stepPositions.at(149);
        runs.push_back(run);
        TearDown();
    }
    // The crate was hit and pushed: the pile did something worth comparing.
    EXPECT_GT(runs[0].finalPosition.z, 6.5f);
    for (std::size_t k = 1; k < runs.size(); ++k) {
        SCOPED_TRACE(k);
        ASSERT_EQ(runs[k].positions.size(), runs[0].positions.size());
        // Bit for bit: the simulation must never take a drawn pose back in.
        EXPECT_EQ(std::memcmp(runs[k].positions.data(), runs[0].positions.data(), runs[0].positions.size() * sizeof(glm::vec3)), 0);
        EXPECT_EQ(std::memcmp(runs[k].rotations.data(), runs[0].rotations.data(), runs[0].rotations.size() * sizeof(glm::quat)), 0);
    }
}

TEST_F(Interpolation, OnlyTheDrawingSeesTheDrawnPose) {
    RigidBody* rb = glider(RigidbodyInterpolation::Interpolate, 20.0f);
    PoseRecorder* rec = recorder(rb);
    frames(7);
    runtime->frame(0.001f);  // no step in this frame
    // Frame callbacks and whoever reads after the frame get the simulated pose.
    const btVector3 origin = rb->bulletBody()->getWorldTransform().getOrigin();
    const glm::vec3 simulated{origin.x(), origin.y(), origin.z()};
    EXPECT_EQ(rb->transform().position(), simulated);
    EXPECT_EQ(rec->framePositions.back(), simulated);
    // The drawing gets the blend, up to a step behind.
    EXPECT_LT(rec->drawnPositions.back().z, simulated.z);
    EXPECT_GT(rec->drawnPositions.back().z, simulated.z - 20.0f * 0.02f - 1e-4f);
}

TEST_F(Interpolation, TeleportIsNeverSmearedAcrossTheJump) {
    struct Case {
        const char* where;
        bool inFixedStep;
    };
    for (const Case& c : {Case{"fixed step", true}, Case{"frame callback", false}}) {
        SCOPED_TRACE(c.where);
        SetUp();
        RigidBody* rb = glider(RigidbodyInterpolation::Interpolate, 20.0f);
        PoseRecorder* rec = recorder(rb);
        const glm::vec3 far{500.0f, 0.0f, 0.0f};
        int jumpFrame = -1;
        if (c.inFixedStep)
            rec->atFixedStep = [&](int step) {
                if (step == 30) {
                    rb->transform().setPosition(far);
                    jumpFrame = static_cast<int>(rec->framePositions.size());
                }
            };
        else
            rec->atFrame = [&](int frame) {
                if (frame == 36) {
                    rb->transform().setPosition(far);
                    jumpFrame = frame;
                }
            };
        frames(60);
        ASSERT_GE(jumpFrame, 0);
        ASSERT_EQ(rec->drawnPositions.size(), 60u);
        for (std::size_t i = 0; i < rec->drawnPositions.size(); ++i) {
            const float x = rec->drawnPositions[i].x;
            // Drawn either on the old track or at the new place, never in between.
            if (static_cast<int>(i) < jumpFrame) EXPECT_NEAR(x, 0.0f, 1e-3f) << "frame " << i;
            else EXPECT_NEAR(x, far.x, 1e-3f) << "frame " << i;
        }
        TearDown();
    }
}

}  // namespace
