// The phases actions report, in order, for value and button actions.

#include <gtest/gtest.h>

#include <functional>

#include "input_fixture.h"

using namespace engine::input;
using input_test::PhaseJournal;
using input_test::singleAction;
using Strings = std::vector<std::string>;

namespace {

// Both helpers load a document with a single action and leave it enabled, so the tests can queue
// input straight away. Tests that need a disabled start call load themselves and pass false.
class InputPhases : public input_test::InputWorld {
protected:
    InputAction& valueAction(const char* bindings) { return action(load(singleAction("value", "axis", bindings))); }
    InputAction& buttonAction(const char* bindings) { return action(load(singleAction("button", "button", bindings))); }
};

TEST_F(InputPhases, ValueActionStartsPerformsOnEveryChangeAndCancelsAtRest) {
    InputAction& a = valueAction(R"J([{"path": "<Gamepad>/rightTrigger"}])J");
    // The journal has to be attached before input is queued. take() returns what was recorded
    // since the last call and empties it, so each comparison covers only the updates in between.
    PhaseJournal j(a);
    struct Step {
        float trigger;
        Strings phases;
    };
    // Phases report the value after the dead zone, which maps raw travel as (raw - 0.125) / 0.8:
    // 0.525 becomes 0.5. The last step, 0.05, lies below 0.125 and equals the rest already
    // reported. The steps build on each other, since the trigger keeps its position from one to
    // the next.
    const Step steps[] = {
        {0.525f, {"started 0.5", "performed 0.5"}},
        {0.525f, {}},  // same value: nothing to report
        {1.0f, {"performed 1"}},
        {0.0f, {"cancelled 0"}},
        {0.05f, {}},  // inside the dead zone is rest
    };
    for (const Step& s : steps) {
        pad1.queueValue("rightTrigger", s.trigger);
        update();
        EXPECT_EQ(j.take(), s.phases) << "trigger " << s.trigger;
    }
    // A cancelled action goes back to Waiting, ready for the next start; Disabled is kept for
    // actions that are switched off.
    EXPECT_EQ(a.phase(), ActionPhase::Waiting);
    EXPECT_EQ(a.readFloat(), 0.0f);
}

TEST_F(InputPhases, ReleasingTheTriggerCancelsAndTheCallbackReadsZero) {
    InputAction& a = valueAction(R"J([{"path": "<Gamepad>/rightTrigger"}])J");
    // Starts at a value the trigger cannot give, so a callback that never ran is not mistaken for
    // one that read zero.
    float seen = -1.0f;
    auto sub = a.cancelled.subscribe([&](const ActionContext& c) { seen = c.readValue<float>(); });
    pad1.queueValue("rightTrigger", 1.0f);
    update();
    pad1.queueValue("rightTrigger", 0.0f);
    update();
    EXPECT_EQ(seen, 0.0f);
    EXPECT_EQ(a.readFloat(), 0.0f);
}

TEST_F(InputPhases, KeyPressOnAButtonGivesStartedAndPerformedInOneUpdate) {
    InputAction& a = buttonAction(R"J([{"path": "<Keyboard>/space"}])J");
    PhaseJournal j(a);
    keyboard.queueKey("space", true);
    update();
    // A key jumps from 0 to 1, passing both the starting point and the press point, so both phases
    // arrive in one update, started first.
    EXPECT_EQ(j.take(), (Strings{"started 1", "performed 1"}));
    EXPECT_TRUE(a.isPressed());
    EXPECT_TRUE(a.wasPerformedThisUpdate());
    update();  // held: nothing repeats
    EXPECT_EQ(j.take(), Strings{});
    // The key is still down here: wasPerformedThisUpdate() marks the update of the press and does
    // not last as long as the hold.
    EXPECT_FALSE(a.wasPerformedThisUpdate());
    keyboard.queueKey("space", false);
    update();
    EXPECT_EQ(j.take(), Strings{"cancelled 0"});
}

TEST_F(InputPhases, AnalogButtonStartsOnTouchAndPerformsAtThePressPoint) {
    InputAction& a = buttonAction(R"J([{"path": "<Gamepad>/leftTrigger"}])J");
    PhaseJournal j(a);
    struct Step {
        float travel;  // raw; the dead zone maps 0.285 -> 0.2, 0.605 -> 0.6, 0.325 -> 0.25
        Strings phases;
    };
    // Raw 0.45 becomes 0.40625, which is under the press point but not under the lower release
    // point, so the button stays pressed; the gap keeps a trembling finger from pressing
    // repeatedly. At 0.25 it is released, but the trigger is not at rest, so no cancel is sent.
    // That is why 0.7 can perform again without a new start.
    const Step steps[] = {
        {0.285f, {"started 0.2"}},
        {0.605f, {"performed 0.6"}},
        {0.45f, {}},              // below the press point but above the release point: still pressed
        {0.325f, {}},             // below the release point: re-armed, silently
        {0.7f, {"performed 0.71875"}},  // a second press without a release
        {0.0f, {"cancelled 0"}},
    };
    for (const Step& s : steps) {
        pad1.queueValue("leftTrigger", s.travel);
        update();
        EXPECT_EQ(j.take(), s.phases) << "travel " << s.travel;
    }
    EXPECT_EQ(a.phase(), ActionPhase::Waiting);
}

TEST_F(InputPhases, PressAndReleaseWithinOneFrameStillReportEveryPhase) {
    InputAction& a = buttonAction(R"J([{"path": "<Keyboard>/l"}])J");
    PhaseJournal j(a);
    // Both events are queued before a single update. If only the final state of the key were
    // looked at, it would read as never pressed; the events have to be worked through one after
    // the other.
    keyboard.queueKey("l", true);
    keyboard.queueKey("l", false);
    update();
    EXPECT_EQ(j.take(), (Strings{"started 1", "performed 1", "cancelled 0"}));
}

TEST_F(InputPhases, CallbackContextNamesTheControlAndItsDevice) {
    InputAction& a = valueAction(R"J([{"path": "<Gamepad>/rightTrigger"}])J");
    PhaseJournal j(a);
    // The binding names no particular pad. Using the second one shows that the context carries the
    // device that really moved and not just the first match.
    pad2.queueValue("rightTrigger", 1.0f);
    update();
    pad2.queueValue("rightTrigger", 0.0f);
    update();
    // One entry each for started, performed and cancelled.
    ASSERT_EQ(j.devices.size(), 3u);
    for (InputDevice* d : j.devices) EXPECT_EQ(d, &pad2);  // the cancel names the released control too
}

TEST_F(InputPhases, DisablingInProgressCancelsAtTheNextUpdateAndEnablingPicksTheValueUpAgain) {
    ActionCollection& c = load(singleAction("value", "axis", R"J([{"path": "<Keyboard>/w"}])J"));
    InputAction& a = action(c);
    PhaseJournal j(a);
    keyboard.queueKey("w", true);
    update();
    // Drops the start and the first performed, so that the next comparisons see only what
    // disabling causes.
    j.take();
    c.disable();
    EXPECT_EQ(a.readFloat(), 0.0f);  // the value is gone at once ...
    EXPECT_EQ(j.take(), Strings{});  // ... but callbacks wait for the input update
    update();
    EXPECT_EQ(j.take(), Strings{"cancelled 0"});
    // A further update shows that the cancel is owed once and not repeated while the action stays
    // disabled.
    update();
    EXPECT_EQ(j.take(), Strings{});
    c.enable();  // W is still held: a value action follows it again
    update();
    EXPECT_EQ(j.take(), (Strings{"started 1", "performed 1"}));
}

TEST_F(InputPhases, ButtonHeldWhenEnabledWaitsForAFreshPress) {
    // Loaded disabled, so the key can go down before the action listens. A button must not fire
    // from a press made earlier, for instance in a menu, whereas a value action follows a held
    // control at once.
    ActionCollection& c = load(singleAction("button", "button", R"J([{"path": "<Keyboard>/r"}])J"), false);
    InputAction& a = action(c);
    PhaseJournal j(a);
    keyboard.queueKey("r", true);
    update();
    c.enable();
    update();
    EXPECT_EQ(j.take(), Strings{});
    // The release has to be seen by an update of its own; it arms the button, and only the press
    // after it counts.
    keyboard.queueKey("r", false);
    update();
    keyboard.queueKey("r", true);
    update();
    EXPECT_EQ(j.take(), (Strings{"started 1", "performed 1"}));
}

TEST_F(InputPhases, DisabledCollectionReportsNothing) {
    ActionCollection& c = load(singleAction("button", "button", R"J([{"path": "<Keyboard>/r"}])J"), false);
    PhaseJournal j(action(c));
    keyboard.queueKey("r", true);
    update();
    EXPECT_EQ(j.take(), Strings{});
    EXPECT_EQ(action(c).phase(), ActionPhase::Disabled);
}

TEST_F(InputPhases, ListenerMayDestroyTheCollectionMidUpdate) {
    // Built directly with fromJson, because the test must own the collection to destroy it; load()
    // hands out only a reference.
    auto owned = ActionCollection::fromJson(
        singleAction("button", "button", R"J([{"path": "<Keyboard>/r"}])J"), "test.json", &system);
    ASSERT_NE(owned, nullptr);
    owned->enable();
    int calls = 0;
    auto sub = owned->findAction("A")->started.subscribe([&](const ActionContext&) {
        ++calls;
        // This destroys the action while its own started event is being sent. The key press would
        // normally go on to performed, so the update must notice that the action is gone before it
        // continues.
        owned.reset();  // performed must not be reported by a dead action
    });
    keyboard.queueKey("r", true);
    update();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(owned, nullptr);
    // An event for a key that the destroyed collection had bound must pass through without
    // reaching it.
    keyboard.queueKey("r", false);
    update();  // and the system carries on without it
}

TEST_F(InputPhases, ListenerDisablingItsCollectionStopsTheRestOfThatPress) {
    ActionCollection& c = load(singleAction("button", "button", R"J([{"path": "<Keyboard>/r"}])J"));
    InputAction& a = action(c);
    PhaseJournal j(a);
    auto sub = a.started.subscribe([&](const ActionContext&) { c.disable(); });
    keyboard.queueKey("r", true);
    update();
    // No performed after the disable; the start is still matched by a cancel, in the same update's last pass.
    EXPECT_EQ(j.take(), (Strings{"started 1", "cancelled 0"}));
    // Nothing is left over: the cancel was already sent in the update in which the listener
    // disabled the collection.
    update();
    EXPECT_EQ(j.take(), Strings{});
}

TEST_F(InputPhases, EventsQueuedFromCallbacksWaitForTheNextUpdate) {
    InputAction& a = buttonAction(R"J([{"path": "<Keyboard>/r"}])J");
    PhaseJournal j(a);
    // The release is queued while an update is running. Were it taken in that same update,
    // "cancelled 0" would already turn up in the first journal below.
    auto sub = a.performed.subscribe([&](const ActionContext&) { keyboard.queueKey("r", false); });
    keyboard.queueKey("r", true);
    update();
    EXPECT_EQ(j.take(), (Strings{"started 1", "performed 1"}));
    update();
    EXPECT_EQ(j.take(), Strings{"cancelled 0"});
}

// Quiet updates skip actions whose controls read as before; every change of what
// they read, or of the action itself, must still reach them without a new event.
TEST_F(InputPhases, HeldControlsAreSeenAgainAfterChangesWithoutAnEvent) {
    struct Case {
        const char* what;
        const char* type;
        const char* bindings;
        std::function<void()> hold;            // before the first update
        std::function<void(ActionCollection&)> change;  // between two updates, no event queued
        Strings phases;                        // reported by the update after the change
    } cases[] = {
        {"the press point lowered under a held trigger", "button", R"J([{"path": "<Gamepad>/rightTrigger"}])J",
         [this] { pad1.queueValue("rightTrigger", 0.4f); },
         [this](ActionCollection&) {
             // Raw 0.4 reads 0.34375, enough to start the button but not to press it. With the
             // press point at 0.3 the same position counts as pressed, so performed must come
             // although the trigger did not move.
             InputSettings s = system.settings();
             s.pressPoint = 0.3f;
             system.setSettings(s);
         },
         {"performed 0.34375"}},
        {"a binding moved onto a held key", "value", R"J([{"path": "<Keyboard>/a"}])J",
         [this] { keyboard.queueKey("w", true); },
         [](ActionCollection& c) { c.findAction("A")->applyBindingOverride(0, -1, parseControlPath("<Keyboard>/w")); },
         {"started 1", "performed 1"}},
        {"the collection disabled and enabled again over a held key", "value", R"J([{"path": "<Keyboard>/w"}])J",
         [this] { keyboard.queueKey("w", true); },
         [](ActionCollection& c) {
             // Both calls fall between two updates, so the action looks enabled both before and
             // after. The interrupted hold must still be closed by a cancel before the new start.
             c.disable();
             c.enable();
         },
         {"cancelled 0", "started 1", "performed 1"}},
    };
    // The cases share one world, so each has to put keys, trigger and settings back before the
    // next begins.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ActionCollection& collection = load(singleAction(c.type, c.type == std::string("button") ? "button" : "axis", c.bindings));
        PhaseJournal j(action(collection));
        c.hold();
        update();
        // The second update brings the action into the quiet state in which it may be skipped.
        // Without it the change could be noticed merely because the action was still being
        // evaluated.
        update();
        j.take();
        c.change(collection);
        update();
        EXPECT_EQ(j.take(), c.phases);
        update();
        EXPECT_EQ(j.take(), Strings{}) << "and then nothing more while nothing changes";
        // Disabling comes first so that this collection does not react to later cases. The update
        // at the end applies the queued releases, otherwise the next case would begin with
        // controls still held.
        collection.disable();
        system.setSettings(InputSettings{});
        keyboard.queueKey("w", false);
        pad1.queueValue("rightTrigger", 0.0f);
        update();
    }
}

TEST_F(InputPhases, ACallbackReEnablingItsCollectionIsEvaluatedAgainInTheSameUpdate) {
    ActionCollection& c = load(singleAction("value", "axis", R"J([{"path": "<Keyboard>/w"}])J"));
    InputAction& a = action(c);
    PhaseJournal j(a);
    // Re-enabling leads to another performed in the same update, which calls this listener again.
    // Without the flag it would restart the action over and over.
    bool once = true;
    auto sub = a.performed.subscribe([&](const ActionContext&) {
        if (!once) return;
        once = false;
        c.disable();
        c.enable();
    });
    keyboard.queueKey("w", true);
    update();
    // The first pair comes from the key press. Disabling inside performed owes the cancel, and
    // enabling over the held key starts the value action afresh, all before the update returns.
    EXPECT_EQ(j.take(), (Strings{"started 1", "performed 1", "cancelled 0", "started 1", "performed 1"}));
    update();
    EXPECT_EQ(j.take(), Strings{});
    EXPECT_EQ(a.readFloat(), 1.0f);
}

}  // namespace
