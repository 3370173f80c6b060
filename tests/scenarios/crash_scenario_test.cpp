// Crashes as a player would cause them, judged by the numbers the damage
// telemetry reports: a hatchback into a wall hard and gently, a side hit by the
// sports car, and a wheel knocked off by repeated hits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/damage_telemetry.h"
#include "app/scripted_driver.h"
#include "damage/breakable/car_lighting.h"
#include "damage/breakable/detachable_object.h"
#include "damage/breakable/light_object.h"
#include "damage/breakable/vehicle_damage_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "support/scene_test.h"
#include "vehicle/car_controller.h"
#include "vehicle/wheel.h"

using vehicle::CarController;

namespace {

// Each test spawns a car in the proving ground, lets it settle, records its state, sets it moving
// by writing its velocity, and compares the state after the hit. The order matters: obstacles are
// placed from the car's current pose, so wallAhead comes after settling and before launch. Damage
// is read from the body mesh's vertices, the health of parts and wheels, and whether parts are
// loose or dead. A spawn that finds no car leaves the members null, which is why the tests check
// damage before going on.
struct Car {
    CarController* controller = nullptr;
    damage::VehicleDamageController* damage = nullptr;
    app::ScriptedDriver* driver = nullptr;
};

class Crash : public testing_support::SceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground")); }

    // The player's car of that name, settled on its wheels at `at` facing +Z or
    // turned by `yawDegrees`.
    Car spawn(const std::string& name, const glm::vec3& at, float yawDegrees = 0.0f) {
        Car car;
        car.controller = playerCar(name);
        if (!car.controller) return car;
        car.controller->transform().setPosition(at);
        car.controller->transform().setRotation(glm::angleAxis(glm::radians(yawDegrees), glm::vec3(0, 1, 0)));
        // The fixture's driver is copied straight after playerCar, so each Car keeps the one that
        // was current at its own spawn.
        car.driver = driver;
        car.damage = car.controller->object().getComponent<damage::VehicleDamageController>();
        // One second for the drop onto the wheels to die out, so that later comparisons show the
        // crash and not the landing.
        run(1.0f);
        // A fatal assertion needs a function returning void, so this one only records the failure
        // and callers stop on damage themselves.
        EXPECT_NE(car.damage, nullptr);
        return car;
    }
    // A static concrete block across the path `distance` metres ahead of the car's nose.
    engine::SceneObject* wallAhead(const Car& car, float distance, const glm::vec3& size = {12, 3, 1}) {
        const engine::Transform& t = car.controller->transform();
        const float nose = car.controller->Size() * 0.5f;
        engine::SceneObject* wall = runtime->scene().createObject("Wall");
        // The box is placed by its centre, hence the half sizes. At distance 1 with the default
        // size the centre is 1.5 m past the nose, and the box spans from 0.3 m below the car's
        // origin to 2.7 m above it, leaving no gap to slip under.
        wall->transform().setPosition(t.position() + t.forward() * (nose + distance + size.z * 0.5f) +
                                      glm::vec3(0, size.y * 0.5f - 0.3f, 0));
        wall->transform().setRotation(t.rotation());
        // It gets a collider but no rigid body, so the impact does not push it away.
        wall->addComponent<engine::BoxCollider>()->setSize(size);
        return wall;
    }
    static void launch(const Car& car, float speed) {
        // This replaces whatever velocity the car had, so the impact speed does not depend on
        // engine or gearbox.
        car.controller->RB()->setVelocity(car.controller->transform().forward() * speed);
    }
    // The body shell's vertices now (mesh space).
    static std::vector<glm::vec3> bodyVertices(const Car& car) {
        // The vertices are returned by value, so a list taken before the crash is not changed by
        // later deformation.
        for (const auto& entry : car.damage->DamageableMeshes)
            if (entry.Transform && entry.Transform->name() == "Body" && entry.Mesh) return entry.Mesh->vertices;
        ADD_FAILURE() << "no deformable Body mesh";
        return {};
    }
    // Largest displacement of the vertices in the front or rear `band` metres of the shell.
    static float largestMove(const std::vector<glm::vec3>& before, const std::vector<glm::vec3>& after, bool front,
                             float band = 0.5f) {
        // Vertices are compared by index, which needs equal counts; -1 says that no comparison was
        // possible.
        if (before.size() != after.size() || before.empty()) return -1.0f;
        float minZ = before[0].z, maxZ = before[0].z;
        for (const glm::vec3& v : before) {
            minZ = std::min(minZ, v.z);
            maxZ = std::max(maxZ, v.z);
        }
        float largest = 0.0f;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // The band is chosen by where a vertex was before the hit, so one pushed out of it
            // still counts. With a shell from -2 to 2 and a band of 0.5, the front is z above 1.5
            // and the rear z below -1.5.
            const bool inBand = front ? before[i].z > maxZ - band : before[i].z < minZ + band;
            if (inBand) largest = std::max(largest, glm::length(after[i] - before[i]));
        }
        return largest;
    }
    static damage::DetachableObject* detachable(const Car& car, const std::string& name) {
        // Entries in the list may be null and are passed over; an unknown name gives null.
        for (const auto& h : car.damage->DetachableObjects)
            if (h && h->object().name() == name) return h.get();
        return nullptr;
    }
    static vehicle::Wheel* wheel(const Car& car, const std::string& name) {
        for (const auto& w : car.controller->Wheels)
            if (w && w->object().name() == name) return w.get();
        return nullptr;
    }
};

