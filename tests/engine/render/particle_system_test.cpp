// Particle systems: ageing, emission with per-particle overrides, playing a
// tree of systems, bursts, the quality budget, off-screen updates and data files.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "engine/render/quality.h"
#include "engine/render/render_types.h"
#include "engine/render/trail_renderer.h"
#include "engine/render/visibility.h"
#include "render_scene.h"

using namespace engine;

namespace {

// Drives particle systems by hand with fixed steps, so that counts, positions and colours can be
// worked out in advance. Most tests take a silent system from makeSystem, set the few fields they
// are about, then call Emit or Play followed by simulate and inspect the live particles. The
// quality level is shared between tests, so the fixture sets it before each one and puts it back
// afterwards. A second fixture writes a scene file to a temporary folder and checks the fields
// after loading and after cloning.
class Particles : public render_test::RenderScene {
protected:
    void SetUp() override {
        RenderScene::SetUp();
        savedLevel = quality::level();
        quality::setLevel(3);  // High
    }
    void TearDown() override {
        // Tests may change the level themselves, as the budget test does, so it is restored here
        // and not in the tests. The base fixture is torn down last, the reverse of SetUp.
        quality::setLevel(savedLevel);
        RenderScene::TearDown();
    }
    // A system that does nothing by itself: no emission, no automatic play.
    ParticleSystem* makeSystem(const char* name = "Smoke", SceneObject* parent = nullptr) {
        SceneObject* o = scene.createObject(name, parent);
        auto* ps = o->addComponent<ParticleSystem>();
        // Fields are set right after the component is added, before any scene start runs, so
        // turning off playOnAwake here is early enough. With no speed either, particles stay where
        // they are born unless a test moves them.
        ps->playOnAwake = false;
        ps->rateOverTime = 0.0f;
        ps->startLifetime = 1.0f;
        ps->startSpeed = 0.0f;
        return ps;
    }
    int savedLevel = 3;
};

TEST_F(Particles, ParticlesAgeAndDieAtTheirLifetime) {
    ParticleSystem* ps = makeSystem();
    ps->startLifetime = 1.0f;
    ps->Emit(5);
    ASSERT_EQ(ps->particleCount(), 5);
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 5);
    for (const Particle& p : ps->particles()) EXPECT_FLOAT_EQ(p.age, 0.5f);
    // The age is now 0.99 of a lifetime of 1, and the next step takes it to 1.01. Both sides are
    // kept 0.01 away from the limit so that float rounding cannot decide the result.
    ps->simulate(0.49f);
    EXPECT_EQ(ps->particleCount(), 5) << "still alive just before the lifetime";
    ps->simulate(0.02f);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, LifetimeVariationStaysWithinItsRange) {
    ParticleSystem* ps = makeSystem();
    ps->startLifetime = 2.0f;
    // The variation shortens the lifetime by up to its share: 2.0 with 0.5 gives 1.0 to 2.0, never
    // more than startLifetime.
    ps->lifetimeVariation = 0.5f;
    ps->Emit(200);
    float shortest = 10.0f, longest = 0.0f;
    for (const Particle& p : ps->particles()) {
        shortest = std::min(shortest, p.lifetime);
        longest = std::max(longest, p.lifetime);
    }
    EXPECT_GE(shortest, 1.0f);
    EXPECT_LE(longest, 2.0f);
    // Guards against a variation that is ignored or barely used. With an even spread, the chance
    // that 200 draws all miss the lowest fifth of the range is 0.8 to the power 200, practically
    // nil.
    EXPECT_LT(shortest, 1.2f) << "the spread is used";
    EXPECT_GT(longest, 1.8f);
}

TEST_F(Particles, MovementFollowsVelocityGravityAndDrag) {
    ParticleSystem* ps = makeSystem();
    ps->gravityModifier = 1.0f;
    EmitParams params;
    params.position = glm::vec3(0, 10, 0);
    params.velocity = glm::vec3(2, 0, 0);
    ps->Emit(params, 1);
    ps->simulate(0.5f);
    const Particle& p = ps->particles().front();
    EXPECT_NEAR(p.velocity.y, -9.81f * 0.5f, 1e-4f);
    EXPECT_NEAR(p.position.x, 1.0f, 1e-4f);
    // Only the direction is checked: how far a particle falls in one large step depends on whether
    // velocity or position is updated first.
    EXPECT_LT(p.position.y, 10.0f);

    ParticleSystem* slowed = makeSystem("Dust");
    slowed->drag = 1.0f;
    slowed->Emit(params, 1);
    slowed->simulate(0.5f);
    // Drag is taken off linearly per step: 2 * (1 - 1.0 * 0.5) = 1.0. An exponential falloff would
    // leave about 1.21 and fail the tolerance.
    EXPECT_NEAR(slowed->particles().front().velocity.x, 1.0f, 1e-4f) << "half the speed lost in half a second";
}

