// Towing on the proving ground with real physics: a car backs up to the
// trailer prefab, hitches it, tows it through a bend and at motorway speed,
// brakes, and releases it; a hard crash tears the hitch off.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/scripted_driver.h"
#include "engine/core/resources.h"
#include "engine/math/math.h"
#include "engine/physics/collider.h"
#include "damage/breakable/car_lighting.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/trailer/trailer_controller.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

float yawOf(const engine::Transform& t) {
    const glm::vec3 f = t.forward();
    return std::atan2(f.x, f.z) * 57.29578f;
}

class Towing : public testing_support::SceneTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground"));
        car = playerCar(GetParam());
        ASSERT_NE(car, nullptr);
        car->transform().setPosition({6, 0.05f, 20});
        // The trailer stands straight behind, its coupler `gap` metres short of the car's hitch.
        const engine::SceneObject* prefab = engine::resources().prefab("trailer");
        ASSERT_NE(prefab, nullptr);
        const float carHitchZ = car->TrailerConnectorPosition->transform().localPosition().z;
        engine::SceneObject* copy = runtime->scene().clone(*prefab, {6, 0.05f, 20 + carHitchZ - 2.45f - gap},
                                                           glm::quat(1, 0, 0, 0));
        ASSERT_NE(copy, nullptr);
        trailer = copy->getComponent<TrailerController>();
        ASSERT_NE(trailer, nullptr);
        connects = car->OnConnectTrailer.subscribe([this] { ++connectEvents; });
        run(1.0f);
    }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(std::lround(seconds / 0.02f)); ++i) step();
    }
    void step() {
        runtime->frame(0.02f);
        if (!car || !trailer) return;
        const float rel = engine::deltaAngle(yawOf(car->transform()), yawOf(trailer->transform()));
        maxRelativeYaw = std::max(maxRelativeYaw, std::fabs(rel));
        if (const auto* joint = trailer->LiveJoint()) {
            maxForce = std::max(maxForce, glm::length(joint->currentForce()));
            maxTorque = std::max(maxTorque, glm::length(joint->currentTorque()));
        }
    }
    float hitchGap() const {
        return glm::distance(car->TrailerConnectorPosition->transform().position(),
                             trailer->TrailerConnectorPosition->transform().position());
    }
    // Throttle and brake that hold a speed (m/s).
    void holdSpeed(float target) {
        const float error = target - car->CurrentSpeed();
        driver->values.acceleration = std::clamp(error * 0.6f, 0.0f, 1.0f);
        driver->values.brakeReverse = std::clamp(-error * 0.3f, 0.0f, 1.0f);
    }
    // Steering that brings the car back to the middle of the road, heading straight on.
    void keepLane() {
        const float x = car->transform().position().x;
        driver->values.horizontal = std::clamp(-x * 0.03f + engine::deltaAngle(yawOf(car->transform()), 0.0f) * 0.05f, -0.3f, 0.3f);
    }
    void hitch() {
        ASSERT_EQ(car->NearestTrailer(), trailer);
        car->TryConnectDisconnectTrailer();
        ASSERT_EQ(car->ConnectedTrailer(), trailer);
        run(3.0f);
        hitchingForce = maxForce;
        maxForce = maxTorque = 0;
    }

    float gap = 0.5f;
    CarController* car = nullptr;
    TrailerController* trailer = nullptr;
    engine::Subscription connects;
    int connectEvents = 0;
    float maxRelativeYaw = 0;
    float maxForce = 0, maxTorque = 0;  // on the hitch, N and N m
    float hitchingForce = 0;            // the largest while pulling in
};

