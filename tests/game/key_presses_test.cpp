// Key presses polled once per frame: new presses only, through keyboards that
// come and go with their input systems.

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "engine/input/gamepad.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "game/key_presses.h"

namespace {

using Presses = std::array<bool, 2>;

// Checks how KeyPresses turns the state of a fixed set of keys into flags for new presses, in the
// order the names were given. Events are queued, update() applies them, and the next poll()
// reports keys that have gone down since the last one. A table of steps covers held, released and
// foreign input; the second test replaces the whole input system under one tracker.
TEST(KeyPresses, ReportsEachPressOnceAndIgnoresOtherDevicesAndHeldKeys) {
    engine::input::InputSystem system;
    engine::input::Keyboard& keyboard = system.addKeyboard();
    engine::input::Gamepad& pad = system.addGamepad("Pad");
    game::KeyPresses<2> keys{{"f1", "escape"}};
    keyboard.queueKey("escape", true);
    system.update();
    keys.reset();  // held when tracking starts: not a press
    struct Step {
        const char* what;
        std::function<void()> act;
        Presses pressed;
    } steps[] = {
        {"escape still held", [] {}, {false, false}},
        {"f1 pressed", [&] { keyboard.queueKey("f1", true); }, {true, false}},
        {"f1 held, escape released", [&] { keyboard.queueKey("escape", false); }, {false, false}},
        {"a pad button", [&] { pad.queueValue("buttonSouth", 1.0f); }, {false, false}},
        {"escape pressed again", [&] { keyboard.queueKey("escape", true); }, {false, true}},
        {"both released", [&] {
             keyboard.queueKey("f1", false);
             keyboard.queueKey("escape", false);
         }, {false, false}},
        {"f1 pressed again", [&] { keyboard.queueKey("f1", true); }, {true, false}},
    };
    for (const Step& s : steps) {
        // The order is fixed: a queued event is not visible to poll() until update() has applied
        // it.
        s.act();
        system.update();
        EXPECT_EQ(keys.poll(), s.pressed) << s.what;
        // The first poll uses up the press, so a key is reported again only after it was released
        // and pressed anew.
        EXPECT_EQ(keys.poll(), (Presses{false, false})) << s.what << ": a second poll in the same frame";
    }
}

TEST(KeyPresses, FollowsTheKeyboardOfANewInputSystem) {
    // Outlives both input systems below, so it must not keep using a keyboard that was destroyed
    // with its system.
    game::KeyPresses<2> keys{{"f1", "escape"}};
    {
        engine::input::InputSystem first;
        engine::input::Keyboard& keyboard = first.addKeyboard();
        keyboard.queueKey("f1", true);
        first.update();
        EXPECT_EQ(keys.poll(), (Presses{true, false}));
    }
    // F1 was never released before its keyboard went away; having no keyboard must read as no
    // presses.
    EXPECT_EQ(keys.poll(), (Presses{false, false})) << "without a keyboard";
    auto second = std::make_unique<engine::input::InputSystem>();
    engine::input::Keyboard& keyboard = second->addKeyboard();
    second->update();
    EXPECT_EQ(keys.poll(), (Presses{false, false}));
    keyboard.queueKey("escape", true);
    second->update();
    EXPECT_EQ(keys.poll(), (Presses{false, true})) << "the new keyboard's keys are read, not the old one's";
}

}  // namespace
