// Four wheels' friction curves worked on side by side must give each wheel the
// very float its own curve gives, on every piece of the curve, at the joins,
// for odd settings and odd slips; and the lane helpers must answer as the
// scalar forms they stand for, NaN included.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/math/math.h"
#include "engine/physics/friction_curve_lanes.h"

using namespace engine;
using namespace engine::physics_detail;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

Lanes4 lanesOf(const float (&f)[4]) {
    alignas(16) float a[4] = {f[0], f[1], f[2], f[3]};
    return Lanes4::load(a);
}

TEST(FrictionCurveLanesTest, EachLaneGivesItsOwnCurvesValueBitForBit) {
    const WheelFrictionCurve curves[] = {
        WheelFrictionCurve::forwardDefault(),
        WheelFrictionCurve::sidewaysDefault(),
        {0.3f, 1.2f, 0.3f, 0.7f, 1.1f},   // no ease: a step at the extremum
        {0.5f, 0.9f, 0.2f, 1.3f, 0.8f},   // asymptote before the extremum
        {0.0f, 1.0f, 0.6f, 0.5f, 1.0f},   // rise of zero width
        {-1.0f, NAN, 0.8f, 0.5f, 2.0f},   // bad settings count as 0
        {0.4f, 1.0f, 0.8f, 0.5f, 0.0f},   // no stiffness
        {0.15f, 1.4f, 0.9f, 0.35f, 0.95f},
    };
    std::vector<float> slips = {0.0f, -0.0f, 1e-7f, 0.1f, -0.1f, 0.2f, 0.3f, -0.3f, 0.4f, 0.5f, 0.6f,
                                0.8f, 0.9f, 1.5f, -7.0f, 1e6f, kInf, -kInf, kNaN};
    for (const WheelFrictionCurve& c : curves)  // the joins, and a hair either side of them
        for (float at : {c.extremumSlip, c.asymptoteSlip})
            for (float x : {at, std::nextafter(at, 0.0f), std::nextafter(at, 10.0f), -at}) slips.push_back(x);

    // Every curve takes a turn in every lane, next to other curves.
    const int n = static_cast<int>(std::size(curves));
    for (int first = 0; first < n; ++first) {
        CurveLanes lanes;
        int pick[4];
        for (int l = 0; l < 4; ++l) {
            pick[l] = (first + 3 * l) % n;
            lanes.set(l, curves[pick[l]].sane());
        }
        for (std::size_t k = 0; k < slips.size(); ++k) {
            const float in[4] = {slips[k], slips[(k + 5) % slips.size()], slips[(k + 11) % slips.size()],
                                 slips[(k + 2) % slips.size()]};
            alignas(16) float out[4];
            lanes.evaluate(lanesOf(in)).store(out);
            for (int l = 0; l < 4; ++l) {
                const float want = curves[pick[l]].sane().evaluate(in[l]);
                EXPECT_TRUE(sameBits(out[l], want)) << "curve " << pick[l] << " lane " << l << " slip " << in[l] << ": "
                                                    << out[l] << " against " << want;
            }
        }
        for (int l = 0; l < 4; ++l) EXPECT_TRUE(sameBits(lanes.peak[l], curves[pick[l]].peak()));
    }
}

TEST(FrictionCurveLanesTest, LaneHelpersAnswerAsTheScalarForms) {
    const float a[4] = {1.0f, kNaN, -0.0f, 2.0f};
    const float b[4] = {kNaN, 3.0f, 0.0f, 2.0f};
    alignas(16) float got[4];
    maxOf(lanesOf(a), lanesOf(b)).store(got);
    for (int l = 0; l < 4; ++l) EXPECT_TRUE(sameBits(got[l], std::max(a[l], b[l]))) << "max, lane " << l;
    maxOf(lanesOf(b), lanesOf(a)).store(got);
    for (int l = 0; l < 4; ++l) EXPECT_TRUE(sameBits(got[l], std::max(b[l], a[l]))) << "max swapped, lane " << l;

    const float c[4] = {-0.5f, 1.5f, kNaN, -0.0f};
    clamp01(lanesOf(c)).store(got);
    for (int l = 0; l < 4; ++l) EXPECT_TRUE(sameBits(got[l], engine::clamp01(c[l]))) << "clamp01, lane " << l;

    const float d[4] = {kInf, -kInf, kNaN, -3.0f};
    select(isFinite(lanesOf(d)), lanesOf(d), Lanes4(7.0f)).store(got);
    for (int l = 0; l < 4; ++l) EXPECT_EQ(got[l], std::isfinite(d[l]) ? d[l] : 7.0f) << "isFinite, lane " << l;
}

}  // namespace
