// The players' own keys: a rebinding is stored, applied at once to the live
// collections and again after a restart; a key moves from the action that held
// it unless that action would be left without a key, and then nothing changes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/log.h"
#include "engine/input/input_action.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/sdl_key_names.h"
#include "engine/platform/preferences.h"
#include "input/key_bindings.h"
#include "input/player_input_actions.h"

namespace {

using input::RebindResult;

class KeyRebinding : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() /
                 ("key_rebinding_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        engine::setPreferencesFolder(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    // The slot of `action` whose document key is `key`.
    static input::KeySlot slot(const input::PlayerInputCollection& c, const std::string& action, const std::string& key) {
        for (const input::KeySlot& s : input::KeyboardSlots(*c.asset()))
            if (s.action == action && s.defaultKey == key) return s;
        ADD_FAILURE() << "no slot " << action << " " << key;
        return {};
    }
    float held(input::PlayerInputCollection& c, const char* action, const char* key) {
        keyboard.queueKey(key, true);
        system.update();
        const float value = c.FindAction(action)->readFloat();
        keyboard.queueKey(key, false);
        system.update();
        return value;
    }

    std::filesystem::path folder;
    engine::LogCapture log;
    engine::input::InputSystem system;
    engine::input::Keyboard& keyboard = system.addKeyboard();
};

TEST_F(KeyRebinding, TheNewKeyDrivesTheActionAtOnceAndAfterARestart) {
    input::P1Input live;
    live.Enable();
    ASSERT_FLOAT_EQ(held(live, "Acceleration", "w"), 1.0f);
    const auto outcome = input::Rebind(*live.asset(), slot(live, "Acceleration", "w"), "i");
    EXPECT_EQ(outcome.result, RebindResult::Done);
    EXPECT_FLOAT_EQ(held(live, "Acceleration", "i"), 1.0f) << "applied at once to the driver's collection";
    EXPECT_FLOAT_EQ(held(live, "Acceleration", "w"), 0.0f);
    EXPECT_FLOAT_EQ(held(live, "Acceleration", "upArrow"), 1.0f) << "the action's other key stays";

    // A restart: the preferences read again from the file, the collections built again.
    engine::setPreferencesFolder(folder);
    EXPECT_EQ(engine::preferences().getInt("Key.P1Input.Acceleration.w"), engine::input::scancodeOfKeyName("i"));
    input::P1Input fresh;
    fresh.Enable();
    EXPECT_FLOAT_EQ(held(fresh, "Acceleration", "i"), 1.0f);
    EXPECT_FLOAT_EQ(held(fresh, "Acceleration", "w"), 0.0f);
    input::P2Input second;
    second.Enable();
    EXPECT_FLOAT_EQ(held(second, "Acceleration", "numpad8"), 1.0f) << "the other player's keys are their own";

    // Back to the document's key: the stored change goes.
    EXPECT_EQ(input::Rebind(*fresh.asset(), slot(fresh, "Acceleration", "w"), "w").result, RebindResult::Done);
    EXPECT_FALSE(engine::preferences().hasKey("Key.P1Input.Acceleration.w"));
    EXPECT_FLOAT_EQ(held(fresh, "Acceleration", "w"), 1.0f);
}

TEST_F(KeyRebinding, ASteeringSideTakesItsNewKeyInsideTheComposite) {
    input::P2Input p2;
    p2.Enable();
    ASSERT_EQ(input::Rebind(*p2.asset(), slot(p2, "Steer", "numpad4"), "j").result, RebindResult::Done);
    EXPECT_FLOAT_EQ(held(p2, "Steer", "j"), -1.0f);
    EXPECT_FLOAT_EQ(held(p2, "Steer", "numpad6"), 1.0f);
    EXPECT_FLOAT_EQ(held(p2, "Steer", "numpad4"), 0.0f);
}

TEST_F(KeyRebinding, AKeyThatWouldLeaveAnActionUnboundIsRefusedAndNothingChanges) {
    input::P1Input p1;
    input::P2Input p2;
    p1.Enable();
    struct Case {
        input::PlayerInputCollection* collection;
        const char* action;
        const char* key;
        const char* newKey;
        RebindResult result;
        const char* blocked;
    } cases[] = {
        // L is the only key of the lights: taking it would leave them without one.
        {&p1, "Boost", "f", "l", RebindResult::WouldLeaveUnbound, "Lights"},
        // Numpad 8 is P2's only throttle key.
        {&p2, "Boost", "numpad3", "numpad8", RebindResult::WouldLeaveUnbound, "Acceleration"},
        // D is the only key of steering right on the letters, but the right arrow steers right too.
        {&p1, "Boost", "f", "d", RebindResult::Done, ""},
        {&p1, "Boost", "f", "escape", RebindResult::Reserved, ""},
        {&p1, "Boost", "f", "notAKey", RebindResult::UnknownKey, ""},
        {&p1, "Lights", "l", "l", RebindResult::Unchanged, ""},
    };
    for (const Case& c : cases) {
        const auto outcome = input::Rebind(*c.collection->asset(), slot(*c.collection, c.action, c.key), c.newKey);
        EXPECT_EQ(outcome.result, c.result) << c.action << " " << c.newKey;
        EXPECT_EQ(outcome.blockedAction, c.blocked) << c.action << " " << c.newKey;
    }
    EXPECT_FLOAT_EQ(held(p1, "Lights", "l"), 1.0f) << "the refused change left L with the lights";
    EXPECT_FLOAT_EQ(held(p1, "Boost", "d"), 1.0f) << "the accepted one moved D to the boost";
    EXPECT_FLOAT_EQ(held(p1, "Steer", "d"), 0.0f) << "and off the steering";
    EXPECT_FLOAT_EQ(held(p1, "Steer", "rightArrow"), 1.0f);
    EXPECT_EQ(input::CurrentKey("P1Input", slot(p1, "Steer", "d")), "");

    // With D gone from steering, the right arrow is now the only key of that side.
    const auto outcome = input::Rebind(*p1.asset(), slot(p1, "Boost", "f"), "rightArrow");
    EXPECT_EQ(outcome.result, RebindResult::WouldLeaveUnbound);
    EXPECT_EQ(outcome.blockedAction, "Steer");
}

TEST_F(KeyRebinding, PlayersSharingTheKeyboardNeverShareAKey) {
    input::P1Input p1;
    input::P2Input p2;
    p1.Enable();
    p2.Enable();
    // Numpad 8 is the second player's only throttle key: the first may not take it.
    auto outcome = input::Rebind(*p1.asset(), slot(p1, "Boost", "f"), "numpad8", p2.asset());
    EXPECT_EQ(outcome.result, RebindResult::WouldLeaveUnbound);
    EXPECT_EQ(outcome.blockedAction, "Acceleration");
    EXPECT_EQ(outcome.blockedDocument, "P2Input");
    // The up arrow is one of the first player's two throttle keys: the second may take it.
    outcome = input::Rebind(*p2.asset(), slot(p2, "Boost", "numpad3"), "upArrow", p1.asset());
    ASSERT_EQ(outcome.result, RebindResult::Done);
    EXPECT_FLOAT_EQ(held(p2, "Boost", "upArrow"), 1.0f);
    EXPECT_FLOAT_EQ(held(p1, "Acceleration", "upArrow"), 0.0f) << "it left the first player";
    EXPECT_FLOAT_EQ(held(p1, "Acceleration", "w"), 1.0f);
}

TEST_F(KeyRebinding, KeysReadAsAPlayerWritesThem) {
    struct Case {
        const char* key;
        const char* shown;
    } cases[] = {{"a", "A"}, {"leftShift", "Left Shift"}, {"numpad8", "Numpad 8"}, {"upArrow", "Up Arrow"}, {"digit1", "1"}};
    for (const Case& c : cases) EXPECT_EQ(input::KeyDisplayName(c.key), c.shown);
}

}  // namespace
