// Vehicle effects on a car driven in a scene: the tyre-mark pool, the wheel
// particles, and the collision burst choice.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <array>

#include "app/scripted_driver.h"
#include "damage/damageable_object.h"
#include "effects/car_vfx.h"
#include "effects/effects_types.h"
#include "effects/vehicle_vfx.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/render_loop.h"
#include "game/game_controller.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using namespace effects;

namespace {

// A hatchback with its effects on the proving ground, seen by the scene's camera.
class CarEffects : public testing_support::SceneTest {
protected:
    // Loads the scene and looks up the car and its effects. A fatal failure here makes the test
    // framework skip the test body, which is why the tests use car and vfx without null checks.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground"));
        engine::installNullRenderer(*runtime);
        car = playerCar("hatchback");
        ASSERT_NE(car, nullptr);
        vfx = car->object().getComponentInChildren<CarVFX>();
        ASSERT_NE(vfx, nullptr) << "the car prefab carries its effects";
        // Each test starts a second into the scene, so the effects have had frames to set
        // themselves up before they are looked at.
        run(1.0f);
    }
    // Gives a reference into the car's own list, because the address of a wheel is the key under
    // which ActiveTrails() holds its mark.
    vehicle::Wheel& rearLeft() { return *car->Wheels[2]; }
    // Marks drawing, fading or free: all of them live under the effects root.
    std::size_t marksMade() const {
        // The true asks for inactive objects too: a free mark is hidden, and without it the pool's
        // size would come out too small. With no effects root the count is 0.
        return vfx->ParentForEffects() ? vfx->ParentForEffects()->getComponentsInChildren<engine::TrailRenderer>(true).size() : 0;
    }
    // The table keeps an entry for a wheel that draws nothing, with an empty handle in it, so its
    // size says nothing about drawing. Four wheels with one skidding give 1, not 4.
    int drawingMarks() const {
        int n = 0;
        for (const auto& [wheel, mark] : vfx->ActiveTrails()) n += mark ? 1 : 0;
        return n;
    }
    // A hand-brake turn at speed, until some wheel draws a mark (or time runs out).
    void skid() {
        // Three seconds straight ahead build up the speed that the turn needs. The throttle stays
        // down during the turn as well.
        driver->values.acceleration = 1;
        run(3.0f);
        driver->values.horizontal = 1;
        driver->values.handBrake = true;
        // Looks after each 0.02 s, for 2 s at most. Running out of time is no failure here, so
        // callers assert drawingMarks() themselves. The controls stay as set, and the car goes on
        // skidding after the return.
        for (int i = 0; i < 100 && drawingMarks() == 0; ++i) run(0.02f);
    }

    vehicle::CarController* car = nullptr;
    CarVFX* vfx = nullptr;
};

TEST_F(CarEffects, CreationHidesTheTemplateAndOpensOneSlotPerWheel) {
    for (const char* source : {"VehicleVFX", "car_effects", "particles_", "ground_"})
        EXPECT_FALSE(log->contains(engine::LogLevel::Error, source)) << source;
    // The template has to exist but stay inactive, as marks are objects of their own. The slots
    // are there before any mark is, which lets the other tests call at() for a wheel that has not
    // slipped yet.
    ASSERT_TRUE(vfx->TrailRef);
    EXPECT_FALSE(vfx->TrailRef->object().activeSelf());
    ASSERT_NE(vfx->ParentForEffects(), nullptr);
    EXPECT_EQ(vfx->ParentForEffects()->name(), "Effects for " + car->object().name());
    EXPECT_EQ(vfx->ParentForEffects()->parent(), nullptr);
    EXPECT_EQ(vfx->ActiveTrails().size(), car->Wheels.size());
    EXPECT_EQ(drawingMarks(), 0);
    for (const auto& stage : {vfx->EngineHealth75Particles, vfx->EngineHealth50Particles, vfx->EngineHealth25Particles}) {
        ASSERT_TRUE(stage);
        EXPECT_FALSE(stage->object().activeSelf()) << "no engine smoke before any damage";
    }
}

