// A car driven square into the crash-test wall is pushed straight back: it
// neither swings round nor climbs the wall, whichever car and however fast.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/random.h"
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

// What the player sees in the second from the moment the car meets the wall:
// the hit and the rebound. (Later, rolling back, a car may ride over a bumper
// it lost, which is no lift from the hit.)
struct HitResult {
    float impactSpeed = 0;    // m/s in the step before the hit
    float headingChange = 0;  // largest |heading - heading before the hit|, degrees
    float wheelLift = 0;      // largest height of a wheel on the car above its resting height, m
    float sideSpeed = 0;      // largest sideways speed, m/s
    float noseZ = -1e9f;      // furthest forward the nose got, world z
};

class SquareWallHit : public testing_support::SceneTest, public testing::WithParamInterface<HitCase> {
protected:
    // One run in a freshly loaded scene; `phase` (0 .. 1) shifts the start by
    // that share of a step's motion, so the car ends its last step before the
    // wall at a different distance from it.
    HitResult hit(const HitCase& c, float phase) {
        HitResult r;
        // Which hinge a loose part keeps is drawn at random: the same draws in every run.
        engine::seedGlobalRandom(7);
        loadScene("crash_test");
        CarController* car = playerCar(c.car);
        if (!car) return r;
        engine::Transform& t = car->transform();
        const float nose = car->Size() * 0.5f;
        t.setPosition({0.0f, 0.3f, kWallFace - nose - 2.0f - c.speed * (0.9f + 0.02f * phase)});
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
        for (int step = 0; step < 400 && after < 50; ++step) {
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
    for (float phase : {0.0f, 0.25f, 0.5f, 0.75f}) {
        const HitResult r = hit(c, phase);
        const std::string at = "phase " + std::to_string(phase);
        RecordProperty("headingChange" + std::to_string(static_cast<int>(phase * 100)), std::to_string(r.headingChange));
        RecordProperty("sideSpeed" + std::to_string(static_cast<int>(phase * 100)), std::to_string(r.sideSpeed));
        RecordProperty("wheelLift" + std::to_string(static_cast<int>(phase * 100)), std::to_string(r.wheelLift));
        EXPECT_NEAR(r.impactSpeed, c.speed, c.speed * 0.1f) << at << ": the drive up did not reach the speed";
        EXPECT_LE(r.headingChange, 10.0f) << at;
        EXPECT_LE(r.sideSpeed, 1.0f) << at;
        EXPECT_LE(r.wheelLift, 0.15f) << at;
        EXPECT_LT(r.noseZ, kWallFace + 0.5f) << at << ": the nose got into the wall";
    }
}

// Up to 38 m/s: past 30 the cars used to climb the wall.
INSTANTIATE_TEST_SUITE_P(BothCars, SquareWallHit,
                         testing::Values(HitCase{"hatchback", 10}, HitCase{"hatchback", 20}, HitCase{"hatchback", 30},
                                         HitCase{"hatchback", 38}, HitCase{"sportscar", 10}, HitCase{"sportscar", 20},
                                         HitCase{"sportscar", 30}, HitCase{"sportscar", 38}),
                         [](const testing::TestParamInfo<HitCase>& i) {
                             return std::string(i.param.car) + "_" + std::to_string(static_cast<int>(i.param.speed));
                         });

}  // namespace
