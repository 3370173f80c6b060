/*
 * Evaluates a car's skin at any (z, u) from a set of shape measurements. The constructor fixes the
 * body's ends, the side-view profiles and the end centres, and the const queries then compute each
 * answer afresh. point() picks either a lofted section from sidePoint() or a blend towards an end
 * centre, and normal() differentiates point(), so normals follow any change to the formulas.
 */
#include "vehicle/models/car_body_surface.h"

#include <algorithm>
#include <cmath>

#include "vehicle/models/car_profile.h"

namespace vehicle {

namespace {
constexpr float kPi = 3.14159265358979f;
using car_profile::profile;
using car_profile::smoothstep;

// Section angle of the belt line (where the side windows begin) above the flank's middle.
constexpr float kBeltAngle = 3.5f * kPi / 180.0f;

// Raises the magnitude and puts the sign back, since std::pow gives NaN for a negative base with a
// fractional exponent. At exponent 0.28, 0.5 becomes about 0.82, which squares off the section.
float shaped(float value, float exponent) { return (value >= 0 ? 1.0f : -1.0f) * std::pow(std::fabs(value), exponent); }
}  // namespace

CarBodySurface::CarBodySurface(const CarShape& shape) : shape_(shape) {
    front_ = shape.wheelbase * 0.5f + shape.frontOverhang;
    back_ = front_ - shape.length;
    // Side view: the top line from nose to tail, and the underbody line.
    top_ = {{back_, shape.tailHeight * 0.82f},
            {back_ + 0.12f, shape.tailHeight},
            {shape.deckStart, shape.tailHeight + 0.04f},
            {shape.roofEnd, shape.roofHeight - 0.02f},
            {(shape.roofEnd + shape.roofStart) * 0.5f, shape.roofHeight},
            {shape.roofStart, shape.roofHeight - 0.03f},
            {shape.windscreenBase, shape.bonnetHeight},
            {front_ - 0.25f, shape.noseHeight + 0.04f},
            {front_, shape.noseHeight * 0.8f}};
    bottom_ = {{back_, shape.clearance + 0.28f},
               {back_ + 0.35f, shape.clearance},
               {front_ - 0.4f, shape.clearance},
               {front_, shape.clearance + 0.3f}};
    // Must come last: endCentre samples sidePoint, which reads shape_, front_, back_ and both
    // profiles.
    frontCentre_ = endCentre(true);
    backCentre_ = endCentre(false);
}

glm::vec3 CarBodySurface::endCentre(bool frontEnd) const {
    glm::vec3 c(0.0f);
    constexpr int kSamples = 64;
    for (int k = 0; k < kSamples; ++k) c += sidePoint(frontEnd ? front_ : back_, static_cast<float>(k) / kSamples);
    return c / static_cast<float>(kSamples);
}

glm::vec3 CarBodySurface::sidePoint(float z, float u) const {
    const CarShape& s = shape_;
    const float frontAxle = s.wheelbase * 0.5f, rearAxle = -s.wheelbase * 0.5f;
    const float hw = s.width * 0.5f;
    const float yTop = profile(top_, z), yBottom = profile(bottom_, z);
    const float endFront = smoothstep(0.0f, 0.45f, front_ - z), endBack = smoothstep(0.0f, 0.35f, z - back_);
    const float halfWidth = hw * (0.72f + 0.28f * std::sqrt(endFront * endBack));

    const float a = 2 * kPi * u - kPi * 0.5f;
    const float ux = shaped(std::cos(a), 0.28f), uy = shaped(std::sin(a), 0.45f);
    const float f = (uy + 1) * 0.5f;  // 0 under the middle .. 1 on the roof line
    float y = yBottom + (yTop - yBottom) * f;
    // Where the cabin rises above the belt, the belt line follows one section
    // angle, so side windows and doors meet along a level line.
    const float fBelt = (shaped(std::sin(kBeltAngle), 0.45f) + 1) * 0.5f;
    const float belt = s.beltHeight;
    if (yTop > belt) {
        // Two straight pieces meeting at the belt: f = fBelt (about 0.64) gives belt, while f = 0
        // and f = 1 still give yBottom and yTop. The blend below fades this in with the roof
        // line's height, so the skin has no step where the cabin starts.
        const float yBelt = f < fBelt ? yBottom + (belt - yBottom) * f / fBelt : belt + (yTop - belt) * (f - fBelt) / (1 - fBelt);
        y += (yBelt - y) * smoothstep(belt, belt + 0.15f, yTop);
    }
    const float cabin = smoothstep(s.beltHeight - 0.02f, yTop, y) * smoothstep(s.deckStart - 0.1f, s.deckStart + 0.25f, z) *
                        (1 - smoothstep(s.windscreenBase - 0.1f, s.windscreenBase + 0.2f, z));
    const float x = halfWidth * ux * (1 - (1 - s.roofWidth) * cabin);
    const float archRadius = s.wheelRadius + 0.06f;
    for (float axle : {frontAxle, rearAxle}) {
        const float dz = z - axle;
        if (std::fabs(dz) < archRadius && std::fabs(x) > halfWidth * 0.55f) {
            const float archTop = s.wheelRadius + std::sqrt(archRadius * archRadius - dz * dz);
            // Keeping 4 % of the depth below the arch preserves the points' order instead of
            // collapsing them. For the hatchback at an axle, archTop is 0.31 + 0.37 = 0.68 and y =
            // 0.16 becomes about 0.659.
            if (y < archTop) y = archTop - (archTop - y) * 0.04f;
        }
    }
    return {x, y, z};
}

glm::vec3 CarBodySurface::point(float z, float u) const {
    z = std::clamp(z, zMin(), zMax());
    if (z < back_) {
        // Runs from 0 at the centre to 1 on the outline. The face itself stays flat at back_, as z
        // is only a parameter here.
        const float t = (z - zMin()) / kCapDepth;
        return backCentre_ + (sidePoint(back_, u) - backCentre_) * t;
    }
    if (z > front_) {
        const float t = (zMax() - z) / kCapDepth;
        return frontCentre_ + (sidePoint(front_, u) - frontCentre_) * t;
    }
    return sidePoint(z, u);
}

// Differences of nearby points, one-sided in z at the limits; u needs none because the section is
// periodic. On the right flank du points up and dz forward, so cross(du, dz) gives +X, outward. At
// an end face's centre du vanishes, hence the fallback.
glm::vec3 CarBodySurface::normal(float z, float u) const {
    constexpr float e = 0.002f;
    const glm::vec3 dz = point(std::min(z + e, zMax()), u) - point(std::max(z - e, zMin()), u);
    const glm::vec3 du = point(z, u + e) - point(z, u - e);
    const glm::vec3 n = glm::cross(du, dz);
    const float len = glm::length(n);
    if (len > 1e-9f) return n / len;
    // The centre of an end face.
    return z < 0 ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, 1);
}

}  // namespace vehicle