TEST_F(Particles, EmitTakesEachOverrideAndTheSystemsValuesForTheRest) {
    ParticleSystem* ps = makeSystem();
    ps->startSize = 0.7f;
    ps->startLifetime = 3.0f;
    ps->startColor = Color(0.2f, 0.3f, 0.4f, 0.5f);
    ps->transform().setPosition({5, 0, 0});
    ps->shape = ParticleShape::Point;

    EmitParams all;
    // Given in world space and taken as it is: the emitter stands at x = 5, yet these particles
    // must be at x = 1.
    all.position = glm::vec3(1, 2, 3);
    all.velocity = glm::vec3(0, 4, 0);
    all.startSize = 2.5f;
    all.startLifetime = 0.25f;
    all.startColor = Color::red();
    ps->Emit(all, 3);
    EmitParams sizeOnly;
    sizeOnly.startSize = 1.5f;
    ps->Emit(sizeOnly, 2);
    ps->Emit(1);

    ASSERT_EQ(ps->particleCount(), 6);
    // The indices rely on birth order: 0 to 2 have every override, 3 and 4 only the size, and 5
    // none.
    const auto& list = ps->particles();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list[i].position, glm::vec3(1, 2, 3));
        EXPECT_EQ(list[i].velocity, glm::vec3(0, 4, 0));
        EXPECT_FLOAT_EQ(list[i].startSize, 2.5f);
        EXPECT_FLOAT_EQ(list[i].lifetime, 0.25f);
        EXPECT_EQ(list[i].startColor, Color::red());
    }
    for (int i = 3; i < 6; ++i) {
        EXPECT_EQ(list[i].position, glm::vec3(5, 0, 0)) << "born at the emitter (world space)";
        EXPECT_FLOAT_EQ(list[i].lifetime, 3.0f);
        EXPECT_EQ(list[i].startColor, ps->startColor);
    }
    EXPECT_FLOAT_EQ(list[3].startSize, 1.5f);
    EXPECT_FLOAT_EQ(list[5].startSize, 0.7f);
}

TEST_F(Particles, ParticlesThatCouldNeverBeSeenAreNotBorn) {
    ParticleSystem* ps = makeSystem();
    // NaN needs its own case because every ordered comparison with it is false: a test such as
    // life <= 0 would let it through, and an age would never count as past it.
    const float lifetimes[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    for (float life : lifetimes) {
        EmitParams p;
        p.startLifetime = life;
        ps->Emit(p, 4);
    }
    ps->Emit(-3);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, RateOverTimeEmitsWhilePlaying) {
    ParticleSystem* ps = makeSystem();
    ps->rateOverTime = 8.0f;
    ps->startLifetime = 10.0f;
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 0) << "nothing while not playing";
    ps->Play();
    // Eight steps of 0.125 s at 8 per second give one particle each. The step is an exact binary
    // fraction, so no rounding can shift a birth into the next step.
    for (int i = 0; i < 8; ++i) ps->simulate(0.125f);
    EXPECT_EQ(ps->particleCount(), 8);
    ps->Stop();
    EXPECT_FALSE(ps->isPlaying());
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particleCount(), 8) << "stopping ends emission, the particles live on";
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

// A stopped, empty system still follows its emitter when its particles inherit
// the emitter's velocity: particles emitted by hand then fly with it.
TEST_F(Particles, StoppedSystemsHandTheirEmitterVelocityToEmittedParticles) {
    struct Case {
        float inherit;
        float expectedX;  // velocity of a particle emitted after the emitter moved 1 m in 0.5 s
    } cases[] = {{0.0f, 0.0f}, {1.0f, 2.0f}, {0.5f, 1.0f}};
    for (const Case& c : cases) {
        ParticleSystem* ps = makeSystem();
        ps->simulationSpace = ParticleSpace::World;
        ps->shape = ParticleShape::Point;
        ps->inheritVelocity = c.inherit;
        // This first step lets the system note where its emitter stands. The move that follows is
        // then measured over the second step: 1 m in 0.5 s is 2 m/s, and an inherit of 0.5 passes
        // on 1 m/s.
        ps->simulate(0.5f);
        ps->object().transform().setPosition({1, 0, 0});
        ps->simulate(0.5f);
        ps->Emit(1);
        ASSERT_EQ(ps->particleCount(), 1);
        EXPECT_FLOAT_EQ(ps->particles().front().velocity.x, c.expectedX) << "inherit " << c.inherit;
        ps->object().setActive(false);
    }
}

