// SDL events turned into device state.

#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include "engine/input/sdl_input_translator.h"
#include "engine/input/touchscreen.h"
#include "input_fixture.h"

using namespace engine::input;

namespace {

// Builds SDL events by hand, passes them to the translator's handle(), and reads the keyboard,
// mouse, touch and pad state after update(). SetUp() gives the translator a screen of 800 by 600,
// which it needs to turn SDL's downward y upward and to scale finger positions to pixels.
// Controller events find their pad by instance id. The last test lets SDL produce the events
// itself from a virtual joystick and is skipped where SDL cannot do that.
class InputSdl : public input_test::InputWorld {
protected:
    void SetUp() override { sdl.setScreenSize({800, 600}); }
    // Built after the fixture's input system and destroyed before it, since it works on that
    // system.
    SdlInputTranslator sdl{system};
};

SDL_Event key(Uint32 type, SDL_Scancode code, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    // Only the scancode, the physical key position, is filled in; the key symbol stays zero, so
    // the translation cannot depend on the keyboard language.
    e.key.keysym.scancode = code;
    e.key.repeat = repeat;
    return e;
}

TEST_F(InputSdl, PhysicalKeysBecomeNamedKeysAndRepeatsAreIgnored) {
    struct Case {
        SDL_Scancode code;
        const char* name;
    };
    for (const Case& c : {Case{SDL_SCANCODE_W, "w"}, Case{SDL_SCANCODE_KP_8, "numpad8"}, Case{SDL_SCANCODE_KP_PLUS, "numpadPlus"},
                          Case{SDL_SCANCODE_0, "digit0"}, Case{SDL_SCANCODE_LSHIFT, "leftShift"},
                          Case{SDL_SCANCODE_RIGHT, "rightArrow"}, Case{SDL_SCANCODE_F12, "f12"}}) {
        EXPECT_TRUE(sdl.handle(key(SDL_KEYDOWN, c.code)));
        update();
        EXPECT_TRUE(keyboard.isKeyPressed(c.name)) << c.name;
        sdl.handle(key(SDL_KEYUP, c.code));
        // Release and repeat arrive in the same update, with the repeat last, so applying it would
        // leave the key pressed.
        sdl.handle(key(SDL_KEYDOWN, c.code, 1));  // a repeat after the release must not press it again
        update();
        EXPECT_FALSE(keyboard.isKeyPressed(c.name)) << c.name;
    }
}

TEST_F(InputSdl, MousePositionsTurnToPixelsWithYUp) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = 3;
    e.motion.yrel = 4;
    sdl.handle(e);
    SDL_Event b{};
    b.type = SDL_MOUSEBUTTONDOWN;
    b.button.button = SDL_BUTTON_LEFT;
    sdl.handle(b);
    update();
    // On a screen 600 high, SDL's y of 50 becomes 600 - 50 = 550, and the downward motion of 4
    // becomes -4.
    EXPECT_EQ(mouse.position(), glm::vec2(100, 550));
    EXPECT_EQ(mouse.delta(), glm::vec2(3, -4));
    EXPECT_TRUE(mouse.leftButton().isPressed());
}

TEST_F(InputSdl, EventsSynthesisedFromTouchesDoNotMoveTheMouse) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    // This id marks a mouse event that SDL made from a touch. Without the check on it, the delta
    // would be 9 in x.
    e.motion.which = SDL_TOUCH_MOUSEID;
    e.motion.xrel = 9;
    sdl.handle(e);
    update();
    EXPECT_EQ(mouse.delta(), glm::vec2(0, 0));
}

TEST_F(InputSdl, FingersBecomeTouchesOnATouchscreenAddedOnFirstUse) {
    EXPECT_EQ(system.touchscreen(), nullptr);
    std::vector<SdlInputTranslator::Finger> reported;
    auto sub = sdl.fingers.subscribe([&](const SdlInputTranslator::Finger& f) { reported.push_back(f); });
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.tfinger.touchId = 1;
    // SDL's own finger id. The test does not expect it to be kept, only that the touch and the
    // reported fingers agree on one id.
    e.tfinger.fingerId = 77;
    e.tfinger.x = 0.25f;
    // Finger positions are fractions of the screen: x is 0.25 * 800 = 200, and y is 600 - 0.25 *
    // 600 = 450.
    e.tfinger.y = 0.25f;
    sdl.handle(e);
    e.type = SDL_FINGERMOTION;
    e.tfinger.x = 0.5f;
    sdl.handle(e);
    // Finger down and motion fall into one update, so the touch is already at x = 400 with a delta
    // of 200 from where it began.
    update();
    Touchscreen* screen = system.touchscreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_EQ(screen->touchCount(), 1);
    const TouchControl* t = screen->touchesInProgress()[0];
    EXPECT_EQ(t->position(), glm::vec2(400, 450));
    EXPECT_EQ(t->delta(), glm::vec2(200, 0));
    e.type = SDL_FINGERUP;
    sdl.handle(e);
    update();
    EXPECT_EQ(screen->touchCount(), 0);
    ASSERT_EQ(reported.size(), 3u);  // the widget layer hears of the same finger by the same id
    EXPECT_EQ(reported[0].phase, TouchPhase::Began);
    EXPECT_EQ(reported[2].phase, TouchPhase::Ended);
    // The touch is read again after the finger has lifted: it no longer counts as in progress but
    // still carries its id.
    for (const auto& f : reported) EXPECT_EQ(f.touchId, t->touchId());
    EXPECT_EQ(reported[0].position, glm::vec2(200, 450));
}

