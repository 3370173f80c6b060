// A four-wheel test chassis on the wheel colliders: settling, parking on a
// slope, rolling speed, slip signs, load-limited grip, sleeping.

#include <gtest/gtest.h>

#include "engine/math/math.h"
#include "engine/physics/wheel_collider.h"
#include "physics_fixture.h"

using namespace engine;

namespace {

// The radius car() gives its wheels and the rpm test uses to turn ground speed into wheel turns,
// so both must read the same constant.
constexpr float kRadius = 0.35f;

// Raw pointers to parts that live in the scene. Once the car's object is destroyed and
// processDestroyed() has run, neither the body nor the wheels may be used through them.
struct Chassis {
    RigidBody* body = nullptr;
    std::vector<WheelCollider*> wheels;  // front left, front right, rear left, rear right
    glm::vec3 position() const { return body->transform().position(); }
    // Signed speed along the body's own forward axis, so rolling backwards is negative and
    // sideways or vertical motion does not count.
    float forwardSpeed() const { return glm::dot(body->velocity(), body->transform().forward()); }
    // Sets the same torque on all four wheels and replaces whatever each had. A test that wants
    // one wheel to differ has to set that wheel afterwards.
    void brake(float torque) {
        for (auto* w : wheels) w->brakeTorque = torque;
    }
    void drive(float torque) {
        for (auto* w : wheels) w->motorTorque = torque;
    }
};

class WheelColliderTest : public physics_testing::PhysicsFixture {
protected:
    // A 1.8 x 0.4 x 4 m car body with its wheels 1.6 m apart and 2.6 m between the axles.
    Chassis car(const glm::vec3& position, float mass = 1200.0f, const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        Chassis c;
        SceneObject* root = object("Car", position);
        root->transform().setRotation(rotation);
        auto* box = root->addComponent<BoxCollider>();
        box->setSize({1.8f, 0.4f, 4.0f});
        // The box spans 0.15 to 0.55 m above the origin, while the wheels are attached at height
        // 0. This keeps the box off the ground, so the wheels alone carry the car.
        box->setCenter({0.0f, 0.35f, 0.0f});
        c.body = root->addComponent<RigidBody>();
        c.body->setMass(mass);
        c.body->setCenterOfMass({0.0f, 0.1f, 0.0f});
        // This order fixes the indices the tests rely on: 0 and 1 are the front wheels (z = +1.3),
        // 2 and 3 the rear, and even indices are on the left (x = -0.8).
        for (const glm::vec2 xz : {glm::vec2(-0.8f, 1.3f), glm::vec2(0.8f, 1.3f), glm::vec2(-0.8f, -1.3f), glm::vec2(0.8f, -1.3f)}) {
            SceneObject* o = scene.createObject("Wheel", root);
            o->transform().setLocalPosition({xz.x, 0.0f, xz.y});
            auto* w = o->addComponent<WheelCollider>();
            w->radius = kRadius;
            w->mass = 20.0f;
            w->suspensionDistance = 0.3f;
            // Stiffness follows the weight so every test car rests at the same travel.
            w->suspensionSpring = {35000.0f * mass / 1200.0f, 4500.0f * mass / 1200.0f, 0.5f};
            c.wheels.push_back(w);
        }
        return c;
    }
    // Largest speed over a stretch, with the body kept awake so that creep cannot hide in sleep.
    float maxSpeedOver(const Chassis& c, float seconds) {
        float worst = 0.0f;
        // Rounds to the nearest whole number of steps, since the quotient may land just below an
        // integer and a plain cast would then lose a step.
        for (int i = 0; i < static_cast<int>(std::lround(seconds / dt())); ++i) {
            c.body->wakeUp();
            stepOnce();
            worst = std::max(worst, glm::length(c.body->velocity()));
        }
        return worst;
    }
};

TEST_F(WheelColliderTest, DroppedChassisSettlesWithinTwoSecondsAndThenHoldsStill) {
    ground();
    Chassis c = car({0.0f, 1.0f, 0.0f});
    simulate(2.0f);
    EXPECT_LT(glm::length(c.body->velocity()), 0.05f) << "settled after 2 s";
    for (auto* w : c.wheels) {
        EXPECT_TRUE(w->isGrounded());
        // At rest the spring pushes from its target position, half of the 0.3 m travel. A quarter
        // of the weight is 1200 * 9.81 / 4 = 2943 N, which adds 2943 / 35000 = 0.084 m, so about
        // 0.234 m is expected. That is still short of the full 0.3 m.
        EXPECT_NEAR(w->compression(), 0.15f + 1200.0f * 9.81f / 4.0f / 35000.0f, 0.02f);
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.force, 1200.0f * 9.81f / 4.0f, 300.0f) << "each wheel carries a quarter";
        EXPECT_EQ(&hit.collider->object(), scene.find("Ground"));
    }
    const glm::vec3 settled = c.position();
    EXPECT_LT(maxSpeedOver(c, 10.0f), 0.01f) << "no jitter";
    EXPECT_LT(glm::distance(c.position(), settled), 0.01f) << "creeps less than 1 cm in 10 s";
    // The stretch above woke the body before every step, so it had no chance to fall asleep. These
    // seconds run without waking it.
    simulate(3.0f);
    EXPECT_TRUE(c.body->isSleeping()) << "left alone, it goes to sleep";
}

