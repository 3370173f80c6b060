/*
 * Turns boxes, prisms, cones and blobs into flat-shaded triangles, and those into an indexed mesh.
 * Every solid ends in triangle(), which settles winding and normal from an outward direction and
 * files the result under its slot in slots_. build() only reads slots_, so it comes after the
 * solids and leaves them in place. KitRandom supplies the repeatable numbers behind the jitter in
 * blob().
 */
#include "scenery/low_poly_builder.h"

#include <algorithm>
#include <cmath>

namespace scenery {

namespace {

constexpr float kPi = 3.14159265358979f;

// Drops the coordinate along the normal's largest component. Ties go to y first and then x, so a
// 45-degree slope is mapped from above.
glm::vec2 projectedUv(const glm::vec3& p, const glm::vec3& n) {
    const glm::vec3 a = glm::abs(n);
    if (a.y >= a.x && a.y >= a.z) return {p.x, p.z};
    if (a.x >= a.z) return {p.z, p.y};
    return {p.x, p.y};
}

}  // namespace

float KitRandom::next01() {
    // xorshift32: enough spread for placing leaves and picking heights.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The top 24 bits fit a float exactly, so the result is a multiple of 1/2^24 and stays below 1
    // instead of rounding up to it.
    return static_cast<float>(state_ >> 8) / static_cast<float>(1u << 24);
}

void LowPolyBuilder::triangle(int slot, glm::vec3 a, glm::vec3 b, glm::vec3 c, const glm::vec3& outward) {
    glm::vec3 n = glm::cross(b - a, c - a);
    const float len = glm::length(n);
    // The length is divided by further down, so slivers have to leave here or their normal would
    // be infinite or NaN.
    if (len < 1e-10f) return;  // degenerate: nothing to draw
    // Only the sign of the dot product counts: `outward` may have any length and need only lie on
    // the correct side of the face.
    if (glm::dot(n, outward) < 0.0f) {
        std::swap(b, c);
        n = -n;
    }
    n /= len;
    // A slot out of range goes to the nearest existing one. The constructor makes at least one
    // slot, so the upper bound is never below 0.
    const auto s = static_cast<std::size_t>(std::clamp(slot, 0, static_cast<int>(slots_.size()) - 1));
    slots_[s].push_back({Corner{a, n}, Corner{b, n}, Corner{c, n}});
}

// Splits along the a-c diagonal. Each half picks its own winding and normal, so the quad shades as
// one face only when its four points lie in a plane.
void LowPolyBuilder::quad(int slot, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c, const glm::vec3& d,
                          const glm::vec3& outward) {
    triangle(slot, a, b, c, outward);
    triangle(slot, a, c, d, outward);
}

void LowPolyBuilder::box(int slot, const glm::vec3& centre, const glm::vec3& size, bool bottom) {
    turnedBox(slot, centre, size, 0.0f, bottom);
}

void LowPolyBuilder::turnedBox(int slot, const glm::vec3& centre, const glm::vec3& size, float yawDegrees, bool bottom) {
    const float yaw = yawDegrees * kPi / 180.0f;
    // A positive yaw turns +z towards +x.
    const glm::vec3 ax(std::cos(yaw), 0.0f, -std::sin(yaw)), az(std::sin(yaw), 0.0f, std::cos(yaw)), ay(0, 1, 0);
    const glm::vec3 h = size * 0.5f;
    // Maps a corner given as -1 or 1 per axis to its place on the turned box, so the six faces
    // below can be written as if the box were not turned.
    const auto p = [&](float x, float y, float z) { return centre + ax * (x * h.x) + ay * (y * h.y) + az * (z * h.z); };
    quad(slot, p(-1, 1, -1), p(1, 1, -1), p(1, 1, 1), p(-1, 1, 1), ay);
    if (bottom) quad(slot, p(-1, -1, -1), p(1, -1, -1), p(1, -1, 1), p(-1, -1, 1), -ay);
    quad(slot, p(1, -1, -1), p(1, 1, -1), p(1, 1, 1), p(1, -1, 1), ax);
    quad(slot, p(-1, -1, -1), p(-1, 1, -1), p(-1, 1, 1), p(-1, -1, 1), -ax);
    quad(slot, p(-1, -1, 1), p(1, -1, 1), p(1, 1, 1), p(-1, 1, 1), az);
    quad(slot, p(-1, -1, -1), p(1, -1, -1), p(1, 1, -1), p(-1, 1, -1), -az);
}

void LowPolyBuilder::extrudeProfile(int slot, const std::vector<glm::vec2>& profile, float z0, float z1) {
    const std::size_t n = profile.size();
    if (n < 3) return;
    glm::vec2 mid(0.0f);
    for (const auto& q : profile) mid += q;
    // The mean of the points lies inside a convex profile, so the vector from it to an edge's
    // midpoint points out through that edge.
    mid /= static_cast<float>(n);
    for (std::size_t i = 0; i < n; ++i) {
        const glm::vec2 a = profile[i], b = profile[(i + 1) % n];
        const glm::vec2 edgeMid = (a + b) * 0.5f;
        const glm::vec3 out(edgeMid.x - mid.x, edgeMid.y - mid.y, 0.0f);
        quad(slot, {a, z0}, {b, z0}, {b, z1}, {a, z1}, out);
        // Each cap is a fan round the mean point, one triangle per edge. Comparing z0 with z1
        // keeps both caps facing outwards when the ends are passed in reverse order.
        triangle(slot, {mid, z0}, {a, z0}, {b, z0}, {0, 0, z0 < z1 ? -1.0f : 1.0f});
        triangle(slot, {mid, z1}, {a, z1}, {b, z1}, {0, 0, z0 < z1 ? 1.0f : -1.0f});
    }
}

void LowPolyBuilder::frustum(int slot, const glm::vec3& base, float baseRadius, float topRadius, float height, int sides,
                             bool bottom) {
    // Two sides would make d0 and d1 opposite, leaving a zero vector to normalize below, so three
    // is the minimum.
    sides = std::clamp(sides, 3, 64);
    const glm::vec3 top = base + glm::vec3(0, height, 0);
    for (int i = 0; i < sides; ++i) {
        const float a0 = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        const float a1 = 2 * kPi * static_cast<float>(i + 1) / static_cast<float>(sides);
        const glm::vec3 d0(std::sin(a0), 0, std::cos(a0)), d1(std::sin(a1), 0, std::cos(a1));
        const glm::vec3 out = glm::normalize(d0 + d1);
        if (topRadius > 0.0f) {
            quad(slot, base + d0 * baseRadius, base + d1 * baseRadius, top + d1 * topRadius, top + d0 * topRadius, out);
            triangle(slot, top, top + d0 * topRadius, top + d1 * topRadius, {0, 1, 0});
        } else {
            // A cone's side also leans upwards by baseRadius over height; the floor on height
            // keeps a flat cone from dividing by zero.
            triangle(slot, base + d0 * baseRadius, base + d1 * baseRadius, top, out + glm::vec3(0, baseRadius / std::max(height, 1e-3f), 0));
        }
        if (bottom) triangle(slot, base, base + d0 * baseRadius, base + d1 * baseRadius, {0, -1, 0});
    }
}

void LowPolyBuilder::blob(int slot, const glm::vec3& centre, const glm::vec3& radii, float jitter, unsigned seed) {
    // The octahedron's six corners and each face split into four through its edge midpoints.
    const glm::vec3 corners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const int faces[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {0, 4, 3}, {4, 1, 3}, {1, 5, 3}, {5, 0, 3}};
    // Each distinct direction gets one jitter, so neighbouring faces still meet.
    std::vector<std::pair<glm::vec3, float>> pushed;
    KitRandom random(seed);
    // Searches the directions already placed before drawing a new number. There are 18 in all, 6
    // corners and 12 edge midpoints, so a linear search is enough.
    const auto place = [&](glm::vec3 dir) {
        dir = glm::normalize(dir);
        for (const auto& [d, k] : pushed)
            if (glm::length(d - dir) < 1e-4f) return centre + dir * radii * k;
        // Spreads the draw over 1 - jitter to 1 + jitter: with a jitter of 0.25, a draw of 0.9
        // gives 1.2.
        const float k = 1.0f + jitter * (random.next01() * 2.0f - 1.0f);
        pushed.emplace_back(dir, k);
        return centre + dir * radii * k;
    };
    for (const auto& f : faces) {
        const glm::vec3 a = corners[f[0]], b = corners[f[1]], c = corners[f[2]];
        const glm::vec3 ab = a + b, bc = b + c, ca = c + a;
        // All four pieces share the unsplit face's direction as their outward side; jitter tilts
        // them, but their normals still come from their own corners.
        const glm::vec3 out = a + b + c;
        triangle(slot, place(a), place(ab), place(ca), out);
        triangle(slot, place(ab), place(b), place(bc), out);
        triangle(slot, place(ca), place(bc), place(c), out);
        triangle(slot, place(ab), place(bc), place(ca), out);
    }
}

// Counts what was kept; degenerate triangles never reached a slot.
std::size_t LowPolyBuilder::triangleCount() const {
    std::size_t n = 0;
    for (const auto& s : slots_) n += s.size();
    return n;
}

engine::MeshPtr LowPolyBuilder::build(const std::string& name) const {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    // An empty slot still adds a sub-mesh with an indexCount of 0, so that with several slots the
    // sub-mesh number stays equal to the slot number.
    for (const auto& slot : slots_) {
        engine::SubMesh sub;
        sub.firstIndex = static_cast<std::uint32_t>(mesh->triangles.size());
        for (const auto& tri : slot)
            for (const Corner& c : tri) {
                // The index is taken before its vertex is appended, so it names the vertex pushed
                // on the next line.
                mesh->triangles.push_back(static_cast<std::uint32_t>(mesh->vertices.size()));
                mesh->vertices.push_back(c.position);
                mesh->normals.push_back(c.normal);
                mesh->uv.push_back(projectedUv(c.position, c.normal));
            }
        sub.indexCount = static_cast<std::uint32_t>(mesh->triangles.size()) - sub.firstIndex;
        mesh->submeshes.push_back(sub);
    }
    if (mesh->submeshes.size() == 1) mesh->submeshes.clear();  // one slot: the whole list
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace scenery
