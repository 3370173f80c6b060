// Collision and trigger reports: who gets them, how often, and the sign
// conventions of normals, relative velocity and impulse.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "physics_fixture.h"

using namespace engine;
using physics_testing::ContactProbe;

namespace {

class ContactsTest : public physics_testing::PhysicsFixture {
protected:
    // Two 1 m boxes 4 m apart on Z closing at `speed` each, without gravity.
    void headOn(float speed) {
        world().setGravity(glm::vec3(0.0f));
        a = dynamicBox("A", {0.0f, 0.0f, -2.0f}, glm::vec3(1.0f), 1.0f);
        b = dynamicBox("B", {0.0f, 0.0f, 2.0f}, glm::vec3(1.0f), 1.0f);
        a->setVelocity({0.0f, 0.0f, speed});
        b->setVelocity({0.0f, 0.0f, -speed});
        pa = a->object().addComponent<ContactProbe>();
        pb = b->object().addComponent<ContactProbe>();
    }
    RigidBody* a = nullptr;
    RigidBody* b = nullptr;
    ContactProbe* pa = nullptr;
    ContactProbe* pb = nullptr;
};

TEST_F(ContactsTest, HeadOnReportsGiveEachSideItsOwnView) {
    headOn(5.0f);
    simulate(1.0f);
    ASSERT_EQ(pa->enters.size(), 1u);
    ASSERT_EQ(pb->enters.size(), 1u);
    struct Side {
        const char* name;
        const Collision& report;
        RigidBody* self;
        RigidBody* other;
        float sign;  // direction, along Z, from the other body into this one
    };
    for (const Side& s : {Side{"A", pa->enters[0], a, b, -1.0f}, Side{"B", pb->enters[0], b, a, 1.0f}}) {
        SCOPED_TRACE(s.name);
        EXPECT_EQ(s.report.rigidbody, s.other);
        EXPECT_EQ(s.report.thisRigidbody, s.self);
        EXPECT_EQ(s.report.collider, s.other->object().getComponent<Collider>());
        ASSERT_GT(s.report.contactCount(), 0u);
        for (const ContactPoint& p : s.report.contacts) {
            EXPECT_NEAR(p.normal.z, s.sign, 1e-3f) << "normal from the other collider into the receiver";
            EXPECT_NEAR(std::fabs(p.point.z), 0.0f, 0.05f);
        }
        // Other minus own, taken before the impact: 10 m/s closing speed.
        EXPECT_NEAR(s.report.relativeVelocity.z, 10.0f * s.sign, 1e-3f);
        EXPECT_GT(s.report.impulse.z * s.sign, 1.0f) << "the impulse pushes the receiver away from the other";
        EXPECT_NEAR(s.report.impulse.x, 0.0f, 1e-3f);
    }
    EXPECT_NEAR(pa->enters[0].impulse.z, -pb->enters[0].impulse.z, 1e-4f);
    EXPECT_LT(a->velocity().z, 0.0f) << "they bounce apart or at least stop closing";
}

TEST_F(ContactsTest, BodyAgainstStaticWallIsReportedToBothAndStaticPairsNever) {
    world().setGravity(glm::vec3(0.0f));
    SceneObject* wall = staticBox("Wall", {0.0f, 0.0f, 3.0f}, {10.0f, 10.0f, 1.0f});
    SceneObject* otherStatic = staticBox("Touching", {0.0f, 0.0f, 4.0f}, {2.0f, 2.0f, 2.0f});
    auto* wallProbe = wall->addComponent<ContactProbe>();
    auto* staticProbe = otherStatic->addComponent<ContactProbe>();
    RigidBody* ball = dynamicSphere("Ball", {0.0f, 0.0f, 0.0f}, 0.5f, 1.0f);
    auto* ballProbe = ball->object().addComponent<ContactProbe>();
    ball->setVelocity({0.0f, 0.0f, 6.0f});
    simulate(1.0f);
    ASSERT_EQ(ballProbe->enters.size(), 1u);
    ASSERT_EQ(wallProbe->enters.size(), 1u);
    EXPECT_NEAR(ballProbe->enters[0].relativeVelocity.z, -6.0f, 1e-3f);
    EXPECT_NEAR(wallProbe->enters[0].relativeVelocity.z, 6.0f, 1e-3f);
    EXPECT_EQ(ballProbe->enters[0].rigidbody, nullptr);
    EXPECT_EQ(wallProbe->enters[0].rigidbody, ball);
    EXPECT_EQ(wallProbe->enters[0].thisRigidbody, nullptr);
    EXPECT_NEAR(ballProbe->enters[0].contacts[0].normal.z, -1.0f, 1e-3f);
    EXPECT_NEAR(wallProbe->enters[0].contacts[0].normal.z, 1.0f, 1e-3f);
    EXPECT_TRUE(staticProbe->enters.empty()) << "two static objects never report";
}

TEST_F(ContactsTest, ABodyStoppedJustShortOfAWallReportsTheImpactWithItsApproachSpeed) {
    // A car-sized hull closing at 3 m/s that starts a step just short of the wall:
    // the solver stops it in that step, while its contact points are still apart
    // by more than the touching distance. That stop is the impact, and its report
    // must carry the 3 m/s, not the crawl after it.
    world().setGravity(glm::vec3(0.0f));
    staticBox("Wall", {0.0f, 0.0f, 3.0f}, {6.0f, 3.0f, 1.0f});
    RigidBody* car = dynamicHull("Car", {0.0f, 0.0f, 2.5f - 2.0f - 0.005f}, {2.0f, 1.4f, 4.0f}, 1200.0f);
    auto* probe = car->object().addComponent<ContactProbe>();
    car->setVelocity({0.0f, 0.0f, 3.0f});
    simulate(0.2f);
    ASSERT_FALSE(probe->enters.empty());
    EXPECT_NEAR(probe->enters.front().relativeVelocity.z, -3.0f, 0.05f);
    EXPECT_LT(probe->enters.front().impulse.z, -2000.0f) << "most of the stop (3600 N s) is in the report";
    // Its flat front meets the flat wall across its width, not at one corner,
    // so it is stopped square and does not turn.
    float left = 0.0f, right = 0.0f;
    for (const ContactPoint& p : probe->enters.front().contacts) {
        left = std::min(left, p.point.x);
        right = std::max(right, p.point.x);
    }
    EXPECT_LT(left, -0.5f);
    EXPECT_GT(right, 0.5f);
    EXPECT_LT(std::fabs(car->angularVelocity().y), 0.05f);
    EXPECT_LT(std::fabs(car->velocity().x), 0.05f);
}

TEST_F(ContactsTest, ASmallHullDroppedOnTheGroundComesToRestAndSleeps) {
    // Resting on a face it touches with the whole face: with one point at a
    // time it rocked from corner to corner and never slept.
    ground();
    RigidBody* cube = dynamicHull("Cube", {0.0f, 0.5f, 0.0f}, glm::vec3(0.3f), 2.0f);
    simulate(6.0f);
    EXPECT_TRUE(cube->isSleeping());
    EXPECT_NEAR(cube->transform().position().y, 0.15f, 0.005f);
}

TEST_F(ContactsTest, RestingContactStaysEveryStepAndExitsOnce) {
    ground();
    auto* groundProbe = scene.find("Ground")->addComponent<ContactProbe>();
    RigidBody* box = dynamicBox("Box", {0.0f, 0.6f, 0.0f}, glm::vec3(1.0f), 2.0f);
    auto* probe = box->object().addComponent<ContactProbe>();
    simulate(1.0f);
    ASSERT_EQ(probe->enters.size(), 1u);
    const std::size_t staysBefore = probe->stays.size();
    simulate(0.5f);
    EXPECT_EQ(probe->stays.size(), staysBefore + 25u) << "one stay report per step while touching";
    EXPECT_EQ(groundProbe->stays.size(), probe->stays.size());
    // The resting impulse carries the weight: m g dt per step, upwards on the box.
    EXPECT_NEAR(probe->stays.back().impulse.y, 2.0f * 9.81f * dt(), 0.05f);
    EXPECT_TRUE(probe->exits.empty());
    box->setVelocity({0.0f, 8.0f, 0.0f});
    simulate(0.5f);
    EXPECT_EQ(probe->exits.size(), 1u);
    EXPECT_EQ(groundProbe->exits.size(), 1u);
    EXPECT_EQ(probe->enters.size(), 1u);
}

TEST_F(ContactsTest, TriggerEnterAndExitOnceEachOnBothSides) {
    SceneObject* zone = object("Zone", {0.0f, 5.0f, 0.0f});
    auto* zoneBox = zone->addComponent<BoxCollider>();
    zoneBox->setSize({4.0f, 2.0f, 4.0f});
    zoneBox->setTrigger(true);
    auto* zoneProbe = zone->addComponent<ContactProbe>();
    RigidBody* ball = dynamicSphere("Ball", {0.0f, 9.0f, 0.0f}, 0.25f, 1.0f);
    auto* ballProbe = ball->object().addComponent<ContactProbe>();
    simulate(2.0f);  // falls through the zone
    EXPECT_LT(ball->transform().position().y, 2.0f) << "a trigger never pushes";
    ASSERT_EQ(zoneProbe->triggerEnters.size(), 1u);
    ASSERT_EQ(zoneProbe->triggerExits.size(), 1u);
    EXPECT_EQ(ballProbe->triggerEnters.size(), 1u);
    EXPECT_EQ(ballProbe->triggerExits.size(), 1u);
    EXPECT_EQ(zoneProbe->triggerEnters[0], ball->object().getComponent<Collider>());
    EXPECT_EQ(ballProbe->triggerEnters[0], zoneBox);
    EXPECT_TRUE(zoneProbe->enters.empty() && ballProbe->enters.empty()) << "no collision reports for triggers";
}

TEST_F(ContactsTest, TriggerOnABodyFollowsItAndReportsToTheBodyObject) {
    world().setGravity(glm::vec3(0.0f));
    SceneObject* car = object("Car", {0.0f, 0.0f, 0.0f});
    car->addComponent<BoxCollider>()->setSize({2.0f, 1.0f, 4.0f});
    auto* body = car->addComponent<RigidBody>();
    SceneObject* hitch = object("Hitch", {2.0f, 0.0f, -3.0f}, car);
    auto* sensor = hitch->addComponent<SphereCollider>();
    sensor->setRadius(0.5f);
    sensor->setTrigger(true);
    auto* carProbe = car->addComponent<ContactProbe>();
    // Beside the car's path, where only the sensor (2 m right of the car) passes it.
    SceneObject* post = staticBox("Post", {2.0f, 0.0f, 10.0f}, glm::vec3(0.2f));
    (void)post;
    body->setVelocity({0.0f, 0.0f, 5.0f});
    simulate(4.0f);
    ASSERT_EQ(carProbe->triggerEnters.size(), 1u);
    EXPECT_EQ(carProbe->triggerExits.size(), 1u);
    EXPECT_EQ(carProbe->triggerEnters[0]->object().name(), "Post");
    EXPECT_EQ(sensor->attachedRigidbody(), body);
}

TEST_F(ContactsTest, IgnoredLayerPairPassesThrough) {
    CollisionMatrix m;
    m.set(8, 9, false);
    world().setCollisionMatrix(m);
    SceneObject* floor = ground();
    floor->setLayer(9);
    RigidBody* ghost = dynamicSphere("Ghost", {0.0f, 2.0f, 0.0f}, 0.3f, 1.0f);
    ghost->object().setLayer(8);
    RigidBody* solid = dynamicSphere("Solid", {3.0f, 2.0f, 0.0f}, 0.3f, 1.0f);
    simulate(2.0f);
    EXPECT_LT(ghost->transform().position().y, -1.0f);
    EXPECT_NEAR(solid->transform().position().y, 0.3f, 0.05f);
    // Changing a layer at run time takes effect: the solid ball now falls too.
    solid->object().setLayer(8);
    simulate(1.0f);
    EXPECT_LT(solid->transform().position().y, 0.0f);
}

}  // namespace