TEST_F(InputSdl, ControllerEventsOfAnUnknownPadAreHarmless) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = 1234;
    e.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
    e.caxis.value = 32767;
    // The result is true although no pad has this id: the event counts as handled and changes
    // nothing.
    EXPECT_TRUE(sdl.handle(e));
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = 1234;
    EXPECT_TRUE(sdl.handle(e));
    update();
    EXPECT_EQ(pad1.leftStick(), glm::vec2(0, 0));
}

TEST_F(InputSdl, ControllerAxesAndButtonsFollowTheMapping) {
    // Ties instance id 5 to pad2 with a null second argument, so the events below need no real
    // controller.
    sdl.adoptController(5, nullptr, pad2);
    struct Axis {
        Uint8 axis;
        Sint16 value;
        const char* control;
        float expected;  // raw, before dead zones
    };
    // Axis values are divided by 32767 and y is negated. For -32768 that would be slightly more
    // than 1, so it is limited to 1, while 16384 becomes about -0.5.
    for (const Axis& a : {Axis{SDL_CONTROLLER_AXIS_LEFTX, 32767, "leftStick/x", 1.0f},
                          Axis{SDL_CONTROLLER_AXIS_LEFTY, -32768, "leftStick/y", 1.0f},  // SDL's up is negative
                          Axis{SDL_CONTROLLER_AXIS_RIGHTY, 16384, "rightStick/y", -16384.0f / 32767.0f},
                          Axis{SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767, "rightTrigger", 1.0f}}) {
        SDL_Event e{};
        e.type = SDL_CONTROLLERAXISMOTION;
        e.caxis.which = 5;
        e.caxis.axis = a.axis;
        e.caxis.value = a.value;
        sdl.handle(e);
        update();
        EXPECT_FLOAT_EQ(pad2.findControl(a.control)->readRaw().asFloat(), a.expected) << a.control;
    }
    SDL_Event b{};
    b.type = SDL_CONTROLLERBUTTONDOWN;
    b.cbutton.which = 5;
    b.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    sdl.handle(b);
    update();
    EXPECT_TRUE(pad2.findControl("buttonEast")->isPressed());
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 5;
    sdl.handle(removed);
    // Removal takes effect inside handle(), before any update, and the id no longer leads to a
    // pad.
    EXPECT_FALSE(pad2.connected());
    EXPECT_EQ(sdl.gamepadFor(5), nullptr);
}

// A whole connect / use / disconnect round through SDL itself, with SDL's virtual joystick.
TEST_F(InputSdl, VirtualPadConnectsIsReadAndDisconnectsThroughSdl) {
    if (!sdl.initGameControllers()) GTEST_SKIP() << "no SDL game controller subsystem here";
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Test Virtual Pad";
    const int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) GTEST_SKIP() << "SDL cannot attach a virtual joystick: " << SDL_GetError();
    // The order matters: SDL first reads the joysticks and queues their events, then the loop
    // hands these to the translator, and only then does update() apply them.
    auto pump = [&] {
        SDL_GameControllerUpdate();
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PollEvent(&e)) sdl.handle(e);
        update();
    };
    pump();
    std::vector<Gamepad*> pads = system.gamepads();
    // The fixture's two pads plus the new one; the newest is last in the list, which is why back()
    // finds it.
    ASSERT_EQ(pads.size(), 3u) << "the virtual pad did not arrive";
    Gamepad* pad = pads.back();
    EXPECT_EQ(pad->displayName(), "Test Virtual Pad");
    SDL_Joystick* j = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index));
    // SDL finds a joystick by instance id only once it has been opened, so this also shows that
    // the translator opened the pad on arrival.
    ASSERT_NE(j, nullptr);
    SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
    pump();
    EXPECT_TRUE(pad->findControl("buttonSouth")->isPressed());
    EXPECT_FLOAT_EQ(pad->rightTrigger(), 1.0f);
    SDL_JoystickDetachVirtual(index);
    // Delivers the removal event, which leaves the two fixture pads.
    pump();
    EXPECT_FALSE(pad->connected());
    EXPECT_EQ(system.gamepads().size(), 2u);
}

}  // namespace
