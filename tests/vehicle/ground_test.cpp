// Ground lookups: the cached entity lookup, per-object and per-terrain-cell
// configurations, the dominant texture table and the service created on demand.

#include <gtest/gtest.h>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "vehicle/ground_detection.h"
#include "vehicle/vehicle_types.h"

using namespace engine;
using namespace vehicle;

namespace {

// Tests build their objects staged, so that fields can be set before bringToLife starts the
// components. The fixture owns the three configurations and hands out handles to them, and the
// expectations compare addresses, so each test shows exactly which configuration a lookup chose.
class Ground : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        asphalt = std::make_unique<GroundConfig>();
        grass = std::make_unique<GroundConfig>();
        fallback = std::make_unique<GroundConfig>();
    }
    GroundDetection* service() {
        SceneObject* o = runtime.scene().createStaged("GroundDetection");
        auto* g = o->addComponent<GroundDetection>();
        g->DefaultGroundConfig = Handle<GroundConfig>(fallback.get());
        runtime.scene().bringToLife({o});
        return g;
    }
    // A terrain 40 x 40 m with a 4 x 4 weight map of three layers, set per cell.
    SceneObject* terrain(const std::vector<std::array<float, 3>>& cells) {
        // The corner sits at (-20, -20), which centres the terrain on the origin: it covers -20 to
        // 20 m in x and z. Callers pass 16 cells, row by row with x running fastest, so cell (x,
        // z) is cells[z * 4 + x].
        SceneObject* o = runtime.scene().createStaged("Terrain");
        o->transform().setPosition({-20, 0, -20});
        auto data = std::make_shared<TerrainData>();
        data->size = {40, 5, 40};
        data->alphamapResolution = 4;
        data->alphamapLayers = 3;
        // Flattens the cells with the layer as the innermost index: 16 cells of 3 weights give 48
        // floats.
        for (const auto& c : cells) data->alphamaps.insert(data->alphamaps.end(), c.begin(), c.end());
        o->addComponent<Terrain>()->terrainData = data;
        return o;
    }

    Runtime runtime;
    std::unique_ptr<GroundConfig> asphalt, grass, fallback;
};

TEST_F(Ground, ObjectWithoutEntityGetsTheDefaultAndIsNotSearchedAgain) {
    service();
    SceneObject* rock = runtime.scene().createObject("Rock");
    EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
    // Added only after the first lookup, so the second lookup can return null only from the cache.
    auto* late = rock->addComponent<ObjectGroundEntity>();
    late->GroundConfig = Handle<GroundConfig>(asphalt.get());
    EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);  // the empty answer is cached
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), fallback.get());

    // A new object is needed here, because Rock's empty answer is already cached. Road gets its
    // entity before it is first looked up.
    SceneObject* road = runtime.scene().createObject("Road");
    road->addComponent<ObjectGroundEntity>()->GroundConfig = Handle<GroundConfig>(asphalt.get());
    IGroundEntity* e = GroundDetection::GetGroundEntity(road);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->GetGroundConfig({123, 0, -4}), asphalt.get());
}