TEST_F(Particles, RateOverDistanceFollowsTheEmitter) {
    ParticleSystem* ps = makeSystem();
    ps->rateOverDistance = 2.0f;
    ps->startLifetime = 10.0f;
    ps->Play();
    // A step before any movement fixes the starting point. The five moves of 1 m that follow give
    // 5 * 2 = 10 particles.
    ps->simulate(0.1f);
    for (int i = 1; i <= 5; ++i) {
        ps->transform().setPosition({static_cast<float>(i), 0, 0});
        ps->simulate(0.1f);
    }
    EXPECT_EQ(ps->particleCount(), 10);
}

TEST_F(Particles, BurstsFireAtPlayAndAtTheirTime) {
    ParticleSystem* ps = makeSystem();
    ps->startLifetime = 100.0f;
    ps->startSpeed = 0.0f;
    ps->shape = ParticleShape::Box;
    // A box without extent puts each particle exactly at the emitter, so positions can be compared
    // without a tolerance. The long lifetime keeps old particles alive, which makes every count
    // below a running total.
    ps->boxSize = glm::vec3(0);
    ps->duration = 1.0f;
    ps->looping = true;
    // Each entry is time, count, number of repeats and interval. The second one fires 3 particles
    // at 0.5 and 3 more at 0.75 of each cycle.
    ps->bursts = {{0.0f, 5, 1, 0.1f}, {0.5f, 3, 2, 0.25f}};
    ps->Play();
    ps->transform().setPosition({4, 0, 0});
    // Played again after the move but before any step: the burst at 0 must come out once, at x =
    // 4, and not a second time at the origin.
    ps->Play();
    ps->simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 5) << "the burst at time 0 fires once";
    for (const Particle& p : ps->particles()) EXPECT_EQ(p.position, glm::vec3(4, 0, 0)) << "from where the system was last played";
    ps->Play();
    ps->simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 5) << "playing again while playing does not restart";
    ps->simulate(0.2f);  // 0.6: first repeat of the second burst
    EXPECT_EQ(ps->particleCount(), 8);
    ps->simulate(0.2f);  // 0.8: second repeat at 0.75
    EXPECT_EQ(ps->particleCount(), 11);
    ps->simulate(0.3f);  // 1.1: a new cycle fires the burst at 0 again
    EXPECT_EQ(ps->particleCount(), 16);
    // Goes from 1.1 to 3.1: 6 from the rest of the second cycle, 5 at 2.0, 6 during the third
    // cycle and 5 at 3.0, which makes 22 on top of 16.
    ps->simulate(2.0f);  // a step over whole cycles fires each cycle's bursts
    EXPECT_EQ(ps->particleCount(), 16 + 6 + 5 + 5 + 6);
}

TEST_F(Particles, AOneShotStopsAfterItsDurationAndItsLastParticle) {
    ParticleSystem* ps = makeSystem();
    ps->looping = false;
    ps->duration = 0.5f;
    ps->startLifetime = 1.0f;
    ps->rateOverTime = 10.0f;
    ps->Play();
    // At 10 per second each step is owed 2.5 particles. Two are born now and the half is carried
    // over, so the second step gives three and the total is 5.
    ps->simulate(0.25f);
    ps->simulate(0.25f);
    EXPECT_FALSE(ps->isEmitting());
    EXPECT_TRUE(ps->isPlaying()) << "still playing while its particles live";
    const int count = ps->particleCount();
    EXPECT_EQ(count, 5);
    ps->simulate(0.8f);
    // The two from the first step are at least 0.25 + 0.8 = 1.05 s old and past their lifetime of
    // 1; the three from the second step are still alive.
    EXPECT_EQ(ps->particleCount(), count - 2) << "the first ones died, no new ones after the duration";
    ps->simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->isPlaying());
    ps->Play();
    EXPECT_TRUE(ps->isEmitting()) << "a finished one-shot plays again";
}

