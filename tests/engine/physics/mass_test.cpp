// A body's mass is always a finite number of at least a gram: a bad one from
// code or from a data file is refused and the body keeps the mass it had, so it
// neither shoots off on its first step nor turns into NaN.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include "engine/core/log.h"
#include "engine/core/reflection.h"
#include "engine/core/resources.h"
#include "engine/core/scene_loader.h"
#include "physics_fixture.h"

using namespace engine;

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

struct BadMass {
    const char* what;
    float kg;
    const char* json;  // the same value as a data file writes it
};

const BadMass kBadMasses[] = {
    {"zero", 0.0f, "0"},
    {"negative", -5.0f, "-5"},
    {"infinite", kInf, "\"inf\""},
    {"minus infinite", -kInf, "\"-inf\""},
    {"far too small", 1e-30f, "1e-30"},
    {"just under a gram", 0.0009f, "0.0009"},
};

class MassTest : public physics_testing::PhysicsFixture {
protected:
    void TearDown() override {
        if (!dir.empty()) {
            resources().setRoot(defaultAssetRoot());
            std::filesystem::remove_all(dir);
        }
    }
    // An asset folder of this test holding prefabs/crate.json: a 1200 kg box body.
    void writeCratePrefab() {
        dir = std::filesystem::temp_directory_path() /
              ("mass_test_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
               std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "prefabs");
        std::ofstream(dir / "prefabs" / "crate.json") << R"({"objects": [{"name": "Crate", "components": [
            {"type": "BoxCollider", "fields": {"size": [2, 1, 4]}},
            {"type": "RigidBody", "fields": {"mass": 1200}}]}]})";
        resources().setRoot(dir);
    }
    // Builds the scene document as if read from `file` and brings it to life.
    SceneObject* load(const std::string& file, const std::string& text) {
        ReadContext ctx(file);
        auto roots = buildObjects(Json::parse(text), scene, ctx);
        scene.bringToLife(roots);
        return roots.empty() ? nullptr : roots.front();
    }

    std::filesystem::path dir;
};

TEST_F(MassTest, SetFromCodeABadMassIsRefusedWithAWarningAndTheOldOneStays) {
    ground();
    RigidBody* b = dynamicBox("Box", {0.0f, 0.5f, 0.0f}, glm::vec3(1.0f), 3.0f);
    for (const BadMass& bad : kBadMasses) {
        LogCapture log;
        b->setMass(bad.kg);
        EXPECT_FLOAT_EQ(b->mass(), 3.0f) << bad.what;
        EXPECT_TRUE(log.contains(LogLevel::Warning, "kept 3")) << bad.what;
    }
    b->setMass(std::nanf(""));
    EXPECT_FLOAT_EQ(b->mass(), 3.0f) << "NaN";
    b->setMass(RigidBody::kMinMass);
    EXPECT_FLOAT_EQ(b->mass(), RigidBody::kMinMass) << "a gram is a mass";
    b->setMass(3.0f);
    simulate(0.5f);
    EXPECT_TRUE(std::isfinite(b->transform().position().y));
    EXPECT_LT(glm::length(b->velocity()), 0.1f) << "the box rests where it was put down";
}

TEST_F(MassTest, ABadMassInASceneFileIsReportedWithFileAndFieldAndTheDefaultStays) {
    ground();
    for (const BadMass& bad : kBadMasses) {
        LogCapture log;
        SceneObject* o = load("boxes.json", std::string(R"({"objects": [{"name": "Box", "position": [0, 0.5, 0], "components": [
            {"type": "BoxCollider"}, {"type": "RigidBody", "fields": {"mass": )") + bad.json + "}}]}]}");
        ASSERT_NE(o, nullptr) << bad.what;
        auto* rb = o->getComponent<RigidBody>();
        ASSERT_NE(rb, nullptr) << bad.what;
        EXPECT_FLOAT_EQ(rb->mass(), 1.0f) << bad.what << ": the default mass stays";
        EXPECT_TRUE(log.contains(LogLevel::Error, "boxes.json: /objects/0/components/1/fields/mass: mass must be"))
            << bad.what;
        scene.destroy(*o);
        simulate(0.02f);
    }
}

TEST_F(MassTest, ABadMassOverridingAPrefabKeepsThePrefabsMassAndTheBodyStaysPut) {
    ground();  // the world reads its layers from the shipped assets
    writeCratePrefab();
    for (const BadMass& bad : kBadMasses) {
        LogCapture log;
        SceneObject* o = load("yard.json", std::string(R"({"objects": [{"prefab": "crate", "position": [0, 0.5, 0],
            "components": [{"type": "RigidBody", "fields": {"mass": )") + bad.json + "}}]}]}");
        ASSERT_NE(o, nullptr) << bad.what;
        auto* rb = o->getComponent<RigidBody>();
        ASSERT_NE(rb, nullptr) << bad.what;
        EXPECT_FLOAT_EQ(rb->mass(), 1200.0f) << bad.what;
        EXPECT_TRUE(log.contains(LogLevel::Error, "yard.json: /objects/0/components/0/fields/mass")) << bad.what;
        // A 1200 kg crate pushed along by 1200 kg worth of force moves as 1200 kg does.
        rb->addForce({1200.0f, 0.0f, 0.0f}, ForceMode::Impulse);
        simulate(0.02f);
        EXPECT_TRUE(std::isfinite(o->transform().position().x)) << bad.what;
        EXPECT_NEAR(glm::length(rb->velocity()), 1.0f, 0.2f) << bad.what;
        scene.destroy(*o);
        simulate(0.02f);
    }
}

TEST_F(MassTest, ACloneCopiesAValidMass) {
    RigidBody* b = dynamicBox("Box", {0.0f, 5.0f, 0.0f}, glm::vec3(1.0f), 0.25f);
    ReadContext ctx("inline");
    readFields(reflector(*b), Json{{"mass", 7.5}}, ctx);
    EXPECT_EQ(ctx.problems(), 0);
    SceneObject* copy = scene.clone(b->object(), glm::vec3(3.0f, 5.0f, 0.0f), glm::quat(1, 0, 0, 0));
    EXPECT_FLOAT_EQ(copy->getComponent<RigidBody>()->mass(), 7.5f);
}

}  // namespace
