// Rigid bodies in the world: falling, drag, resting and sleeping, bodies and
// colliders added and removed at run time, bad values, determinism.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_loader.h"
#include "engine/physics/physics_layers.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/mesh_collider.h"
#include "physics_fixture.h"

using namespace engine;
using physics_testing::ContactProbe;

namespace {

// Checks how rigid bodies move and react by building small scenes, advancing them in fixed steps
// and comparing what comes back with values worked out by hand. Objects, colliders and bodies go
// into the scene the fixture owns; the world picks them up from there, and results are read from
// transforms, body getters, contact probes and the captured log. Removing something takes two
// calls in order, scene.destroy and then scene.processDestroyed, before its absence is tested. The
// determinism test builds scenes of its own instead, and the layer test runs no steps at all.
class PhysicsWorldTest : public physics_testing::PhysicsFixture {};

TEST_F(PhysicsWorldTest, FreeFallCoversHalfGTSquaredInOneSecond) {
    RigidBody* ball = dynamicSphere("Ball", {0.0f, 100.0f, 0.0f}, 0.5f, 2.0f);
    simulate(1.0f);
    // With speed updated before position, 50 steps of 0.02 s add up to 9.81 * 0.02 * 0.02 * (50 *
    // 51 / 2) = 5.003 m. That is 0.098 m beyond the exact value, so the 0.15 tolerance leaves
    // little to spare.
    const float fallen = 100.0f - ball->transform().position().y;
    // Semi-implicit Euler at 50 Hz lands within a few per cent of the exact 4.905 m.
    EXPECT_NEAR(fallen, 0.5f * 9.81f, 0.15f);
    // Speed has no such integration error: 50 steps of 9.81 * 0.02 give 9.81 m/s, hence the
    // tighter tolerance.
    EXPECT_NEAR(ball->velocity().y, -9.81f, 0.01f);
    EXPECT_NEAR(ball->transform().position().x, 0.0f, 1e-5f);
}

TEST_F(PhysicsWorldTest, DragLimitsTheFallToItsTerminalSpeed) {
    struct Case {
        float drag;
    };
    // The weakest drag settles slowest: at 0.5 the gap to terminal speed shrinks with a time
    // constant of about 2 s, so 15 s leaves well under the 1% allowed. It then falls at about 19.8
    // m/s, less than 300 m in all, so the 5000 m start keeps the ball in free air.
    for (Case c : {Case{0.5f}, Case{1.0f}, Case{4.0f}}) {
        RigidBody* ball = dynamicSphere("Ball", {0.0f, 5000.0f, 0.0f}, 0.5f, 1.0f);
        ball->setDrag(c.drag);
        simulate(15.0f);
        // v = v / (1 + d dt) + g dt settles where both balance.
        const float terminal = 9.81f * (1.0f + c.drag * dt()) / c.drag;
        EXPECT_NEAR(-ball->velocity().y, terminal, terminal * 0.01f) << "drag " << c.drag;
        // The ball goes before the next case, which spawns another one at the same spot and would
        // otherwise share the space with it.
        scene.destroy(ball->object());
        scene.processDestroyed();
    }
}

TEST_F(PhysicsWorldTest, DroppedBoxComesToRestAndSleepsThenWakesWhenHit) {
    ground();
    RigidBody* box = dynamicBox("Box", {0.0f, 1.0f, 0.0f}, glm::vec3(1.0f), 5.0f);
    simulate(4.0f);
    // A 1 m cube resting on ground whose top is at y = 0 has its centre at 0.5.
    EXPECT_NEAR(box->transform().position().y, 0.5f, 0.02f);
    EXPECT_TRUE(box->isSleeping());
    const glm::vec3 rest = box->transform().position();
    simulate(1.0f);
    // The comparison is exact on purpose: the slightest drift from a solver still working on the
    // box would fail it.
    EXPECT_EQ(box->transform().position(), rest) << "a sleeping body does not move";

    // The ball's underside starts at 2.7 and the box top is at 1.0, a drop of 1.7 m that takes
    // about 0.59 s, so the hit falls inside the one second simulated next.
    RigidBody* ball = dynamicSphere("Ball", {0.3f, 3.0f, 0.0f}, 0.3f, 5.0f);
    (void)ball;
    simulate(1.0f);
    // This fails only if the box is asleep at exactly its old position. A box that was knocked
    // aside and has gone back to sleep still passes.
    EXPECT_FALSE(box->isSleeping() && box->transform().position() == rest) << "the falling ball must wake the box";
}

TEST_F(PhysicsWorldTest, BodyPutToSleepBeforeItJoinsStaysAsleepOnTheGround) {
    ground();
    // With its centre at 0.5 the 1 m prop touches the ground exactly, neither overlapping nor
    // hovering, so nothing has to move it when it joins.
    RigidBody* prop = dynamicBox("Prop", {0.0f, 0.5f, 0.0f}, glm::vec3(1.0f), 5.0f);
    // The probe must be in place before the first step, otherwise a contact reported in that step
    // would go unnoticed.
    auto* probe = prop->object().addComponent<ContactProbe>();
    prop->sleep();  // set down resting on the ground, before its first step
    simulate(1.0f);
    EXPECT_TRUE(prop->isSleeping());
    EXPECT_TRUE(probe->enters.empty()) << "resting where it was set down is not a hit";

    // Anything that arrives still wakes it.
    dynamicSphere("Ball", {0.2f, 2.5f, 0.0f}, 0.3f, 5.0f);
    // The ball has 1.2 m to fall from its underside at 2.2 to the prop's top at 1.0, about 0.5 s,
    // so the contact arrives within this second.
    simulate(1.0f);
    EXPECT_FALSE(probe->enters.empty());
}

TEST_F(PhysicsWorldTest, CentreOfMassIsInObjectSpaceAndShiftsThePivot) {
    // A long bar with its centre of mass near one end, spinning freely: the
    // centre of mass stays put while the object origin circles around it.
    world().setGravity(glm::vec3(0.0f));
    RigidBody* bar = dynamicBox("Bar", {0.0f, 10.0f, 0.0f}, {4.0f, 0.2f, 0.2f}, 1.0f);
    // The offset is in object space; with the bar unrotated at (0, 10, 0) it puts the centre of
    // mass at (1.5, 10, 0) in the world, the point that must not move.
    bar->setCenterOfMass({1.5f, 0.0f, 0.0f});
    bar->setAngularVelocity({0.0f, 2.0f, 0.0f});
    simulate(0.5f);
    EXPECT_NEAR(glm::distance(bar->worldCenterOfMass(), glm::vec3(1.5f, 10.0f, 0.0f)), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(bar->transform().position(), bar->worldCenterOfMass()), 1.5f, 1e-3f);
    // Half a second at 2 rad/s is a turn of about 1 rad, which carries the origin along a chord of
    // 2 * 1.5 * sin(0.5) = 1.44 m. Rotation about the origin instead would leave this distance at
    // zero.
    EXPECT_GT(glm::distance(bar->transform().position(), glm::vec3(0.0f, 10.0f, 0.0f)), 0.5f);
}

TEST_F(PhysicsWorldTest, PointVelocityIncludesRotation) {
    world().setGravity(glm::vec3(0.0f));
    RigidBody* body = dynamicBox("Spinner", {0.0f, 0.0f, 0.0f}, glm::vec3(1.0f), 1.0f);
    body->setVelocity({1.0f, 0.0f, 0.0f});
    body->setAngularVelocity({0.0f, 2.0f, 0.0f});
    stepOnce();
    const glm::vec3 com = body->worldCenterOfMass();
    const glm::vec3 at = com + glm::vec3(0.0f, 0.0f, 1.0f);
    const glm::vec3 expected = body->velocity() + glm::cross(body->angularVelocity(), at - com);
    // The expected value is built from the velocities the body reports now, so any slowing in the
    // step cancels out and the tolerance can be tiny. The check after it uses the numbers set at
    // the start and has to allow for such slowing.
    EXPECT_NEAR(glm::distance(body->pointVelocity(at), expected), 0.0f, 1e-5f);
    EXPECT_NEAR(body->pointVelocity(at).x, 1.0f + 2.0f, 0.01f);  // w x r = (2, 0, 0) for r = +Z
}

TEST_F(PhysicsWorldTest, TeleportByTransformMovesTheBody) {
    RigidBody* ball = dynamicSphere("Ball", {0.0f, 10.0f, 0.0f}, 0.5f, 1.0f);
    simulate(0.2f);
    ball->transform().setPosition({50.0f, 20.0f, 0.0f});
    // After 0.2 s the ball falls at about 2 m/s. Kept, that speed would carry it some 0.04 m in
    // the next step and break the height check; from rest the step moves it only 9.81 * 0.02 *
    // 0.02 = 0.004 m.
    ball->setVelocity(glm::vec3(0.0f));
    stepOnce();
    EXPECT_NEAR(ball->transform().position().x, 50.0f, 1e-4f);
    EXPECT_NEAR(ball->transform().position().y, 20.0f, 0.01f);
}

TEST_F(PhysicsWorldTest, KinematicBodyFollowsMovesAndPushesDynamicOnes) {
    ground();
    SceneObject* pusher = object("Pusher", {-3.0f, 0.5f, 0.0f});
    pusher->addComponent<BoxCollider>()->setSize({1.0f, 1.0f, 3.0f});
    auto* k = pusher->addComponent<RigidBody>();
    k->setKinematic(true);
    RigidBody* box = dynamicBox("Box", {0.0f, 0.5f, 0.0f}, glm::vec3(1.0f), 1.0f);
    for (int i = 0; i < 100; ++i) {
        // The target is taken from the transform, which each step has moved to the previous
        // target, so the moves add up: 100 * 0.04 = 4 m, from x = -3 to 1.
        k->movePosition(pusher->transform().position() + glm::vec3(0.04f, 0.0f, 0.0f));  // 2 m/s
        stepOnce();
    }
    EXPECT_NEAR(pusher->transform().position().x, 1.0f, 1e-3f);
    // The pusher's front face ends at 1 + 0.5 = 1.5, so a box pushed squarely ahead of it has its
    // centre near 2.0. The limit of 1.4 leaves room for the box to tilt.
    EXPECT_GT(box->transform().position().x, 1.4f) << "the moving kinematic body pushes the box ahead of it";
    // Nobody set this velocity; it follows from the moves, 0.04 m in a 0.02 s step.
    EXPECT_NEAR(k->velocity().x, 2.0f, 0.01f);
}

TEST_F(PhysicsWorldTest, BodyAddedAtRunTimeTakesOverChildColliders) {
    ground();
    SceneObject* door = object("Door", {0.0f, 3.0f, 0.0f});
    SceneObject* panel = object("Panel", {0.0f, 3.0f, 0.0f}, door);
    auto* box = panel->addComponent<BoxCollider>();
    box->setSize({1.0f, 1.0f, 0.1f});
    simulate(0.2f);
    // Neither the panel nor its parent has a body yet, so the collider counts as static and
    // reports none.
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_NEAR(door->transform().position().y, 3.0f, 1e-6f) << "static until it has a body";

    auto* rb = door->addComponent<RigidBody>();
    rb->setMass(3.0f);
    // Read with no step since the body was added: the child collider must find its new owner at
    // once.
    EXPECT_EQ(box->attachedRigidbody(), rb);
    simulate(2.0f);
    EXPECT_LT(door->transform().position().y, 1.0f) << "the door falls with its panel";
    // The panel is 1 m tall and 0.1 m thick, so its centre ends at about 0.5 standing or 0.05
    // lying flat. Both fit between the two limits.
    EXPECT_GT(panel->transform().position().y, 0.0f) << "and lands on the ground with it";

    // Removing the body leaves the panel static where it is.
    scene.destroy(*rb);
    scene.processDestroyed();
    // The height is taken after the removal has been processed, so it is the pose from which the
    // static panel must not move again.
    const float y = panel->transform().position().y;
    simulate(0.5f);
    EXPECT_EQ(box->attachedRigidbody(), nullptr);
    EXPECT_FLOAT_EQ(panel->transform().position().y, y);
}

TEST_F(PhysicsWorldTest, ChildBodyTakesItsCollidersFromTheParentBody) {
    world().setGravity(glm::vec3(0.0f));
    SceneObject* car = object("Car", {0.0f, 5.0f, 0.0f});
    car->addComponent<BoxCollider>()->setSize({2.0f, 1.0f, 4.0f});
    auto* carBody = car->addComponent<RigidBody>();
    carBody->setMass(1000.0f);
    // The hood's underside is at 5.55 and the car's top at 5.5. The gap keeps contact forces out
    // of the result once the two are separate bodies.
    SceneObject* hood = object("Hood", {0.0f, 5.6f, 1.5f}, car);
    auto* hoodBox = hood->addComponent<BoxCollider>();
    hoodBox->setSize({1.8f, 0.1f, 1.0f});
    stepOnce();
    EXPECT_EQ(hoodBox->attachedRigidbody(), carBody);
    auto* hoodBody = hood->addComponent<RigidBody>();
    hoodBody->setMass(10.0f);
    hoodBody->setVelocity({0.0f, 3.0f, 0.0f});
    // The nearest body up the hierarchy owns a collider, so adding one on the hood itself takes
    // the box away from the car at once.
    EXPECT_EQ(hoodBox->attachedRigidbody(), hoodBody);
    simulate(0.5f);
    EXPECT_NEAR(hood->transform().position().y, 5.6f + 1.5f, 0.05f) << "the loose hood flies off on its own";
    // The hood is still a child of the car in the scene, yet its 3 m/s * 0.5 s = 1.5 m of travel
    // must not drag the parent along.
    EXPECT_NEAR(car->transform().position().y, 5.0f, 1e-4f);
}

TEST_F(PhysicsWorldTest, MassChangeAtRunTimeKeepsTheMotion) {
    world().setGravity(glm::vec3(0.0f));
    RigidBody* b = dynamicBox("Box", {0.0f, 0.0f, 0.0f}, glm::vec3(1.0f), 10.0f);
    b->setVelocity({3.0f, 0.0f, 0.0f});
    simulate(0.2f);
    b->setMass(4.0f);
    simulate(0.2f);
    EXPECT_FLOAT_EQ(b->mass(), 4.0f);
    EXPECT_NEAR(b->velocity().x, 3.0f, 1e-4f);
    b->addForce({4.0f, 0.0f, 0.0f}, ForceMode::Impulse);
    // No step runs between the impulse and this read, so the velocity must change immediately: 3 +
    // 4 / 4 = 4 m/s. With the old mass of 10 kg it would be 3.4.
    EXPECT_NEAR(b->velocity().x, 4.0f, 1e-4f) << "an impulse of 4 N s changes a 4 kg body by 1 m/s";
}

TEST_F(PhysicsWorldTest, BadValuesAreRefusedOrReplacedWithoutCrashing) {
    LogCapture log;
    RigidBody* b = dynamicBox("Box", {0.0f, 10.0f, 0.0f}, glm::vec3(1.0f), 2.0f);
    for (float bad : {0.0f, -1.0f, NAN, INFINITY}) b->setMass(bad);
    EXPECT_FLOAT_EQ(b->mass(), 2.0f);
    b->setVelocity({NAN, 0.0f, 0.0f});
    b->setCenterOfMass({0.0f, NAN, 0.0f});
    b->setDrag(-3.0f);
    // Four refused masses, a NaN velocity, a NaN centre of mass and a negative drag make seven
    // warnings.
    EXPECT_GE(log.count(LogLevel::Warning), 7u);
    // Zero mass from a data file is refused as it is read; a negative radius is replaced when the body is built.
    SceneObject* o = scene.createStaged("FromData");
    o->transform().setPosition({5.0f, 10.0f, 0.0f});
    auto* sphere = o->addComponent<SphereCollider>();
    auto* dataBody = o->addComponent<RigidBody>();
    ReadContext ctx("test");
    readFields(reflector(*dataBody), Json{{"mass", 0.0}, {"drag", NAN}}, ctx);
    readFields(reflector(*sphere), Json{{"radius", -2.0}}, ctx);
    scene.bringToLife({o});
    auto* emptyMesh = object("Empty", {0.0f, 0.0f, 0.0f})->addComponent<MeshCollider>();
    emptyMesh->setSharedMesh(std::make_shared<Mesh>());
    auto* nanMesh = object("NaNMesh", {0.0f, 0.0f, 0.0f})->addComponent<MeshCollider>();
    auto degenerate = std::make_shared<Mesh>();
    // Three points on a line and one NaN span no volume, so no proper hull can come from them.
    // Among the triangles, the first has no area and the second refers to vertex 9 of only four.
    degenerate->vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {NAN, 0, 0}};
    degenerate->triangles = {0, 1, 2, 0, 1, 9};
    nanMesh->setSharedMesh(degenerate);
    nanMesh->setConvex(true);
    simulate(1.0f);
    EXPECT_TRUE(std::isfinite(b->transform().position().y));
    EXPECT_LT(b->transform().position().y, 10.0f);
    EXPECT_LT(dataBody->transform().position().y, 10.0f) << "a bad radius still gives a falling body";
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no positive radius"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "test: /mass: mass must be"));
    // The refused zero leaves the mass the body had before its fields were read, 1 kg.
    EXPECT_FLOAT_EQ(dataBody->mass(), 1.0f);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "no mesh with vertices"));
}

