// The proving ground's marker posts as a driver passes them: a post on each
// side of the straight every 25 m from the start to the end, just off the
// asphalt, each one something a car hits (a collider of its own on the
// obstacle layer), drawn in long stretches that all share one mesh, so the
// posts of the whole straight cost a few draws.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/physics/collider.h"
#include "engine/mesh/mesh_filter.h"
#include "support/scene_test.h"

namespace {

class RoadsidePosts : public testing_support::SceneTest {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(loadScene("proving_ground")); }
};

TEST_F(RoadsidePosts, EveryTwentyFiveMetresOnBothSidesOfTheWholeStraight) {
    constexpr float kRoadHalfWidth = 12.0f, kSpacing = 25.0f, kRoadEnd = 5000.0f;
    std::map<int, std::vector<float>> sides;  // -1 left, 1 right: the posts' z
    const engine::Mesh* shared = nullptr;
    int posts = 0, pieces = 0;
    for (engine::MeshFilter* f : runtime->scene().findComponents<engine::MeshFilter>()) {
        const engine::MeshPtr& mesh = f->sharedMesh();
        if (!mesh || mesh->name.rfind("scenery_marker_post", 0) != 0) continue;
        ++pieces;
        if (!shared) shared = mesh.get();
        EXPECT_EQ(mesh.get(), shared) << f->object().name() << ": a stretch of posts with a mesh of its own";
        // Each post of the piece is where its collider is.
        for (engine::Collider* collider : f->object().getComponentsInChildren<engine::Collider>()) {
            ++posts;
            const glm::vec3 at = collider->transform().position();
            SCOPED_TRACE(f->object().name());
            EXPECT_FALSE(collider->isTrigger()) << "a post a car drives through";
            EXPECT_EQ(collider->object().layer(), 8);
            EXPECT_GT(std::abs(at.x), kRoadHalfWidth + 0.5f) << "a post on the asphalt";
            EXPECT_LT(std::abs(at.x), kRoadHalfWidth + 3.0f) << "a post too far out to be seen going by";
            EXPECT_NEAR(at.y, 0.0f, 0.05f);
            sides[at.x < 0 ? -1 : 1].push_back(at.z);
        }
    }
    EXPECT_LT(pieces, posts / 5) << "posts drawn one by one: " << pieces << " pieces for " << posts << " posts";
    ASSERT_EQ(sides.size(), 2u) << posts << " posts, not on both sides";
    for (auto& [side, zs] : sides) {
        SCOPED_TRACE(side);
        std::sort(zs.begin(), zs.end());
        EXPECT_NEAR(zs.front(), 0.0f, 0.5f) << "the posts start at the start";
        EXPECT_GT(zs.back(), kRoadEnd - kSpacing - 0.5f) << "and run to the end";
        for (std::size_t i = 1; i < zs.size(); ++i) ASSERT_NEAR(zs[i] - zs[i - 1], kSpacing, 0.01f) << "at z = " << zs[i];
    }
}

}  // namespace
