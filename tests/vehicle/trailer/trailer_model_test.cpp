// The trailer's procedural models: faces turned outwards like the engine's
// own boxes, two material slots, and the size the prefab is built around.

#include <gtest/gtest.h>

#include "engine/core/reflection.h"
#include "vehicle/trailer/trailer_model.h"

using namespace vehicle;

namespace {

// +1 when a triangle's corners run so that its geometric normal agrees with its
// vertex normals, -1 when it opposes them.
int winding(const engine::Mesh& m, std::size_t t) {
    const glm::vec3 a = m.vertices[m.triangles[t]], b = m.vertices[m.triangles[t + 1]], c = m.vertices[m.triangles[t + 2]];
    const glm::vec3 n = m.normals[m.triangles[t]] + m.normals[m.triangles[t + 1]] + m.normals[m.triangles[t + 2]];
    return glm::dot(glm::cross(b - a, c - a), n) > 0 ? 1 : -1;
}

void expectWellFormed(const engine::Mesh& mesh, const char* what) {
    const int expected = winding(*engine::makeBoxMesh({1, 1, 1}), 0);
    ASSERT_EQ(mesh.normals.size(), mesh.vertices.size()) << what;
    ASSERT_EQ(mesh.triangles.size() % 3, 0u) << what;
    for (std::uint32_t i : mesh.triangles) ASSERT_LT(i, mesh.vertices.size()) << what;
    int wrong = 0;
    for (std::size_t t = 0; t < mesh.triangles.size(); t += 3) wrong += winding(mesh, t) != expected;
    EXPECT_EQ(wrong, 0) << what << ": triangles facing inwards";
    ASSERT_EQ(mesh.submeshCount(), 2u) << what;
    for (std::size_t s = 0; s < 2; ++s) EXPECT_GT(mesh.submesh(s).indexCount, 0u) << what << " slot " << s;
}

TEST(TrailerModel, BodySpansBedToCouplerAndFacesOutwards) {
    const TrailerShape shape;
    const auto body = makeTrailerBody(shape);
    expectWellFormed(*body, "body");
    const engine::Bounds& b = body->bounds();
    EXPECT_NEAR(b.min().z, -shape.bedLength / 2, 0.05f);
    EXPECT_NEAR(b.max().z, shape.hitchLength, 0.05f);  // the coupler ends at the hitch point
    EXPECT_NEAR(b.max().y, shape.floorHeight + shape.wallHeight, 0.05f);
    EXPECT_GT(b.min().y, 0.1f);  // nothing drags on the ground
    EXPECT_LT(b.size().x, shape.track + 0.3f);
}

TEST(TrailerModel, SupportLegHangsItsLengthBelowItsTop) {
    for (float length : {0.45f, 0.8f}) {
        const auto made = makeTrailerSupportLeg(length);
        expectWellFormed(*made, "leg");
        EXPECT_NEAR(made->bounds().min().y, -length, 1e-4f);
        EXPECT_NEAR(made->bounds().max().y, 0.08f, 1e-4f);  // the crank housing above the clamp
    }
}

TEST(TrailerModel, GeneratorsReadTheirParameters) {
    registerTrailerModelGenerators();
    engine::ReadContext ctx("test");
    const auto leg = engine::generateMesh("trailer_support_leg", engine::Json{{"length", 0.6f}}, ctx);
    ASSERT_NE(leg, nullptr);
    EXPECT_NEAR(leg->bounds().min().y, -0.6f, 1e-4f);
    EXPECT_NE(engine::generateMesh("trailer_body", engine::Json::object(), ctx), nullptr);
    EXPECT_EQ(ctx.problems(), 0);
}

}  // namespace