TEST_F(Particles, PlayStopAndClearReachTheChildSystems) {
    ParticleSystem* root = makeSystem("Sparks");
    ParticleSystem* child = makeSystem("Smoke", &root->object());
    ParticleSystem* grandchild = makeSystem("Debris", &child->object());
    for (ParticleSystem* ps : {root, child, grandchild}) ps->bursts = {{0.0f, 2, 1, 0.1f}};

    root->Play(false);
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    // The root is already playing, yet the call must still reach its children. It must not restart
    // the root either, or the root's burst would give 4 particles and not 2.
    root->Play();
    for (ParticleSystem* ps : {root, child, grandchild}) ps->simulate(0.01f);
    for (ParticleSystem* ps : {root, child, grandchild}) {
        EXPECT_TRUE(ps->isPlaying()) << ps->object().name();
        EXPECT_EQ(ps->particleCount(), 2) << ps->object().name() << ": one burst each, none repeated";
    }
    // Stop goes down the tree and not up: the grandchild stops with the child, while the root
    // plays on.
    child->Stop();
    EXPECT_TRUE(root->isPlaying());
    EXPECT_FALSE(child->isPlaying());
    EXPECT_FALSE(grandchild->isPlaying());
    root->Clear(false);
    EXPECT_EQ(root->particleCount(), 0);
    EXPECT_EQ(child->particleCount(), 2);
    root->Clear();
    EXPECT_EQ(grandchild->particleCount(), 0);
}

TEST_F(Particles, PlayOnAwakeStartsAtTheFirstFrame) {
    SceneObject* o = scene.createObject("Exhaust");
    // Added directly and not through makeSystem, because this test needs playOnAwake left at its
    // default.
    auto* ps = o->addComponent<ParticleSystem>();
    ps->bursts = {{0.0f, 4, 1, 0.1f}};
    EXPECT_FALSE(ps->isPlaying());
    scene.runStarts();
    EXPECT_TRUE(ps->isPlaying());
    Time::reset();
    // Sets the frame's step that the system uses when runAfterFrame updates it; here nobody calls
    // simulate by hand. The burst at time 0 fires within that step.
    Time::beginFrame(0.02f);
    scene.runAfterFrame();
    EXPECT_EQ(ps->particleCount(), 4);
}

TEST_F(Particles, TheQualityBudgetCapsLiveParticles) {
    ParticleSystem* ps = makeSystem();
    // Both this limit and the 50000 requested below are meant to lie above the budget, so that the
    // budget alone decides the count.
    ps->maxParticles = 100000;
    for (int level : {1, 3}) {
        quality::setLevel(level);
        ps->Clear();
        ps->Emit(50000);
        EXPECT_EQ(ps->particleCount(), quality::settingsFor(level).particleBudget) << quality::names()[level];
    }
    EXPECT_GT(quality::settingsFor(3).particleBudget, quality::settingsFor(1).particleBudget);

    ps->Clear();
    ps->maxParticles = 30;
    ps->startLifetime = 0.3f;
    ps->Emit(100);
    EXPECT_EQ(ps->particleCount(), 30) << "the system's own limit when it is lower";
    ps->rateOverTime = 1000.0f;
    ps->Play();
    // The rate asks for 1000 * 0.2 = 200 more, but all 30 places are taken by particles only 0.2 s
    // into a lifetime of 0.3.
    ps->simulate(0.2f);
    EXPECT_EQ(ps->particleCount(), 30);
    ps->simulate(0.2f);  // the first 30 die; the rate fills up to the cap only
    EXPECT_EQ(ps->particleCount(), 30);
}

TEST_F(Particles, OffScreenParticlesAgeButDoNotMove) {
    camera({0, 0, -10}, {0, 0, -1});  // looking away
    ParticleSystem* ps = makeSystem();
    EmitParams p;
    p.velocity = glm::vec3(0, 1, 0);
    p.position = glm::vec3(0, 0, 0);
    ps->Emit(p, 3);
    // simulate goes by the visibility found here, so it has to be evaluated after the camera is
    // placed and before the step. The assertion after it makes sure that the case really is off
    // screen.
    evaluateVisibility(system(), screenSize());
    ASSERT_FALSE(ps->isVisible());
    ps->simulate(0.5f);
    EXPECT_EQ(ps->particles().front().position, glm::vec3(0)) << "no motion off screen";
    // Total age is 1.1 against a lifetime of 1. Without ageing, particles would pile up off screen
    // and use up the limit.
    ps->simulate(0.6f);
    EXPECT_EQ(ps->particleCount(), 0) << "but ageing goes on";

    camera({0, 0, -10}, {0, 0, 1});
    ps->Emit(p, 1);
    evaluateVisibility(system(), screenSize());
    ASSERT_TRUE(ps->isVisible());
    ps->simulate(0.5f);
    EXPECT_NEAR(ps->particles().front().position.y, 0.5f, 1e-5f);
}