TEST_F(WheelColliderTest, BrakedChassisStaysOnAFifteenPercentSlopeAndRollsWithoutBrakes) {
    // atan(0.15) is about 8.5 degrees. The angle is negative because a positive turn about +X
    // would tip +Z downwards.
    const glm::quat slope = angleAxis(-std::atan(0.15f) * kRad2Deg, {1.0f, 0.0f, 0.0f});  // +Z uphill
    struct Case {
        float brake;
        bool holds;
    };
    for (Case k : {Case{3000.0f, true}, Case{0.0f, false}}) {
        SCOPED_TRACE(k.brake);
        // The box is 1 m thick, so moving its centre half a metre along the tilted down axis puts
        // its top surface through the origin. The car's 0.6 m below is measured along the same
        // tilted axis.
        SceneObject* hill = staticBox("Hill", slope * glm::vec3(0.0f, -0.5f, 0.0f), {200.0f, 1.0f, 200.0f});
        hill->transform().setRotation(slope);
        Chassis c = car(slope * glm::vec3(0.0f, 0.6f, 0.0f), 1200.0f, slope);
        c.brake(k.brake);
        simulate(2.0f);
        const glm::vec3 settled = c.position();
        // Only the stepping matters here, not the returned speed: the body is kept awake for 8 s,
        // so a braked car cannot pass by simply falling asleep.
        maxSpeedOver(c, 8.0f);
        const float moved = glm::distance(c.position(), settled);
        if (k.holds) {
            EXPECT_LT(moved, 0.01f);
        } else {
            EXPECT_GT(moved, 5.0f);
        }
        // Both cases use the same place, so the car and the hill must be gone before the next
        // round. destroy() is followed by processDestroyed() to carry the removal out now.
        scene.destroy(c.body->object());
        scene.destroy(*hill);
        scene.processDestroyed();
    }
}

TEST_F(WheelColliderTest, RollingWheelReportsRpmOfTheGroundSpeed) {
    ground();
    Chassis c = car({0.0f, 0.6f, 0.0f});
    simulate(1.0f);
    c.body->setVelocity({0.0f, 0.0f, 12.0f});
    // Setting the body's velocity leaves the wheels' spin as it was. The ground needs this time to
    // bring them up to rolling speed before rpm is compared.
    simulate(1.5f);
    const float speed = c.forwardSpeed();
    ASSERT_GT(speed, 10.0f);
    // Turns per second are speed over circumference, times 60 for rpm. At 12 m/s the circumference
    // is 2.2 m, which gives about 5.46 turns per second or 327 rpm.
    const float expected = speed / (2.0f * kPi * kRadius) * 60.0f;
    for (auto* w : c.wheels) {
        EXPECT_NEAR(w->rpm(), expected, expected * 0.01f);
        glm::vec3 p;
        glm::quat q;
        w->getWorldPose(p, q);
        // The wheel centre hangs below its attachment point by the travel the spring has not taken
        // up. With a compression of 0.234 m that is 0.066 m.
        EXPECT_NEAR(glm::distance(p, w->transform().position()), 0.3f - w->compression(), 1e-4f);
    }
    // Rolling backwards gives negative rpm.
    c.body->setVelocity({0.0f, 0.0f, -5.0f});
    simulate(1.0f);
    EXPECT_LT(c.wheels[0]->rpm(), 0.0f);
}

