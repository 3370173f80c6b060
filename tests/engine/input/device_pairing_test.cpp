// Users with paired devices restrict what their collections see.

#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace engine::input;
using input_test::PhaseJournal;
using input_test::singleAction;

namespace {

// Pairs users with devices and checks which devices' values reach the collections associated with
// those users. throttleFor() loads an action bound to two keys and the gamepad trigger and
// associates it with a user, so a reading of 0 while one of these is held shows that the pairing
// kept it out. Pairings change between updates and show in the reading after the next one. The
// last two tests use no users: they narrow a collection by scheme, mask and device list, and check
// scheme requirements against lists of devices.
const char* kThrottle = R"J([{"path": "<Keyboard>/w"}, {"path": "<Keyboard>/numpad8"}, {"path": "<Gamepad>/rightTrigger"}])J";

class InputPairing : public input_test::InputWorld {
protected:
    ActionCollection& throttleFor(InputUser& user) {
        ActionCollection& c = load(singleAction("value", "axis", kThrottle));
        user.associateActions(&c);
        return c;
    }
};

TEST_F(InputPairing, UserPairedWithTheKeyboardOnlyDoesNotSeeAGamepad) {
    InputUser& user = system.pairWithDevice(keyboard);
    InputAction& a = action(throttleFor(user));
    pad1.queueValue("rightTrigger", 1.0f);
    update();
    EXPECT_EQ(a.phase(), ActionPhase::Waiting);
    keyboard.queueKey("w", true);
    update();
    EXPECT_EQ(a.readFloat(), 1.0f);
}

TEST_F(InputPairing, TwoUsersWithTwoPadsEachSeeOnlyTheirOwn) {
    InputUser& first = system.pairWithDevice(pad1);
    InputUser& second = system.pairWithDevice(pad2);
    InputAction& a1 = action(throttleFor(first));
    InputAction& a2 = action(throttleFor(second));
    struct Case {
        Gamepad* pad;
        float expect1, expect2;
    };
    for (const Case& c : {Case{&pad1, 1.0f, 0.0f}, Case{&pad2, 0.0f, 1.0f}}) {
        // Both triggers go to 0 before one is pressed, or the second round would still carry
        // pad1's 1 from the first. The later event wins within an update: in round one pad1 gets
        // 0, then 1, and reads 1.
        pad1.queueValue("rightTrigger", 0.0f);
        pad2.queueValue("rightTrigger", 0.0f);
        c.pad->queueValue("rightTrigger", 1.0f);
        update();
        EXPECT_EQ(a1.readFloat(), c.expect1) << c.pad->displayName();
        EXPECT_EQ(a2.readFloat(), c.expect2) << c.pad->displayName();
    }
}

TEST_F(InputPairing, UsersSharingAKeyboardAreToldApartByTheirBindings) {
    InputUser& first = system.pairWithDevice(keyboard);
    InputUser& second = system.pairWithDevice(keyboard);
    // Both users hold the same keyboard, so pairing cannot separate them. Each collection is bound
    // to a single, different key, and w therefore gives 1 in c1 and 0 in c2.
    ActionCollection& c1 = load(singleAction("value", "axis", R"J([{"path": "<Keyboard>/w"}])J"));
    ActionCollection& c2 = load(singleAction("value", "axis", R"J([{"path": "<Keyboard>/numpad8"}])J"));
    first.associateActions(&c1);
    second.associateActions(&c2);
    keyboard.queueKey("w", true);
    update();
    EXPECT_EQ(action(c1).readFloat(), 1.0f);
    EXPECT_EQ(action(c2).readFloat(), 0.0f);
    keyboard.queueKey("numpad8", true);
    update();
    EXPECT_EQ(action(c2).readFloat(), 1.0f);
}

TEST_F(InputPairing, PairingAfterTheFactTakesEffectAtTheNextUpdate) {
    InputUser& user = system.pairWithDevice(keyboard);
    InputAction& a = action(throttleFor(user));
    pad1.queueValue("rightTrigger", 1.0f);
    update();
    EXPECT_EQ(a.readFloat(), 0.0f);
    // Naming the user adds the pad to that user's devices. No new event is queued, so the change
    // from 0 to 1 comes from the pairing alone.
    system.pairWithDevice(pad1, &user);
    update();  // the trigger is still held: the action now sees it
    EXPECT_EQ(a.readFloat(), 1.0f);
    // The trigger is never released; losing the pairing is enough to bring the value back to 0.
    user.unpair(pad1);
    update();
    EXPECT_EQ(a.readFloat(), 0.0f);
}

TEST_F(InputPairing, RemovedUserLeavesItsCollectionBlindRatherThanOpenToEveryone) {
    InputUser& user = system.pairWithDevice(pad1);
    ActionCollection& c = throttleFor(user);
    system.removeUser(user);
    // These two together mark a collection whose user was removed: the association stays while the
    // user is null. A collection that never had a user is open to devices in general, so the two
    // states must not be confused.
    EXPECT_TRUE(c.hasUserAssociation());
    EXPECT_EQ(c.user(), nullptr);
    pad2.queueValue("rightTrigger", 1.0f);
    keyboard.queueKey("w", true);
    update();
    EXPECT_EQ(action(c).readFloat(), 0.0f);
    EXPECT_TRUE(system.users().empty());
}

TEST_F(InputPairing, AssociatingACollectionWithAnotherUserTakesItFromTheFirst) {
    InputUser& first = system.pairWithDevice(pad1);
    InputUser& second = system.pairWithDevice(pad2);
    ActionCollection& c = throttleFor(first);
    second.associateActions(&c);
    // A collection has one user at a time, so the move updates both ends: the first user lets go
    // of it and the collection points at the second.
    EXPECT_EQ(first.actions(), nullptr);
    EXPECT_EQ(c.user(), &second);
}

TEST_F(InputPairing, DeviceListAndBindingMaskNarrowACollectionWithoutUsers) {
    ActionCollection& c = load(R"J({"maps": [{"name": "M", "actions": [{"name": "A", "bindings": [
        {"path": "<Keyboard>/w", "groups": "Keyboard"},
        {"path": "<Gamepad>/rightTrigger", "groups": ["Gamepad"]}]}]}],
        "controlSchemes": [{"name": "Gamepad", "bindingGroup": "Gamepad", "devices": [{"path": "<Gamepad>"}]},
                           {"name": "Keyboard", "devices": [{"path": "<Keyboard>"}, {"path": "<Mouse>"}]}]})J");
    InputAction& a = action(c);
    keyboard.queueKey("w", true);
    update();
    EXPECT_EQ(a.readFloat(), 1.0f);
    ASSERT_TRUE(c.useControlScheme("gamepad"));  // names are case-insensitive
    // The w key is still down. The scheme leaves only the bindings of its group, and no trigger is
    // pressed, so the action falls from 1 to 0.
    update();
    EXPECT_EQ(a.readFloat(), 0.0f);
    // Without the mask the w binding counts again, so from here the device list alone must keep
    // out both the held key and pad1's trigger.
    c.setBindingMask(std::nullopt);
    c.setDevices(std::vector<InputDevice*>{&pad2});
    pad1.queueValue("rightTrigger", 1.0f);
    update();
    EXPECT_EQ(a.readFloat(), 0.0f);
    // Indices follow the order in the document from 0, and an unknown name gives -1.
    EXPECT_EQ(c.controlSchemeIndex("Keyboard"), 1);
    EXPECT_EQ(c.controlSchemeIndex("Touch"), -1);
}