TEST_F(Particles, LocalSpaceParticlesMoveWithTheirObject) {
    ParticleSystem* ps = makeSystem();
    ps->simulationSpace = ParticleSpace::Local;
    ps->shape = ParticleShape::Box;
    ps->boxSize = glm::vec3(0);
    ps->Emit(1);
    ps->transform().setPosition({3, 0, 0});
    // The particle itself is not touched after the move: its stored position stays relative to the
    // object, and worldPosition applies the current transform.
    EXPECT_EQ(ps->worldPosition(ps->particles().front()), glm::vec3(3, 0, 0));
}

TEST_F(Particles, ShapesPlaceAndAimNewParticles) {
    ParticleSystem* ps = makeSystem();
    ps->startSpeed = 1.0f;
    ps->radius = 2.0f;
    ps->angle = 30.0f;
    ps->shape = ParticleShape::Cone;
    ps->Emit(300);
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(p.position.z, 0.0f, 1e-5f);
        EXPECT_LE(glm::length(p.position), 2.0f + 1e-4f);
        // With a start speed of 1 the velocity has unit length, so its z is the cosine of the
        // angle to the cone's axis. At 30 degrees at most, z is no less than about 0.866.
        EXPECT_GE(p.velocity.z, std::cos(30.0f * kDeg2Rad) - 1e-4f) << "inside the cone";
    }
    ps->Clear();
    // Without radius and angle the cone shrinks to one point and one direction, so the shape's
    // offset and rotation can be checked exactly: (2, 0, 0) plus (0, 1, 0) gives (2, 1, 0), and a
    // quarter turn about x takes +z to +y.
    ps->radius = 0.0f;
    ps->angle = 0.0f;
    ps->shapePosition = glm::vec3(0, 1, 0);
    ps->shapeRotation = glm::angleAxis(-kPi / 2.0f, glm::vec3(1, 0, 0));  // the cone's axis turned up
    ps->transform().setPosition({2, 0, 0});
    ps->Emit(1);
    EXPECT_NEAR(glm::distance(ps->particles().front().position, glm::vec3(2, 1, 0)), 0.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(ps->particles().front().velocity, glm::vec3(0, 1, 0)), 0.0f, 1e-5f);
    // Back to the origin with no offset or rotation, since the checks below measure distance from
    // the world origin and expect the half with positive z.
    ps->transform().setPosition({0, 0, 0});
    ps->shapePosition = glm::vec3(0);
    ps->shapeRotation = glm::quat(1, 0, 0, 0);
    ps->radius = 2.0f;
    ps->Clear();
    ps->shape = ParticleShape::Hemisphere;
    ps->emitFromShell = true;
    ps->Emit(300);
    for (const Particle& p : ps->particles()) {
        EXPECT_NEAR(glm::length(p.position), 2.0f, 1e-4f);
        EXPECT_GE(p.position.z, 0.0f);
    }
}

TEST_F(Particles, SizeAndColourFollowTheirCurvesOverLife) {
    ParticleSystem* ps = makeSystem();
    ps->startLifetime = 2.0f;
    ps->startSize = 2.0f;
    ps->startColor = Color(1, 1, 1, 0.8f);
    ps->sizeOverLifetime = AnimationCurve::linear(0, 1, 1, 3);
    // The keys are deliberately out of time order, so the result also shows that evaluation does
    // not depend on the order they are listed in.
    ps->colorOverLifetime.keys = {{1.0f, Color(0, 0, 0, 0)}, {0.0f, Color(1, 0.5f, 1, 1)}};
    ps->Emit(1);
    ps->simulate(1.0f);
    const Particle& p = ps->particles().front();
    // Halfway through its life the curve gives 2, times a start size of 2 is 4. Colour is
    // multiplied the same way: green 0.25 * 1, and alpha 0.5 * 0.8 = 0.4.
    EXPECT_NEAR(p.size, 4.0f, 1e-4f);
    EXPECT_NEAR(p.color.g, 0.25f, 1e-5f);
    EXPECT_NEAR(p.color.a, 0.4f, 1e-5f);
}

