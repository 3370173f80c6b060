#include "engine/physics/shape_builders.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/log.h"
#include "engine/physics/box_faces.h"
#include "engine/physics/bullet_math.h"
#include "engine/physics/triangle_columns.h"

namespace engine::physics_detail {

namespace {

constexpr float kHullMargin = 0.01f;   // m, rounded edge kept inside the mesh surface
constexpr float kMinThickness = 0.01f;  // m, for flat or degenerate input

glm::vec3 absScale(const glm::vec3& s) {
    return {std::isfinite(s.x) ? std::fabs(s.x) : 1.0f, std::isfinite(s.y) ? std::fabs(s.y) : 1.0f,
            std::isfinite(s.z) ? std::fabs(s.z) : 1.0f};
}

// Directions spread over the sphere: the axes and diagonals first (so the
// bounding box is kept exactly), then a Fibonacci spiral over one octant copied
// into all eight. The set is its own mirror image in each axis plane, so a mesh
// that is symmetric (a car, left and right) gets a hull that is symmetric too:
// a spiral over the whole sphere picks a point further out on one side than on
// the other, and a square hit then lands on that side first.
const std::vector<glm::vec3>& supportDirections(int count) {
    static std::vector<glm::vec3> dirs;
    static int built = 0;
    if (built == count) return dirs;
    dirs.clear();
    for (int a = 0; a < 3; ++a)
        for (float sgn : {1.0f, -1.0f}) {
            glm::vec3 d(0.0f);
            d[a] = sgn;
            dirs.push_back(d);
        }
    for (float x : {1.0f, -1.0f})
        for (float y : {1.0f, -1.0f})
            for (float z : {1.0f, -1.0f}) dirs.push_back(glm::normalize(glm::vec3(x, y, z)));
    const int perOctant = std::max(0, count - static_cast<int>(dirs.size())) / 8;
    const float golden = 2.39996323f;
    for (int i = 0; i < perOctant; ++i) {
        // Spiral points over the upper half sphere, folded into the first octant.
        const float y = 1.0f - (static_cast<float>(i) + 0.5f) / static_cast<float>(perOctant);
        const float r = std::sqrt(std::max(0.0f, 1.0f - y * y));
        const float phi = golden * static_cast<float>(i);
        const glm::vec3 d(std::fabs(r * std::cos(phi)), y, std::fabs(r * std::sin(phi)));
        for (float sx : {1.0f, -1.0f})
            for (float sy : {1.0f, -1.0f})
                for (float sz : {1.0f, -1.0f}) dirs.emplace_back(d.x * sx, d.y * sy, d.z * sz);
    }
    built = count;
    return dirs;
}

BuiltShape thinBox(const glm::vec3& lo, const glm::vec3& hi) {
    BuiltShape out;
    const glm::vec3 half = glm::max((hi - lo) * 0.5f, glm::vec3(kMinThickness * 0.5f));
    auto box = std::make_unique<btBoxShape>(toBt(half));
    box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    giveBoxFaces(*box);
    out.shape = std::move(box);
    out.offset = (lo + hi) * 0.5f;
    out.volume = 8.0f * half.x * half.y * half.z;
    return out;
}

// Indices of the extreme points in a fixed set of directions: the hull's cost
// stays flat however dense the mesh, and the choice is deterministic.
//
// Where several points are equally far out (a flat face square to the
// direction) one of them alone would make the hull lopsided: a car's flat nose
// would keep one corner and lose its mirror image, and hit walls with it
// first. Such a tie keeps its outermost points along the other axes, both
// ways round (the smallest and largest by x, then y, then z, with each sign
// combination), so a symmetric face keeps a symmetric set.
std::vector<std::size_t> extremePoints(const std::vector<glm::vec3>& pts, int maxPoints) {
    const auto& dirs = supportDirections(maxPoints);
    glm::vec3 lo = pts[0], hi = pts[0];
    for (const glm::vec3& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    const float tie = 1e-5f * std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
    std::vector<std::size_t> picks;
    picks.reserve(dirs.size());
    std::vector<std::size_t> tied;
    std::vector<float> along(pts.size());  // each point's reach along the direction, found once
    for (const glm::vec3& d : dirs) {
        for (std::size_t i = 0; i < pts.size(); ++i) along[i] = glm::dot(pts[i], d);
        const float best = *std::max_element(along.begin(), along.end());
        tied.clear();
        for (std::size_t i = 0; i < pts.size(); ++i)
            if (along[i] >= best - tie) tied.push_back(i);
        if (tied.size() == 1) {
            picks.push_back(tied[0]);
            continue;
        }
        for (float sx : {1.0f, -1.0f})
            for (float sy : {1.0f, -1.0f})
                for (float sz : {1.0f, -1.0f}) {
                    const glm::vec3 sign(sx, sy, sz);
                    auto less = [&](std::size_t a, std::size_t b) {
                        const glm::vec3 pa = pts[a] * sign, pb = pts[b] * sign;
                        return pa.x != pb.x ? pa.x < pb.x : pa.y != pb.y ? pa.y < pb.y : pa.z < pb.z;
                    };
                    picks.push_back(*std::min_element(tied.begin(), tied.end(), less));
                }
    }
    std::sort(picks.begin(), picks.end());
    picks.erase(std::unique(picks.begin(), picks.end()), picks.end());
    return picks;
}

// The picks for a point set, found once per set: each car of a model starts
// from its own copy of the model's meshes, all with the same points.
std::vector<std::size_t> rememberedExtremePoints(const std::vector<glm::vec3>& pts, int maxPoints) {
    struct Known {
        std::vector<glm::vec3> points;
        int maxPoints;
        std::vector<std::size_t> picks;
    };
    constexpr std::size_t kMostKnown = 64;
    static std::mutex lock;
    static std::deque<Known> known;
    const auto same = [&](const Known& k) {
        return k.maxPoints == maxPoints && k.points.size() == pts.size() &&
               std::memcmp(k.points.data(), pts.data(), pts.size() * sizeof(glm::vec3)) == 0;
    };
    {
        std::lock_guard<std::mutex> hold(lock);
        for (const Known& k : known)
            if (same(k)) return k.picks;
    }
    std::vector<std::size_t> picks = extremePoints(pts, maxPoints);
    std::lock_guard<std::mutex> hold(lock);
    if (known.size() >= kMostKnown) known.pop_front();
    known.push_back({pts, maxPoints, picks});
    return picks;
}

}  // namespace

BuiltShape buildConvexHull(std::span<const glm::vec3> points, const glm::vec3& scale, int maxPoints,
                           const std::string& owner, HullPicks* picks) {
    const glm::vec3 s = absScale(scale);
    std::vector<glm::vec3> pts;
    pts.reserve(points.size());
    for (const glm::vec3& p : points)
        if (finite(p)) pts.push_back(p * s);
    if (pts.size() < points.size())
        log::warning(str("[MeshCollider] \"", owner, "\": ", points.size() - pts.size(), " non-finite vertices skipped"));
    if (pts.empty()) {
        log::warning(str("[MeshCollider] \"", owner, "\" has no vertices: no shape"));
        return {};
    }
    glm::vec3 lo = pts[0], hi = pts[0];
    for (const glm::vec3& p : pts) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    std::vector<glm::vec3> chosen;
    if (static_cast<int>(pts.size()) <= maxPoints) {
        chosen = pts;
    } else {
        HullPicks fresh;
        HullPicks& choice = picks ? *picks : fresh;
        if (choice.pointCount != pts.size() || choice.scale != s || choice.indices.empty()) {
            choice.pointCount = pts.size();
            choice.scale = s;
            choice.indices = rememberedExtremePoints(pts, maxPoints);
        }
        for (std::size_t i : choice.indices) chosen.push_back(pts[i]);
    }
    const glm::vec3 extent = hi - lo;
    if (std::max({extent.x, extent.y, extent.z}) < kMinThickness) {
        log::warning(str("[MeshCollider] \"", owner, "\" is smaller than 1 cm; using a small box"));
        return thinBox(lo, hi);
    }
    // Without faces, two convex shapes touch at one point per step: a flat front
    // meeting a flat wall takes the whole impact at whichever corner is a hair
    // deeper and is spun round by it. With faces (of both shapes) the contact is
    // clipped to the patch where they overlap, corners on both sides at once.
    // The faces are those of the chosen points, on the mesh surface.
    // A flat point set has no inside for faces to bound: it stays a rounded
    // hull, which its margin keeps solid.
    auto shape = std::make_unique<btConvexHullShape>();
    for (const glm::vec3& p : chosen) shape->addPoint(toBt(p), false);
    shape->initializePolyhedralFeatures();
    if (const btConvexPolyhedron* faces = shape->getConvexPolyhedron(); !faces || faces->m_faces.size() < 4) {
        shape = std::make_unique<btConvexHullShape>();
        for (const glm::vec3& p : chosen) shape->addPoint(toBt(p), false);
    }
    // For the rest of the collision tests Bullet rounds the hull by a margin
    // outside its points: pull each point in towards the centre by that margin,
    // so the rounded hull sits on the mesh too (within a few millimetres at
    // sharp corners). The faces above keep their own copy of the points.
    glm::vec3 centre(0.0f);
    for (const glm::vec3& p : chosen) centre += p;
    centre /= static_cast<float>(chosen.size());
    const float margin = std::min(kHullMargin, 0.25f * std::min({extent.x, extent.y, extent.z}) + 0.002f);
    btVector3* hullPoints = shape->getUnscaledPoints();
    for (std::size_t i = 0; i < chosen.size(); ++i) {
        const glm::vec3 out = chosen[i] - centre;
        const float len = glm::length(out);
        hullPoints[i] = toBt(len > margin ? chosen[i] - out * (margin / len) : centre);
    }
    // The cached box includes the margin in force when it is computed.
    shape->setMargin(margin);
    shape->recalcLocalAabb();
    BuiltShape out;
    out.shape = std::move(shape);
    const glm::vec3 ext = glm::max(hi - lo, glm::vec3(kMinThickness));
    out.volume = ext.x * ext.y * ext.z;
    return out;
}

namespace {
struct TriangleData {
    std::vector<int> indices;
    std::vector<btScalar> vertices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<TriangleColumns> columns;  // for short rays (see castShortRay)
};
}  // namespace

BuiltShape buildTriangleMesh(std::span<const glm::vec3> vertices, std::span<const std::uint32_t> triangles,
                             const glm::vec3& scale, const std::string& owner) {
    const glm::vec3 s = absScale(scale);
    auto data = std::make_shared<TriangleData>();
    data->vertices.reserve(vertices.size() * 3);
    for (const glm::vec3& v : vertices) {
        const glm::vec3 p = finite(v) ? v * s : glm::vec3(0.0f);
        data->vertices.insert(data->vertices.end(), {p.x, p.y, p.z});
    }
    std::size_t dropped = 0;
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
        const std::uint32_t i0 = triangles[t], i1 = triangles[t + 1], i2 = triangles[t + 2];
        const bool inRange = i0 < vertices.size() && i1 < vertices.size() && i2 < vertices.size();
        if (!inRange || !finite(vertices[i0]) || !finite(vertices[i1]) || !finite(vertices[i2])) {
            ++dropped;
            continue;
        }
        data->indices.insert(data->indices.end(), {static_cast<int>(i0), static_cast<int>(i1), static_cast<int>(i2)});
    }
    if (dropped) log::warning(str("[MeshCollider] \"", owner, "\": ", dropped, " bad triangles dropped"));
    if (data->indices.empty()) {
        log::warning(str("[MeshCollider] \"", owner, "\" has no usable triangles: no shape"));
        return {};
    }
    data->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(data->indices.size() / 3), data->indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(vertices.size()), data->vertices.data(), static_cast<int>(3 * sizeof(btScalar)));
    BuiltShape out;
    auto mesh = std::make_unique<btBvhTriangleMeshShape>(data->array.get(), true);
    data->columns = std::make_unique<TriangleColumns>(*mesh);
    mesh->setUserPointer(data->columns.get());
    out.shape = std::move(mesh);
    out.keepAlive = data;
    out.concave = true;
    return out;
}

