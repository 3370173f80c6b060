// The pose a vehicle is put back in at its last grounded place: upright with the
// heading it had, lifted more where it stood on a slope.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"
#include "vehicle/grounded_place.h"

using vehicle::GroundedPlace;

namespace {

struct PlaceCase {
    const char* name;
    glm::vec3 euler;      // degrees, how the vehicle stood
    float expectedYaw;    // degrees of the put-back heading
    float expectedLift;   // m above the remembered position, for a 4 m vehicle
};

void PrintTo(const PlaceCase& c, std::ostream* os) { *os << c.name; }

class GroundedPlacePose : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(GroundedPlacePose, UprightWithItsHeadingAndLiftedForTheSlope) {
    const PlaceCase& c = GetParam();
    const GroundedPlace place{{3, 1, -2}, engine::eulerToQuat(c.euler)};
    const glm::quat q = place.RespawnRotation();
    const glm::vec3 up = q * glm::vec3(0, 1, 0), forward = q * glm::vec3(0, 0, 1);
    EXPECT_NEAR(up.y, 1.0f, 1e-5f);
    EXPECT_NEAR(engine::deltaAngle(glm::degrees(std::atan2(forward.x, forward.z)), c.expectedYaw), 0.0f, 0.01f);
    const glm::vec3 p = place.RespawnPosition(4.0f);
    EXPECT_FLOAT_EQ(p.x, 3.0f);
    EXPECT_FLOAT_EQ(p.z, -2.0f);
    EXPECT_NEAR(p.y - 1.0f, c.expectedLift, 1e-4f);
}

const PlaceCase kCases[] = {
    {"Level", {0, 30, 0}, 30, GroundedPlace::RespawnLift},
    {"NoseUpASlope", {-10, -120, 0}, -120, GroundedPlace::RespawnLift + 2.0f * std::sin(glm::radians(10.0f))},
    {"LeaningOnABank", {0, 170, 15}, 170, GroundedPlace::RespawnLift + 2.0f * std::sin(glm::radians(15.0f))},
};

INSTANTIATE_TEST_SUITE_P(Places, GroundedPlacePose, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

}  // namespace