TEST_F(PhysicsWorldTest, DisabledAndDestroyedComponentsLeaveTheWorld) {
    ground();
    RigidBody* b = dynamicBox("Box", {0.0f, 5.0f, 0.0f}, glm::vec3(1.0f), 1.0f);
    simulate(0.1f);
    EXPECT_EQ(world().bodyCount(), 1u);
    // The two colliders are the ground and the box; the ground has no body, so the body count
    // stays at one.
    EXPECT_EQ(world().colliderCount(), 2u);
    b->object().setActive(false);
    // Both counts are read straight after the switch, so leaving the world must not wait for a
    // step.
    EXPECT_EQ(world().bodyCount(), 0u);
    EXPECT_EQ(world().colliderCount(), 1u);
    const float y = b->transform().position().y;
    simulate(0.5f);
    EXPECT_FLOAT_EQ(b->transform().position().y, y) << "an inactive body does not move";
    b->object().setActive(true);
    simulate(0.5f);
    EXPECT_LT(b->transform().position().y, y);
    scene.destroy(b->object());
    scene.processDestroyed();
    EXPECT_EQ(world().bodyCount(), 0u);
    // Steps once more with the body gone, so anything in the world that still referred to it would
    // be used here.
    simulate(0.1f);
}

TEST_F(PhysicsWorldTest, SameSceneTwiceGivesTheSameNumbers) {
    auto run = [](std::vector<glm::vec3>& out) {
        // Both runs must start from the same clock and an empty scene, otherwise state left by the
        // first could change the second.
        Time::reset();
        Scene s;
        auto make = [&s](const glm::vec3& p, const glm::vec3& size) {
            SceneObject* o = s.createObject("Box");
            o->transform().setPosition(p);
            // Tilts that depend on the position, up to 6 about one axis and 1 about another, make
            // the boxes topple and collide, which gives contact order a chance to matter.
            o->transform().setEulerAngles({10.0f * p.x, 5.0f * p.z, 0.0f});
            o->addComponent<BoxCollider>()->setSize(size);
            return o->addComponent<RigidBody>();
        };
        SceneObject* g = s.createObject("Ground");
        g->transform().setPosition({0.0f, -0.5f, 0.0f});
        g->addComponent<BoxCollider>()->setSize({50.0f, 1.0f, 50.0f});
        std::vector<RigidBody*> bodies;
        for (int i = 0; i < 12; ++i)
            bodies.push_back(make({0.3f * static_cast<float>(i % 3), 1.0f + 1.1f * static_cast<float>(i), 0.2f * static_cast<float>(i % 2)},
                                  {1.0f, 0.5f + 0.1f * static_cast<float>(i % 4), 1.0f}));
        for (int i = 0; i < 150; ++i) {
            Time::beginFixedStep();
            s.runFixedStep();
            Time::endFixedStep();
        }
        for (auto* b : bodies) out.push_back(b->transform().position());
    };
    std::vector<glm::vec3> first, second;
    run(first);
    run(second);
    ASSERT_EQ(first.size(), second.size());
    // Exact equality, not a tolerance: a change in the order of additions alters the last bits,
    // and contacts then amplify that.
    for (std::size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "body " << i;
}

TEST_F(PhysicsWorldTest, SceneFileSetsPhysicsFieldsAndClonesCopyThem) {
    const Json doc = Json::parse(R"({"objects": [
        {"id": 1, "name": "Crate", "position": [0, 5, 0], "components": [
            {"type": "RigidBody", "fields": {"mass": 7.5, "drag": 0.2, "angularDrag": 0.3,
                                            "centerOfMass": [0, -0.1, 0], "isKinematic": false,
                                            "useGravity": true, "interpolation": "Interpolate"}},
            {"type": "BoxCollider", "fields": {"center": [0, 0.1, 0], "size": [1, 2, 1], "isTrigger": false}},
            {"type": "WheelCollider", "fields": {"radius": 0.33, "suspensionSpring": {"spring": 30000, "damper": 3000, "targetPosition": 0.4},
                                                "forwardFriction": {"extremumSlip": 0.3, "extremumValue": 1.1, "asymptoteSlip": 0.7,
                                                                    "asymptoteValue": 0.6, "stiffness": 1.2}}}
        ]}]})");
    ReadContext ctx("inline");
    auto roots = buildObjects(doc, scene, ctx);
    // Checked before the objects come to life, so a field the loader rejects shows up here and not
    // as odd motion later.
    EXPECT_EQ(ctx.problems(), 0);
    scene.bringToLife(roots);
    ASSERT_EQ(roots.size(), 1u);
    auto* rb = roots[0]->getComponent<RigidBody>();
    ASSERT_NE(rb, nullptr);
    EXPECT_FLOAT_EQ(rb->mass(), 7.5f);
    EXPECT_FLOAT_EQ(rb->drag(), 0.2f);
    EXPECT_EQ(rb->centerOfMass(), glm::vec3(0.0f, -0.1f, 0.0f));
    EXPECT_EQ(rb->interpolation(), RigidbodyInterpolation::Interpolate);
    EXPECT_EQ(roots[0]->getComponent<BoxCollider>()->size(), glm::vec3(1.0f, 2.0f, 1.0f));
    auto* wheel = roots[0]->getComponent<WheelCollider>();
    EXPECT_FLOAT_EQ(wheel->suspensionSpring.targetPosition, 0.4f);
    EXPECT_FLOAT_EQ(wheel->forwardFriction.stiffness, 1.2f);

    // The clone stands 5 m to the side of a crate 1 m wide, so the two never touch and each falls
    // undisturbed.
    SceneObject* copy = scene.clone(*roots[0], glm::vec3(5.0f, 5.0f, 0.0f), glm::quat(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(copy->getComponent<RigidBody>()->mass(), 7.5f);
    EXPECT_EQ(world().bodyCount(), 2u);
    simulate(0.5f);
    EXPECT_LT(copy->transform().position().y, 5.0f) << "the clone is a body of its own";
    // Equal heights also show that drag was copied: without it the clone would fall a few
    // centimetres further in half a second.
    EXPECT_NEAR(copy->transform().position().y, roots[0]->transform().position().y, 1e-4f);
}

TEST_F(PhysicsWorldTest, LayersAssetGivesTheMatrixAndSkipsBadPairs) {
    PhysicsLayers layers;
    layers.layerNames = {"Default", "", "", "", "", "", "", "", "Obstacle", "Vehicle"};
    // The first two pairs are valid, a layer paired with itself included. Layer 40 lies beyond the
    // last layer, 31, and {2} names only one layer, so these two are skipped and account for the
    // two warnings.
    layers.ignoredPairs = {{8, 9}, {3, 3}, {1, 40}, {2}};
    LogCapture log;
    const CollisionMatrix m = layers.matrix();
    EXPECT_FALSE(m.collides(8, 9));
    EXPECT_FALSE(m.collides(9, 8)) << "symmetric";
    EXPECT_FALSE(m.collides(3, 3));
    EXPECT_TRUE(m.collides(1, 2));
    EXPECT_TRUE(m.collides(0, 31));
    EXPECT_FALSE(m.collides(0, 32)) << "no layer 32";
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_EQ(layers.layerIndex("Vehicle"), 9);
    EXPECT_EQ(layers.layerIndex("Nothing"), -1);
    EXPECT_EQ(layers.layerName(8), "Obstacle");
    EXPECT_EQ(layers.layerName(40), "");
    // The shipped asset loads, and by default everything collides.
    auto* shipped = resources().asset<PhysicsLayers>(PhysicsLayers::kAssetName);
    ASSERT_NE(shipped, nullptr);
    // A default-constructed matrix lets all layers collide, so equality means the asset ignores no
    // pair.
    EXPECT_EQ(shipped->matrix(), CollisionMatrix());
    EXPECT_EQ(world().collisionMatrix(), shipped->matrix());
}

}  // namespace