TEST_F(Ground, TerrainCellsMapTheirDominantTextureAndUnknownLayersGetTheTerrainDefault) {
    service();
    std::vector<std::array<float, 3>> cells(16, {1, 0, 0});
    cells[1 * 4 + 2] = {0.1f, 0.7f, 0.2f};  // x = 2, z = 1: layer 1 dominates
    cells[3 * 4 + 0] = {0.4f, 0.4f, 0.2f};  // x = 0, z = 3: a tie goes to the lower layer
    cells[0 * 4 + 3] = {0.1f, 0.2f, 0.7f};  // x = 3, z = 0: layer 2, which has no entry
    SceneObject* t = terrain(cells);
    auto* entity = t->addComponent<TerrainGroundEntity>();
    entity->DefaultConfig = Handle<GroundConfig>(fallback.get());
    // The entries are deliberately out of layer order. Grass comes first but names layer 1, so
    // matching by list position instead of by the layer number would swap the two configurations.
    entity->GroundConfigs = {{"grass", 1, Handle<GroundConfig>(grass.get())}, {"asphalt", 0, Handle<GroundConfig>(asphalt.get())}};
    LogCapture log;
    ASSERT_TRUE(entity->CacheDominantTextures());
    EXPECT_TRUE(log.contains(LogLevel::Info, "Dominant textures cached"));
    // 40 m over 4 cells makes 10 m per cell.
    EXPECT_FLOAT_EQ(entity->StepX, 10.0f);
    // The table is indexed z + 4 * x, the transpose of the weight map's z * 4 + x. Cell (2, 1) is
    // therefore entry 9 here, but cell 6 in the list above.
    EXPECT_EQ(entity->DominateTextures[1 + 4 * 2], 1);
    EXPECT_EQ(entity->DominateTextures[3 + 4 * 0], 0);
    runtime.scene().bringToLife({t});

    struct Probe {
        glm::vec3 at;
        GroundConfig* expected;
    };
    // Each position is written as the terrain corner plus an offset. Offset (25, 15) divided by
    // the 10 m step gives cell (2, 1). Offset 45 would be column 4, past the last column 3, and x
    // = -35 lies 15 m before the corner.
    const Probe probes[] = {
        {{-20 + 25, 0, -20 + 15}, grass.get()},    // cell (2, 1)
        {{-20 + 5, 0, -20 + 35}, asphalt.get()},   // cell (0, 3)
        {{-20 + 35, 0, -20 + 5}, fallback.get()},  // layer 2: the terrain's own default
        {{-20 + 45, 0, 0}, fallback.get()},        // off the terrain
        {{-35, 0, 0}, fallback.get()},
    };
    for (const auto& p : probes) EXPECT_EQ(entity->GetGroundConfig(p.at), p.expected) << p.at.x << ", " << p.at.z;
}

TEST_F(Ground, DuplicateTextureEntryIsReportedAndTheFirstWins) {
    SceneObject* t = terrain(std::vector<std::array<float, 3>>(16, {0, 1, 0}));
    auto* entity = t->addComponent<TerrainGroundEntity>();
    // Both entries claim layer 1, which dominates in all cells, so the lookup below has to choose
    // between them.
    entity->GroundConfigs = {{"a", 1, Handle<GroundConfig>(grass.get())}, {"b", 1, Handle<GroundConfig>(asphalt.get())}};
    entity->CacheDominantTextures();
    // Capturing starts after the table is cached, so the error found below was logged while the
    // object came to life.
    LogCapture log;
    runtime.scene().bringToLife({t});
    EXPECT_TRUE(log.contains(LogLevel::Error, "[TerrainGroundDetection.GroundConfigs] The value [1] is already in the dictionary"));
    // This point is 5 m in from the corner on both axes, in cell (0, 0).
    EXPECT_EQ(entity->GetGroundConfig({-15, 0, -15}), grass.get());
}

TEST_F(Ground, WithoutTheServiceEntityLookupsFailAndTheDefaultLookupCreatesIt) {
    LogCapture log;
    SceneObject* rock = runtime.scene().createObject("Rock");
    // service() has not been called, so the entity lookup logs an error and returns null. Only the
    // default lookup further down creates the service.
    EXPECT_EQ(GroundDetection::GetGroundEntity(rock), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "Scene without GroundDetection"));

    // The resource settings name a template to clone.
    foundation::registerFoundationTypes();
    registerVehicleTypes();
    // The template stays in a scene of its own, apart from the runtime's scene, and is not brought
    // to life here.
    Scene templates(Scene::Kind::Templates);
    SceneObject* tmpl = templates.createStaged("DefaultGroundDetection");
    tmpl->addComponent<GroundDetection>()->DefaultGroundConfig = Handle<GroundConfig>(fallback.get());
    auto rs = std::make_unique<foundation::ResourcesSettings>();
    rs->DefaultGroundDetection = Handle<SceneObject>(tmpl);
    auto settings = std::make_unique<foundation::Settings>();
    settings->ResourcesSettings = Handle<foundation::ResourcesSettings>(rs.get());
    resources().addAsset("Settings", std::move(settings));
    foundation::B::Reset();
    // The address matches because the created service carries the template's handle to the same
    // configuration, not a new one.
    EXPECT_EQ(GroundDetection::GetDefaultGroundConfig(), fallback.get());
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Scene without GroundDetection"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "GroundDetection has been created"));
    EXPECT_NE(GroundDetection::Instance(), nullptr);
    // The resources are not a member of the fixture, so their root is put back by hand. The
    // settings added above refer to rs and tmpl, which are gone when the test ends.
    resources().setRoot(defaultAssetRoot());
    foundation::B::Reset();
}

}  // namespace
