// The terrain of a scene: its data as scene files give it, heights where the
// object stands, the collider on the same object fed from it, and the hills
// generator's texture weights.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/reflection.h"
#include "engine/core/scene.h"
#include "engine/core/scene_loader.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/terrain_collider.h"
#include "engine/terrain/terrain.h"

using namespace engine;

namespace {

// A 3 x 3 grid, 20 m by 20 m and 10 m high, rising along x: heights 0, 0.5, 1.
const Json kRamp = Json::parse(R"({"size": [20, 10, 20], "heightmapResolution": 3,
    "heights": [0, 0.5, 1, 0, 0.5, 1, 0, 0.5, 1], "alphamapResolution": 1, "alphamapLayers": 2, "alphamaps": [0.25, 0.75]})");

struct DataCase {
    const char* name;
    Json document;
    bool accepted;
};

TEST(TerrainData, FieldsAreAcceptedOnlyWhenTheirSampleCountsFitTheirResolution) {
    Json shortHeights = kRamp;
    shortHeights["heights"].erase(8);
    Json shortWeights = kRamp;
    shortWeights["alphamapLayers"] = 3;
    const std::vector<DataCase> cases = {
        {"inline ramp", kRamp, true},
        {"hills", Json{{"generator", "hills"}, {"resolution", 9}, {"alphamapResolution", 4}}, true},
        {"too few heights", shortHeights, false},
        {"too few weights", shortWeights, false},
        {"one sample per side", Json{{"heightmapResolution", 1}, {"heights", {0.5}}}, false},
        {"unknown generator", Json{{"generator", "mountains"}}, false},
        {"not an object", Json::array({1, 2}), false},
    };
    for (const auto& c : cases) {
        TerrainDataPtr data;
        ReadContext ctx("terrain.json");
        FieldTraits<TerrainDataPtr>::read(data, c.document, ctx);
        EXPECT_EQ(ctx.problems() == 0, c.accepted) << c.name;
        EXPECT_EQ(data != nullptr, c.accepted) << c.name << ": a refused document leaves no data behind";
    }
}

TEST(TerrainData, HillsWeightsShareEachCellAndTheBordersMeetTheFlatGround) {
    TerrainDataPtr data;
    ReadContext ctx("terrain.json");
    FieldTraits<TerrainDataPtr>::read(data, Json{{"generator", "hills"}, {"size", {100, 8, 100}}, {"resolution", 33}}, ctx);
    ASSERT_TRUE(data);
    for (int z = 0; z < data->alphamapResolution; ++z)
        for (int x = 0; x < data->alphamapResolution; ++x)
            EXPECT_NEAR(data->textureWeight(x, z, 0) + data->textureWeight(x, z, 1), 1.0f, 1e-5f) << x << "," << z;
    for (float along : {0.0f, 37.0f, 100.0f}) {
        EXPECT_FLOAT_EQ(data->heightAt(along, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(data->heightAt(0.0f, along), 0.0f);
        EXPECT_FLOAT_EQ(data->heightAt(along, 100.0f), 0.0f);
    }
}

class TerrainScene : public ::testing::Test {
protected:
    void SetUp() override {
        registerPhysicsTypes();
        typeRegistry().addComponent<Terrain>();
    }
    // One object loaded from a scene document, as a scene file would make it.
    SceneObject* load(const Json& components, const glm::vec3& position) {
        const Json document = {{"objects", {{{"name", "Ground"}, {"position", {position.x, position.y, position.z}},
                                             {"components", components}}}}};
        ReadContext ctx("scene.json");
        const auto roots = buildObjects(document, scene, ctx);
        EXPECT_EQ(ctx.problems(), 0);
        scene.bringToLife(roots);
        return roots.empty() ? nullptr : roots.front();
    }
    Scene scene;
};

TEST_F(TerrainScene, HeightsAreSampledFromWhereTheObjectStands) {
    SceneObject* ground = load(Json::array({{{"type", "Terrain"}, {"fields", {{"terrainData", kRamp}}}}}), {100, 2, -50});
    ASSERT_NE(ground, nullptr);
    auto* terrain = ground->getComponent<Terrain>();
    ASSERT_NE(terrain, nullptr);
    EXPECT_FLOAT_EQ(terrain->sampleHeight({100, 0, -40}), 2.0f);   // on the low edge
    EXPECT_FLOAT_EQ(terrain->sampleHeight({110, 0, -40}), 7.0f);   // half way up
    EXPECT_FLOAT_EQ(terrain->sampleHeight({115, 0, -45}), 9.5f);   // between samples
    EXPECT_FLOAT_EQ(terrain->sampleHeight({500, 0, -40}), 12.0f);  // past the high edge: its height
}

TEST_F(TerrainScene, TheColliderOnTheObjectTakesTheTerrainsDataUnlessItHasItsOwn) {
    SceneObject* fed = load(Json::array({{{"type", "Terrain"}, {"fields", {{"terrainData", kRamp}}}},
                                         {{"type", "TerrainCollider"}}}),
                            {0, 0, 0});
    ASSERT_NE(fed, nullptr);
    const TerrainData& given = fed->getComponent<TerrainCollider>()->terrainData();
    ASSERT_TRUE(given.hasHeights());
    EXPECT_FLOAT_EQ(given.heightAt(20, 0), 10.0f);

    Json flat = kRamp;
    flat["heights"] = Json::array({0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.1});
    SceneObject* own = load(Json::array({{{"type", "TerrainCollider"}, {"fields", {{"terrainData", flat}}}},
                                         {{"type", "Terrain"}, {"fields", {{"terrainData", kRamp}}}}}),
                            {0, 0, 0});
    ASSERT_NE(own, nullptr);
    EXPECT_FLOAT_EQ(own->getComponent<TerrainCollider>()->terrainData().heightAt(20, 0), 1.0f)
        << "the collider keeps its own heights";
}

}  // namespace
