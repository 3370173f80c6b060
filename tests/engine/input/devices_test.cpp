// Device state: key names, mouse motion, derived stick and d-pad controls, the accelerometer.

#include <gtest/gtest.h>

#include "engine/input/accelerometer.h"
#include "engine/input/standard_layouts.h"
#include "input_fixture.h"

using namespace engine::input;

namespace {

// Queues input on single devices and reads their state back after update(), without going through
// actions. Mouse delta and scroll are sums over one update, while the position lasts until it is
// changed. Sticks and d-pads are written through one part and read through another, which shows
// that the parts describe one shared state. The last test checks how the system's lookups treat a
// virtual pad beside a hardware one.
class InputDevices : public input_test::InputWorld {};

TEST_F(InputDevices, KeysAreFoundByTheirNamesAndAliases) {
    for (const char* name : {"w", "W", "space", "numpad8", "numpadPlus", "numpadMinus", "equals", "minus", "f12",
                             "digit1", "1", "leftShift", "upArrow"})
        EXPECT_NE(keyboard.key(name), nullptr) << name;
    EXPECT_EQ(keyboard.key("1"), keyboard.key("digit1"));
    EXPECT_EQ(keyboard.key("hyper"), nullptr);
    EXPECT_FALSE(keyboard.isKeyPressed("hyper"));
    // The list of key names and the layout must stay equally long; a key added to only one of them
    // fails here.
    EXPECT_EQ(keyboardKeyNames().size(), static_cast<std::size_t>(keyboardLayout().controls().size()));
}

TEST_F(InputDevices, MouseMotionAddsUpWithinAnUpdateAndRestsAfter) {
    mouse.queueMoveTo({100, 100});
    // Sets a known starting point, so the next delta counts from (100, 100).
    update();
    mouse.queueMoveTo({103, 96});
    // The move to (103, 96) contributes (3, -4) and this one (2, 2), giving a delta of (5, -2) and
    // a position of (105, 98).
    mouse.queueMoveBy({2, 2});
    mouse.queueScroll({0, 1});
    mouse.queueScroll({0, 1});
    update();
    EXPECT_EQ(mouse.position(), glm::vec2(105, 98));
    EXPECT_EQ(mouse.delta(), glm::vec2(5, -2));
    EXPECT_EQ(mouse.scroll(), glm::vec2(0, 2));
    update();
    EXPECT_EQ(mouse.position(), glm::vec2(105, 98));
    EXPECT_EQ(mouse.delta(), glm::vec2(0, 0));
    EXPECT_EQ(mouse.scroll(), glm::vec2(0, 0));
}

TEST_F(InputDevices, DerivedControlsStayConsistentWithTheirParents) {
    pad1.queueValue("leftStick/x", -1.0f);
    pad1.queueValue("leftStick/up", 1.0f);
    pad1.queueValue("dpad/x", 1.0f);
    update();
    EXPECT_EQ(pad1.leftStick(), glm::vec2(-0.70710677f, 0.70710677f));  // (-1, 1) limited to length 1
    EXPECT_GT(pad1.findControl("leftStick/left")->readFloat(), 0.7f);
    EXPECT_EQ(pad1.findControl("dpad")->readVector2(), glm::vec2(1, 0));
    EXPECT_TRUE(pad1.findControl("dpad/right")->isPressed());
    pad1.queueValue("leftStick/down", 0.0f);  // releasing "down" leaves "up" alone
    update();
    EXPECT_GT(pad1.findControl("leftStick/y")->readFloat(), 0.7f);
}

TEST_F(InputDevices, AccelerometerReadsOnlyWhileEnabled) {
    Accelerometer& acc = system.addAccelerometer();
    acc.queueAcceleration({0.5f, -1.0f, 0.0f});
    update();
    EXPECT_EQ(acc.acceleration(), glm::vec3(0.0f));
    acc.setEnabled(true);
    acc.queueAcceleration({0.5f, -1.0f, 0.0f});
    update();
    EXPECT_EQ(acc.acceleration(), glm::vec3(0.5f, -1.0f, 0.0f));
    acc.setEnabled(false);
    // Disabling clears the reading at once, with no update in between.
    EXPECT_EQ(acc.acceleration(), glm::vec3(0.0f));
    EXPECT_EQ(system.accelerometer(), &acc);
}

TEST_F(InputDevices, VirtualDevicesAreListedButNotTheDefaultOfTheirKind) {
    system.disconnect(pad1);
    InputDevice& onScreen = system.acquireVirtualDevice(gamepadLayout());
    // With pad1 gone, the two listed pads are pad2 and the virtual one, and the default stays with
    // the hardware pad.
    EXPECT_EQ(system.gamepad(), &pad2);
    EXPECT_EQ(system.gamepads().size(), 2u);
    EXPECT_EQ(system.devicesOfLayout("gamepad").size(), 2u);
    EXPECT_EQ(system.deviceById(onScreen.id()), &onScreen);
    EXPECT_EQ(system.deviceById(9999), nullptr);
}

}  // namespace