TEST_P(Towing, HitchTowThroughABendBrakeAndRelease) {
    hitch();
    EXPECT_EQ(connectEvents, 1);
    ASSERT_NE(trailer->LiveJoint(), nullptr);
    EXPECT_EQ(trailer->LiveJoint()->linearLimit.limit, 0.0f);
    EXPECT_LT(hitchGap(), 0.05f);
    EXPECT_TRUE(engine::vectorsEqual(trailer->SupportTargetPos, trailer->ConnectedSupportPosition));
    EXPECT_TRUE(engine::vectorsEqual(trailer->TrailerSupportObject->transform().localPosition(), trailer->ConnectedSupportPosition));

    // 100 m through an S-bend: 25 degrees to the left and back, within the road's width.
    const glm::vec3 start = trailer->transform().position();
    float travelled = 0, worstGap = 0, leftmost = 0;
    glm::vec3 last = start;
    while (travelled < 100.0f && engine::Time::time() < 60.0f) {
        holdSpeed(12.0f);
        const float heading = travelled > 20 && travelled < 50 ? -25.0f : 0.0f;
        driver->values.horizontal = std::clamp(engine::deltaAngle(yawOf(car->transform()), heading) * 0.05f, -0.5f, 0.5f);
        step();
        const glm::vec3 p = trailer->transform().position();
        travelled += glm::length(p - last);
        last = p;
        worstGap = std::max(worstGap, hitchGap());
        leftmost = std::min(leftmost, engine::deltaAngle(0.0f, yawOf(car->transform())));
    }
    std::printf("[%s] S-bend: car turned to %.1f deg, trailer ended %.1f m left, worst hitch gap %.3f m, max relative yaw %.1f deg\n",
                GetParam(), leftmost, -trailer->transform().position().x, worstGap, maxRelativeYaw);
    EXPECT_GE(travelled, 100.0f);
    EXPECT_LT(leftmost, -20.0f);
    EXPECT_LT(trailer->transform().position().x, -5.0f);  // it followed the car to the left
    EXPECT_GT(maxRelativeYaw, 3.0f);                      // and yawed on its hitch through the bend
    EXPECT_LT(worstGap, 0.05f);
    EXPECT_EQ(car->ConnectedTrailer(), trailer);

    // Braking: the trailer's wheels brake with the car's pedal.
    driver->values.acceleration = 0;
    driver->values.horizontal = 0;
    driver->values.brakeReverse = 0.6f;
    run(0.1f);
    for (const auto& w : trailer->Wheels) EXPECT_NEAR(w->WheelCollider()->brakeTorque, car->CurrentBrake() * w->MaxBrakeTorque, 1e-3f);
    // The trailer's own brake lamps light with the car's.
    ASSERT_NE(trailer->CarLighting.get(), nullptr);
    ASSERT_EQ(trailer->CarLighting->BrakeLights.size(), 2u);
    for (const auto& lamp : trailer->CarLighting->BrakeLights) EXPECT_TRUE(lamp->LightIsOn());
    float t = 0;
    while (car->CurrentSpeed() > 0.2f && t < 10) {
        step();
        t += 0.02f;
    }
    driver->values.brakeReverse = 0;
    EXPECT_LT(trailer->CurrentSpeed(), 0.5f);

    car->TryConnectDisconnectTrailer();
    EXPECT_EQ(connectEvents, 2);
    EXPECT_EQ(car->ConnectedTrailer(), nullptr);
    EXPECT_EQ(car->NearestTrailer(), trailer);  // still in reach: the command hitches it again
    for (const auto& lamp : trailer->CarLighting->BrakeLights) EXPECT_FALSE(lamp->LightIsOn());
    step();
    EXPECT_EQ(trailer->LiveJoint(), nullptr);
    run(1.0f);
    EXPECT_TRUE(engine::vectorsEqual(trailer->TrailerSupportObject->transform().localPosition(), trailer->DisconnectedSupportPosition));
    // Loose: the car drives off alone.
    const float trailerZ = trailer->transform().position().z, carZ = car->transform().position().z;
    driver->values.acceleration = 0.5f;
    run(2.0f);
    EXPECT_GT(glm::distance(car->transform().position().z, carZ), 3.0f);
    EXPECT_LT(std::fabs(trailer->transform().position().z - trailerZ), 0.3f);
}

