// A car that leaves the world comes back where it last stood on its wheels: driven
// off the end of a road it falls to the kill height and is put back there upright,
// at rest and facing the way it was going; the reset command and F2 put a car in
// mid-air back there too, while on the ground they keep to their usual places.

#include <gtest/gtest.h>

#include <cmath>

#include "ledge_scene.h"

namespace {

using testing_support::LedgeScene;

constexpr float kStep = 0.02f;

// The car's pose right after a reset or respawn, against the last grounded pose
// the fixture saw: same ground position, a little higher, upright, same heading.
void ExpectPutBackAt(const vehicle::VehicleController& car, const glm::vec3& place, const glm::vec3& forward) {
    const glm::vec3 p = car.transform().position();
    EXPECT_LT(glm::length(glm::vec2(p.x - place.x, p.z - place.z)), 0.05f) << p.x << ", " << p.z;
    EXPECT_GT(p.y, place.y + 0.1f);  // the wheels drop onto the ground...
    EXPECT_LT(p.y, place.y + 1.2f);  // ...from a little above it
    EXPECT_GT(car.transform().up().y, 0.9999f);
    EXPECT_NEAR(testing_support::Heading(car.transform().forward()) - testing_support::Heading(forward), 0.0f, 1.0f);
}

class Recovery : public LedgeScene {};

TEST_F(Recovery, CarDrivenOffTheEndOfTheRoadIsBackUprightWhereItLastStoodAtRest) {
    struct AtReset {
        long step = -1, groundedStep = -1;
        glm::vec3 place{0.0f}, forward{0.0f}, velocity{1.0f}, angularVelocity{1.0f};
    } seen;
    int resets = 0;
    auto sub = car->ResetVehicleAction.subscribe([&] {
        ++resets;
        seen = {steps + 1, groundedAtStep, groundedPosition, groundedForward, car->RB()->velocity(), car->RB()->angularVelocity()};
        driver->values = {};  // or it drives straight off again
    });
    driver->values.acceleration = 1;
    for (int i = 0; i < 1500 && resets == 0; ++i) step();
    ASSERT_EQ(resets, 1);
    EXPECT_GT(seen.place.z, kRoadEnd - 6.0f);  // it last stood at the end of the road
    EXPECT_LT((seen.step - seen.groundedStep) * kStep, 4.0f);
    EXPECT_GT(lowest, kKillHeight - 1.0f);  // caught on the way down, not far below
    EXPECT_LT(glm::length(seen.velocity), 1e-4f);
    EXPECT_LT(glm::length(seen.angularVelocity), 1e-4f);
    ExpectPutBackAt(*car, seen.place, seen.forward);

    const glm::vec3 back = car->transform().position();
    step(100);
    EXPECT_EQ(resets, 1);
    // At the brink: the wheels that stood last on the road's end may hang just over it.
    EXPECT_TRUE(car->VehicleIsGrounded());
    EXPECT_GT(car->transform().up().y, 0.95f);
    EXPECT_LT(glm::distance(car->transform().position(), back), 1.0f);
    EXPECT_LT(car->CurrentSpeed(), 0.5f);
}

enum class Where { OnTheRoad, OverTheVoid, OffTheKicker };

struct ResetCase {
    const char* name;
    Where where;
    bool toLastGroundedPlace;  // else 2 m above where it is, as always
};

class ResetInMidAir : public LedgeScene, public ::testing::WithParamInterface<ResetCase> {
protected:
    void bringTo(Where where) {
        if (where == Where::OverTheVoid) {
            car->transform().setPosition({0, 3, kRoadEnd + 30});
            step();
        } else if (where == Where::OffTheKicker) {
            startAt(kKickerLane);
            driver->values.acceleration = 1;
            int airborne = 0;
            for (int i = 0; i < 1000 && airborne < 10; ++i) {
                step();
                airborne = car->VehicleIsGrounded() ? 0 : airborne + 1;
            }
            ASSERT_EQ(airborne, 10) << "the car never took off";
            ASSERT_GT(car->transform().position().y, 1.0f);
            driver->values = {};
        }
    }
};

TEST_P(ResetInMidAir, ResetCommandPutsTheCarBack) {
    ASSERT_NO_FATAL_FAILURE(bringTo(GetParam().where));
    const glm::vec3 before = car->transform().position();
    const glm::vec3 place = groundedPosition, forward = groundedForward;
    car->ResetVehicle();
    if (GetParam().toLastGroundedPlace) {
        ExpectPutBackAt(*car, place, forward);
    } else {
        EXPECT_LT(glm::distance(car->transform().position(), before + glm::vec3(0, 2, 0)), 1e-4f);
        EXPECT_GT(car->transform().up().y, 0.9999f);
    }
}

TEST_P(ResetInMidAir, F2RespawnsAFreshCarAtItsLastGroundedPlace) {
    ASSERT_NO_FATAL_FAILURE(bringTo(GetParam().where));
    vehicle::CarController* old = car;
    const glm::vec3 place = groundedPosition, forward = groundedForward;
    controller->TryResetCar();
    vehicle::CarController* fresh = controller->PlayerCar1.get();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, old);
    EXPECT_EQ(controller->AllCars[0].get(), fresh);
    EXPECT_EQ(controller->AllVehicles[0].get(), fresh);
    ExpectPutBackAt(*fresh, place, forward);

    // Pressed again before it has landed: the same place, not 2 m above the last.
    controller->TryResetCar();
    ASSERT_TRUE(controller->PlayerCar1);
    ExpectPutBackAt(*controller->PlayerCar1, place, forward);
}

void PrintTo(const ResetCase& c, std::ostream* os) { *os << c.name; }

const ResetCase kResetCases[] = {
    {"OnTheRoad", Where::OnTheRoad, false},
    {"OverTheVoid", Where::OverTheVoid, true},
    {"OffTheKicker", Where::OffTheKicker, false},
};

INSTANTIATE_TEST_SUITE_P(Places, ResetInMidAir, ::testing::ValuesIn(kResetCases),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

}  // namespace
