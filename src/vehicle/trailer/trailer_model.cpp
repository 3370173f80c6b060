/*
 * Builds the trailer's meshes in code from boxes and cylinders. MeshBuilder appends the vertices
 * of its parts to one mesh but gathers triangle indices per material slot; finish() joins those
 * lists into submeshes, so it comes last and is called once per builder. makeTrailerBody places
 * its parts from the measures in TrailerShape, makeTrailerSupportLeg from a single length. The
 * registered generators call these same two functions.
 */
#include "vehicle/trailer/trailer_model.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/math/math.h"

namespace vehicle {

namespace {

constexpr float kPi = 3.14159265358979f;

// Triangles gathered per material slot, joined into submeshes at the end.
class MeshBuilder {
public:
    // box and cylinderX index the lists without a check, so a slot number must be below `slots`.
    explicit MeshBuilder(const char* name, std::size_t slots) : mesh_(std::make_shared<engine::Mesh>()), slots_(slots) {
        mesh_->name = name;
    }

    // A box with flat faces, turned by `rotation` about its centre.
    void box(std::size_t slot, const glm::vec3& center, const glm::vec3& size,
             const glm::quat& rotation = glm::quat(1, 0, 0, 0)) {
        const glm::vec3 h = size * 0.5f;
        // Each row holds a normal and two edge directions whose cross product points against that
        // normal. All six rows keep this, so one index order winds each face alike; a changed row
        // must keep it too.
        const glm::vec3 faces[6][3] = {
            {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},  {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},
            {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},
        };
        const glm::vec2 corners[4] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& face : faces) {
            // Four new vertices per face, 24 per box: a shared corner could hold only one normal,
            // and flat shading would be lost.
            const auto base = static_cast<std::uint32_t>(mesh_->vertices.size());
            for (const auto& c : corners) {
                // The inner sum is a corner of a cube from -1 to 1, scaled by h: the first face
                // with c = (-1, -1) gives (1, -1, -1), so (h.x, -h.y, -h.z) before turning and
                // moving.
                mesh_->vertices.push_back(center + rotation * ((face[0] + face[1] * c.x + face[2] * c.y) * h));
                mesh_->normals.push_back(rotation * face[0]);
                mesh_->uv.push_back({(c.x + 1) * 0.5f, (c.y + 1) * 0.5f});
            }
            // Clockwise seen from outside, as the engine's own boxes.
            slots_[slot].insert(slots_[slot].end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        }
    }