// The pool, driven by hand: the component's own frame is off, its routines run.
TEST_F(CarEffects, AMarkIsReusedOnlyAfterItsLifetimeHasPassed) {
    vfx->setEnabled(false);
    // Set before the first mark is made, so that the marks get the one-second lifetime on which
    // the waits below are reckoned.
    vfx->TrailRef->time = 1.0f;
    vehicle::Wheel& wheel = rearLeft();

    vfx->UpdateTrail(wheel, true);
    engine::TrailRenderer* first = vfx->ActiveTrails().at(&wheel).get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->object().parent(), vfx->ParentForEffects()) << "a drawing mark is no part of the car";
    // The expected point lies 5 cm above the bottom of the tyre, measured along the wheel's own up
    // axis. With a radius of 0.3 m that is 0.25 m below the hub.
    const glm::vec3 lowest = wheel.WheelView->transform().position() + wheel.transform().up() * (0.05f - wheel.Radius());
    EXPECT_LT(glm::distance(first->transform().position(), lowest), 1e-4f) << "it starts under its wheel";
    // Drawing takes as long as the lifetime itself. Were the lifetime counted from the start of
    // the mark instead of from its release, the mark would be free by the next slip and be taken
    // again.
    run(1.0f);  // slipping for a second
    vfx->UpdateTrail(wheel, false);
    EXPECT_FALSE(vfx->ActiveTrails().at(&wheel));
    EXPECT_EQ(first->object().parent(), vfx->ParentForEffects()) << "left on the ground where it was drawn";
    EXPECT_TRUE(first->object().activeSelf()) << "fading, still shown";

    // The first mark was released at 1.0 s and the next slip comes at 1.5 s, halfway through its
    // fading, so a second mark has to be made.
    run(0.5f);
    vfx->UpdateTrail(wheel, true);  // slipping again before the first mark has faded
    engine::TrailRenderer* second = vfx->ActiveTrails().at(&wheel).get();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(marksMade(), 2u);
    vfx->UpdateTrail(wheel, false);

    // The second mark was released at 1.5 s, so at 2.6 s it has had 1.1 s to fade and the first
    // 1.6 s, both more than the lifetime of 1 s.
    run(1.1f);  // both have faded out now
    EXPECT_EQ(vfx->FreeTrails().size(), 2u);
    EXPECT_FALSE(first->object().activeSelf()) << "a free mark is hidden";
    // Erasing matters for reuse: points left over from the last slip would tie the old track to
    // the new one.
    EXPECT_EQ(first->positionCount(), 0) << "and erased";
    // Both marks are free now. The one freed earlier is handed out, so the result does not depend
    // on chance.
    vfx->UpdateTrail(wheel, true);
    EXPECT_EQ(vfx->ActiveTrails().at(&wheel).get(), first) << "the first free mark is taken";
    EXPECT_EQ(marksMade(), 2u) << "the pool does not grow while a free mark exists";
    EXPECT_TRUE(first->object().activeSelf());
    EXPECT_TRUE(first->emitting);
}

TEST_F(CarEffects, ABurstOfShortSlipsLeavesOnlyAFewFreeMarksOnceTheyHaveFaded) {
    vfx->setEnabled(false);
    vfx->TrailRef->time = 1.0f;
    vehicle::Wheel& wheel = rearLeft();
    // Thirty slips of 0.02 s take 0.6 s. The oldest mark is then 0.58 s into its fading, short of
    // 1 s, so no slip finds a free mark and the pool has to grow each time.
    for (int slip = 0; slip < 30; ++slip) {  // a wheel hopping on a kerb: thirty marks within a second
        vfx->UpdateTrail(wheel, true);
        run(0.02f);
        vfx->UpdateTrail(wheel, false);
    }
    EXPECT_EQ(marksMade(), 30u) << "every mark is still fading";
    // The youngest mark is released at 0.6 s and has faded by 1.6 s; this wait ends at 2.1 s.
    run(1.5f);
    // The limit counts the wheels of the whole car, although a single wheel made the marks here.
    // It must stay below thirty for this test to show that marks are dropped.
    const std::size_t kept = VehicleVFX::kFreeMarksKeptPerWheel * car->Wheels.size();
    EXPECT_EQ(vfx->FreeTrails().size(), kept);
    EXPECT_EQ(marksMade(), kept) << "the others are gone from the scene";
    for (const auto& mark : vfx->FreeTrails()) {
        ASSERT_TRUE(mark);
        EXPECT_FALSE(mark->object().activeSelf());
    }
}

