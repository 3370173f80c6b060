// Handling a keyboard player can keep on the road, on a large flat pad: the
// sports car lifting off at full lock straightens when the wheel is let go, the
// front-drive hatchback runs wide at the limit instead of swapping ends, and its
// hand brake slides the tail out.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "support/scene_test.h"
#include "vehicle/car_controller.h"

using namespace vehicle;

namespace {

// A 2 km square of asphalt with the services a driving scene has.
constexpr const char* kPad = R"({"objects": [
  {"name": "GameController", "components": [{"type": "GameController"}]},
  {"name": "GroundDetection", "components": [{"type": "GroundDetection",
    "fields": {"DefaultGroundConfig": {"asset": "ground_asphalt"}}}]},
  {"name": "Pad", "position": [0, -0.5, 0], "components": [
    {"type": "BoxCollider", "fields": {"size": [2000, 1, 2000]}},
    {"type": "ObjectGroundEntity", "fields": {"GroundConfig": {"asset": "ground_asphalt"}}}]},
  {"name": "Start", "tag": "Respawn", "position": [0, 0.2, -900]}
]})";

struct Manoeuvre {
    const char* name;
    const char* car;
    float entryKph;       // full throttle up to this speed, then the manoeuvre
    float throttle;       // held during the manoeuvre
    float steer;          // Horizontal during the manoeuvre
    bool handBrake;
    float holdSeconds;    // then the wheel and the hand brake are let go
    float maxDriftWhileHeld;   // |VelocityAngle| bounds, degrees
    float minDriftWhileHeld;
    float maxDriftAfter;       // after letting go
    float settledDrift;        // |VelocityAngle| 3 s after letting go
};

class Handling : public testing_support::SceneTest, public ::testing::WithParamInterface<Manoeuvre> {
protected:
    void SetUp() override {
        path_ = std::filesystem::temp_directory_path() / "handling_pad.json";
        std::ofstream(path_) << kPad;
        ASSERT_NO_FATAL_FAILURE(loadScene(path_.string()));
    }
    void TearDown() override { std::filesystem::remove(path_); }
    std::filesystem::path path_;
};

TEST_P(Handling, StaysWithinItsDriftAngles) {
    const Manoeuvre& m = GetParam();
    CarController* car = playerCar(m.car);
    ASSERT_NE(car, nullptr);
    run(1.0f);
    driver->values.acceleration = 1;
    for (int i = 0; i < 30 * 50 && car->CurrentSpeed() * 3.6f < m.entryKph; ++i) run(0.02f);
    ASSERT_GE(car->CurrentSpeed() * 3.6f, m.entryKph);

    driver->values.acceleration = m.throttle;
    driver->values.horizontal = m.steer;
    driver->values.handBrake = m.handBrake;
    float held = 0;
    for (float t = 0; t < m.holdSeconds; t += 0.02f) {
        run(0.02f);
        held = std::max(held, std::fabs(car->VelocityAngle()));
    }
    driver->values.horizontal = 0;
    driver->values.handBrake = false;
    float after = 0;
    for (float t = 0; t < 3.0f; t += 0.02f) {
        run(0.02f);
        if (car->CurrentSpeed() > 3) after = std::max(after, std::fabs(car->VelocityAngle()));
    }
    EXPECT_LE(held, m.maxDriftWhileHeld);
    EXPECT_GE(held, m.minDriftWhileHeld);
    EXPECT_LE(after, m.maxDriftAfter);
    EXPECT_LE(std::fabs(car->VelocityAngle()), m.settledDrift);
}

INSTANTIATE_TEST_SUITE_P(
    Cars, Handling,
    ::testing::Values(
        // Full lock at 114 km/h on a light throttle, then the wheel let go: the car straightens.
        Manoeuvre{"SportsCarLiftOffAtFullLock", "sportscar", 114, 0.2f, 1, false, 1.5f, 20, 0, 25, 3},
        Manoeuvre{"HatchbackLiftOffAtFullLock", "hatchback", 114, 0.2f, 1, false, 1.5f, 20, 0, 25, 3},
        // Full lock with throttle at 90 km/h: the hatchback runs wide, its tail stays behind it.
        Manoeuvre{"HatchbackRunsWideAtTheLimit", "hatchback", 90, 0.6f, 1, false, 4, 12, 0, 12, 5},
        Manoeuvre{"SportsCarHoldsTheLimit", "sportscar", 90, 0.6f, 1, false, 4, 12, 0, 12, 5},
        // The hand brake at 50 km/h with some steering throws the tail out.
        Manoeuvre{"HatchbackHandBrakeSlides", "hatchback", 50, 0, 0.6f, true, 1.2f, 90, 20, 90, 90},
        Manoeuvre{"SportsCarHandBrakeSlides", "sportscar", 50, 0, 0.6f, true, 1.2f, 90, 20, 90, 90}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
