#include "engine/physics/box_faces.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <BulletCollision/CollisionShapes/btConvexPolyhedron.h>
#include <btBulletDynamicsCommon.h>

namespace engine::physics_detail {

namespace {
constexpr std::size_t kMostSizes = 4096;  // beyond this many sizes the copies start afresh

// The exact bits of the half extents inside the margin, and of the margin.
using SizeKey = std::array<std::uint32_t, 4>;
}  // namespace

void giveBoxFaces(btBoxShape& box) {
    static std::mutex lock;
    static std::map<SizeKey, std::unique_ptr<btConvexPolyhedron>> found;
    const btVector3 half = box.getHalfExtentsWithoutMargin();
    const float margin = box.getMargin();
    SizeKey key;
    std::memcpy(key.data(), half.m_floats, 3 * sizeof(float));
    std::memcpy(key.data() + 3, &margin, sizeof(float));
    std::lock_guard<std::mutex> hold(lock);
    if (auto it = found.find(key); it != found.end()) {
        box.setPolyhedralFeatures(*it->second);
        return;
    }
    box.initializePolyhedralFeatures();
    const btConvexPolyhedron* faces = box.getConvexPolyhedron();
    if (!faces) return;
    if (found.size() >= kMostSizes) found.clear();
    found.emplace(key, std::make_unique<btConvexPolyhedron>(*faces));
}

}  // namespace engine::physics_detail