    // A closed cylinder along X (a wheel), smooth sides and flat caps.
    void cylinderX(std::size_t slot, const glm::vec3& center, float radius, float width, int segments) {
        const float hw = width * 0.5f;
        for (int side = 0; side < 2; ++side) {
            const float x = side == 0 ? -hw : hw;
            const auto capCentre = static_cast<std::uint32_t>(mesh_->vertices.size());
            mesh_->vertices.push_back(center + glm::vec3(x, 0, 0));
            mesh_->normals.push_back({side == 0 ? -1.0f : 1.0f, 0, 0});
            mesh_->uv.push_back({0.5f, 0.5f});
            for (int i = 0; i < segments; ++i) {
                const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
                mesh_->vertices.push_back(center + glm::vec3(x, std::cos(a) * radius, std::sin(a) * radius));
                mesh_->normals.push_back({side == 0 ? -1.0f : 1.0f, 0, 0});
                mesh_->uv.push_back({0.5f + 0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
            }
            for (int i = 0; i < segments; ++i) {
                const auto a = capCentre + 1 + static_cast<std::uint32_t>(i);
                // Rim vertices follow the cap's centre, hence the + 1. The modulo closes the fan:
                // with 16 segments, i = 15 joins rim vertex 15 to rim vertex 0.
                const auto b = capCentre + 1 + static_cast<std::uint32_t>((i + 1) % segments);
                // The angle runs from +Y towards +Z on both caps, which look in opposite
                // directions, so one needs its order swapped to face outwards.
                if (side == 0) slots_[slot].insert(slots_[slot].end(), {capCentre, b, a});
                else slots_[slot].insert(slots_[slot].end(), {capCentre, a, b});
            }
        }
        // The side repeats the rim positions because its normals point away from the axis, while
        // the caps' point along it. Vertices come in pairs: even offsets from `ring` lie at -hw,
        // odd ones at +hw.
        const auto ring = static_cast<std::uint32_t>(mesh_->vertices.size());
        for (int i = 0; i < segments; ++i) {
            const float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
            const glm::vec3 n(0, std::cos(a), std::sin(a));
            for (float x : {-hw, hw}) {
                mesh_->vertices.push_back(center + glm::vec3(x, 0, 0) + n * radius);
                mesh_->normals.push_back(n);
                mesh_->uv.push_back({x < 0 ? 0.0f : 1.0f, static_cast<float>(i) / static_cast<float>(segments)});
            }
        }
        for (int i = 0; i < segments; ++i) {
            const auto a0 = ring + static_cast<std::uint32_t>(2 * i), a1 = a0 + 1;
            const auto b0 = ring + static_cast<std::uint32_t>(2 * ((i + 1) % segments)), b1 = b0 + 1;
            slots_[slot].insert(slots_[slot].end(), {a0, b1, a1, a0, b0, b1});
        }
    }

    // Joins the lists in slot order. With two or more slots an empty one still yields a submesh
    // with indexCount 0, so submesh numbers match slot numbers. In the trailer body slot 0 holds
    // 11 boxes of 36 indices, so slot 1 starts at index 396.
    engine::MeshPtr finish() {
        for (const auto& tris : slots_) {
            engine::SubMesh sub;
            sub.firstIndex = static_cast<std::uint32_t>(mesh_->triangles.size());
            sub.indexCount = static_cast<std::uint32_t>(tris.size());
            mesh_->triangles.insert(mesh_->triangles.end(), tris.begin(), tris.end());
            mesh_->submeshes.push_back(sub);
        }
        if (mesh_->submeshes.size() == 1) mesh_->submeshes.clear();
        mesh_->recalculateBounds();
        return mesh_;
    }

private:
    engine::MeshPtr mesh_;
    std::vector<std::vector<std::uint32_t>> slots_;
};

constexpr std::size_t kPaint = 0, kSteel = 1;

}  // namespace

engine::MeshPtr makeTrailerBody(const TrailerShape& s) {
    MeshBuilder b("trailer_body", 2);
    const float halfLength = s.bedLength * 0.5f, halfWidth = s.bedWidth * 0.5f;
    const float floorThickness = 0.05f, wall = 0.035f;
    const float wallCentreY = s.floorHeight + s.wallHeight * 0.5f;

    // Bed: floor, two side walls, front wall and tailgate, with a top rail.
    b.box(kPaint, {0, s.floorHeight - floorThickness * 0.5f, 0}, {s.bedWidth, floorThickness, s.bedLength});
    for (float side : {-1.0f, 1.0f}) {
        b.box(kPaint, {side * (halfWidth - wall * 0.5f), wallCentreY, 0}, {wall, s.wallHeight, s.bedLength});
        b.box(kSteel, {side * (halfWidth - wall * 0.5f), s.floorHeight + s.wallHeight, 0}, {wall * 1.6f, 0.03f, s.bedLength + 0.02f});
    }
    // The end walls fit between the side walls, 1.3 - 2 * 0.035 = 1.23 m wide by default, so the
    // corners do not overlap.
    for (float end : {-1.0f, 1.0f})
        b.box(kPaint, {0, wallCentreY, end * (halfLength - wall * 0.5f)}, {s.bedWidth - 2 * wall, s.wallHeight, wall});

    // Mudguards over each side's pair of wheels.
    const float wheelX = s.track * 0.5f;
    const float guardTop = s.wheelRadius * 2 + 0.08f;
    // Spans both wheels with 5 cm to spare at each end: 0.84 + 0.56 + 0.1 = 1.5 m by default.
    const float guardLength = s.axleSpacing + s.wheelRadius * 2 + 0.1f;
    for (float side : {-1.0f, 1.0f}) {
        b.box(kPaint, {side * wheelX, guardTop, 0}, {0.24f, 0.025f, guardLength});
        for (float end : {-1.0f, 1.0f}) {
            const glm::quat tilt = engine::angleAxis(end * 35.0f, glm::vec3(1, 0, 0));
            b.box(kPaint, {side * wheelX, guardTop - 0.06f, end * (guardLength * 0.5f + 0.03f)}, {0.24f, 0.16f, 0.025f}, tilt);
        }
    }

    // Chassis: two rails under the floor, the axle beams and the A-frame drawbar.
    const float railY = s.floorHeight - floorThickness - 0.04f;
    const float railX = halfWidth * 0.6f;
    for (float side : {-1.0f, 1.0f}) b.box(kSteel, {side * railX, railY, 0}, {0.06f, 0.08f, s.bedLength});
    for (float end : {-1.0f, 1.0f})
        b.box(kSteel, {0, s.wheelRadius, end * s.axleSpacing * 0.5f}, {s.track - 0.2f, 0.05f, 0.05f});

    const float couplerZ = s.hitchLength;
    const glm::vec3 apex(0, s.hitchHeight + 0.02f, couplerZ - 0.2f);
    for (float side : {-1.0f, 1.0f}) {
        const glm::vec3 root(side * railX, railY, halfLength * 0.6f);
        const glm::vec3 d = apex - root;
        const float len = glm::length(d);
        // The box is long along its own Z, so yaw and pitch turn +Z onto d. By default the right
        // arm has d = (-0.39, -0.04, 1.53), giving a yaw of about -14.3 and a pitch of about 1.5
        // degrees.
        const float yaw = std::atan2(d.x, d.z) * 180.0f / kPi;
        // A positive turn about X dips +Z, hence the minus. The clamp keeps a rounding error from
        // pushing asin out of its domain.
        const float pitch = -std::asin(std::clamp(d.y / len, -1.0f, 1.0f)) * 180.0f / kPi;
        // The right factor acts first: pitch about X, then yaw about Y.
        const glm::quat q = engine::angleAxis(yaw, glm::vec3(0, 1, 0)) * engine::angleAxis(pitch, glm::vec3(1, 0, 0));
        b.box(kSteel, (root + apex) * 0.5f, {0.06f, 0.07f, len}, q);
    }
    // Coupler head, ending at the hitch point.
    b.box(kSteel, {0, s.hitchHeight + 0.03f, couplerZ - 0.15f}, {0.1f, 0.09f, 0.3f});
    b.box(kSteel, {0, s.hitchHeight + 0.08f, couplerZ - 0.1f}, {0.12f, 0.04f, 0.16f});
    return b.finish();
}

engine::MeshPtr makeTrailerSupportLeg(float length) {
    // Keeps the sizes below positive for a zero or negative length.
    length = std::max(length, 0.1f);
    MeshBuilder b("trailer_support_leg", 2);
    // Legs shorter than 0.32 m get a smaller wheel: 0.2 m gives a radius of 0.05.
    const float wheelRadius = std::min(0.08f, length * 0.25f);
    const float postLength = length - wheelRadius;
    b.box(kPaint, {0, -postLength * 0.5f, 0}, {0.06f, postLength, 0.06f});
    b.box(kPaint, {0, 0.04f, 0}, {0.08f, 0.08f, 0.08f});  // clamp and crank housing
    b.box(kSteel, {0, -postLength, 0}, {0.07f, 0.03f, 0.05f});
    // The centre lies one radius above -length, so the wheel's lowest point is at y = -length.
    b.cylinderX(kSteel, {0, -length + wheelRadius, 0}, wheelRadius, 0.05f, 16);
    return b.finish();
}

void registerTrailerModelGenerators() {
    // The parameters are ignored; the shape comes from TrailerShape's defaults.
    engine::registerMeshGenerator("trailer_body", [](const engine::Json&, engine::ReadContext&) -> engine::MeshPtr {
        return makeTrailerBody(TrailerShape{});
    });
    engine::registerMeshGenerator("trailer_support_leg", [](const engine::Json& p, engine::ReadContext& ctx) -> engine::MeshPtr {
        float length = 0.45f;
        engine::readMember(p, "length", length, ctx);
        return makeTrailerSupportLeg(length);
    });
}

}  // namespace vehicle