BuiltShape buildHeightField(const TerrainData& data, const glm::vec3& scale, const std::string& owner) {
    if (!data.hasHeights()) {
        log::warning(str("[TerrainCollider] \"", owner, "\" needs heightmapResolution >= 2 and resolution^2 heights: no shape"));
        return {};
    }
    const glm::vec3 s = absScale(scale);
    const glm::vec3 size = glm::vec3(std::fabs(data.size.x), std::fabs(data.size.y), std::fabs(data.size.z)) * s;
    if (!(size.x > 0.0f) || !(size.z > 0.0f) || !finite(size)) {
        log::warning(str("[TerrainCollider] \"", owner, "\" has no area: no shape"));
        return {};
    }
    const int n = data.heightmapResolution;
    auto heights = std::make_shared<std::vector<float>>(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    float lo = INFINITY, hi = -INFINITY;
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x) {
            const float h = data.height(x, z) * size.y;
            (*heights)[static_cast<std::size_t>(z) * static_cast<std::size_t>(n) + static_cast<std::size_t>(x)] = h;
            lo = std::min(lo, h);
            hi = std::max(hi, h);
        }
    auto field = std::make_unique<btHeightfieldTerrainShape>(n, n, heights->data(), lo, hi, 1, false);
    field->setLocalScaling(btVector3(size.x / static_cast<float>(n - 1), 1.0f, size.z / static_cast<float>(n - 1)));
    field->buildAccelerator();
    BuiltShape out;
    out.keepAlive = heights;
    out.shape = std::move(field);
    // Bullet centres the field on its grid and on (min + max) / 2 in height.
    out.offset = glm::vec3(size.x * 0.5f, (lo + hi) * 0.5f, size.z * 0.5f);
    out.concave = true;
    return out;
}

}  // namespace engine::physics_detail