TEST_F(CarEffects, AHandBrakeTurnDrawsMarksAndAResetReleasesThemAll) {
    skid();
    ASSERT_GT(drawingMarks(), 0) << "a skidding wheel draws a mark";
    // Gives the marks time to record more than their starting point, which the count of at least 2
    // below relies on.
    run(0.3f);
    // The marks are remembered here because the reset empties their slots, after which
    // ActiveTrails() no longer leads to them. The pointers stay good as the marks are still fading
    // when they are read.
    std::vector<engine::TrailRenderer*> drawing;
    for (const auto& [wheel, mark] : vfx->ActiveTrails()) {
        if (!mark) continue;
        drawing.push_back(mark.get());
        const glm::vec3 lowest = wheel->WheelView->transform().position() + wheel->transform().up() * (0.05f - wheel->Radius());
        EXPECT_LT(glm::distance(mark->transform().position(), lowest), 1e-3f) << "a drawing mark keeps up with its wheel";
    }
    ASSERT_FALSE(drawing.empty());
    for (auto* mark : drawing) EXPECT_GE(mark->positionCount(), 2) << "the mark records the path";

    // No time is run after this call, so the release has to happen within ResetVehicle itself and
    // not in a later frame. The recorded points must survive it, unlike those of a mark that has
    // become free.
    car->ResetVehicle();
    EXPECT_EQ(drawingMarks(), 0) << "a reset releases every drawing mark";
    for (auto* mark : drawing) {
        EXPECT_EQ(mark->object().parent(), vfx->ParentForEffects());
        EXPECT_TRUE(mark->object().activeSelf()) << "it fades where it was drawn";
        EXPECT_GE(mark->positionCount(), 2);
    }
}

// F2 replaces the car by a fresh copy: the old car's marks are no part of it,
// so they stay where they were drawn and fade out over their own time.
TEST_F(CarEffects, MarksOutliveTheirCarOnARespawnAndFadeOverTheirTime) {
    game::GameController* controller = game::GameController::Instance();
    ASSERT_NE(controller, nullptr);
    // The respawn replaces the controller's car, so that has to be the very car whose marks are
    // watched.
    ASSERT_EQ(controller->PlayerCar1.get(), car);
    skid();
    ASSERT_GT(drawingMarks(), 0);
    run(0.3f);
    driver->values.handBrake = false;
    run(0.2f);  // some marks stop and start fading, others may still draw
    // A handle can tell that its mark has been destroyed, where a plain pointer would dangle. The
    // points are a copy from before the respawn, to compare with those found after it.
    struct Seen {
        engine::Handle<engine::TrailRenderer> mark;
        std::vector<engine::TrailPoint> points;
    };
    std::vector<Seen> marks;
    // A mark with fewer than two points has no stretch of track to show, so it is left out.
    for (engine::TrailRenderer* mark : vfx->ParentForEffects()->getComponentsInChildren<engine::TrailRenderer>())
        if (mark->positionCount() >= 2) marks.push_back({engine::Handle<engine::TrailRenderer>(mark), mark->points()});
    ASSERT_FALSE(marks.empty());
    const float lifetime = marks.front().mark->time;
    engine::Handle<vehicle::CarController> old(car);
    // Taken before the respawn, because car and vfx point into the old car and must not be used
    // once it is gone.
    engine::Handle<engine::SceneObject> effectsRoot(vfx->ParentForEffects());

    controller->TryResetCar();
    run(0.02f);
    ASSERT_FALSE(old) << "the car was replaced";
    ASSERT_NE(controller->PlayerCar1.get(), nullptr);
    for (const Seen& seen : marks) {
        ASSERT_TRUE(seen.mark) << "the respawn left the mark on the ground";
        EXPECT_TRUE(seen.mark->object().activeInHierarchy());
        EXPECT_FALSE(seen.mark->emitting) << "nothing draws it on";
        ASSERT_GE(seen.mark->positionCount(), 2);
        // Compared without a tolerance: the last point must not have been moved at all, so the
        // distance is exactly 0.
        EXPECT_EQ(glm::distance(seen.mark->points().back().position, seen.points.back().position), 0.0f)
            << "it stays where it was drawn";
    }

    run(lifetime * 0.5f);
    for (const Seen& seen : marks) {
        ASSERT_TRUE(seen.mark) << "still fading halfway through its time";
        // No points are added after the respawn, so even the youngest has aged through the whole
        // wait, and the front one, recorded earliest, is older still.
        EXPECT_GT(seen.mark->points().front().age, lifetime * 0.5f);
    }
    // Together with the first wait this makes the lifetime plus 0.2 s, enough for a point recorded
    // just before the respawn to run out.
    run(lifetime * 0.5f + 0.2f);
    for (const Seen& seen : marks) EXPECT_FALSE(seen.mark) << "gone once faded out";
    EXPECT_FALSE(effectsRoot) << "the old car's pool goes with its last mark";
}

