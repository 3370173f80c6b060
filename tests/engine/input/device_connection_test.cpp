// Pads coming and going while the game runs.

#include <gtest/gtest.h>

#include "input_fixture.h"

using namespace engine::input;
using input_test::PhaseJournal;
using input_test::singleAction;
using Strings = std::vector<std::string>;

namespace {

// Queues values on the fixture's pads and mouse, runs update(), and checks what actions, devices
// and the log report when a pad leaves, returns or joins late. Each check of an applied value
// comes after an update(), because queueing alone only fills the system's event queue. The later
// tests turn to that queue: which requests it refuses, where it stops growing, and what non-finite
// values become.
class InputConnections : public input_test::InputWorld {};

TEST_F(InputConnections, DisconnectingAPadInUseCancelsItsActionsAndReadsZero) {
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/rightTrigger"}])J")));
    PhaseJournal j(a);
    pad1.queueValue("rightTrigger", 1.0f);
    update();
    // Throws away the phases caused by the press, so the next take() holds only what the
    // disconnect reports.
    j.take();
    system.disconnect(pad1);
    pad1.queueValue("rightTrigger", 1.0f);  // late events of a gone pad are dropped
    update();
    EXPECT_EQ(j.take(), Strings{"cancelled 0"});
    EXPECT_EQ(a.readFloat(), 0.0f);
    EXPECT_FALSE(pad1.connected());
    EXPECT_EQ(pad1.rightTrigger(), 0.0f);
    EXPECT_EQ(system.gamepads(), (std::vector<Gamepad*>{&pad2}));
}

TEST_F(InputConnections, APadThatComesBackIsTheSameDeviceWithItsPairing) {
    InputUser& user = system.pairWithDevice(pad1);
    ActionCollection& c = load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/rightTrigger"}])J"));
    user.associateActions(&c);
    std::vector<std::pair<int, DeviceChange>> changes;
    auto sub = system.deviceChanged.subscribe([&](InputDevice& d, DeviceChange ch) { changes.emplace_back(d.id(), ch); });
    system.disconnect(pad1);
    update();
    // "pad-1" is the key the fixture gave pad1, and it leads back to the same object, so pad1 and
    // the user's pairing stay valid. The new display name replaces the old one.
    Gamepad& back = system.addGamepad("Pad One (wireless)", "pad-1");
    EXPECT_EQ(&back, &pad1);
    EXPECT_EQ(back.displayName(), "Pad One (wireless)");
    back.queueValue("rightTrigger", 1.0f);
    update();
    EXPECT_EQ(action(c).readFloat(), 1.0f);
    EXPECT_EQ(changes, (std::vector<std::pair<int, DeviceChange>>{{pad1.id(), DeviceChange::Disconnected},
                                                                  {pad1.id(), DeviceChange::Reconnected}}));
}

TEST_F(InputConnections, APadConnectedWhileRunningIsPickedUpByUnrestrictedCollections) {
    InputAction& a = action(load(singleAction("button", "button", R"J([{"path": "<Gamepad>/buttonSouth"}])J")));
    Gamepad& late = system.addGamepad("Late Pad");
    EXPECT_NE(&late, &pad1);
    late.queueValue("buttonSouth", 1.0f);
    update();
    EXPECT_TRUE(a.isPressed());
}

TEST_F(InputConnections, QueueingForADeviceKindThatIsAbsentIsReportedNotApplied) {
    system.disconnect(pad1);
    system.disconnect(pad2);
    EXPECT_FALSE(system.queue("<Gamepad>/buttonSouth", 1.0f));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no <Gamepad> connected"));
    // The control name is checked even with no pad connected, so a misspelt name gets its own
    // warning.
    EXPECT_FALSE(system.queue("<Gamepad>/noSuchButton", 1.0f));
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "no control \"noSuchButton\""));
    EXPECT_EQ(system.queuedEvents(), 0u);
}

TEST_F(InputConnections, AQueueThatIsNeverUpdatedStopsGrowing) {
    // The ten moves beyond the limit are dropped and share a single warning, so the delta equals
    // the limit exactly.
    for (std::size_t i = 0; i < InputSystem::kMaxQueuedEvents + 10; ++i) mouse.queueMoveBy({1, 0});
    EXPECT_EQ(system.queuedEvents(), InputSystem::kMaxQueuedEvents);
    EXPECT_EQ(log.count(engine::LogLevel::Warning), 1u);
    update();
    EXPECT_EQ(mouse.delta(), glm::vec2(static_cast<float>(InputSystem::kMaxQueuedEvents), 0));
    EXPECT_EQ(system.queuedEvents(), 0u);
}

TEST_F(InputConnections, NonFiniteFeedsReadAsRest) {
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J")));
    pad1.queueValue("leftStick/x", std::numeric_limits<float>::quiet_NaN());
    // Both pads feed the same action, one with NaN and one with infinity, so either value getting
    // through would show in the reading or the phase.
    pad2.queueValue("leftStick/x", std::numeric_limits<float>::infinity());
    update();
    EXPECT_EQ(a.readFloat(), 0.0f);
    EXPECT_EQ(a.phase(), ActionPhase::Waiting);
}

}  // namespace