TEST_F(InputPairing, ControlSchemeRequirementsAreCheckedAgainstDevices) {
    ActionCollection& c = load(R"J({"maps": [], "controlSchemes": [
        {"name": "Keyboard", "devices": [{"path": "<Keyboard>"}, {"path": "<Mouse>"}]},
        {"name": "TwoPads", "devices": [{"path": "<Gamepad>"}, {"path": "<Gamepad>"}, {"path": "<Touchscreen>", "optional": true}]}]})J");
    const auto& keyboardScheme = c.controlSchemes()[0];
    const auto& twoPads = c.controlSchemes()[1];
    std::vector<InputDevice*> keyboardOnly{&keyboard};
    std::vector<InputDevice*> desk{&keyboard, &mouse};
    std::vector<InputDevice*> onePad{&pad1, &pad1};  // the same pad cannot fill two places
    std::vector<InputDevice*> pads{&pad1, &pad2};
    EXPECT_FALSE(keyboardScheme.isSatisfiedBy(keyboardOnly));
    EXPECT_TRUE(keyboardScheme.isSatisfiedBy(desk));
    EXPECT_FALSE(twoPads.isSatisfiedBy(onePad));
    // Two different pads fill the two required places. The touchscreen is optional, so its absence
    // does not matter.
    EXPECT_TRUE(twoPads.isSatisfiedBy(pads));
}

}  // namespace
