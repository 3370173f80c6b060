/*
 * Builds the two props as surfaces of revolution: each maker floors its sizes, writes a half
 * outline and hands it to one shared lathe, which makes vertices, triangles, normals and bounds.
 * The registered generators read sizes from JSON and call the same makers, so the floors hold
 * there too.
 */
#include "vehicle/models/prop_models.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vehicle {

namespace {

constexpr float kPi = 3.14159265358979f;

// Turns a profile of (radius, height) points, from the bottom centre round to
// the top centre, about the Y axis.
engine::MeshPtr lathe(const std::string& name, const std::vector<glm::vec2>& profile, int segments) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = name;
    // At least 6 sides keep the solid recognisable; at most 128 bound the vertex count.
    segments = std::clamp(segments, 6, 128);
    const int p = static_cast<int>(profile.size());
    // One ring more than segments: the last repeats the first ring's positions but has u = 1, so
    // the texture doesn't run backwards across the seam.
    for (int i = 0; i <= segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        for (int k = 0; k < p; ++k) {
            const glm::vec2 s = profile[static_cast<std::size_t>(k)];
            mesh->vertices.push_back({s.x * std::sin(a), s.y, s.x * std::cos(a)});
            // Dividing by p - 1 needs a profile of at least two points.
            mesh->uv.push_back({static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(k) / static_cast<float>(p - 1)});
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k + 1 < p; ++k) {
            // Vertices lie ring by ring, p to a ring, so a + 1 is the next profile point and b the
            // same point one ring on.
            const auto a = static_cast<std::uint32_t>(i * p + k), b = static_cast<std::uint32_t>((i + 1) * p + k);
            // This winding faces outwards only for a profile running from bottom to top; a
            // reversed one turns the surface inside out.
            mesh->triangles.insert(mesh->triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

}  // namespace

engine::MeshPtr makeTrafficCone(float height, int segments) {
    height = std::max(height, 0.1f);
    // All widths scale with height: 0.7 gives a base radius of 0.224 and a tip radius of 0.0315.
    const float base = height * 0.32f, tip = height * 0.045f;
    return lathe("prop_cone",
                 {{0, 0}, {base, 0}, {base, height * 0.04f}, {base * 0.62f, height * 0.04f}, {tip, height}, {0, height}}, segments);
}

engine::MeshPtr makeBarrel(float radius, float height, int segments) {
    radius = std::max(radius, 0.05f);
    height = std::max(height, 0.1f);
    std::vector<glm::vec2> profile = {{0, 0}, {radius * 0.97f, 0}};
    // Each hoop is four points in rising height: at height 1 the lower one leaves the wall at
    // 0.27, is full radius from 0.28 to 0.32 and returns at 0.33.
    for (float h : {0.3f, 0.7f}) {
        profile.push_back({radius * 0.97f, height * (h - 0.03f)});
        profile.push_back({radius, height * (h - 0.02f)});
        profile.push_back({radius, height * (h + 0.02f)});
        profile.push_back({radius * 0.97f, height * (h + 0.03f)});
    }
    profile.push_back({radius * 0.97f, height});
    profile.push_back({0, height});
    return lathe("prop_barrel", profile, segments);
}

void registerPropModelGenerators() {
    engine::registerMeshGenerator("prop_cone", [](const engine::Json& p, engine::ReadContext& ctx) -> engine::MeshPtr {
        float height = 0.7f;
        engine::readMember(p, "height", height, ctx);
        return makeTrafficCone(height);
    });
    engine::registerMeshGenerator("prop_barrel", [](const engine::Json& p, engine::ReadContext& ctx) -> engine::MeshPtr {
        float radius = 0.29f, height = 0.88f;
        engine::readMember(p, "radius", radius, ctx);
        engine::readMember(p, "height", height, ctx);
        return makeBarrel(radius, height);
    });
}

}  // namespace vehicle
