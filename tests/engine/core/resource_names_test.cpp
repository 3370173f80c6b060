// Prefab and data asset names from data files reach files inside the assets root only.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/core/resources.h"

using namespace engine;

namespace {

// Lays out an assets root inside a temporary directory, with loadable files next to that root. A
// name that escaped would therefore find a real file, and a null result can't be put down to a
// missing one.
class ResourceNames : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() / ("resource_names_" + std::to_string(::getpid()));
        root_ = dir_ / "assets";
        std::filesystem::create_directories(root_ / "prefabs" / "sub");
        const char* prefab = R"({"objects": [{"name": "Crate"}]})";
        std::ofstream(root_ / "prefabs" / "crate.json") << prefab;
        std::ofstream(root_ / "prefabs" / "sub" / "crate.json") << prefab;
        // Loadable files outside the root, which no name may reach.
        std::ofstream(dir_ / "outside.json") << prefab;
        // The directory has to exist for data/../../outside_asset.json to lead to the file written
        // below.
        std::filesystem::create_directories(root_ / "data");
        std::ofstream(dir_ / "outside_asset.json") << R"({"type": "Nothing", "fields": {}})";
        resources().setRoot(root_);
    }
    void TearDown() override {
        // The resource store is shared between tests, so its root is put back before the directory
        // is deleted.
        resources().setRoot(defaultAssetRoot());
        std::filesystem::remove_all(dir_);
    }

    std::filesystem::path dir_;
    std::filesystem::path root_;
};

TEST_F(ResourceNames, NamesOutsideTheRootAreRefusedAndNamesInsideLoad) {
    const std::string outside = (dir_ / "outside").string();
    // Joining an absolute path with std::filesystem's / operator discards the root, hence the
    // second entry. "./crate", "sub//crate" and "sub/../crate" would all lead to an existing crate
    // inside the root, so it is the spelling that is refused.
    const std::string refused[] = {"../../outside", outside, "./crate", "sub//crate", "sub/../crate", "", "..\\crate",
                                   "C:crate"};
    for (const auto& name : refused) {
        SCOPED_TRACE(name);
        // A new capture for each name, so an earlier refusal can't satisfy the check.
        LogCapture log;
        EXPECT_EQ(resources().prefab(name), nullptr);
        EXPECT_TRUE(log.contains(LogLevel::Error, "a prefab name is a plain name"));
    }
    LogCapture log;
    EXPECT_EQ(resources().asset("../../outside_asset"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "an asset name is a plain name"));

    ASSERT_NE(resources().prefab("crate"), nullptr);
    ASSERT_NE(resources().prefab("sub/crate"), nullptr);
    EXPECT_EQ(resources().prefab("crate")->name(), "Crate");
}

}  // namespace
