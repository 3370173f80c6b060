#include "engine/math/math.h"

#include <algorithm>

namespace engine {

namespace {

// The polynomial stands in for exp(-x) in smoothDamp; it is accurate to a fraction of a percent
// for the x a frame produces and, unlike exp, is cheap and never reaches zero.
float springDecay(float omegaDt) {
    const float x = omegaDt;
    return 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
}

float wrapDegrees(double degrees) { return repeat(static_cast<float>(degrees), 360.0f); }

}  // namespace

float repeat(float t, float length) {
    if (!(length > 0.0f)) return 0.0f;
    float r = std::fmod(t, length);  // exact, so periodic inputs stay periodic
    if (r < 0.0f) r += length;
    // A tiny negative remainder plus length can round up to length itself; -0 becomes +0.
    if (r >= length || r == 0.0f) return 0.0f;
    return r;
}

float deltaAngle(float a, float b) {
    const float d = repeat(b - a, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

float moveTowardsAngle(float current, float target, float maxDelta) {
    const float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt) {
    if (!(dt > 0.0f)) return current;
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = springDecay(omega * dt);

    // Limiting the distance the spring sees is what limits its speed.
    const float maxChange = std::max(0.0f, maxSpeed) * smoothTime;
    const float change = std::clamp(current - target, -maxChange, maxChange);
    const float pulledTarget = current - change;

    const float impulse = (velocity + omega * change) * dt;
    velocity = (velocity - omega * impulse) * decay;
    float result = pulledTarget + (change + impulse) * decay;

    if ((current - target) * (result - target) < 0.0f) {  // crossed the target
        result = target;
        velocity = 0.0f;
    }
    return result;
}

glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta) {
    const glm::vec3 gap = target - current;
    const float distance = glm::length(gap);
    if (distance <= maxDelta || distance == 0.0f) return target;
    return current + gap * (maxDelta / distance);
}

glm::vec3 smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float dt) {
    if (!(dt > 0.0f)) return current;
    smoothTime = std::max(1e-4f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float decay = springDecay(omega * dt);

    const glm::vec3 change = clampMagnitude(current - target, std::max(0.0f, maxSpeed) * smoothTime);
    const glm::vec3 pulledTarget = current - change;

    const glm::vec3 impulse = (velocity + omega * change) * dt;
    velocity = (velocity - omega * impulse) * decay;
    glm::vec3 result = pulledTarget + (change + impulse) * decay;

    if (glm::dot(target - current, result - target) > 0.0f) {  // went past the target
        result = target;
        velocity = glm::vec3(0.0f);
    }
    return result;
}

float angle(const glm::vec3& from, const glm::vec3& to) {
    const glm::vec3 a = safeNormalize(from);
    const glm::vec3 b = safeNormalize(to);
    // atan2 keeps full precision for small and near-opposite angles, where acos(dot) does not.
    return std::atan2(glm::length(glm::cross(a, b)), glm::dot(a, b)) * kRad2Deg;
}

float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis) {
    return angle(from, to) * sign(glm::dot(axis, glm::cross(from, to)));
}

glm::vec3 project(const glm::vec3& v, const glm::vec3& onNormal) {
    const glm::vec3 n = safeNormalize(onNormal);
    return n * glm::dot(v, n);
}

glm::vec3 projectOnPlane(const glm::vec3& v, const glm::vec3& normal) { return v - project(v, normal); }

glm::vec3 clampMagnitude(const glm::vec3& v, float maxLength) {
    maxLength = std::max(0.0f, maxLength);
    if (glm::dot(v, v) <= maxLength * maxLength) return v;
    return safeNormalize(v) * maxLength;
}

glm::vec3 safeNormalize(const glm::vec3& v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) return glm::vec3(0.0f);
    const float largest = std::max({std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)});
    if (largest == 0.0f) return glm::vec3(0.0f);
    // Scaling by the largest component first keeps the squared length away from underflow.
    const glm::vec3 scaled = v / largest;
    return scaled / glm::length(scaled);
}

