// The crash-test scene as a player sees it: the hatchback driven into the wall
// at 15 m/s crumples at the front only, loses both headlamps and is left with a
// front door hanging on its hinge, while the rest of the car stays on.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "app/scripted_driver.h"
#include "damage/breakable/detachable_object.h"
#include "damage/breakable/light_object.h"
#include "engine/mesh/mesh_filter.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/models/car_parts.h"
#include "vehicle/wheel.h"

using namespace vehicle;

namespace {

class CrashTestScene : public testing_support::SceneTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(loadScene("crash_test"));
        run(0.02f);  // the game controller spawns the player's car
        auto cars = runtime->scene().findComponents<CarController>();
        ASSERT_EQ(cars.size(), 1u);
        car = cars.front();
        driver = car->object().addComponent<app::ScriptedDriver>();
    }
    template <class T>
    T* part(const std::string& name) {
        engine::Transform* t = car->transform().find(name);
        return t ? t->object().getComponent<T>() : nullptr;
    }
    // Drives straight at the wall holding `speed`; returns the speed just before the hit.
    float driveIntoTheWall(float speed) {
        float before = 0;
        for (int step = 0; step < 2000; ++step) {
            const float v = car->CurrentSpeed();
            const glm::vec3 p = car->transform().position(), f = car->transform().forward();
            driver->values.acceleration = std::clamp((speed + 0.2f - v) * 0.8f, 0.0f, 1.0f);
            driver->values.horizontal = std::clamp(-p.x * 0.5f - f.x * 2.0f, -1.0f, 1.0f);
            run(0.02f);
            if (before > 5 && before - car->CurrentSpeed() > 3) break;  // the wall
            before = car->CurrentSpeed();
        }
        driver->values = {};
        run(2.0f);
        return before;
    }

    CarController* car = nullptr;
};

TEST_F(CrashTestScene, WallHitAt15MetresPerSecondCrumplesTheFrontAndHangsADoor) {
    const float impact = driveIntoTheWall(15.0f);
    EXPECT_NEAR(impact, 15.0f, 0.6f);

    // The shell is dented at the front, by a believable amount, and nowhere behind the front seats.
    auto* shell = part<engine::MeshFilter>("Body");
    ASSERT_TRUE(shell && shell->mesh());
    const auto original = makeCarShell(CarPartsStyle::hatchback());
    ASSERT_EQ(shell->mesh()->vertices.size(), original->vertices.size());
    float deepest = 0, rearmost = 10;
    for (std::size_t i = 0; i < original->vertices.size(); ++i) {
        const float d = glm::length(shell->mesh()->vertices[i] - original->vertices[i]);
        deepest = std::max(deepest, d);
        if (d > 0.01f) rearmost = std::min(rearmost, original->vertices[i].z);
    }
    EXPECT_GT(deepest, 0.1f);
    EXPECT_LT(deepest, 0.6f);
    EXPECT_GT(rearmost, -0.3f);

    for (const char* lamp : {"HeadlampL", "HeadlampR"}) {
        auto* l = part<damage::LightObject>(lamp);
        ASSERT_TRUE(l) << lamp;
        EXPECT_TRUE(l->IsDead()) << lamp;
    }
    int hanging = 0;
    for (const char* door : {"DoorFL", "DoorFR"}) {
        auto* d = part<damage::DetachableObject>(door);
        if (d && d->IsLoose() && !d->IsDetached()) ++hanging;
    }
    EXPECT_GE(hanging, 1) << "a front door hangs on its hinge";
    for (const char* panel : {"DoorRL", "DoorRR", "Hatch", "BumperRear"}) {
        auto* d = part<damage::DetachableObject>(panel);
        ASSERT_TRUE(d) << panel;
        EXPECT_FALSE(d->IsLoose()) << panel;
    }
    for (const auto& w : car->Wheels) EXPECT_FALSE(w->IsDead());
    ASSERT_TRUE(car->EngineDamageableObject);
    EXPECT_LT(car->EngineDamageableObject->HealthPercent(), 1.0f);
}

}  // namespace
