// Hinge and configurable joints: holding, breaking, limits, springs and a
// linear limit pulled in.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/math/math.h"
#include "engine/physics/joint.h"
#include "physics_fixture.h"

using namespace engine;
using physics_testing::ContactProbe;

namespace {

// Builds small joint setups in the fixture's scene, steps them at the fixed rate and checks where
// the bodies end up and which breaks were reported. Sizes go to the collider and leave the
// transform's scale alone, so joint anchors, given in the body's own space, are plain metres. A
// joint with no connected body holds its body to the world. Components start and joints act only
// inside simulate() or stepOnce(), so each test steps before it reads a result.
class JointsTest : public physics_testing::PhysicsFixture {
protected:
    // A 10 kg box hanging 1 m below a hinge to the world.
    HingeJoint* hangingHinge(float breakForce) {
        RigidBody* box = dynamicBox("Lamp", {0.0f, 4.0f, 0.0f}, glm::vec3(0.4f), 10.0f);
        probe = box->object().addComponent<ContactProbe>();
        auto* hinge = box->object().addComponent<HingeJoint>();
        hinge->setAnchor({0.0f, 1.0f, 0.0f});
        hinge->setAxis({1.0f, 0.0f, 0.0f});
        hinge->setBreakForce(breakForce);
        body = box;
        return hinge;
    }
    // Both are set by hangingHinge() and replaced on each call; they stay null in tests that build
    // their own bodies.
    RigidBody* body = nullptr;
    ContactProbe* probe = nullptr;
};

TEST_F(JointsTest, HingeHoldsBelowItsBreakForceAndBreaksAboveIt) {
    struct Case {
        float breakForce;
        bool breaks;
    };
    // The hinge carries the weight, 98.1 N.
    for (Case c : {Case{150.0f, false}, Case{INFINITY, false}, Case{60.0f, true}}) {
        SCOPED_TRACE(c.breakForce);
        HingeJoint* hinge = hangingHinge(c.breakForce);
        // A broken hinge is destroyed, which would leave the raw pointer dangling. The handle can
        // still be asked, and hinge itself is used only in the branch where it survived.
        Handle<HingeJoint> handle(hinge);
        simulate(1.0f);
        // Stepping does not carry out pending destruction, so this has to come before the handle
        // and the joint count are checked.
        scene.processDestroyed();
        EXPECT_EQ(handle.alive(), !c.breaks);
        EXPECT_EQ(probe->jointBreaks.size(), c.breaks ? 1u : 0u);
        if (c.breaks) {
            EXPECT_GT(probe->jointBreaks[0], 60.0f);
            // Free fall covers about 4.9 m in one second, so a box let go early drops from 4 m to
            // below zero.
            EXPECT_LT(body->transform().position().y, 0.0f) << "a broken hinge lets go";
            EXPECT_EQ(world().jointCount(), 0u);
        } else {
            EXPECT_NEAR(body->transform().position().y, 4.0f, 0.02f);
            EXPECT_NEAR(glm::length(hinge->currentForce()), 10.0f * 9.81f, 2.0f);
        }
        // The next case hangs its box in the same place, so this one has to be gone first.
        scene.destroy(body->object());
        scene.processDestroyed();
    }
}

TEST_F(JointsTest, HingeBreaksOnTorqueAboutItsAnchor) {
    // A door held by a hinge about Y with a limit at 0: pushing it with a force
    // 1 m from the hinge makes about 100 N m against the stop.
    world().setGravity(glm::vec3(0.0f));
    RigidBody* door = dynamicBox("Door", {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.1f}, 20.0f);
    auto* hinge = door->object().addComponent<HingeJoint>();
    hinge->setAnchor({-1.0f, 0.0f, 0.0f});
    hinge->setAxis({0.0f, 1.0f, 0.0f});
    hinge->setUseLimits(true);
    hinge->setLimits({0.0f, 0.0f, 0.0f});
    hinge->setBreakTorque(60.0f);
    auto* probe2 = door->object().addComponent<ContactProbe>();
    // With no load the hinge must survive resting against its stop; only the push below may break
    // it.
    simulate(0.1f);
    EXPECT_TRUE(probe2->jointBreaks.empty());
    // The push is repeated before each step and ends at the first break, within ten steps.
    for (int i = 0; i < 10 && probe2->jointBreaks.empty(); ++i) {
        door->addForceAtPosition({0.0f, 0.0f, 100.0f}, door->transform().position());
        stepOnce();
    }
    EXPECT_EQ(probe2->jointBreaks.size(), 1u);
}

TEST_F(JointsTest, HingeSwingsAboutItsAxisWithinLimitsAndSpringsBack) {
    world().setGravity(glm::vec3(0.0f));
    RigidBody* door = dynamicBox("Door", {1.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 0.1f}, 20.0f);
    auto* hinge = door->object().addComponent<HingeJoint>();
    hinge->setAnchor({-1.0f, 0.0f, 0.0f});
    hinge->setAxis({0.0f, 1.0f, 0.0f});
    hinge->setUseLimits(true);
    hinge->setLimits({-30.0f, 45.0f, 0.0f});
    stepOnce();
    // At 8 rad/s the 45 degrees (0.79 rad) take about 0.1 s, so most of the 1.5 s is left for
    // settling against the stop.
    door->setAngularVelocity({0.0f, 8.0f, 0.0f});  // opening, positive about +Y
    simulate(1.5f);
    EXPECT_NEAR(hinge->angle(), 45.0f, 3.0f) << "stopped at the upper limit";
    EXPECT_NEAR(glm::distance(door->transform().transformPoint({-1.0f, 0.0f, 0.0f}), glm::vec3(0.0f)), 0.0f, 0.02f)
        << "the anchor stays on the hinge";
    door->setAngularVelocity({0.0f, -8.0f, 0.0f});
    simulate(1.5f);
    EXPECT_NEAR(hinge->angle(), -30.0f, 3.0f);

    // With the limits off, the spring alone has to turn the door from about -30 to its target of
    // 20 degrees, the last value given.
    hinge->setUseLimits(false);
    hinge->setUseSpring(true);
    hinge->setSpring({200.0f, 40.0f, 20.0f});
    simulate(4.0f);
    EXPECT_NEAR(hinge->angle(), 20.0f, 1.0f) << "the spring settles at its target";
}

TEST_F(JointsTest, ConfigurableJointLinearLimitPulledInBringsTheBodiesTogether) {
    world().setGravity(glm::vec3(0.0f));
    RigidBody* car = dynamicBox("Car", {0.0f, 0.0f, 0.0f}, {2.0f, 1.0f, 4.0f}, 1200.0f);
    RigidBody* trailer = dynamicBox("Trailer", {0.0f, 0.0f, -6.0f}, {2.0f, 1.0f, 3.0f}, 600.0f);
    auto* joint = trailer->object().addComponent<ConfigurableJoint>();
    joint->setConnectedBody(car);
    joint->setAutoConfigureConnectedAnchor(false);
    // The hitches start at z = -6 + 2 = -4 and z = -2.5, so the gap equals the 1.5 m limit set
    // below and nothing is pulled at first.
    joint->setAnchor({0.0f, 0.0f, 2.0f});           // trailer hitch, 1.5 m behind the car's
    joint->setConnectedAnchor({0.0f, 0.0f, -2.5f});  // car hitch
    joint->xMotion = joint->yMotion = joint->zMotion = JointMotion::Limited;
    joint->linearLimit.limit = 1.5f;
    joint->linearLimitSpring.spring = 1e7f;
    auto hitchGap = [&] {
        return glm::distance(trailer->transform().transformPoint({0, 0, 2}), car->transform().transformPoint({0, 0, -2.5f}));
    };
    simulate(0.2f);
    EXPECT_NEAR(hitchGap(), 1.5f, 0.01f) << "slack at today's gap";
    for (int i = 0; i < 150; ++i) {
        // At a 0.02 s step the limit shrinks by 4 % each time: 1.5, 1.44, 1.38 and so on. It falls
        // below 0.01 after 123 steps and is then set to exactly zero, which leaves 27 steps to
        // close the gap.
        const float next = joint->linearLimit.limit < 0.01f ? 0.0f : joint->linearLimit.limit * (1.0f - dt() * 2.0f);
        joint->linearLimit.limit = next;
        stepOnce();
        // Each axis is limited separately, so the hitch may lie anywhere in a cube, whose corner
        // is sqrt(3) times the limit away.
        EXPECT_LE(hitchGap(), next * std::sqrt(3.0f) + 0.05f) << "step " << i;
    }
    EXPECT_LT(hitchGap(), 0.02f);
}

TEST_F(JointsTest, ConfigurableJointLockedAxesHoldAndFreeAxesMove) {
    world().setGravity(glm::vec3(0.0f));
    RigidBody* slider = dynamicBox("Slider", {0.0f, 0.0f, 0.0f}, glm::vec3(0.5f), 1.0f);
    auto* joint = slider->object().addComponent<ConfigurableJoint>();
    joint->xMotion = JointMotion::Free;
    joint->yMotion = joint->zMotion = JointMotion::Locked;
    joint->angularXMotion = joint->angularYMotion = joint->angularZMotion = JointMotion::Locked;
    stepOnce();
    // The same speed goes into all three axes, so only the joint can make them differ: x should
    // travel up to 2 m while y and z stay put.
    slider->setVelocity({2.0f, 2.0f, 2.0f});
    slider->setAngularVelocity({1.0f, 1.0f, 1.0f});
    simulate(1.0f);
    const glm::vec3 p = slider->transform().position();
    EXPECT_GT(p.x, 1.0f);
    EXPECT_NEAR(p.y, 0.0f, 0.01f);
    EXPECT_NEAR(p.z, 0.0f, 0.01f);
    EXPECT_LT(angleBetween(slider->transform().rotation(), glm::quat(1, 0, 0, 0)), 0.5f);
}

TEST_F(JointsTest, JointWithoutABodyWaitsAndWarns) {
    LogCapture log;
    SceneObject* o = object("Loose", {0.0f, 0.0f, 0.0f});
    auto* hinge = o->addComponent<HingeJoint>();
    simulate(0.1f);
    EXPECT_TRUE(log.contains(LogLevel::Warning, "has no rigid body"));
    auto* rb = o->addComponent<RigidBody>();
    o->addComponent<BoxCollider>();
    simulate(0.5f);
    // Without the hinge, gravity would have dropped the body about 1.2 m in this half second.
    EXPECT_NEAR(rb->transform().position().y, 0.0f, 0.01f) << "held by the hinge once the body exists";
    (void)hinge;
}

}  // namespace
