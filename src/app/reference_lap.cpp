/*
 * Estimates the fastest lap of a point mass over a route. sampleRoute turns waypoints into a dense
 * path; referenceLap caps the speed at each point by the bend there, then lowers the caps in a
 * forward pass for acceleration and a backward pass for braking. The remaining speeds give the
 * time. The acceleration comes from a curve that fromSpeedCrossings builds out of a measured run.
 */
#include "app/reference_lap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace app {

namespace {

constexpr double kG = 9.81;
// Curvature is measured over this many samples either side of a point, so the
// small kinks between curve samples do not read as tight bends.
constexpr int kCurvatureReach = 3;

// Circumscribed circle of three points seen from above: the product of the sides over four times
// the area, where `cross` is twice the area. For (0,0), (1,1), (2,0) that is 4 / (2 x 2) = 1.
// Points in line or coinciding have no area and count as straight.
double horizontalRadius(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
    const glm::dvec2 p(a.x, a.z), q(b.x, b.z), r(c.x, c.z);
    const double ab = glm::length(q - p), bc = glm::length(r - q), ca = glm::length(p - r);
    const double cross = std::fabs((q.x - p.x) * (r.y - p.y) - (q.y - p.y) * (r.x - p.x));
    if (cross < 1e-12) return std::numeric_limits<double>::infinity();
    return ab * bc * ca / (2.0 * cross);
}

glm::vec3 catmullRom(const glm::vec3& p0, const glm::vec3& p1, const glm::vec3& p2, const glm::vec3& p3, float i) {
    return 0.5f * (2.0f * p1 + (p2 - p0) * i + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * i * i +
                   (-p0 + 3.0f * p1 - 3.0f * p2 + p3) * i * i * i);
}

}  // namespace

float AccelerationCurve::at(float speed) const {
    // Tested before the end samples are held, otherwise the last acceleration would carry the car
    // past its top speed.
    if (speed >= topSpeed || speeds.empty()) return 0.0f;
    if (speed <= speeds.front()) return accelerations.front();
    if (speed >= speeds.back()) return accelerations.back();
    // The returns above leave a speed strictly inside the samples, so k - 1 and k are both valid.
    // Samples 4 at 0.5 m/s and 2 at 1.5 m/s give 3 at 1.0 m/s.
    const auto it = std::upper_bound(speeds.begin(), speeds.end(), speed);
    const std::size_t k = static_cast<std::size_t>(it - speeds.begin());
    const float t = (speed - speeds[k - 1]) / (speeds[k] - speeds[k - 1]);
    return accelerations[k - 1] + (accelerations[k] - accelerations[k - 1]) * t;
}

AccelerationCurve AccelerationCurve::fromSpeedCrossings(const std::vector<double>& reachedAt, float topSpeed) {
    AccelerationCurve c;
    c.topSpeed = topSpeed;
    double previous = 0.0;  // the run starts from rest at time 0
    for (std::size_t k = 0; k < reachedAt.size(); ++k) {
        const double dt = reachedAt[k] - previous;
        previous = reachedAt[k];
        if (dt <= 0) continue;  // two speeds crossed in one step: the next interval covers both
        // Interval k runs from k to k + 1 m/s, so its mean acceleration belongs to the middle: 1
        // m/s reached at 0.5 s gives 2 m/s^2 at 0.5 m/s.
        c.speeds.push_back(static_cast<float>(k) + 0.5f);
        c.accelerations.push_back(static_cast<float>(1.0 / dt));
    }
    return c;
}

std::vector<glm::vec3> sampleRoute(const std::vector<glm::vec3>& w, bool looped, float spacing) {
    std::vector<glm::vec3> out;
    const int n = static_cast<int>(w.size());
    if (n < 2 || spacing <= 0) return out;
    // Neighbours past the ends: a loop wraps, so -1 is the last waypoint; an open route repeats
    // its end waypoint.
    auto at = [&](int i) -> const glm::vec3& {
        if (looped) return w[static_cast<std::size_t>(((i % n) + n) % n)];
        return w[static_cast<std::size_t>(std::clamp(i, 0, n - 1))];
    };
    const int segments = looped ? n : n - 1;
    for (int s = 0; s < segments; ++s) {
        const float chord = glm::length(at(s + 1) - at(s));
        // A chord of 2.5 m at 1 m spacing gives 3 steps, at 0, 1/3 and 2/3. The segment's end is
        // left to the next one as its start, so no point appears twice; coinciding waypoints still
        // get one step.
        const int steps = std::max(1, static_cast<int>(std::ceil(chord / spacing)));
        for (int k = 0; k < steps; ++k)
            out.push_back(catmullRom(at(s - 1), at(s), at(s + 1), at(s + 2), static_cast<float>(k) / static_cast<float>(steps)));
    }
    if (!looped) out.push_back(w.back());
    return out;
}

