// The input state stamp: readers that skip polling on an equal stamp must see
// every change of what a control reads, and quiet frames must leave it alone.

#include <gtest/gtest.h>

#include <functional>

#include "input_fixture.h"

using namespace engine::input;

namespace {

class InputStateStamp : public input_test::InputWorld {};

TEST_F(InputStateStamp, ChangesWithEveryStateAControlReads) {
    struct Case {
        const char* what;
        std::function<void()> prepare;  // run before the stamp is taken
        std::function<void()> act;
        bool changes;
    } cases[] = {
        {"a key pressed", nullptr, [this] { keyboard.queueValue("w", 1.0f); update(); }, true},
        {"a held key released", [this] { keyboard.queueValue("w", 1.0f); update(); },
         [this] { keyboard.queueValue("w", 0.0f); update(); }, true},
        {"a pad's stick moved", nullptr, [this] { pad1.queueValue("leftStick/x", 0.7f); update(); }, true},
        {"the mouse's motion falling back to rest",
         [this] { mouse.queueMoveBy({3, 0}); update(); }, [this] { update(); }, true},
        {"a pad with a held button disconnected",
         [this] { pad1.queueValue("buttonSouth", 1.0f); update(); },
         [this] { system.disconnect(pad1); }, true},
        {"the press point moved",
         nullptr, [this] {
             InputSettings s = system.settings();
             s.pressPoint = 0.2f;
             system.setSettings(s);
         }, true},
        {"updates with nothing queued", [this] { keyboard.queueValue("w", 1.0f); update(); },
         [this] { update(); update(); }, false},
        {"a key written again with the value it has", [this] { keyboard.queueValue("w", 1.0f); update(); },
         [this] { keyboard.queueValue("w", 1.0f); update(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare) c.prepare();
        const std::uint64_t before = system.stateStamp();
        c.act();
        EXPECT_EQ(system.stateStamp() != before, c.changes);
        // Back to rest for the next case.
        system.setSettings(InputSettings{});
        if (!pad1.connected()) system.reconnect(pad1);
        keyboard.queueValue("w", 0.0f);
        pad1.queueValue("leftStick/x", 0.0f);
        pad1.queueValue("buttonSouth", 0.0f);
        update();
        update();
    }
}

}  // namespace