TEST_F(WheelColliderTest, ForwardSlipSignFollowsDriveBrakeAndLock) {
    struct Case {
        const char* name;
        float motor, brake;
        float minSlip, maxSlip;
    };
    const WheelFrictionCurve curve = WheelFrictionCurve::forwardDefault();
    // Drive must give positive slip and braking negative. The 1e-3 limits keep a slip of zero from
    // passing as either, and the locked case must reach at least the curve's asymptote slip, where
    // the tyre is fully sliding.
    const Case cases[] = {
        {"driving", 600.0f, 0.0f, 1e-3f, 1.0f},
        {"braking", 0.0f, 600.0f, -1.0f, -1e-3f},
        {"locked", 0.0f, 1e5f, -1.0f, -curve.asymptoteSlip},
        {"rolling", 0.0f, 0.0f, -0.01f, 0.01f},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SceneObject* floor = ground();
        Chassis c = car({0.0f, 0.6f, 0.0f});
        simulate(1.0f);
        c.body->setVelocity({0.0f, 0.0f, 15.0f});
        simulate(1.0f);
        c.drive(k.motor);
        c.brake(k.brake);
        simulate(0.3f);
        for (auto* w : c.wheels) {
            WheelHit hit;
            ASSERT_TRUE(w->getGroundHit(hit));
            EXPECT_GE(hit.forwardSlip, k.minSlip);
            EXPECT_LE(hit.forwardSlip, k.maxSlip);
            EXPECT_NEAR(hit.sidewaysSlip, 0.0f, 0.01f);
        }
        // Only the locked case, with 1e5, is above this limit; the braking case uses 600 and its
        // wheels keep turning.
        if (k.brake > 1e4f) {
            EXPECT_EQ(c.wheels[0]->rpm(), 0.0f) << "a locked wheel does not turn";
        }
        scene.destroy(c.body->object());
        scene.destroy(*floor);
        scene.processDestroyed();
    }
}

TEST_F(WheelColliderTest, GripScalesWithWeight) {
    // Locked wheels stop a car at the sliding grip times g, whatever it weighs.
    std::vector<float> decelerations;
    for (float mass : {800.0f, 1200.0f, 2400.0f}) {
        SceneObject* floor = ground();
        Chassis c = car({0.0f, 0.6f, 0.0f}, mass);
        simulate(1.0f);
        c.body->setVelocity({0.0f, 0.0f, 20.0f});
        simulate(0.2f);
        c.brake(1e5f);
        // Gives the brakes time to lock the wheels, so that the measured second contains only
        // sliding.
        simulate(0.2f);
        const float before = c.forwardSpeed();
        simulate(1.0f);
        // The stretch lasts exactly one second, so the speed lost in m/s is also the mean
        // deceleration in m/s². This holds only while the car is still moving at its end.
        decelerations.push_back(before - c.forwardSpeed());
        scene.destroy(c.body->object());
        scene.destroy(*floor);
        scene.processDestroyed();
    }
    const float sliding = WheelFrictionCurve::forwardDefault().asymptoteValue * 9.81f;
    for (float d : decelerations) EXPECT_NEAR(d, sliding, sliding * 0.15f);
}

TEST_F(WheelColliderTest, SteeredFrontWheelsTurnTheCarRight) {
    ground();
    Chassis c = car({0.0f, 0.6f, 0.0f});
    simulate(1.0f);
    c.body->setVelocity({0.0f, 0.0f, 8.0f});
    c.wheels[0]->steerAngle = c.wheels[1]->steerAngle = 15.0f;
    simulate(1.0f);
    // A positive turn about +Y swings the forward axis +Z towards +X, the side of the right-hand
    // wheels.
    EXPECT_GT(c.body->angularVelocity().y, 0.2f) << "positive yaw rate: turning right";
    EXPECT_GT(c.position().x, 0.2f);
    WheelHit hit;
    ASSERT_TRUE(c.wheels[0]->getGroundHit(hit));
    EXPECT_GT(glm::dot(hit.forwardDir, c.body->transform().right()), 0.1f) << "the steered wheel points right";
}

TEST_F(WheelColliderTest, AirborneWheelHangsAtFullTravelAndSpinsFreely) {
    // There is no ground in this test. In half a second the car falls only about 1.2 m.
    Chassis c = car({0.0f, 50.0f, 0.0f});
    c.drive(50.0f);
    simulate(0.5f);
    for (auto* w : c.wheels) {
        EXPECT_FALSE(w->isGrounded());
        WheelHit hit;
        EXPECT_FALSE(w->getGroundHit(hit));
        EXPECT_EQ(w->compression(), 0.0f);
        EXPECT_GT(w->rpm(), 100.0f) << "torque spins a wheel in the air";
    }
}

TEST_F(WheelColliderTest, ContactForgetsAGroundThatIsDestroyed) {
    // The last step's contact is read again before the next step; a ground
    // destroyed in between must not be handed out.
    SceneObject* plank = staticBox("Plank", {0.0f, -0.5f, 0.0f}, {10.0f, 1.0f, 10.0f});
    Chassis c = car({0.0f, 0.6f, 0.0f});
    simulate(0.5f);
    WheelHit hit;
    ASSERT_TRUE(c.wheels[0]->getGroundHit(hit));
    ASSERT_EQ(hit.collider, plank->getComponent<Collider>());
    scene.destroy(*plank);
    scene.processDestroyed();
    // Nothing is stepped after the removal, so this reads the old contact. A wheel may report no
    // hit at all, or a hit whose collider is null.
    for (auto* w : c.wheels)
        if (w->getGroundHit(hit)) EXPECT_EQ(hit.collider, nullptr);
}

