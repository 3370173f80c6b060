/*
 * Builds car bodies and wheels as triangle meshes and registers the generators that make them from
 * JSON. Both builders append rings of vertices in a fixed order, join neighbouring rings by index
 * arithmetic, close the open ends with fans round an added centre vertex, and recalculate normals
 * and bounds last. The body loft uses the same profiles and section formulas as CarBodySurface,
 * except for the levelling of the belt line, so a change to the shape has to be made in both
 * places to keep them matching.
 */
#include "vehicle/models/car_model.h"

#include <algorithm>
#include <cmath>

#include "engine/math/math.h"
#include "vehicle/models/car_parts.h"
#include "vehicle/models/car_profile.h"
#include "vehicle/models/prop_models.h"

namespace vehicle {

namespace {

constexpr float kPi = 3.14159265358979f;
using car_profile::profile;
using car_profile::smoothstep;

}  // namespace

CarShape CarShape::hatchback() { return CarShape{}; }

// Fields not set here, such as sections and ringPoints, keep the hatchback defaults. The z values
// must stay in order between the ends: the nose is at 2.31 and the tail at -2.14, so deckStart at
// -1.95 lies just ahead of the profile point at -2.02.
CarShape CarShape::sportscar() {
    CarShape s;
    s.length = 4.45f;
    s.width = 1.9f;
    s.wheelbase = 2.62f;
    s.frontOverhang = 1.0f;
    s.wheelRadius = 0.34f;
    s.clearance = 0.12f;
    s.noseHeight = 0.58f;
    s.bonnetHeight = 0.82f;
    s.beltHeight = 0.86f;
    s.roofHeight = 1.25f;
    s.roofWidth = 0.72f;
    s.windscreenBase = 0.35f;
    s.roofStart = -0.45f;
    s.roofEnd = -1.05f;
    s.deckStart = -1.95f;
    s.tailHeight = 0.9f;
    return s;
}

// Lofts one closed mesh: n sections of m points each, then one centre vertex per end. The default
// 96 by 48 grid gives 4608 + 2 = 4610 vertices.
engine::MeshPtr makeCarBody(const CarShape& s) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "car_body";
    const float front = s.wheelbase * 0.5f + s.frontOverhang;
    const float back = front - s.length;
    const float frontAxle = s.wheelbase * 0.5f, rearAxle = -s.wheelbase * 0.5f;
    const float hw = s.width * 0.5f;

    // Side view: the top line from nose to tail, and the underbody line.
    const std::vector<glm::vec2> top = {
        {back, s.tailHeight * 0.82f},     {back + 0.12f, s.tailHeight},     {s.deckStart, s.tailHeight + 0.04f},
        {s.roofEnd, s.roofHeight - 0.02f}, {(s.roofEnd + s.roofStart) * 0.5f, s.roofHeight}, {s.roofStart, s.roofHeight - 0.03f},
        {s.windscreenBase, s.bonnetHeight}, {front - 0.25f, s.noseHeight + 0.04f}, {front, s.noseHeight * 0.8f}};
    const std::vector<glm::vec2> bottom = {{back, s.clearance + 0.28f}, {back + 0.35f, s.clearance},
                                           {front - 0.4f, s.clearance}, {front, s.clearance + 0.3f}};
    const float archRadius = s.wheelRadius + 0.06f;
    // The lower limits keep n - 1 from being zero in the division below and leave enough points to
    // form a section.
    const int n = std::max(8, s.sections), m = std::max(12, s.ringPoints);

