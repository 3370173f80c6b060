// Platform mouse and touch events as the widget pointer sees them: pixels of
// the drawing surface, origin at the bottom left.

#include <gtest/gtest.h>

#include <SDL.h>

#include "engine/platform/window_pointer.h"
#include "engine/ui/pointer_input.h"

using namespace engine;

namespace {

// A window of 640 x 360 points drawn at 1280 x 720 pixels (a high-density display).
const glm::ivec2 kWindow{640, 360}, kDrawable{1280, 720};

// x and y are window points counted from the top left, as SDL reports them, not drawing pixels. A
// which of 0 stands for an ordinary mouse here; SDL_TOUCH_MOUSEID marks an event that SDL made
// from a touch.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    e.button.x = x;
    e.button.y = y;
    e.button.button = button;
    e.button.which = which;
    return e;
}

// Finger positions are fractions of the window from 0 to 1, with y growing downwards, so the
// drawable size alone turns them into pixels.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(UiWindowPointer, MouseComesInDrawingPixelsFromTheBottomLeft) {
    PointerInput input;
    SDL_Event move{};
    move.type = SDL_MOUSEMOTION;
    move.motion.x = 100;
    move.motion.y = 60;
    platform::feedPointer(input, move, kWindow, kDrawable);
    platform::feedPointer(input, mouseButton(SDL_MOUSEBUTTONDOWN, 100, 60, SDL_BUTTON_LEFT), kWindow, kDrawable);
    // No right press came before this release. It must still arrive as an event, and it must not
    // let go of the left button, which the last check finds held.
    platform::feedPointer(input, mouseButton(SDL_MOUSEBUTTONUP, 100, 60, SDL_BUTTON_RIGHT), kWindow, kDrawable);
    const auto events = input.takeEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].kind, RawPointerEvent::Kind::Move);
    // There are two pixels to a point, so x is 100 * 2 = 200; y is scaled and then flipped, 720 -
    // 60 * 2 = 600.
    EXPECT_EQ(events[0].position, glm::vec2(200, 600));
    EXPECT_EQ(events[1].kind, RawPointerEvent::Kind::Press);
    EXPECT_EQ(events[1].button, PointerButton::Left);
    EXPECT_EQ(events[2].button, PointerButton::Right);
    EXPECT_TRUE(input.isDown(kMousePointer, PointerButton::Left));
}

TEST(UiWindowPointer, TouchesUseTheirFingerAndSkipTheMouseCopies) {
    PointerInput input;
    platform::feedPointer(input, finger(SDL_FINGERDOWN, 42, 0.25f, 0.75f), kWindow, kDrawable);
    // This is the finger's own spot in points: 160 * 2 = 320 and 720 - 270 * 2 = 180. Let through,
    // it would make one tap press twice.
    platform::feedPointer(input, mouseButton(SDL_MOUSEBUTTONDOWN, 160, 270, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), kWindow, kDrawable);
    platform::feedPointer(input, finger(SDL_FINGERUP, 42, 0.25f, 0.75f), kWindow, kDrawable);
    const auto events = input.takeEvents();
    ASSERT_EQ(events.size(), 2u) << "the mouse event made from the touch is not counted again";
    EXPECT_EQ(events[0].pointerId, 42);
    // 0.25 * 1280 = 320 across and (1 - 0.75) * 720 = 180 up.
    EXPECT_EQ(events[0].position, glm::vec2(320, 180));
    EXPECT_EQ(events[1].kind, RawPointerEvent::Kind::Release);
}

TEST(UiWindowPointer, LeavingTheWindowLetsTheMouseGo) {
    PointerInput input;
    platform::feedPointer(input, mouseButton(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT), kWindow, kDrawable);
    SDL_Event leave{};
    leave.type = SDL_WINDOWEVENT;
    leave.window.event = SDL_WINDOWEVENT_LEAVE;
    platform::feedPointer(input, leave, kWindow, kDrawable);
    const auto events = input.takeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].kind, RawPointerEvent::Kind::Leave);
    // After the leave event the mouse has no position at all, rather than its last one at the
    // window's edge.
    EXPECT_FALSE(input.position(kMousePointer));
}

}  // namespace