TEST_F(WheelColliderTest, ParkedCarSleepsAndWakesForTorque) {
    ground();
    Chassis c = car({0.0f, 0.6f, 0.0f});
    simulate(5.0f);
    ASSERT_TRUE(c.body->isSleeping());
    const float z = c.position().z;
    // Only the torque changes and the test never calls wakeUp(), so the wheels themselves have to
    // wake the sleeping body.
    c.drive(300.0f);
    simulate(1.0f);
    EXPECT_FALSE(c.body->isSleeping());
    EXPECT_GT(c.position().z, z + 0.2f);
}

TEST_F(WheelColliderTest, WheelWithoutBodyIsInertAndBadSettingsStayFinite) {
    ground();
    // At 0.2 m the wheel would be within reach of the ground, so it stays ungrounded because it
    // has no body, not because it hangs too high.
    SceneObject* o = object("Lonely", {0.0f, 0.2f, 0.0f});
    auto* w = o->addComponent<WheelCollider>();
    simulate(0.2f);
    EXPECT_FALSE(w->isGrounded());
    EXPECT_EQ(w->attachedRigidbody(), nullptr);

    Chassis c = car({5.0f, 0.6f, 0.0f});
    c.wheels[0]->radius = -1.0f;
    c.wheels[1]->mass = 0.0f;
    c.wheels[2]->suspensionSpring.spring = NAN;
    // Both slip points of the curve are 0.3, so interpolating between them would divide by a width
    // of zero.
    c.wheels[3]->forwardFriction = {0.3f, 1.0f, 0.3f, 0.5f, 1.0f};  // step curve
    // This puts NAN on all four wheels. The last one then gets a finite torque back, so that its
    // step curve is tried with a real drive force.
    c.drive(NAN);
    c.wheels[3]->motorTorque = 200.0f;
    simulate(2.0f);
    EXPECT_TRUE(std::isfinite(c.position().x) && std::isfinite(c.position().y) && std::isfinite(c.position().z));
    for (auto* wheel : c.wheels) EXPECT_TRUE(std::isfinite(wheel->rpm()));
}

}  // namespace

namespace {

TEST_F(WheelColliderTest, NoseHeavyCarWithFreeWheelsDoesNotRollAway) {
    // A centre of mass ahead of the middle pitches the body nose-down at rest; the
    // springs must not push it along.
    ground();
    Chassis c = car({0.0f, 0.6f, 0.0f});
    // With the axles at +1.3 and -1.3 m, the front carries (1.3 + 0.6) / 2.6 = 73% of the weight.
    // That presses the front springs about 0.12 m past their target and the rear ones about 0.045
    // m.
    c.body->setCenterOfMass({0.0f, 0.3f, 0.6f});
    simulate(2.0f);
    const glm::vec3 settled = c.position();
    EXPECT_GT(c.wheels[0]->compression(), c.wheels[2]->compression() + 0.01f) << "the front sits lower";
    const float worst = maxSpeedOver(c, 5.0f);
    EXPECT_LT(glm::distance(c.position(), settled), 0.01f);
    EXPECT_LT(worst, 0.01f);
}

}  // namespace

namespace {

// The body a wheel drives is remembered between steps; it must follow the wheel
// when the wheel is moved to another car or its car loses its body.
TEST_F(WheelColliderTest, WheelDrivesTheBodyItBelongsToNowAfterAMoveOrALostBody) {
    ground();
    Chassis a = car({0.0f, 0.6f, 0.0f});
    Chassis b = car({6.0f, 0.6f, 0.0f});
    simulate(1.0f);
    WheelCollider* moved = a.wheels[0];
    moved->motorTorque = 800.0f;
    simulate(0.5f);
    EXPECT_GT(a.forwardSpeed(), 0.3f);
    EXPECT_LT(std::fabs(b.forwardSpeed()), 0.05f);

    a.brake(3000.0f);
    simulate(1.5f);
    // brake() above also braked this wheel. Its motor torque of 800 is still set, so releasing the
    // brake is enough for it to drive the other car.
    moved->brakeTorque = 0.0f;
    moved->transform().setParent(&b.body->transform(), false);  // the same place on the other car
    // The second car has stood idle for about three seconds and may be asleep, which would hide
    // the new wheel's push.
    b.body->wakeUp();
    const float aBefore = a.position().z;
    simulate(0.5f);
    EXPECT_GT(b.forwardSpeed(), 0.3f);
    EXPECT_LT(std::fabs(a.position().z - aBefore), 0.05f);

    // The object and its wheels remain and only the body component is switched off, so a
    // remembered body must be dropped although it still exists.
    b.body->setEnabled(false);
    simulate(0.1f);
    EXPECT_FALSE(moved->isGrounded());
    EXPECT_EQ(moved->attachedRigidbody(), nullptr);
}

}  // namespace
