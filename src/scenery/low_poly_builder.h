#pragma once
// Assembles flat-shaded low-poly meshes from simple solids. Every triangle
// gets its own three vertices, so each face keeps its own normal (the faceted
// look, and no smoothing across sharp edges). Triangles go into numbered
// material slots; build() lays the slots out one after the other as sub-meshes.
// Texture coordinates are the position projected along the face's main axis,
// in metres, so a tiled texture keeps its scale on every piece of the kit.

#include <array>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/mesh/mesh.h"

namespace scenery {

class LowPolyBuilder {
public:
    explicit LowPolyBuilder(int slots = 1) : slots_(static_cast<std::size_t>(slots < 1 ? 1 : slots)) {}

    // One triangle facing `outward` (the winding is chosen to match).
    void triangle(int slot, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward);
    // A quad a-b-c-d (in order round its edge) facing `outward`.
    void quad(int slot, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d, const glm::vec3& outward);
    // An axis-aligned box; `bottom` false leaves out the face underneath (it stands on the ground).
    void box(int slot, const glm::vec3& centre, const glm::vec3& size, bool bottom = false);
    // A box turned by `yawDegrees` about the vertical through its centre.
    void turnedBox(int slot, const glm::vec3& centre, const glm::vec3& size, float yawDegrees, bool bottom = false);
    // A closed 2D profile in the x-y plane (any winding, convex) extruded along z
    // from z0 to z1, end caps included.
    void extrudeProfile(int slot, const std::vector<glm::vec2>& profile, float z0, float z1);
    // A vertical frustum of a cone (a cylinder when the radii match) with n sides,
    // capped at the top when topRadius > 0 and at the bottom when `bottom`.
    void frustum(int slot, const glm::vec3& base, float baseRadius, float topRadius, float height, int sides, bool bottom = false);
    // A faceted blob: an octahedron split once (32 faces) scaled to `radii`, each
    // corner pushed in or out by up to `jitter` (0..1) of its radius from `seed`.
    void blob(int slot, const glm::vec3& centre, const glm::vec3& radii, float jitter, unsigned seed);

    std::size_t triangleCount() const;
    engine::MeshPtr build(const std::string& name) const;

private:
    struct Corner {
        glm::vec3 position;
        glm::vec3 normal;
    };
    std::vector<std::vector<std::array<Corner, 3>>> slots_;
};

// A small deterministic generator for the kit's variations (the same seed
// always gives the same model, on every platform).
class KitRandom {
public:
    explicit KitRandom(unsigned seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
    float next01();
    float range(float lo, float hi) { return lo + (hi - lo) * next01(); }

private:
    unsigned state_;
};

}  // namespace scenery
