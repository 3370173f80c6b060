// The keys panel of the options: a click on a row waits for a key, the key
// pressed takes the row, a refused key leaves it waiting with the reason shown,
// and Escape gives up.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/engine_types.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/platform/preferences.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game/game_types.h"
#include "game/key_bindings_panel.h"

namespace {

// Runs two key panels on one canvas the way a player would use them. After a frame has set up the
// rows, a click or Listen() makes one wait, and the next tapped key is accepted, refused or, for
// Escape, ends the wait. Both panels work on the same bindings, so a key taken in one disappears
// from the other. Preferences go to a temporary folder emptied before and after, which keeps keys
// saved by another run out.
TEST(KeyBindingsPanel, ARowTakesThePressedKeyOrSaysWhyNotAndWaits) {
    engine::registerEngineTypes();
    game::registerGameTypes();
    engine::Time::reset();
    const auto folder = std::filesystem::temp_directory_path() / "key_bindings_panel";
    std::filesystem::remove_all(folder);
    engine::setPreferencesFolder(folder);
    engine::LogCapture log;
    engine::Runtime runtime;
    engine::input::InputSystem input;
    engine::input::Keyboard& keyboard = input.addKeyboard();
    input.attach(runtime);

    engine::SceneObject* canvas = runtime.scene().createObject("Canvas");
    canvas->addComponent<engine::Canvas>();
    engine::SceneObject* holder = runtime.scene().createObject("Keys", canvas);
    holder->addComponent<engine::RectTransform>()->sizeDelta = {400, 600};
    auto* prompt = runtime.scene().createObject("Prompt", canvas)->addComponent<engine::Text>();
    auto* panel = holder->addComponent<game::KeyBindingsPanel>();
    panel->Prompt = prompt;
    // The release needs a frame of its own, so that the next tap is seen as a new press.
    auto tap = [&](const char* key) {
        keyboard.queueKey(key, true);
        runtime.frame(0.02f);
        keyboard.queueKey(key, false);
        runtime.frame(0.02f);
    };
    runtime.frame(0.02f);
    ASSERT_FALSE(panel->Slots().empty());
    ASSERT_EQ(panel->RowText(0), "Throttle: W");
    // Buttons and slots share their order, so rows[0] is the row that RowText(0) describes.
    auto rows = holder->getComponentsInChildren<engine::Button>();
    ASSERT_EQ(rows.size(), panel->Slots().size()) << "a row per key";

    rows[0]->click();
    EXPECT_EQ(panel->Listening(), 0);
    EXPECT_EQ(panel->RowText(0), "Throttle: ...");
    tap("l");
    EXPECT_EQ(panel->Listening(), 0) << "L would leave the lights without a key: still waiting";
    EXPECT_NE(prompt->text.find("only key of Lights"), std::string::npos) << prompt->text;
    tap("i");
    EXPECT_EQ(panel->Listening(), -1);
    EXPECT_EQ(panel->RowText(0), "Throttle: I");
    // The entry is still named after w although the row now holds I: the name identifies the slot,
    // not its current key.
    EXPECT_TRUE(engine::preferences().hasKey("Key.P1Input.Acceleration.w"));

    rows[0]->click();
    tap("escape");
    EXPECT_EQ(panel->Listening(), -1);
    EXPECT_EQ(panel->RowText(0), "Throttle: I") << "Escape keeps the key";

    // The second player's panel takes the up arrow from the first: the first's row follows.
    engine::SceneObject* holder2 = runtime.scene().createObject("Keys2", canvas);
    holder2->addComponent<engine::RectTransform>()->sizeDelta = {400, 600};
    auto* panel2 = holder2->addComponent<game::KeyBindingsPanel>();
    // This panel gets no Prompt, so waiting for a key has to work without one.
    panel2->Player = 2;
    runtime.frame(0.02f);
    ASSERT_EQ(panel->RowText(1), "Throttle: Up Arrow");
    const auto boost = std::find_if(panel2->Slots().begin(), panel2->Slots().end(), [](const auto& s) { return s.action == "Boost"; });
    ASSERT_NE(boost, panel2->Slots().end());
    // Listen takes an index into Slots(), so the iterator is turned into its distance from the
    // start.
    panel2->Listen(static_cast<int>(boost - panel2->Slots().begin()));
    tap("upArrow");
    EXPECT_EQ(panel2->Listening(), -1);
    EXPECT_EQ(panel2->RowText(static_cast<std::size_t>(boost - panel2->Slots().begin())), "Boost: Up Arrow");
    auto texts = holder->getComponentsInChildren<engine::Text>();
    ASSERT_GT(texts.size(), 1u);
    // Reads the label itself rather than RowText, which proves that the first panel refreshed what
    // it displays after a change made in the other.
    EXPECT_EQ(texts[1]->text, "Throttle: -") << "the first player's row shows the key gone";
    std::filesystem::remove_all(folder);
}

}  // namespace