TEST_P(Towing, StaysStraightAt80AndSettlesAfterALaneChange) {
    hitch();
    const float target = 80.0f / 3.6f;
    float t = 0;
    while (car->CurrentSpeed() < target - 0.3f && t < 40) {
        holdSpeed(target + 2);
        keepLane();
        step();
        t += 0.02f;
    }
    ASSERT_GE(car->CurrentSpeed(), target - 0.5f);
    // Steady: measure sway for 8 s.
    maxRelativeYaw = 0;
    float maxLateral = 0;
    for (int i = 0; i < 400; ++i) {
        holdSpeed(target);
        keepLane();
        step();
        const glm::vec3 v = trailer->RB()->velocity();
        maxLateral = std::max(maxLateral, std::fabs(glm::dot(v, trailer->transform().right())));
    }
    const float steadyYaw = maxRelativeYaw;
    // A lane change, then hands off: the swing must die out.
    for (int i = 0; i < 100; ++i) {
        holdSpeed(target);
        driver->values.horizontal = i < 25 ? 0.25f : i < 50 ? -0.25f : 0.0f;
        step();
    }
    maxRelativeYaw = 0;
    float late = 0;
    for (int i = 0; i < 300; ++i) {
        holdSpeed(target);
        driver->values.horizontal = 0;
        step();
        if (i == 99) late = maxRelativeYaw;
        if (i == 99) maxRelativeYaw = 0;
    }
    std::printf("[%s] 80 km/h: steady max relative yaw %.2f deg, max lateral speed %.3f m/s; after lane change: %.2f deg (2 s), %.2f deg (2-6 s)\n",
                GetParam(), steadyYaw, maxLateral, late, maxRelativeYaw);
    EXPECT_LT(steadyYaw, 1.0f);
    EXPECT_LT(maxLateral, 0.2f);
    EXPECT_LT(late, 5.0f);
    EXPECT_LT(maxRelativeYaw, 1.0f);
    const float towingForce = maxForce;

    // An emergency stop from 80 keeps the hitch and the trailer in line.
    maxRelativeYaw = 0;
    maxForce = maxTorque = 0;
    driver->values.acceleration = 0;
    driver->values.brakeReverse = 1;
    for (int i = 0; i < 300 && car->CurrentSpeed() > 0.5f; ++i) {
        keepLane();
        step();
    }
    driver->values.brakeReverse = 0;
    std::printf("[%s] hitch force towing up to %.0f N, in the stop from 80 up to %.0f N (torque %.0f N m), relative yaw %.1f deg\n",
                GetParam(), towingForce, maxForce, maxTorque, maxRelativeYaw);
    EXPECT_LT(car->CurrentSpeed(), 0.5f);
    EXPECT_LT(maxRelativeYaw, 10.0f);
    EXPECT_EQ(car->ConnectedTrailer(), trailer);
}

TEST_P(Towing, AHardCrashBreaksTheHitch) {
    hitch();
    // A concrete block across the road ahead.
    engine::SceneObject* wall = runtime->scene().createObject("Wall");
    wall->transform().setPosition({6, 1, 80});
    wall->addComponent<engine::BoxCollider>()->setSize({20, 2, 2});
    float t = 0, forceBeforeWall = 0;
    int releasedAt = -1, steps = 0;
    while (t < 20 && releasedAt < 0) {
        holdSpeed(60 / 3.6f);
        keepLane();
        step();
        ++steps;
        t += 0.02f;
        if (!car->ConnectedTrailer()) releasedAt = steps;
        else if (car->transform().position().z < 70) forceBeforeWall = maxForce;
    }
    std::printf("[%s] crash: released after %.2f s at z %.1f; hitch force pulling in %.0f N, driving to the wall %.0f N\n",
                GetParam(), t, car->transform().position().z, hitchingForce, forceBeforeWall);
    EXPECT_LT(forceBeforeWall, trailer->JointConfig.BrakeForce / 4);  // a wide margin in ordinary driving
    ASSERT_GE(releasedAt, 0) << "the hitch held";
    EXPECT_GT(car->transform().position().z, 74.0f);  // at the wall, not on the way
    EXPECT_EQ(connectEvents, 2);
    EXPECT_EQ(trailer->LiveJoint(), nullptr);
    EXPECT_EQ(trailer->ConnectedToCar.get(), nullptr);
    EXPECT_TRUE(engine::vectorsEqual(trailer->SupportTargetPos, trailer->DisconnectedSupportPosition));
}

INSTANTIATE_TEST_SUITE_P(Cars, Towing, ::testing::Values("hatchback", "sportscar"));

}  // namespace
