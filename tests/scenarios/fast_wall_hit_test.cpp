// The sports car flat out into a wall stays in front of it, however thin the
// wall, wherever across the car it is hit and wherever in a physics step the
// car meets it.

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "engine/core/random.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"

using vehicle::CarController;

namespace {

constexpr float kSpeed = 70.0f;  // m/s
constexpr int kRuns = 20;
constexpr float kWallZ = 110.0f;  // on the crash-test run-up strip

struct Wall {
    float thickness;  // m
};

void PrintTo(const Wall& w, std::ostream* os) { *os << w.thickness << " m wall"; }

class FastWallHit : public testing_support::SceneTest, public testing::WithParamInterface<Wall> {
protected:
    // One run: the car held at kSpeed until the wall, `offset` metres to the side
    // of the wall's centre line and meeting it `phase` of a step's motion into a
    // step. Returns how far its nose got past the near face (m, negative in front).
    float driveIntoWall(float offset, float phase) {
        engine::seedGlobalRandom(7);  // which hinge a loose part keeps is drawn at random
        loadScene("crash_test");
        CarController* car = playerCar("sportscar");
        if (!car) return 1e9f;
        const float thickness = GetParam().thickness;
        engine::SceneObject* wall = runtime->scene().createObject("ThinWall");
        wall->transform().setPosition({0.0f, 1.0f, kWallZ});
        wall->addComponent<engine::BoxCollider>()->setSize({8.0f, 2.0f, thickness});
        const float nearFace = kWallZ - thickness * 0.5f;
        const float nose = car->Size() * 0.5f;
        const float step = kSpeed * 0.02f;
        engine::Transform& t = car->transform();
        t.setPosition({offset, 0.3f, nearFace - nose - step * (20.0f + phase)});
        t.setRotation(glm::quat(1, 0, 0, 0));
        run(0.5f);  // on its wheels
        float deepest = -1e9f;
        bool held = true;
        for (int i = 0; i < 100; ++i) {
            if (held) car->RB()->setVelocity(t.forward() * kSpeed);
            run(0.02f);
            held = held && t.position().z + nose < nearFace - step;
            deepest = std::max(deepest, t.position().z + nose - nearFace);
        }
        return deepest;
    }
};

TEST_P(FastWallHit, TheCarStaysInFrontOfTheWall) {
    for (int i = 0; i < kRuns; ++i) {
        const float offset = -1.0f + 2.0f * static_cast<float>(i % 5) / 4.0f;  // -1 .. 1 m
        const float phase = static_cast<float>(i) / kRuns;
        const float deepest = driveIntoWall(offset, phase);
        // A crumpled nose may fold in, but the car's middle never reaches the wall.
        EXPECT_LT(deepest, 0.5f) << "run " << i << ": offset " << offset << " m, phase " << phase;
        if (HasFailure()) break;
    }
}

INSTANTIATE_TEST_SUITE_P(Walls, FastWallHit, testing::Values(Wall{0.2f}, Wall{0.5f}, Wall{1.5f}),
                         [](const testing::TestParamInfo<Wall>& i) {
                             return "Thickness" + std::to_string(static_cast<int>(i.param.thickness * 100)) + "cm";
                         });

}  // namespace
