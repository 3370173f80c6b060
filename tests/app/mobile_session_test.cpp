// --mobile: a run plays as on a phone (the mobile rig, a touch screen and an
// accelerometer in place of the mouse) and leaves the platform as it found it;
// in a window the mouse stands in for one finger, seen alike by the touch
// screen and by the widgets.

#include <gtest/gtest.h>

#include "app/command_line.h"
#include "app/desktop_tilt.h"
#include "app/headless_runner.h"
#include "app/mouse_as_touch.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/input/accelerometer.h"
#include "engine/input/input_system.h"
#include "engine/input/keyboard.h"
#include "engine/input/touchscreen.h"
#include "engine/platform/platform.h"
#include "engine/ui/pointer_input.h"
#include "input/mobile_ui.h"

namespace {

TEST(MobileSession, TheOptionRunsAsOnAPhoneAndPutsThePlatformBack) {
    const auto parsed = app::parseCommandLine({"--headless", "--mobile", "--scene", "proving_ground", "--seconds", "0.2"});
    ASSERT_TRUE(parsed.error.empty()) << parsed.error;
    ASSERT_TRUE(parsed.options.mobile);
    engine::LogCapture log;
    // The desktop state is set explicitly, so that the last check compares against a known start
    // whatever ran before in this process.
    engine::platform::setForceMobile(false);
    // The flags begin at the opposite of what is expected, mouse included, so a run in which the
    // observer was not called would fail.
    bool phone = false, controls = false, touch = false, mouse = true;
    const app::StepObserver observe = [&](engine::Runtime& runtime) {
        phone = engine::platform::isMobilePlatform();
        const auto ui = runtime.scene().findComponents<input::MobileUI>();
        controls = !ui.empty() && ui.front()->object().activeInHierarchy();
        engine::input::InputSystem* system = engine::input::InputSystem::current();
        touch = system && system->touchscreen() && system->accelerometer();
        mouse = system && system->mouse();
    };
    std::string error;
    ASSERT_EQ(app::runHeadless(parsed.options, nullptr, &error, observe), 0) << error;
    EXPECT_TRUE(phone);
    EXPECT_TRUE(controls) << "the mobile rig's controls are on";
    EXPECT_TRUE(touch);
    EXPECT_FALSE(mouse);
    EXPECT_FALSE(engine::platform::isMobilePlatform()) << "a desktop again after the run";
}

TEST(MobileSession, TheMouseIsOneFingerForTheTouchScreenAndTheWidgets) {
    engine::input::InputSystem system;
    engine::input::Touchscreen& screen = system.addTouchscreen();
    engine::PointerInput pointer;
    app::MouseAsTouch mouse(screen, pointer);
    mouse.move({10, 10});  // no finger down: nothing happens
    EXPECT_FALSE(pointer.hasEvents());
    mouse.press({100, 200});
    // The move comes before the update, so press and move fall into one frame; the finger must
    // then be reported at the later place, (120, 210).
    mouse.move({120, 210});
    system.update();
    ASSERT_EQ(screen.touchCount(), 1);
    const engine::input::TouchControl* finger = screen.findTouch(app::MouseAsTouch::kFingerId);
    ASSERT_NE(finger, nullptr);
    EXPECT_EQ(finger->position(), glm::vec2(120, 210));
    EXPECT_TRUE(pointer.isDown(app::MouseAsTouch::kFingerId)) << "the widgets see the same finger id";
    mouse.release({130, 215});
    system.update();
    EXPECT_EQ(screen.touchCount(), 0);
    EXPECT_FALSE(pointer.isDown(app::MouseAsTouch::kFingerId));
    const auto events = pointer.takeEvents();
    ASSERT_FALSE(events.empty());
    // A mouse would go on hovering where its button was let go, but a finger is gone, so the last
    // event has to end the hover as well as the press.
    EXPECT_EQ(events.back().kind, engine::RawPointerEvent::Kind::Leave) << "a lifted finger hovers over nothing";
}

TEST(MobileSession, TheBracketKeysTiltAPhoneThatIsADesktop) {
    engine::input::InputSystem system;
    engine::input::Keyboard& keyboard = system.addKeyboard();
    engine::input::Accelerometer& sensor = system.addAccelerometer();
    sensor.setEnabled(true);
    app::DesktopTilt tilt(keyboard, sensor);
    // The tilt changes by 90 degrees per second and stops at 60. From 0, half a second gives 45;
    // the next half would give 90 but is held at 60; letting go brings it back by 45 to 15; the
    // left key takes it to 15 - 45 = -30. The last second is longer than the return needs, so it
    // also shows that the tilt stops at 0 and does not swing past it.
    struct Step {
        const char* key;  // held for the step, or nullptr
        float seconds, degrees;
    } steps[] = {{"rightBracket", 0.5f, 45}, {"rightBracket", 0.5f, 60}, {nullptr, 0.5f, 15}, {"leftBracket", 0.5f, -30},
                 {nullptr, 1.0f, 0}};
    for (const Step& s : steps) {
        // Both keys are queued in each step, the one not held as released, since a key stays down
        // until told otherwise. The test on s.key comes first because a std::string must not be
        // built from a null pointer.
        for (const char* k : {"leftBracket", "rightBracket"}) keyboard.queueKey(k, s.key && std::string(s.key) == k);
        system.update();
        for (int i = 0; i < 10; ++i) tilt.update(s.seconds / 10.0f);
        // The tilt feeds the sensor through the input system, so a second update is needed before
        // the reading below shows the new value.
        system.update();
        EXPECT_NEAR(tilt.degrees(), s.degrees, 1e-3f) << s.key;
        // The reading is linear in the angle, degrees / 90, and not the sine a real sensor would
        // give: 45 degrees reads 0.5 and not 0.707.
        EXPECT_NEAR(sensor.acceleration().x * 90.0f, s.degrees, 1e-3f) << "what the tilt control reads";
    }
}

}  // namespace
