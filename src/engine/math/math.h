#pragma once
// Scalar, vector and rotation helpers on top of glm.
//
// Axes: X right, Y up, Z forward (a left-handed naming of glm's ordinary rotation math), so a
// positive rotation about +Y turns +Z towards +X, about +X tips +Z down, about +Z lifts +X to +Y.
// Angles are degrees unless a name says otherwise. Everything is single precision.

#include <cmath>
#include <limits>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;  // degrees -> radians
inline constexpr float kRad2Deg = 180.0f / kPi;  // radians -> degrees

// ---- Scalars ---------------------------------------------------------------------------------

// x limited to [0, 1].
constexpr float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// a + (b - a) * t with t first limited to [0, 1].
constexpr float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }

// a + (b - a) * t for any t (extrapolates outside [0, 1]).
constexpr float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }

// Where v lies between a and b, limited to [0, 1]; 0 when a == b.
constexpr float inverseLerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

// +1 for x >= 0 (including -0), else -1.
constexpr float sign(float x) { return x >= 0.0f ? 1.0f : -1.0f; }

// Steps current towards target by at most maxDelta; lands on target when closer than that.
// A negative maxDelta moves away from target.
inline float moveTowards(float current, float target, float maxDelta) {
    const float gap = target - current;
    if (std::fabs(gap) <= maxDelta) return target;
    return current + sign(gap) * maxDelta;
}

// t wrapped into [0, length); 0 when length <= 0.
float repeat(float t, float length);

// Shortest signed turn from a to b, degrees in (-180, 180]; positive when a must grow to reach b.
float deltaAngle(float a, float b);

// moveTowards for angles in degrees, taking the short way round (the result is not wrapped).
float moveTowardsAngle(float current, float target, float maxDelta);

// |a - b| below max(1e-6 * the larger magnitude, 8 * the smallest denormal). NaN and equal
// infinities are never approximately equal (their difference is NaN).
inline bool approximately(float a, float b) {
    constexpr float kFloor = 8.0f * std::numeric_limits<float>::denorm_min();
    const float scale = 1e-6f * std::fmax(std::fabs(a), std::fabs(b));
    return std::fabs(b - a) < std::fmax(scale, kFloor);
}

// Critically damped spring from current towards target; velocity (units/s) is carried between
// calls. smoothTime (s) is roughly the time to arrive, kept >= 1e-4; maxSpeed caps the pull
// (units/s); dt (s) <= 0 leaves current and velocity as they are. Never overshoots target.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt);

// ---- Vectors ---------------------------------------------------------------------------------

// Component-wise lerp with t limited to [0, 1].
inline glm::vec3 lerp(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * clamp01(t);
}
inline glm::vec2 lerp(const glm::vec2& a, const glm::vec2& b, float t) {
    return a + (b - a) * clamp01(t);
}
inline glm::vec3 lerpUnclamped(const glm::vec3& a, const glm::vec3& b, float t) {
    return a + (b - a) * t;
}

// Steps current towards target by a distance of at most maxDelta; lands on target when closer.
glm::vec3 moveTowards(const glm::vec3& current, const glm::vec3& target, float maxDelta);

// smoothDamp for points: maxSpeed caps the length of the pull, and it never overshoots target.
glm::vec3 smoothDamp(const glm::vec3& current, const glm::vec3& target, glm::vec3& velocity,
                     float smoothTime, float maxSpeed, float dt);

// Squared distance below 1e-10.
inline bool vectorsEqual(const glm::vec3& a, const glm::vec3& b) {
    const glm::vec3 d = a - b;
    return glm::dot(d, d) < 1e-10f;
}

// Unsigned angle between two directions, degrees in [0, 180]; 0 when either is zero.
float angle(const glm::vec3& from, const glm::vec3& to);

// angle(from, to) signed by which side of axis the turn goes: from +Z to +X about +Y is +90.
float signedAngle(const glm::vec3& from, const glm::vec3& to, const glm::vec3& axis);

// Component of v along onNormal (need not be unit length); zero for a zero onNormal.
glm::vec3 project(const glm::vec3& v, const glm::vec3& onNormal);

// v minus its component along normal (need not be unit length).
glm::vec3 projectOnPlane(const glm::vec3& v, const glm::vec3& normal);

// v shortened to length maxLength (>= 0) when longer.
glm::vec3 clampMagnitude(const glm::vec3& v, float maxLength);

// Unit vector along v; a zero (or non-finite) vector gives zero instead of NaN.
glm::vec3 safeNormalize(const glm::vec3& v);

// ---- Rotations -------------------------------------------------------------------------------

// Rotation applying roll about Z, then pitch about X, then yaw about Y (degrees; x = pitch,
// y = yaw, z = roll): qY * qX * qZ.
glm::quat eulerToQuat(const glm::vec3& degrees);

// Euler angles (degrees, each in [0, 360)) that eulerToQuat turns back into q. At pitch +-90 yaw
// and roll are one freedom; roll is then reported as 0.
glm::vec3 quatToEuler(const glm::quat& q);

// Rotation of `degrees` about axis (normalised here; a zero axis gives identity).
glm::quat angleAxis(float degrees, const glm::vec3& axis);

// Rotation whose +Z points along forward and whose +Y is as close to up as possible. Identity
// for a zero forward; when forward is parallel to up, the shortest turn from +Z to forward.
glm::quat lookRotation(const glm::vec3& forward, const glm::vec3& up = glm::vec3(0.0f, 1.0f, 0.0f));

// Normalised linear interpolation, t limited to [0, 1], along the shorter arc.
glm::quat nlerp(const glm::quat& a, const glm::quat& b, float t);

// Spherical interpolation, t limited to [0, 1], along the shorter arc.
glm::quat slerp(const glm::quat& a, const glm::quat& b, float t);

// Turns from towards to by at most maxDegrees; lands on `to` when closer.
glm::quat rotateTowards(const glm::quat& from, const glm::quat& to, float maxDegrees);

// Angle of the rotation taking q1 to q2, degrees in [0, 180].
float angleBetween(const glm::quat& q1, const glm::quat& q2);

// Shortest rotation turning direction a onto direction b (identity when either is zero).
glm::quat fromToRotation(const glm::vec3& a, const glm::vec3& b);

// |dot| above 1 - 1e-6 (q and -q are the same rotation).
inline bool rotationsEqual(const glm::quat& q1, const glm::quat& q2) {
    return std::fabs(glm::dot(q1, q2)) > 1.0f - 1e-6f;
}

inline glm::quat inverse(const glm::quat& q) { return glm::inverse(q); }
inline glm::vec3 forward(const glm::quat& q) { return q * glm::vec3(0.0f, 0.0f, 1.0f); }  // +Z
inline glm::vec3 right(const glm::quat& q) { return q * glm::vec3(1.0f, 0.0f, 0.0f); }    // +X
inline glm::vec3 up(const glm::quat& q) { return q * glm::vec3(0.0f, 1.0f, 0.0f); }       // +Y

}  // namespace engine
