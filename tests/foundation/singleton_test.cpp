// Scene singletons register first-come, survive loads only when asked, and the
// settings assets load lazily by name.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"
#include "foundation/foundation_types.h"
#include "foundation/settings.h"
#include "foundation/singleton.h"

using namespace engine;
using namespace foundation;

namespace {

// Checks which component holds the place of a scene singleton, and how settings assets are found
// by name. SceneFiles writes scene and data files to a temporary folder and points the resources
// there; the tests load scenes through a Runtime, step frames, and ask Service::Instance or B for
// the result. Service must be registered as a component type before a scene that names it is
// loaded. TearDown restores the asset root and resets B before it deletes the folder.
class Service : public Singleton<Service> {
    SANDBOX_COMPONENT(Service)
public:
    int awakened = 0;
    std::string label;
    void reflect(Fields& f) override {
        // Service lists only its label, so dontDestroyOnLoad, which a scene below sets, depends on
        // this call to the base.
        Singleton<Service>::reflect(f);
        f("label", label);
    }

protected:
    void AwakeSingleton() override { ++awakened; }
};

class SceneFiles : public ::testing::Test {
protected:
    void SetUp() override {
        Time::reset();
        typeRegistry().addComponent<Service>();
        registerFoundationTypes();
        // Test name and process id keep tests that run at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("singleton_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "data");
        resources().setRoot(dir);
    }
    void TearDown() override {
        resources().setRoot(defaultAssetRoot());
        B::Reset();
        std::filesystem::remove_all(dir);
    }
    // The stream is a temporary and closes at the end of the statement, so the file is complete
    // before a scene is loaded from it.
    void scene(const std::string& name, const std::string& text) { std::ofstream(dir / "scenes" / (name + ".json")) << text; }
    std::filesystem::path dir;
};

TEST_F(SceneFiles, FirstCreatedRegistersTheSecondRemovesItselfAndItsObjectStays) {
    EXPECT_EQ(Service::Instance(), nullptr);
    scene("two", R"({"objects": [
        {"name": "First", "components": [{"type": "Service", "fields": {"label": "first"}}]},
        {"name": "Second", "components": [{"type": "Service", "fields": {"label": "second"}}]}]})");
    Runtime runtime;
    ASSERT_TRUE(runtime.loadSceneNow("two"));
    ASSERT_NE(Service::Instance(), nullptr);
    EXPECT_EQ(Service::Instance()->label, "first");
    EXPECT_EQ(Service::Instance()->awakened, 1);
    // The duplicate is looked for only after a frame has run; the test does not claim that it is
    // gone straight after the load.
    runtime.frame(0.02f);
    SceneObject* second = runtime.scene().find("Second");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getComponent<Service>(), nullptr);
    EXPECT_EQ(Service::Instance()->label, "first");
}

TEST_F(SceneFiles, LoadingASceneReplacesObjectsKeepsSurvivorsAndTheNewSingletonRegisters) {
    scene("a", R"({"objects": [
        {"name": "OldService", "components": [{"type": "Service", "fields": {"label": "a"}}]},
        {"name": "Scenery"}]})");
    scene("b", R"({"objects": [{"name": "NewService", "components": [{"type": "Service", "fields": {"label": "b"}}]}]})");
    // The position in this list is the scene's index, so the request for 1 below means b.
    std::ofstream(dir / "scenes" / "build.json") << R"({"scenes": ["a", "b"]})";
    Runtime runtime;
    ASSERT_TRUE(runtime.loadSceneNow("a"));
    SceneObject* keeper = runtime.scene().createObject("Keeper");
    keeper->setSurvivesSceneLoad(true);
    // A handle can still be tested after its object is destroyed, where a plain pointer would
    // dangle.
    Handle<SceneObject> scenery(runtime.scene().find("Scenery"));
    runtime.requestSceneLoad(1);
    runtime.frame(0.02f);
    EXPECT_EQ(runtime.activeSceneName(), "b");
    EXPECT_EQ(runtime.activeSceneIndex(), 1);
    EXPECT_FALSE(scenery);
    EXPECT_NE(runtime.scene().find("Keeper"), nullptr);
    ASSERT_NE(Service::Instance(), nullptr);
    // The old Service must give up its place before the new one awakes; otherwise the new one
    // would count as the duplicate and remove itself.
    EXPECT_EQ(Service::Instance()->label, "b");
}

TEST_F(SceneFiles, SingletonMarkedToSurviveOutlivesTheLoadAndKeepsItsPlace) {
    scene("a", R"({"objects": [{"name": "Keep", "components": [{"type": "Service", "fields": {"dontDestroyOnLoad": true, "label": "a"}}]}]})");
    scene("b", R"({"objects": [{"name": "Dup", "components": [{"type": "Service", "fields": {"label": "b"}}]}]})");
    Runtime runtime;
    ASSERT_TRUE(runtime.loadSceneNow("a"));
    runtime.requestSceneLoad("b");
    runtime.frame(0.02f);
    // The first frame carries out the requested load; the second gives the duplicate time to go.
    runtime.frame(0.02f);
    EXPECT_EQ(Service::Instance()->label, "a");
    EXPECT_NE(runtime.scene().find("Dup"), nullptr);
    EXPECT_EQ(runtime.scene().find("Dup")->getComponent<Service>(), nullptr);
}

TEST_F(SceneFiles, SettingsLoadOnceByNameAndMissingSettingsAnswerNothing) {
    {
        LogCapture log;
        EXPECT_EQ(B::Settings(), nullptr);
        // GameSettings is reached through Settings, so it is null as well while that asset is
        // missing.
        EXPECT_EQ(B::GameSettings(), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, "Data asset \"Settings\" cannot be loaded"));
    }
    resources().setRoot(dir);  // forget the failure
    std::ofstream(dir / "data" / "Settings.json") << R"({"type": "Settings", "fields": {"GameSettings": {"asset": "Game"}}})";
    std::ofstream(dir / "data" / "Game.json") << R"({"type": "GameSettings", "fields": {"EnumMeasurementSystem": "Mile"}})";
    // B was asked while the files were missing; after the reset it looks the settings up afresh.
    B::Reset();
    ASSERT_NE(B::GameSettings(), nullptr);
    EXPECT_EQ(B::GameSettings()->EnumMeasurementSystem, MeasurementSystem::Mile);
    // Settings.json names no such asset, so the answer is null although Settings itself has
    // loaded.
    EXPECT_EQ(B::ResourcesSettings(), nullptr);
    // Two calls give the same object, not two loaded copies.
    EXPECT_EQ(B::Settings(), B::Settings());
}

}  // namespace
