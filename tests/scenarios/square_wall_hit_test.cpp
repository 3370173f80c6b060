// A car driven square into the crash-test wall is pushed straight back: it
// neither swings round nor climbs the wall, whichever car and however fast.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using vehicle::CarController;

namespace {

constexpr float kWallFace = 175.25f;  // the run-up side of the crash-test wall (z)

float headingDegrees(const engine::Transform& t) {
    const glm::vec3 f = t.forward();
    return std::atan2(f.x, f.z) * 57.2957795f;
}

struct HitCase {
    const char* car;
    float speed;  // m/s at the wall
};

void PrintTo(const HitCase& c, std::ostream* os) { *os << c.car << " at " << c.speed << " m/s"; }

// What the player sees from the moment the car meets the wall, over two seconds.
struct HitResult {
    float impactSpeed = 0;    // m/s in the step before the hit
    float headingChange = 0;  // largest |heading - heading before the hit|, degrees
    float wheelLift = 0;      // largest height of a wheel on the car above its resting height, m
    float sideSpeed = 0;      // largest sideways speed, m/s
    float noseZ = -1e9f;      // furthest forward the nose got, world z
};

class SquareWallHit : public testing_support::SceneTest, public testing::WithParamInterface<HitCase> {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene("crash_test")); }

    HitResult hit(const HitCase& c) {
        HitResult r;
        CarController* car = playerCar(c.car);
        if (!car) return r;
        engine::Transform& t = car->transform();
        const float nose = car->Size() * 0.5f;
        t.setPosition({0.0f, 0.3f, kWallFace - nose - 2.0f - c.speed * 0.9f});
        t.setRotation(glm::quat(1, 0, 0, 0));
        run(1.0f);  // settled on its springs
        std::vector<float> rest;
        for (const auto& w : car->Wheels) {
            glm::vec3 p;
            glm::quat q;
            w->WheelCollider()->getWorldPose(p, q);
            rest.push_back(p.y);
        }
        const float heading0 = headingDegrees(t);
        car->RB()->setVelocity(t.forward() * c.speed);
        bool hitWall = false;
        float before = c.speed;
        int after = 0;
        for (int step = 0; step < 400 && after < 100; ++step) {
            const float v = car->CurrentSpeed();
            driver->values.acceleration = hitWall ? 0.0f : std::clamp((c.speed - v) * 0.8f, 0.0f, 1.0f);
            run(0.02f);
            if (!hitWall && before - car->CurrentSpeed() > 3.0f) {
                hitWall = true;
                r.impactSpeed = before;
            }
            if (!hitWall) before = car->CurrentSpeed();
            if (!hitWall) continue;
            ++after;
            r.headingChange = std::max(r.headingChange, std::fabs(headingDegrees(t) - heading0));
            r.sideSpeed = std::max(r.sideSpeed, std::fabs(glm::dot(car->RB()->velocity(), t.right())));
            r.noseZ = std::max(r.noseZ, t.position().z + nose);
            for (std::size_t i = 0; i < car->Wheels.size(); ++i) {
                if (car->Wheels[i]->IsDead()) continue;  // knocked off: a loose part, not the car's wheel
                glm::vec3 p;
                glm::quat q;
                car->Wheels[i]->WheelCollider()->getWorldPose(p, q);
                r.wheelLift = std::max(r.wheelLift, p.y - rest[i]);
            }
        }
        return r;
    }
};

TEST_P(SquareWallHit, PushesTheCarStraightBack) {
    const HitCase c = GetParam();
    const HitResult r = hit(c);
    RecordProperty("headingChange", std::to_string(r.headingChange));
    RecordProperty("wheelLift", std::to_string(r.wheelLift));
    EXPECT_NEAR(r.impactSpeed, c.speed, c.speed * 0.1f) << "the drive up did not reach the speed";
    EXPECT_LE(r.headingChange, 10.0f);
    EXPECT_LE(r.sideSpeed, 1.0f);
    EXPECT_LE(r.wheelLift, 0.15f);
    EXPECT_LT(r.noseZ, kWallFace + 0.5f) << "the nose got into the wall";
}

INSTANTIATE_TEST_SUITE_P(BothCars, SquareWallHit,
                         testing::Values(HitCase{"hatchback", 10}, HitCase{"hatchback", 20}, HitCase{"hatchback", 30},
                                         HitCase{"sportscar", 10}, HitCase{"sportscar", 20}, HitCase{"sportscar", 30}),
                         [](const testing::TestParamInfo<HitCase>& i) {
                             return std::string(i.param.car) + "_" + std::to_string(static_cast<int>(i.param.speed));
                         });

}  // namespace