glm::quat eulerToQuat(const glm::vec3& degrees) {
    const glm::quat pitch = glm::angleAxis(degrees.x * kDeg2Rad, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat yaw = glm::angleAxis(degrees.y * kDeg2Rad, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat roll = glm::angleAxis(degrees.z * kDeg2Rad, glm::vec3(0.0f, 0.0f, 1.0f));
    return yaw * pitch * roll;
}

glm::vec3 quatToEuler(const glm::quat& q) {
    // Read the angles off R = Ry * Rx * Rz. Its row 1 is (cp sr, cp cr, -sp) and its column 2 is
    // (sh cp, -sp, ch cp). Double precision makes the split exact for the float input.
    const glm::dquat dq = glm::normalize(glm::dquat(q.w, q.x, q.y, q.z));
    const glm::dmat3 m = glm::mat3_cast(dq);  // m[column][row]
    const double sinPitch = -m[2][1];
    const double cosPitch = std::sqrt(m[0][1] * m[0][1] + m[1][1] * m[1][1]);
    const double pitch = std::atan2(sinPitch, cosPitch);
    double yaw = 0.0;
    double roll = 0.0;
    if (cosPitch > 1e-6) {  // below this yaw and roll would be read off rounding noise
        yaw = std::atan2(m[2][0], m[2][2]);
        roll = std::atan2(m[0][1], m[1][1]);
    } else {
        // Looking straight up or down only yaw -/+ roll is defined; put all of it in yaw.
        yaw = std::atan2(-m[0][2], m[0][0]);
    }
    constexpr double kToDegrees = 180.0 / 3.14159265358979323846;
    return {wrapDegrees(pitch * kToDegrees), wrapDegrees(yaw * kToDegrees), wrapDegrees(roll * kToDegrees)};
}

glm::quat angleAxis(float degrees, const glm::vec3& axis) {
    const glm::vec3 n = safeNormalize(axis);
    if (n == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    return glm::angleAxis(degrees * kDeg2Rad, n);
}

glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up) {
    const glm::dvec3 f(safeNormalize(forward));
    if (f == glm::dvec3(0.0)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    const glm::dvec3 u(safeNormalize(up));
    const glm::dvec3 r = glm::cross(u, f);
    const double rLength = glm::length(r);
    if (rLength < 1e-9) return fromToRotation(glm::vec3(0.0f, 0.0f, 1.0f), forward);
    const glm::dvec3 x = r / rLength;
    const glm::dvec3 y = glm::cross(f, x);
    const glm::dquat q = glm::normalize(glm::quat_cast(glm::dmat3(x, y, f)));
    return glm::quat(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                     static_cast<float>(q.z));
}

glm::quat nlerp(const glm::quat& a, const glm::quat& b, float t) {
    t = clamp01(t);
    const glm::quat closer = glm::dot(a, b) < 0.0f ? -b : b;
    return glm::normalize(a * (1.0f - t) + closer * t);
}

glm::quat slerp(const glm::quat& a, const glm::quat& b, float t) {
    return glm::normalize(glm::slerp(a, b, clamp01(t)));
}

glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees) {
    const float total = angleBetween(from, to);
    if (total <= maxDegrees || total == 0.0f) return to;
    return glm::normalize(glm::slerp(from, to, maxDegrees / total));
}

float angleBetween(const glm::quat& q1, const glm::quat& q2) {
    const glm::quat d = glm::conjugate(q1) * q2;
    const float s = glm::length(glm::vec3(d.x, d.y, d.z));
    return 2.0f * std::atan2(s, std::fabs(d.w)) * kRad2Deg;
}

glm::quat fromToRotation(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 fa = safeNormalize(a);
    const glm::vec3 fb = safeNormalize(b);
    if (fa == glm::vec3(0.0f) || fb == glm::vec3(0.0f)) return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    // Renormalised in double so that exactly opposite inputs give 1 + cos = 0 rather than noise.
    const glm::dvec3 ua = glm::normalize(glm::dvec3(fa));
    const glm::dvec3 ub = glm::normalize(glm::dvec3(fb));
    // (1 + cos, sin * axis) normalises to the half-angle rotation about the cross product.
    const glm::dvec3 c = glm::cross(ua, ub);
    glm::dquat q(1.0 + glm::dot(ua, ub), c.x, c.y, c.z);
    const double n = glm::length(q);
    if (n < 1e-12) {
        // Opposite directions: any perpendicular axis works; prefer turning about world up.
        glm::dvec3 axis = glm::dvec3(0.0, 1.0, 0.0) - ua * ua.y;
        if (glm::length(axis) < 1e-6) axis = glm::dvec3(1.0, 0.0, 0.0) - ua * ua.x;
        axis = glm::normalize(axis);
        q = glm::dquat(0.0, axis.x, axis.y, axis.z);
    } else {
        q = q / n;
    }
    return glm::quat(static_cast<float>(q.w), static_cast<float>(q.x), static_cast<float>(q.y),
                     static_cast<float>(q.z));
}

}  // namespace engine