TEST_F(Crash, WallAt15MetresPerSecondCrumplesTheFrontOnly) {
    Car car = spawn("hatchback", {0, 0.5f, 40});
    ASSERT_TRUE(car.damage);
    const std::vector<glm::vec3> before = bodyVertices(car);
    wallAhead(car, 1.0f);
    launch(car, 15.0f);
    // At 15 m/s the one metre to the wall takes about 0.07 s, so nearly all of this time is for
    // the crash and its aftermath.
    run(2.0f);

    const std::vector<glm::vec3> after = bodyVertices(car);
    EXPECT_GE(largestMove(before, after, true), 0.05f);
    EXPECT_LT(largestMove(before, after, false), 0.005f);

    auto* lighting = car.controller->object().getComponent<damage::CarLighting>();
    ASSERT_NE(lighting, nullptr);
    // The count comes first, since an empty list would let the loop below pass without checking a
    // lamp.
    ASSERT_EQ(lighting->MainLights.size(), 2u);
    for (const auto& lamp : lighting->MainLights) EXPECT_TRUE(lamp && lamp->IsDead()) << lamp->object().name();

    const damage::DamageableObject* engine = car.controller->EngineDamageableObject.get();
    ASSERT_NE(engine, nullptr);
    EXPECT_LT(engine->HealthPercent(), 1.0f);

    damage::DetachableObject* bonnet = detachable(car, "Bonnet");
    ASSERT_NE(bonnet, nullptr);
    EXPECT_TRUE(bonnet->IsLoose());

    // The telemetry tells the same story.
    app::DamageTelemetry telemetry;
    nlohmann::json line;
    telemetry.addTo(line, *car.damage);
    // The keys are checked before use because indexing a non-const json object with a missing key
    // adds a null entry instead of failing.
    ASSERT_TRUE(line.contains("parts") && line.contains("detachables") && line.contains("meshes"));
    // Starting from false makes a bonnet missing from the report fail just like one reported as
    // attached.
    bool bonnetReported = false;
    for (const auto& d : line["detachables"])
        if (d["name"] == "Bonnet") bonnetReported = d["state"] != "attached";
    EXPECT_TRUE(bonnetReported);
}

TEST_F(Crash, WallAt3MetresPerSecondLeavesNoMark) {
    Car car = spawn("hatchback", {0, 0.5f, 40});
    ASSERT_TRUE(car.damage);
    const std::vector<glm::vec3> before = bodyVertices(car);
    wallAhead(car, 0.3f);
    launch(car, 3.0f);
    run(2.0f);

    EXPECT_LT(largestMove(before, bodyVertices(car), true), 0.01f);
    for (const auto& record : car.damage->DamageableObjects) {
        if (record.DamageableObject) {
            // Exact equality is meant: the slightest loss of health fails.
            EXPECT_EQ(record.DamageableObject->HealthPercent(), 1.0f) << record.DamageableObject->object().name();
        }
    }
    for (const auto& part : car.damage->DetachableObjects) {
        if (part) {
            EXPECT_FALSE(part->IsLoose()) << part->object().name();
        }
    }
}

