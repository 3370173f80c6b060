#pragma once
// The value of a control, binding or action: a float, a 2D or a 3D vector.
//
// One small type serves all three so that bindings of different shapes can be
// compared by how far they are actuated; `dims` says which components count.

#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

namespace engine::input {

struct InputValue {
    glm::vec3 v{0.0f};      // components beyond `dims` are always 0
    std::uint8_t dims = 1;  // 1 (axis or button), 2 or 3

    static InputValue scalar(float x) { return {glm::vec3(x, 0.0f, 0.0f), 1}; }
    static InputValue vector2(const glm::vec2& x) { return {glm::vec3(x, 0.0f), 2}; }
    static InputValue vector3(const glm::vec3& x) { return {x, 3}; }
    static InputValue zero(std::uint8_t dims) { return {glm::vec3(0.0f), dims}; }

    // How far from rest: |x| for a scalar, the length of a vector.
    float magnitude() const { return dims == 1 ? std::fabs(v.x) : glm::length(v); }
    bool isZero() const { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }
    // A scalar reads as itself; a vector as its length (so a 2D action read as a float is its strength).
    float asFloat() const { return dims == 1 ? v.x : magnitude(); }
    // A scalar reads as (x, 0).
    glm::vec2 asVector2() const { return {v.x, v.y}; }
    glm::vec3 asVector3() const { return v; }

    friend bool operator==(const InputValue& a, const InputValue& b) { return a.dims == b.dims && a.v == b.v; }
};

}  // namespace engine::input
