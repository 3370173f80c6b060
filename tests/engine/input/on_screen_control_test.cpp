// On-screen widgets own a control of a shared virtual device.

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/input/on_screen_control.h"
#include "input_fixture.h"

using namespace engine;
using namespace engine::input;
using input_test::singleAction;

namespace {

// Brings widgets to life in a scene and checks that a value sent to a widget reaches the control
// named by its path and, after update(), the actions bound to it. widget() sets the path before
// the object comes alive, so the widget can take its control at that moment. control() is null
// while the widget holds none. Widgets with gamepad paths share one virtual pad, which disconnects
// once the last of them lets go.
class TestWidget : public OnScreenControl {
    SANDBOX_COMPONENT(TestWidget)
};

class InputOnScreen : public input_test::InputWorld {
protected:
    TestWidget* widget(const std::string& path) {
        SceneObject* o = runtime.scene().createStaged("Widget " + path);
        auto* w = o->addComponent<TestWidget>();
        w->setControlPathInternal(path);
        runtime.scene().bringToLife({o});
        return w;
    }
    // It is not attached to the input system, so input advances only when a test calls update().
    // It is destroyed before the system, and the widgets in its scene go with it.
    Runtime runtime;
};

TEST_F(InputOnScreen, ButtonAtAGamepadPathDrivesActionsBoundToIt) {
    system.disconnect(pad1);
    system.disconnect(pad2);  // a phone: no hardware pad
    InputAction& a = action(load(singleAction("button", "button", R"J([{"path": "<Gamepad>/buttonSouth"}])J")));
    TestWidget* button = widget("<Gamepad>/buttonSouth");
    ASSERT_NE(button->control(), nullptr);
    EXPECT_TRUE(button->control()->device().isVirtual());
    button->sendValueToControl(1.0f);
    update();
    EXPECT_TRUE(a.isPressed());
    button->sendValueToControl(0.0f);
    update();
    EXPECT_EQ(a.phase(), ActionPhase::Waiting);
}

TEST_F(InputOnScreen, WidgetsShareOneDeviceAndSkipHardwareDeadZones) {
    InputAction& steer = action(load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J")));
    TestWidget* wheel = widget("<Gamepad>/leftStick/x");
    TestWidget* throttle = widget("<Gamepad>/rightTrigger");
    // Compares addresses: two widgets with different controls must hold the very same device
    // object.
    EXPECT_EQ(&wheel->control()->device(), &throttle->control()->device());
    wheel->sendValueToControl(0.1f);  // a hardware stick would read 0 here
    update();
    EXPECT_FLOAT_EQ(steer.readFloat(), 0.1f);
}

TEST_F(InputOnScreen, DisablingSendsRestAndTheLastHolderLetsTheDeviceGo) {
    InputAction& steer = action(load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/leftStick/x"}])J")));
    TestWidget* wheel = widget("<Gamepad>/leftStick/x");
    TestWidget* other = widget("<Gamepad>/buttonNorth");
    // Kept as a reference because wheel->control() turns null once the wheel is disabled. The
    // device object outlives its disconnection, which the checks at the end rely on.
    InputDevice& device = wheel->control()->device();
    wheel->sendValueToControl(-1.0f);
    update();
    EXPECT_EQ(steer.readFloat(), -1.0f);
    // The pad stays connected for the other widget, so nothing but the rest value sent here can
    // bring the steering from -1 back to 0.
    wheel->setEnabled(false);
    update();
    EXPECT_EQ(steer.readFloat(), 0.0f);  // the other widget keeps the device, at rest for the wheel
    EXPECT_TRUE(device.connected());
    EXPECT_EQ(wheel->control(), nullptr);
    wheel->sendValueToControl(1.0f);  // ignored while disabled
    other->setEnabled(false);
    update();
    EXPECT_FALSE(device.connected());
    EXPECT_EQ(steer.readFloat(), 0.0f);
    wheel->setEnabled(true);  // comes back as the same device
    EXPECT_EQ(&wheel->control()->device(), &device);
}

TEST_F(InputOnScreen, BadPathIsLoggedAndTheWidgetStaysInert) {
    TestWidget* w = widget("<Gamepad>/turboButton");
    EXPECT_EQ(w->control(), nullptr);
    // The message starts with the scene object's name, which widget() builds from the path, so the
    // log tells which widget is at fault.
    EXPECT_TRUE(log.contains(LogLevel::Error, "[Widget <Gamepad>/turboButton] on-screen control: <Gamepad> has no control"));
    w->sendValueToControl(1.0f);
    EXPECT_EQ(system.queuedEvents(), 0u);
}

TEST_F(InputOnScreen, ChangingThePathWhileEnabledMovesTheWidget) {
    // Bound to the key the widget moves to, not to the button it starts on, so a reading of 1
    // proves that the switch took place.
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"path": "<Keyboard>/space"}])J")));
    TestWidget* w = widget("<Gamepad>/buttonSouth");
    w->setControlPathInternal("<Keyboard>/space");
    ASSERT_NE(w->control(), nullptr);
    EXPECT_EQ(w->control()->device().layoutName(), "Keyboard");
    w->sendValueToControl(1.0f);
    update();
    EXPECT_EQ(a.readFloat(), 1.0f);
}

TEST_F(InputOnScreen, APathSetWhileEnabledAfterABadOneTakesEffect) {
    InputAction& a = action(load(singleAction("value", "axis", R"J([{"path": "<Gamepad>/rightTrigger"}])J")));
    TestWidget* w = widget("");  // a widget made in code, its path given once it is alive
    ASSERT_EQ(w->control(), nullptr);
    w->setControlPathInternal("<Gamepad>/rightTrigger");
    ASSERT_NE(w->control(), nullptr);
    w->sendValueToControl(1.0f);
    update();
    EXPECT_EQ(a.readFloat(), 1.0f);
    w->setEnabled(false);
    // A new path must not make a disabled widget take a control; that waits until it is enabled.
    w->setControlPathInternal("<Gamepad>/leftTrigger");
    EXPECT_EQ(w->control(), nullptr) << "a disabled widget holds nothing";
}

}  // namespace