// ---- data files and cloning ----

class ParticleData : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time from writing into, or
        // deleting, each other's folder.
        dir = std::filesystem::temp_directory_path() / ("sandbox_particle_data_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        resources().setRoot(dir);
        // The scene names its components by type, so the render types must be registered before it
        // is loaded.
        registerRenderTypes();
    }
    void TearDown() override {
        // The asset root is shared by the whole process and would otherwise still point at the
        // folder deleted next.
        resources().setRoot(defaultAssetRoot());
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
};

TEST_F(ParticleData, SystemsAndTrailsLoadFromScenesAndCloneWithTheirFields) {
    // The stream is a temporary that closes at the end of this statement, so the file is fully
    // written before it is loaded below.
    std::ofstream(dir / "scenes/s.json") << R"({"objects": [
        {"name": "Smoke", "components": [{"type": "ParticleSystem", "fields": {
            "startLifetime": 2.5, "startSize": 1.5, "startColor": [0.5, 0.5, 0.5, 0.4], "looping": false,
            "shape": "Sphere", "blend": "Additive", "simulationSpace": "Local", "maxParticles": 64,
            "bursts": [{"time": 0, "count": 7}],
            "sizeOverLifetime": {"keys": [{"time": 0, "value": 1}, {"time": 1, "value": 3}]},
            "colorOverLifetime": {"keys": [{"time": 0, "color": [1, 1, 1, 1]}, {"time": 1, "color": [1, 1, 1, 0]}]}}}]},
        {"name": "Mark", "components": [{"type": "TrailRenderer", "fields": {
            "time": 12, "width": 0.3, "minVertexDistance": 0.2, "emitting": false,
            "colorOverAge": {"keys": [{"time": 0, "color": [0, 0, 0, 0.8]}]}}}]}
    ]})";
    Runtime runtime;
    LogCapture log;
    ASSERT_TRUE(runtime.loadSceneNow((dir / "scenes/s.json").string()));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    SceneObject* smoke = runtime.scene().find("Smoke");
    SceneObject* copy = runtime.scene().clone(*smoke);
    // Runs the same checks on the loaded object and its clone, so a field that is read but not
    // copied fails for the second one.
    for (SceneObject* o : {smoke, copy}) {
        const auto* ps = o->getComponent<ParticleSystem>();
        ASSERT_NE(ps, nullptr);
        EXPECT_FLOAT_EQ(ps->startLifetime, 2.5f);
        EXPECT_FLOAT_EQ(ps->startSize, 1.5f);
        EXPECT_EQ(ps->startColor, Color(0.5f, 0.5f, 0.5f, 0.4f));
        EXPECT_FALSE(ps->looping);
        EXPECT_EQ(ps->shape, ParticleShape::Sphere);
        EXPECT_EQ(ps->blend, ParticleBlend::Additive);
        EXPECT_EQ(ps->simulationSpace, ParticleSpace::Local);
        EXPECT_EQ(ps->maxParticles, 64);
        ASSERT_EQ(ps->bursts.size(), 1u);
        EXPECT_EQ(ps->bursts[0].count, 7);
        EXPECT_FLOAT_EQ(ps->sizeOverLifetime.evaluate(1.0f), 3.0f);
        EXPECT_FLOAT_EQ(ps->colorOverLifetime.evaluate(1.0f).a, 0.0f);
    }
    const auto* mark = runtime.scene().clone(*runtime.scene().find("Mark"))->getComponent<TrailRenderer>();
    ASSERT_NE(mark, nullptr);
    EXPECT_FLOAT_EQ(mark->time, 12.0f);
    EXPECT_FLOAT_EQ(mark->width, 0.3f);
    EXPECT_FLOAT_EQ(mark->minVertexDistance, 0.2f);
    EXPECT_FALSE(mark->emitting);
    // With a single key the gradient is constant, so its alpha of 0.8 also holds at 0.5, away from
    // the key's own time.
    EXPECT_FLOAT_EQ(mark->colorOverAge.evaluate(0.5f).a, 0.8f);
}

}  // namespace
