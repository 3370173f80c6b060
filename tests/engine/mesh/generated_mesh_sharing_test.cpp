// Meshes that fields describe by the same generator and parameters are one
// shared mesh (so repeated props can be drawn together), and changing one
// object's mesh still never changes another's.

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/mesh/mesh_filter.h"

using namespace engine;

namespace {

MeshPtr read(const char* json) {
    MeshPtr m;
    ReadContext ctx("test");
    FieldTraits<MeshPtr>::read(m, Json::parse(json), ctx);
    return m;
}

TEST(GeneratedMeshSharing, TheSameDescriptionGivesOneMeshAndAnotherGivesItsOwn) {
    const MeshPtr a = read(R"({"generator": "box", "size": [1, 2, 3]})");
    const MeshPtr b = read(R"({"generator": "box", "size": [1, 2, 3]})");
    const MeshPtr c = read(R"({"generator": "box", "size": [1, 2, 4]})");
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(read(R"({"generator": "nothing-like-it"})"), nullptr);
}

TEST(GeneratedMeshSharing, ChangingOneObjectsMeshLeavesTheOthersAsGenerated) {
    Scene scene;
    auto* first = scene.createObject("A")->addComponent<MeshFilter>();
    auto* second = scene.createObject("B")->addComponent<MeshFilter>();
    first->setSharedMesh(read(R"({"generator": "box", "size": [1, 1, 1]})"));
    second->setSharedMesh(read(R"({"generator": "box", "size": [1, 1, 1]})"));
    ASSERT_EQ(first->sharedMesh(), second->sharedMesh());
    const glm::vec3 corner = second->sharedMesh()->vertices.at(0);
    first->mesh()->vertices[0] += glm::vec3(0.0f, 5.0f, 0.0f);
    EXPECT_NE(first->sharedMesh(), second->sharedMesh());
    EXPECT_EQ(second->sharedMesh()->vertices.at(0), corner);
    // A description read after the change still gives the untouched mesh.
    EXPECT_EQ(read(R"({"generator": "box", "size": [1, 1, 1]})"), second->sharedMesh());
}

}  // namespace
