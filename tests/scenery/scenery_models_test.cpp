// The scenery kit's meshes: every piece stands on the ground at its origin, is
// cheap to draw, shows its faces from outside (the winding matches the normal,
// or the renderer culls the face), and a seed gives the same plant every time
// and another seed another plant. A scene's bad parameter is logged, not fatal.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "engine/core/reflection.h"
#include "engine/mesh/mesh.h"
#include "scenery/scenery_models.h"

namespace {

// Turns small JSON snippets into meshes through the generator registry and checks the geometry
// that comes back. The parameterised suite applies the same structural checks to a table of
// pieces, while the plain tests compare whole meshes with each other, vertex by vertex. Generators
// have to be registered before a mesh is requested, so the suite registers them in its set-up and
// the plain tests do so themselves, which lets them run alone under a filter. Problems are counted
// in a ReadContext local to the test.
struct Piece {
    const char* params;     // the mesh field as a scene writes it
    std::size_t slots;      // material slots
    std::size_t maxTriangles;
    float minHeight;        // it is at least this tall
};

// GoogleTest finds this by argument-dependent lookup, so a failing case shows its JSON instead of
// the struct's raw bytes.
void PrintTo(const Piece& p, std::ostream* os) { *os << p.params; }

// The whole object is passed on, generator name included, so the generator reads its parameters
// from the same JSON that named it.
engine::MeshPtr generate(const char* params, engine::ReadContext& ctx) {
    const engine::Json j = engine::Json::parse(params);
    return engine::generateMesh(j.at("generator").get<std::string>(), j, ctx);
}

class KitPiece : public ::testing::TestWithParam<Piece> {
protected:
    // Runs once before the first case, not once per piece.
    static void SetUpTestSuite() { scenery::registerSceneryModelGenerators(); }
};

TEST_P(KitPiece, StandsOnTheGroundIsCheapAndFacesOutwards) {
    const Piece& p = GetParam();
    engine::ReadContext ctx("kit");
    engine::MeshPtr mesh = generate(p.params, ctx);
    ASSERT_TRUE(mesh);
    // A fallback also yields a mesh, so without this a misspelt parameter in the table could pass
    // unnoticed.
    EXPECT_EQ(ctx.problems(), 0);
    EXPECT_EQ(mesh->submeshCount(), p.slots);
    const std::size_t triangles = mesh->triangles.size() / 3;
    EXPECT_GT(triangles, 0u);
    EXPECT_LE(triangles, p.maxTriangles) << "the frame budget is tight: the kit stays low-poly";
    const engine::Bounds& b = mesh->bounds();
    // Extents are half sizes: a box centred at 0.5 with extent 0.5 has its bottom at 0 and is 1 m
    // tall.
    EXPECT_NEAR(b.center.y - b.extents.y, 0.0f, 0.02f) << "it stands on y = 0";
    EXPECT_GE(b.extents.y * 2.0f, p.minHeight);
    // Fatal, because the winding loop indexes the normals with vertex indices.
    ASSERT_EQ(mesh->normals.size(), mesh->vertices.size());
    ASSERT_EQ(mesh->uv.size(), mesh->vertices.size());
    std::size_t inSlots = 0;
    for (std::size_t s = 0; s < mesh->submeshCount(); ++s) {
        EXPECT_GT(mesh->submesh(s).indexCount, 0u) << "slot " << s << " is empty";
        inSlots += mesh->submesh(s).indexCount;
    }
    EXPECT_EQ(inSlots, mesh->triangles.size()) << "every triangle is in exactly one slot";
    for (std::size_t t = 0; t + 2 < mesh->triangles.size(); t += 3) {
        const glm::vec3 a = mesh->vertices[mesh->triangles[t]], c1 = mesh->vertices[mesh->triangles[t + 1]],
                        c2 = mesh->vertices[mesh->triangles[t + 2]];
        // The cross product points to the side from which the corners run anticlockwise: edges
        // (0,0,1) and (1,0,0) give (0,1,0), which agrees with an upward normal. Comparing only the
        // sign leaves room for smoothed normals, but a triangle without area gives 0 and fails.
        const glm::vec3 n = mesh->normals[mesh->triangles[t]];
        ASSERT_NEAR(glm::length(n), 1.0f, 1e-4f);
        ASSERT_GT(glm::dot(glm::cross(c1 - a, c2 - a), n), 0.0f) << "triangle " << t / 3 << " is wound against its normal";
    }
}

// Minimum heights follow from the parameters: the sign needs 1.4 clearance + 1.2 panel = 2.6, and
// the gabled building 7 although its height is 6, so the roof must rise above the walls. Plants
// get some slack below their nominal height.
INSTANTIATE_TEST_SUITE_P(
    Kit, KitPiece,
    ::testing::Values(Piece{R"({"generator": "scenery_marker_post", "height": 1.0})", 2, 40, 1.0f},
                      Piece{R"({"generator": "scenery_marker_post_row", "count": 10, "spacing": 25, "height": 1.0})", 2, 400, 1.0f},
                      Piece{R"({"generator": "scenery_sign", "width": 2.4, "height": 1.2, "clearance": 1.4})", 2, 40, 2.6f},
                      Piece{R"({"generator": "scenery_barrier", "length": 4})", 1, 40, 0.8f},
                      Piece{R"({"generator": "scenery_guard_rail", "length": 4})", 1, 60, 0.75f},
                      Piece{R"({"generator": "scenery_light_mast", "height": 18})", 2, 120, 18.0f},
                      Piece{R"({"generator": "scenery_tree", "kind": "conifer", "height": 9, "seed": 3})", 2, 120, 8.0f},
                      Piece{R"({"generator": "scenery_tree", "kind": "broadleaf", "height": 8, "seed": 5})", 2, 120, 7.0f},
                      Piece{R"({"generator": "scenery_bush", "size": 1.6, "seed": 2})", 1, 80, 0.6f},
                      Piece{R"({"generator": "scenery_building", "width": 22, "depth": 14, "height": 15, "floors": 4})", 3, 220, 15.0f},
                      Piece{R"({"generator": "scenery_building", "width": 9, "depth": 8, "height": 6, "floors": 2, "roof": "gable"})",
                            3, 120, 7.0f},
                      Piece{R"({"generator": "scenery_grandstand", "length": 40, "rows": 10})", 3, 320, 8.0f}));

TEST(KitSeeds, TheSameSeedGivesTheSamePlantAndAnotherSeedAnother) {
    scenery::registerSceneryModelGenerators();
    for (const char* kind : {"conifer", "broadleaf"}) {
        SCOPED_TRACE(kind);
        engine::ReadContext ctx("kit");
        // Left open after the seed key, so that appending "4}" or "5}" completes the JSON.
        const std::string base = std::string(R"({"generator": "scenery_tree", "kind": ")") + kind + R"(", "height": 9, "seed": )";
        engine::MeshPtr a = generate((base + "4}").c_str(), ctx), again = generate((base + "4}").c_str(), ctx),
                        other = generate((base + "5}").c_str(), ctx);
        ASSERT_TRUE(a && again && other);
        // Exact float equality: the same seed must repeat every vertex in the same order.
        EXPECT_EQ(a->vertices, again->vertices);
        EXPECT_NE(a->vertices, other->vertices);
    }
}

TEST(KitRows, AStretchOfPostsIsThePostRepeatedAtItsSpacing) {
    scenery::registerSceneryModelGenerators();
    engine::ReadContext ctx("kit");
    // Height is left out here and in the row, so both must share one default for the comparison to
    // hold.
    engine::MeshPtr post = generate(R"({"generator": "scenery_marker_post"})", ctx);
    engine::MeshPtr row = generate(R"({"generator": "scenery_marker_post_row", "count": 4, "spacing": 20})", ctx);
    ASSERT_TRUE(post && row);
    ASSERT_EQ(row->vertices.size(), 4 * post->vertices.size());
    EXPECT_NEAR(row->bounds().extents.z * 2.0f, 60.0f + post->bounds().extents.z * 2.0f, 1e-3f) << "first to last post 3 x 20 m";
    // Each slot holds the same part of every post: slot by slot, post k is post 0 moved k x 20 m along z.
    for (std::size_t s = 0; s < 2; ++s) {
        const engine::SubMesh one = post->submesh(s), four = row->submesh(s);
        ASSERT_EQ(four.indexCount, 4 * one.indexCount);
        for (std::uint32_t k = 0; k < 4; ++k)
            for (std::uint32_t i = 0; i < one.indexCount; ++i) {
                // With 36 indices per post in a slot, index 5 of post 2 is read at offset 2 x 36 +
                // 5 = 77 and must lie 40 m further along z.
                const glm::vec3 a = post->vertices[post->triangles[one.firstIndex + i]];
                const glm::vec3 b = row->vertices[row->triangles[four.firstIndex + k * one.indexCount + i]];
                ASSERT_NEAR(glm::length(b - (a + glm::vec3(0, 0, 20.0f * static_cast<float>(k)))), 0.0f, 1e-4f);
            }
    }
}

TEST(KitSeeds, AnUnknownKindIsLoggedAndGivesTheFirstKind) {
    scenery::registerSceneryModelGenerators();
    engine::ReadContext ctx("kit");
    engine::MeshPtr palm = generate(R"({"generator": "scenery_tree", "kind": "palm", "seed": 4})", ctx);
    EXPECT_EQ(ctx.problems(), 1);
    // A second context keeps the expected problem out of the valid request. Both trees use seed 4,
    // since another seed would change the vertices by itself.
    engine::ReadContext clean("kit");
    engine::MeshPtr conifer = generate(R"({"generator": "scenery_tree", "kind": "conifer", "seed": 4})", clean);
    ASSERT_TRUE(palm && conifer);
    EXPECT_EQ(palm->vertices, conifer->vertices);
}

}  // namespace