    for (int i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(n - 1);
        const float z = back + (front - back) * t;
        const float yTop = profile(top, z);
        const float yBottom = profile(bottom, z);
        // Plan view: the ends are rounded, so the width falls off near nose and tail.
        const float endFront = smoothstep(0.0f, 0.45f, front - z), endBack = smoothstep(0.0f, 0.35f, z - back);
        // The product lets either end narrow the body by itself. When one factor is 0 the half
        // width is 72 % of hw, so the hatchback's 0.875 becomes 0.63 and the end faces keep some
        // breadth.
        const float halfWidth = hw * (0.72f + 0.28f * std::sqrt(endFront * endBack));
        for (int k = 0; k < m; ++k) {
            // Around the section, starting under the middle and turning through the right side.
            const float a = 2 * kPi * static_cast<float>(k) / static_cast<float>(m) - kPi * 0.5f;
            const float c = std::cos(a), sn = std::sin(a);
            // A rounded rectangle: exponents below 1 square off the section.
            const float ex = 0.28f, ey = 0.45f;
            const float ux = (c >= 0 ? 1.0f : -1.0f) * std::pow(std::fabs(c), ex);
            const float uy = (sn >= 0 ? 1.0f : -1.0f) * std::pow(std::fabs(sn), ey);
            float y = yBottom + (yTop - yBottom) * (uy + 1) * 0.5f;
            // Above the belt line the cabin leans in (tumblehome).
            const float cabin = smoothstep(s.beltHeight - 0.02f, yTop, y) * smoothstep(s.deckStart - 0.1f, s.deckStart + 0.25f, z) *
                                (1 - smoothstep(s.windscreenBase - 0.1f, s.windscreenBase + 0.2f, z));
            // With cabin at 1 the section shrinks to roofWidth of its breadth; with cabin at 0 the
            // factor is 1 and the flank is untouched.
            float x = halfWidth * ux * (1 - (1 - s.roofWidth) * cabin);
            // Wheel arches: the lower flanks are cut up round each axle.
            for (float axle : {frontAxle, rearAxle}) {
                const float dz = z - axle;
                // The width test spares the middle of the underbody, so only the outer parts of
                // the section are lifted over the wheels.
                if (std::fabs(dz) < archRadius && std::fabs(x) > halfWidth * 0.55f) {
                    const float archTop = s.wheelRadius + std::sqrt(archRadius * archRadius - dz * dz);
                    if (y < archTop) y = archTop - (archTop - y) * 0.04f;
                }
            }
            // Point k of section i gets index i * m + k; the quads and caps below rely on this
            // order, so nothing else may be appended in between.
            mesh->vertices.push_back({x, y, z});
            mesh->uv.push_back({static_cast<float>(k) / static_cast<float>(m), t});
        }
    }
    // Quads between neighbouring sections, wound so cross(b - a, c - a) points outward.
    for (int i = 0; i + 1 < n; ++i)
        for (int k = 0; k < m; ++k) {
            // The modulo joins the last point to the first: with m = 48, k = 47 pairs with k = 0
            // of the same section. c and d are the same two points one section further forward.
            const auto a = static_cast<std::uint32_t>(i * m + k), b = static_cast<std::uint32_t>(i * m + (k + 1) % m);
            const auto c = a + static_cast<std::uint32_t>(m), d = b + static_cast<std::uint32_t>(m);
            mesh->triangles.insert(mesh->triangles.end(), {a, b, c, b, d, c});
        }
    // End caps fan from each end section's centre.
    for (int end = 0; end < 2; ++end) {
        const int ring = end == 0 ? 0 : n - 1;
        glm::vec3 centre(0.0f);
        for (int k = 0; k < m; ++k) centre += mesh->vertices[static_cast<std::size_t>(ring * m + k)];
        centre /= static_cast<float>(m);
        // Taken before the push, so it is the index the centre is about to get. The ring's own
        // vertices are reused for the fan.
        const auto ci = static_cast<std::uint32_t>(mesh->vertices.size());
        mesh->vertices.push_back(centre);
        mesh->uv.push_back({0.5f, end == 0 ? 0.0f : 1.0f});
        for (int k = 0; k < m; ++k) {
            const auto a = static_cast<std::uint32_t>(ring * m + k), b = static_cast<std::uint32_t>(ring * m + (k + 1) % m);
            // The ring turns the same way at both ends, so the tail fan needs the opposite winding
            // to face -Z while the nose fan faces +Z.
            if (end == 0) mesh->triangles.insert(mesh->triangles.end(), {ci, b, a});
            else mesh->triangles.insert(mesh->triangles.end(), {ci, a, b});
        }
    }
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

// Spins an open cross-section round the X axis and closes its two ends with small hub discs. Tiny,
// negative or excessive arguments are limited first, so the mesh always has some size and at least
// 8 segments.
engine::MeshPtr makeCarWheel(float radius, float width, int segments) {
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->name = "car_wheel";
    radius = std::max(radius, 0.05f);
    width = std::max(width, 0.02f);
    segments = std::clamp(segments, 8, 256);
    // Cross-section of tyre and rim, from the inner rim face round the tread to the outer rim face:
    // (distance from the axis, offset along the axis).
    const float hw = width * 0.5f, rim = radius * 0.62f, shoulder = radius * 0.1f;
    // For radius 0.31 and width 0.2 the rim edge is at 0.192 and the tyre's sides at 0.1 from the
    // middle, while the inner rim face starts at 0.05, which makes the recess.
    const std::vector<glm::vec2> section = {
        {radius * 0.15f, -hw * 0.5f}, {rim, -hw * 0.55f},          {rim, -hw},
        {radius - shoulder, -hw},     {radius - shoulder * 0.3f, -hw * 0.92f}, {radius, -hw * 0.7f},
        {radius, hw * 0.7f},          {radius - shoulder * 0.3f, hw * 0.92f},  {radius - shoulder, hw},
        {rim, hw},                    {rim * 0.96f, hw * 0.7f},    {radius * 0.15f, hw * 0.45f}};
    const int p = static_cast<int>(section.size());
    for (int i = 0; i < segments; ++i) {
        const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
        // Tread blocks: every other segment stands a little proud.
        const float tread = (i % 2 == 0) ? 1.0f : 0.985f;
        for (int k = 0; k < p; ++k) {
            const glm::vec2 s = section[static_cast<std::size_t>(k)];
            // Indices 4 to 7 are the tread and its rounded edges in the table above; adding or
            // moving a section point means adjusting this range. At radius 0.31 the lower rings
            // sit at about 0.305.
            const float r = (k >= 4 && k <= 7) ? s.x * tread : s.x;
            mesh->vertices.push_back({s.y, r * std::cos(a), r * std::sin(a)});
            mesh->uv.push_back({static_cast<float>(i) / static_cast<float>(segments), static_cast<float>(k) / static_cast<float>(p - 1)});
        }
    }
    for (int i = 0; i < segments; ++i)
        for (int k = 0; k + 1 < p; ++k) {
            // The last segment wraps to ring 0, so no seam ring is stored. Along k there is no
            // wrap, because the section is open at the hub.
            const auto a = static_cast<std::uint32_t>(i * p + k), b = static_cast<std::uint32_t>(((i + 1) % segments) * p + k);
            mesh->triangles.insert(mesh->triangles.end(), {a, b, a + 1, b, b + 1, a + 1});
        }
    // Hub caps close both sides.
    for (int side = 0; side < 2; ++side) {
        // The first section point borders the hole on the -X side and the last one that on the +X
        // side; the windings below differ so that each cap faces away from the wheel.
        const int k = side == 0 ? 0 : p - 1;
        const auto ci = static_cast<std::uint32_t>(mesh->vertices.size());
        mesh->vertices.push_back({section[static_cast<std::size_t>(k)].y, 0, 0});
        mesh->uv.push_back({0.5f, 0.5f});
        for (int i = 0; i < segments; ++i) {
            const auto a = static_cast<std::uint32_t>(i * p + k), b = static_cast<std::uint32_t>(((i + 1) % segments) * p + k);
            if (side == 0) mesh->triangles.insert(mesh->triangles.end(), {ci, b, a});
            else mesh->triangles.insert(mesh->triangles.end(), {ci, a, b});
        }
    }
    mesh->recalculateNormals();
    mesh->recalculateBounds();
    return mesh;
}

void registerCarModelGenerators() {
    // Roadside props come with the car models: scenes that crash cars use them.
    registerPropModelGenerators();
    engine::registerMeshGenerator("car_body", [](const engine::Json& p, engine::ReadContext& ctx) -> engine::MeshPtr {
        std::string style = "hatchback", part;
        glm::vec3 origin(0.0f);
        engine::readMember(p, "style", style, ctx);
        engine::readMember(p, "part", part, ctx);
        engine::readMember(p, "origin", origin, ctx);
        if (style != "hatchback" && style != "sportscar") {
            engine::ReadContext::Scope sc(ctx, "style");
            ctx.error("unknown car body style \"" + style + "\"");
            return nullptr;
        }
        // The check above leaves only two styles, so anything but the hatchback is the sports car
        // here.
        const CarPartsStyle parts = style == "hatchback" ? CarPartsStyle::hatchback() : CarPartsStyle::sportscar();
        if (part.empty()) return makeCarBody(parts.shape);
        if (part == "shell") return makeCarShell(parts);
        // A null mesh means the layout has no such name, which depends on the door count: "Hatch"
        // and "DoorFR" exist only with four doors, "BootLid" and "DoorR" only without. origin
        // affects single parts only; the body and shell stay in car space.
        if (auto mesh = makeCarPart(parts, part, origin)) return mesh;
        engine::ReadContext::Scope sc(ctx, "part");
        ctx.error("the " + style + " body has no part \"" + part + "\"");
        return nullptr;
    });
    engine::registerMeshGenerator("car_wheel", [](const engine::Json& p, engine::ReadContext& ctx) -> engine::MeshPtr {
        // The default radius equals CarShape's, so a sports car wheel has to ask for its 0.34. The
        // segment count is not a parameter here and stays at 32.
        float radius = 0.31f, width = 0.2f;
        engine::readMember(p, "radius", radius, ctx);
        engine::readMember(p, "width", width, ctx);
        return makeCarWheel(radius, width);
    });
}

}  // namespace vehicle