TEST_F(Crash, SideHitTouchesTheWheelsOfThatSideOnly) {
    Car parked = spawn("hatchback", {0, 0.5f, 60});
    ASSERT_TRUE(parked.damage);
    parked.driver->values.handBrake = true;
    // The sports car comes in from the hatchback's right (+X), nose first.
    Car striker = spawn("sportscar", {7.5f, 0.5f, 60}, -90.0f);
    ASSERT_TRUE(striker.damage);

    struct WheelState {
        std::string name;
        glm::vec3 localPosition;
        float health;
    };
    std::vector<WheelState> start;
    // The order matters below: entries 0 and 1 are the left wheels, away from the blow, and 2 and
    // 3 the right ones. They are recorded after both cars have settled.
    for (const char* n : {"WheelFL", "WheelRL", "WheelFR", "WheelRR"}) {
        vehicle::Wheel* w = wheel(parked, n);
        ASSERT_NE(w, nullptr) << n;
        start.push_back({n, w->transform().localPosition(), w->HealthPercent()});
    }
    // Turned by -90 degrees about Y, the striker's forward is -X, so it runs from x = 7.5 towards
    // the parked car at x = 0.
    launch(striker, 12.0f);
    run(1.5f);

    auto touched = [&](const WheelState& s) {
        // The wheel is looked up again because a hit may take it out of the car's list. A missing
        // wheel counts as touched, and the early exit keeps the later checks off a null pointer.
        vehicle::Wheel* w = wheel(parked, s.name);
        return !w || w->IsDead() || w->HealthPercent() < s.health ||
               glm::length(w->transform().localPosition() - s.localPosition) > 0.001f;
    };
    EXPECT_FALSE(touched(start[0]));
    EXPECT_FALSE(touched(start[1]));
    // One wheel is enough, as the nose need not reach both.
    EXPECT_TRUE(touched(start[2]) || touched(start[3]));
}

TEST_F(Crash, RepeatedHitsKnockAWheelOffAndTheCarDrivesOn) {
    Car car = spawn("hatchback", {0, 0.5f, 40});
    ASSERT_TRUE(car.damage);
    vehicle::Wheel* frontLeft = wheel(car, "WheelFL");
    ASSERT_NE(frontLeft, nullptr);
    // A narrow post in line with the front left wheel.
    const glm::vec3 start = car.controller->transform().position();
    // Taken before the first hit, so every post stands in the same line even if a blow shifts the
    // wheel.
    const glm::vec3 wheelOffset = frontLeft->transform().localPosition();
    int hits = 0;
    for (; hits < 12 && !frontLeft->IsDead(); ++hits) {
        car.controller->transform().setPosition(start);
        car.controller->transform().setRotation(glm::quat(1, 0, 0, 0));
        // Both velocities are cleared, or the rebound and spin of the last hit would carry into
        // the next run.
        car.controller->RB()->setVelocity(glm::vec3(0.0f));
        car.controller->RB()->setAngularVelocity(glm::vec3(0.0f));
        run(0.5f);
        engine::SceneObject* post = wallAhead(car, 1.0f, {0.4f, 2.0f, 0.4f});
        // The sideways shift is added in world axes, which works because the car was just turned
        // back to the identity rotation and its X is the world's X.
        post->transform().setPosition(post->transform().position() + glm::vec3(wheelOffset.x, 0, 0));
        launch(car, 12.0f);
        run(1.5f);
        runtime->scene().destroy(*post);
        // A step with the old post destroyed, before the car is put back at the start.
        run(0.02f);
    }
    ASSERT_TRUE(frontLeft->IsDead()) << "still on after " << hits << " hits";
    // A wheel knocked off no longer hangs under the car in the scene, so its own height can be
    // checked after it falls.
    EXPECT_EQ(frontLeft->object().parent(), nullptr);
    run(2.0f);
    EXPECT_LT(frontLeft->transform().position().y, 0.6f);  // fell to the ground

    // The other three keep driving.
    car.controller->transform().setPosition(start);
    car.controller->transform().setRotation(glm::quat(1, 0, 0, 0));
    car.controller->RB()->setVelocity(glm::vec3(0.0f));
    run(1.0f);
    // Measured after the car has settled on three wheels, so the distance counts only what the
    // throttle achieves.
    const glm::vec3 from = car.controller->transform().position();
    car.driver->values.acceleration = 1.0f;
    run(4.0f);
    EXPECT_GT(glm::length(car.controller->transform().position() - from), 5.0f);
}

}  // namespace
