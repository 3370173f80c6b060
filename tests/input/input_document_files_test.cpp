// The players' action documents are asset files: a broken or missing one is
// reported against its path and leaves the player without actions, and the two
// shipped documents agree on everything a pad does.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/resources.h"
#include "engine/input/input_system.h"
#include "input/player_input_actions.h"

namespace fs = std::filesystem;

namespace {

// One way for the document to be unusable. name labels the case in a failure, text is the file's
// content, and reported is a piece of the error that must appear in the log.
struct BrokenDocument {
    const char* name;
    const char* text;  // nullptr: no file at all
    const char* reported;
};

// Points the resource root at a scratch folder, so the collections built in the tests load the
// documents written there and not the shipped ones.
class InputDocumentFiles : public ::testing::Test {
protected:
    void SetUp() override {
        oldRoot = engine::resources().root();
        dir = fs::temp_directory_path() / "sandbox_input_documents";
        // Clears what an interrupted earlier run may have left behind.
        fs::remove_all(dir);
        fs::create_directories(dir / "input");
        engine::resources().setRoot(dir);
        system.addKeyboard();
        system.addGamepad("Pad", "pad-1");
    }
    void TearDown() override {
        // The resource root outlives the fixture, and the shipped documents test below reads from
        // it, so it must be put back.
        engine::resources().setRoot(oldRoot);
        fs::remove_all(dir);
    }

    fs::path oldRoot, dir;
    engine::input::InputSystem system;
};

TEST_F(InputDocumentFiles, ABrokenDocumentIsReportedAgainstItsFileAndGivesNoActions) {
    // The syntax case breaks off inside an array on its second line, hence the ":2:" after the
    // file name.
    const BrokenDocument cases[] = {
        {"missing", nullptr, "P1Input.json: cannot be read"},
        {"syntax", "{\"name\": \"P1Input\",\n \"maps\": [", "P1Input.json:2:"},
        {"not a document", "[1, 2]", "P1Input.json"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = dir / "input" / "P1Input.json";
        // The previous case's file must go first, or the missing case would find one.
        fs::remove(file);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // P1Input reads it.
        if (c.text) std::ofstream(file) << c.text;
        // A fresh capture for each case keeps an earlier case's error from satisfying the checks
        // below.
        engine::LogCapture log;
        input::P1Input p1;
        EXPECT_EQ(p1.asset(), nullptr);
        EXPECT_EQ(p1.FindAction("Input/Acceleration"), nullptr);
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, c.reported));
        EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[P1Input] the action document " + file.string() + " was rejected"));
    }
}

// A readable document with an action missing is not rejected: the asset exists and Steer can be
// found, while the absent Acceleration is reported by name.
TEST_F(InputDocumentFiles, ADocumentWithoutAnActionNamesIt) {
    std::ofstream(dir / "input" / "P2Input.json")
        << R"({"name": "P2Input", "maps": [{"name": "Input", "actions": [{"name": "Steer"}]}]})";
    engine::LogCapture log;
    input::P2Input p2;
    ASSERT_NE(p2.asset(), nullptr);
    EXPECT_NE(p2.FindAction("Input/Steer"), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Error, "[P2Input] no action \"Acceleration\""));
}

// One action with only its pad bindings: keys and pointers are where the players differ.
engine::Json padOnly(const engine::Json& action) {
    engine::Json a = action;
    engine::Json kept = engine::Json::array();
    for (const auto& b : action.value("bindings", engine::Json::array())) {
        const std::string path = b.value("path", "");
        // rfind with position 0 is a prefix test: "<Gamepad>/dpad/left" stays and "<Keyboard>/q"
        // goes. Entries with a composite key are dropped whatever their path.
        if (!b.contains("composite") && path.rfind("<Gamepad>", 0) == 0) kept.push_back(b);
    }
    a["bindings"] = kept;
    return a;
}

// Uses no fixture, so the resource root is the real one and the shipped files are read.
TEST(ShippedInputDocuments, BothPlayersHaveTheSameActionsPadBindingsAndSchemes) {
    std::string error;
    const fs::path root = engine::resources().root() / "input";
    const auto p1 = engine::readJsonFile(root / "P1Input.json", error);
    ASSERT_TRUE(p1) << error;
    const auto p2 = engine::readJsonFile(root / "P2Input.json", error);
    ASSERT_TRUE(p2) << error;
    const auto& a1 = (*p1)["maps"][0]["actions"];
    const auto& a2 = (*p2)["maps"][0]["actions"];
    ASSERT_EQ(a1.size(), input::kInputActionNames.size());
    ASSERT_EQ(a2.size(), input::kInputActionNames.size());
    for (std::size_t i = 0; i < a1.size(); ++i) {
        EXPECT_EQ(a1[i]["name"], input::kInputActionNames[i]);
        EXPECT_EQ(a2[i]["name"], input::kInputActionNames[i]);
        // Without this check, two actions that both lack pad bindings would pass the comparison
        // below as equal.
        EXPECT_FALSE(padOnly(a1[i])["bindings"].empty()) << a1[i]["name"];
        // padOnly keeps an action's other fields, so these must match between the players as well
        // as the pad bindings.
        EXPECT_EQ(padOnly(a1[i]), padOnly(a2[i])) << a1[i]["name"];
    }
    EXPECT_EQ((*p1)["controlSchemes"], (*p2)["controlSchemes"]);
}

}  // namespace