TEST_F(CarEffects, AWheelInTheAirDrawsNoMark) {
    skid();
    ASSERT_GT(drawingMarks(), 0);
    // Thrown up mid-skid: the wheels leave the ground with their slip still set.
    car->transform().setPosition(car->transform().position() + glm::vec3(0, 4, 0));
    // Added to the present velocity so that the car keeps its forward motion. At ordinary gravity,
    // 3 m/s upwards keeps it above the height it was lifted to for about 0.6 s, longer than the
    // 0.4 s watched below.
    car->RB()->setVelocity(car->RB()->velocity() + glm::vec3(0, 3, 0));
    for (int i = 0; i < 20; ++i) {
        run(0.02f);
        for (const auto& w : car->Wheels) {
            // Asked wheel by wheel after each step, since a wheel may still report the ground it
            // touched before the lift.
            if (!w->IsGrounded()) {
                EXPECT_FALSE(vfx->ActiveTrails().at(w.get())) << w->object().name() << " in the air";
            }
        }
    }
}

TEST_F(CarEffects, WheelParticlesGoIntoOneSharedSystemPerGround) {
    std::string error;
    vehicle::CarController* other = app::preparePlayerCar(runtime->scene(), "sportscar", error);
    ASSERT_NE(other, nullptr) << error;
    other->transform().setPosition(car->transform().position() + glm::vec3(5, 0, 0));
    other->object().addComponent<app::ScriptedDriver>()->values.handBrake = true;
    skid();
    run(0.5f);
    // Counted over the root objects, because find() gives back a single object and would hide a
    // second copy.
    int shared = 0;
    for (engine::SceneObject* root : runtime->scene().rootObjects())
        if (root->name() == "Shared TyreSmoke") ++shared;
    EXPECT_EQ(shared, 1) << "every car emits into the same copy";
    const auto* smoke = runtime->scene().find("Shared TyreSmoke");
    ASSERT_NE(smoke, nullptr);
    const auto* ps = smoke->getComponent<engine::ParticleSystem>();
    ASSERT_GT(ps->particleCount(), 0);
    for (const engine::Particle& p : ps->particles()) {
        EXPECT_GE(p.startSize, 1.0f) << "at least 1, never 0";
        EXPECT_LE(p.lifetime, ps->startLifetime);
    }
}

// ---- collisions ----

TEST_F(CarEffects, CollisionBurstsFollowTheLayerAndMagnitudeBands) {
    // Makes a particle system that does not start by itself. This test plays none of them: their
    // addresses serve to tell which one was chosen.
    auto system = [&](const char* name) {
        engine::SceneObject* o = runtime->scene().createObject(name);
        auto* ps = o->addComponent<engine::ParticleSystem>();
        ps->playOnAwake = false;
        return ps;
    };
    engine::ParticleSystem* soft = system("Soft");
    engine::ParticleSystem* hard = system("Hard");
    engine::ParticleSystem* walls = system("Walls");
    engine::ParticleSystem* fallback = system("Fallback");
    vfx->CollisionParticlesList = {
        {engine::Handle<engine::ParticleSystem>(soft), engine::LayerMask::of(0), 0.0f, 5.0f},
        {engine::Handle<engine::ParticleSystem>(hard), engine::LayerMask::of(0), 5.0f, INFINITY},
        {engine::Handle<engine::ParticleSystem>(walls), engine::LayerMask::of(8), 2.0f, INFINITY},
    };
    vfx->DefaultCollisionParticles = engine::Handle<engine::ParticleSystem>(fallback);
    struct Case {
        int layer;
        float m;
        engine::ParticleSystem* expected;
    };
    // The limit two bands share belongs to the upper one: on layer 0, 4.99 gives soft and 5.0
    // gives hard. On layer 8, 1.0 lies under the start of the walls' band at 2, and layers 9 and
    // -1 have no entry, so these fall back to the default.
    const Case cases[] = {
        {0, 0.0f, soft}, {0, 4.99f, soft}, {0, 5.0f, hard}, {0, 50.0f, hard},
        {8, 2.0f, walls}, {8, 1.0f, fallback}, {9, 10.0f, fallback}, {-1, 10.0f, fallback},
    };
    for (const auto& c : cases) EXPECT_EQ(vfx->GetParticlesForCollision(c.layer, c.m), c.expected) << c.layer << " at " << c.m;

    // A glancing hit: moving at right angles to the contact normal.
    const float glancing = VehicleVFX::CollisionMagnitude({10, 0, 0}, {0, 0, 1});
    EXPECT_FLOAT_EQ(glancing, 0.0f);
    EXPECT_EQ(vfx->GetParticlesForCollision(0, glancing), soft) << "the band that starts at 0";
    EXPECT_EQ(vfx->GetParticlesForCollision(8, glancing), fallback) << "no band from 0 on that layer: the default";
    // Only the speed along the normal counts, without its sign: the 3 sideways drops out and -4
    // gives 4, where the full speed would give 5.
    EXPECT_NEAR(VehicleVFX::CollisionMagnitude({3, 0, -4}, {0, 0, 1}), 4.0f, 1e-5f);
    // A zero velocity has no direction, and normalising it would give NaN, so the result must be a
    // plain 0.
    EXPECT_FLOAT_EQ(VehicleVFX::CollisionMagnitude({0, 0, 0}, {0, 0, 1}), 0.0f);
}