ReferenceLap referenceLap(const std::vector<glm::vec3>& path, bool looped, const AccelerationCurve& curve,
                          const GripLimits& grip) {
    ReferenceLap lap;
    const int n = static_cast<int>(path.size());
    // The lap returned here is all zeros, so callers must check the time before dividing by it.
    if (n < 3 || curve.topSpeed <= 0) return lap;
    const int segments = looped ? n : n - 1;
    auto index = [n](int i) { return static_cast<std::size_t>(((i % n) + n) % n); };

    std::vector<double> ds(static_cast<std::size_t>(segments));
    for (int i = 0; i < segments; ++i) {
        // ds[i] is the step from point i to the next, with height included, unlike the bend
        // radius.
        ds[static_cast<std::size_t>(i)] = glm::length(glm::dvec3(path[index(i + 1)]) - glm::dvec3(path[index(i)]));
        lap.length += ds[static_cast<std::size_t>(i)];
    }
    // The bend limit at every point, capped at the top speed.
    std::vector<double> limit(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const int a = looped ? i - kCurvatureReach : std::max(0, i - kCurvatureReach);
        const int c = looped ? i + kCurvatureReach : std::min(n - 1, i + kCurvatureReach);
        // An open path's end points have no neighbour on one side and count as straight.
        const double r = (a == i || c == i) ? std::numeric_limits<double>::infinity()
                                            : horizontalRadius(path[index(a)], path[index(i)], path[index(c)]);
        // From v^2 / R = grip x g: a 50 m bend at 0.8 g allows about 19.8 m/s.
        limit[static_cast<std::size_t>(i)] = std::min<double>(curve.topSpeed, std::sqrt(grip.lateral * kG * r));
    }

    std::vector<double> v = limit;
    // Forward: accelerate as the car can. A flying lap starts at its slowest point,
    // where the speed is its limit whatever came before.
    int first = 0;
    // Neither pass could lower the smallest limit, so both can start there and stop on coming
    // round to it.
    if (looped) first = static_cast<int>(std::min_element(limit.begin(), limit.end()) - limit.begin());
    else v[0] = 0.0;
    for (int k = 0; k < segments; ++k) {
        const std::size_t i = index(first + k), j = index(first + k + 1);
        if (looped && j == static_cast<std::size_t>(first)) break;
        const double a = curve.at(static_cast<float>(v[i]));
        // v^2 = u^2 + 2as: 10 m/s with 4 m/s^2 over 1 m gives about 10.4 m/s.
        v[j] = std::min(v[j], std::sqrt(v[i] * v[i] + 2.0 * std::max(0.0, a) * ds[i]));
    }
    // Backward: brake so as to arrive at every point no faster than allowed.
    const double braking = grip.braking * kG;
    const int last = looped ? first : n - 1;
    for (int k = 0; k < segments; ++k) {
        const std::size_t j = index(last - k), i = index(last - k - 1);
        if (looped && i == static_cast<std::size_t>(first)) break;
        // Taking the minimum keeps the forward result where it is lower. A speed lowered here is
        // still at least v[j], so the step to j needs no more acceleration than before.
        v[i] = std::min(v[i], std::sqrt(v[j] * v[j] + 2.0 * braking * ds[i]));
    }
    lap.minSpeed = std::numeric_limits<float>::max();
    for (int i = 0; i < segments; ++i) {
        // Step length over mean speed: from rest to 4 m/s over 2 m takes 1 s. Two successive
        // points at rest make the time infinite.
        const double a = v[index(i)], b = v[index(i + 1)];
        // Speed changes linearly in time over a step of constant acceleration.
        lap.time += a + b > 0 ? 2.0 * ds[static_cast<std::size_t>(i)] / (a + b) : std::numeric_limits<double>::infinity();
    }
    lap.speeds.assign(v.begin(), v.end());
    for (double s : v) {
        lap.minSpeed = std::min(lap.minSpeed, static_cast<float>(s));
        lap.maxSpeed = std::max(lap.maxSpeed, static_cast<float>(s));
    }
    return lap;
}

}  // namespace app