TEST_F(CarEffects, ACollisionPlaysItsBurstAtTheLastContactOncePerInterval) {
    // With no bands in the list the default system is chosen for any hit, which leaves one burst
    // to watch.
    vfx->CollisionParticlesList.clear();
    engine::ParticleSystem* burst = vfx->DefaultCollisionParticles.get();
    ASSERT_NE(burst, nullptr);
    ASSERT_TRUE(car->VehicleIsVisible());
    burst->Clear();

    engine::Collision hit;
    hit.relativeVelocity = {0, 0, -8};
    const glm::vec3 base = car->transform().position();
    // The contacts lie 0.5 m apart, so taking the first one or their average instead of the last
    // would miss the tolerance below by far.
    for (float dx : {-0.5f, 0.0f, 0.5f}) hit.contacts.push_back({base + glm::vec3(dx, 0.5f, 2.0f), {0, 0, -1}});
    vfx->PlayCollisionParticles(car, hit);
    EXPECT_TRUE(burst->isPlaying());
    EXPECT_LT(glm::distance(burst->transform().position(), hit.contacts.back().point), 1e-4f);
    // A single short frame lets the particles come out while they are still close to where they
    // started.
    runtime->frame(0.02f);
    const int count = burst->particleCount();
    EXPECT_GT(count, 0);
    for (const engine::Particle& p : burst->particles())
        EXPECT_LT(glm::distance(p.position, hit.contacts.back().point), 1.0f) << "the burst comes out at the last contact";

    // Within MinTimeBetweenCollisions nothing new happens.
    burst->Stop();
    // The burst was stopped just before, so isPlaying() tells whether this call started a new one.
    // Only 0.02 s have passed since the first burst.
    vfx->PlayCollisionParticles(car, hit);
    EXPECT_FALSE(burst->isPlaying());
    run(0.12f);
    vfx->PlayCollisionParticles(car, hit);
    EXPECT_TRUE(burst->isPlaying());

    // A report without contacts shows nothing and does not use up the interval.
    burst->Stop();
    run(0.12f);
    engine::Collision empty;
    empty.relativeVelocity = {0, 0, -8};
    // No time passes between this call and the next. Had the empty report been noted as a burst,
    // the hit after it would come too early and stay silent.
    vfx->PlayCollisionParticles(car, empty);
    EXPECT_FALSE(burst->isPlaying());
    vfx->PlayCollisionParticles(car, hit);
    EXPECT_TRUE(burst->isPlaying());
}

TEST_F(CarEffects, CollisionStayNeedsTheCarMoving) {
    engine::ParticleSystem* burst = vfx->DefaultCollisionParticles.get();
    vfx->CollisionParticlesList.clear();
    engine::Collision hit;
    hit.relativeVelocity = {0, 0, -2};
    hit.contacts.push_back({car->transform().position(), {0, 0, -1}});
    ASSERT_LT(car->CurrentSpeed(), 1.0f);
    // The same hit is reported again once the car is moving, so the car's speed is what makes the
    // difference between the two calls.
    vfx->CollisionStay(car, hit);
    EXPECT_FALSE(burst->isPlaying());
    driver->values.acceleration = 1;
    run(1.5f);
    ASSERT_GE(car->CurrentSpeed(), 1.0f);
    vfx->CollisionStay(car, hit);
    EXPECT_TRUE(burst->isPlaying());
}

}  // namespace
