// Touch screen fingers: slots, ids, phases, the primary touch and deltas.

#include <gtest/gtest.h>

#include "engine/input/touchscreen.h"
#include "input_fixture.h"

using namespace engine::input;

namespace {

class InputTouch : public input_test::InputWorld {
protected:
    // `system` is inherited, so it already exists when this initializer runs, and each test gets
    // its own screen.
    Touchscreen& screen = system.addTouchscreen();
};

TEST_F(InputTouch, FingerGoesThroughItsPhasesAcrossUpdates) {
    struct Step {
        std::function<void()> feed;
        TouchPhase phase;
        bool beganThisFrame;
        glm::vec2 delta;
    };
    // The rows share finger 42 and run in order, so each phase depends on the state the row before
    // it left.
    const Step steps[] = {
        {[&] { screen.queueTouchBegin(42, {10, 10}); }, TouchPhase::Began, true, {0, 0}},
        {[] {}, TouchPhase::Stationary, false, {0, 0}},
        {[&] {
             screen.queueTouchMove(42, {13, 10});
             // Two moves in one update add up: from (10, 10) to (15, 12) is (5, 2), while the last
             // move alone would give (2, 2).
             screen.queueTouchMove(42, {15, 12});
         },
         TouchPhase::Moved, false, {5, 2}},
        {[&] { screen.queueTouchEnd(42, {15, 12}); }, TouchPhase::Ended, false, {0, 0}},
    };
    for (const Step& s : steps) {
        s.feed();
        update();
        const TouchControl* t = screen.findTouch(42);
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->phase(), s.phase);
        EXPECT_EQ(t->beganThisFrame(), s.beganThisFrame);
        EXPECT_EQ(t->delta(), s.delta);
        EXPECT_EQ(t->startPosition(), glm::vec2(10, 10));
    }
    // An ended touch can still be found during the update that reports it; one more update clears
    // it.
    update();
    EXPECT_EQ(screen.findTouch(42), nullptr);  // the slot is free again
    EXPECT_EQ(screen.touchCount(), 0);
}

TEST_F(InputTouch, FingersKeepTheirSlotsAndThePrimaryIsTheOldestDown) {
    screen.queueTouchBegin(1, {0, 0});
    screen.queueTouchBegin(2, {50, 0});
    update();
    screen.queueTouchEnd(1, {0, 0});
    // The lift of 1 and the press of 3 reach the same update, when slot 0 still holds the ended
    // finger.
    screen.queueTouchBegin(3, {90, 0});
    update();
    std::vector<int> ids;
    for (const TouchControl* t : screen.touchesInProgress()) ids.push_back(t->touchId());
    EXPECT_EQ(ids, (std::vector<int>{2, 3}));  // 3 waits for slot 0 until 1 is cleared, so it takes slot 2
    ASSERT_NE(screen.primaryTouch(), nullptr);
    // Once finger 1 has ended, the role passes to 2, which came down before 3.
    EXPECT_EQ(screen.primaryTouch()->touchId(), 2);
    EXPECT_EQ(screen.findControl("position")->readVector2(), glm::vec2(50, 0));
    EXPECT_TRUE(screen.findControl("press")->isPressed());
}

TEST_F(InputTouch, PrimaryPressReleasesWhenTheLastFingerLifts) {
    InputAction& a = action(load(input_test::singleAction("button", "button", R"J([{"path": "<Touchscreen>/press"}])J")));
    screen.queueTouchBegin(5, {1, 1});
    update();
    EXPECT_TRUE(a.isPressed());
    screen.queueTouchEnd(5, {1, 1});
    update();
    // The action lets go in the update that ends the touch, one update before the slot itself is
    // cleared.
    EXPECT_EQ(a.phase(), ActionPhase::Waiting);
    update();
    EXPECT_EQ(screen.primaryTouch(), nullptr);
}

TEST_F(InputTouch, ExtraFingersBeyondTheSlotsAndStrayEventsAreIgnored) {
    // Two more fingers than there are slots.
    for (int id = 1; id <= kMaxTouches + 2; ++id) screen.queueTouchBegin(id, {0, 0});
    screen.queueTouchMove(999, {5, 5});  // never came down
    screen.queueTouchBegin(0, {5, 5});   // no id
    update();
    EXPECT_EQ(screen.touchCount(), kMaxTouches);
    EXPECT_EQ(screen.findTouch(kMaxTouches + 1), nullptr);
    EXPECT_TRUE(log.contains(engine::LogLevel::Warning, "extra fingers are ignored"));
}

TEST_F(InputTouch, CancelledTouchEndsWithoutMoving) {
    screen.queueTouchBegin(8, {4, 4});
    update();
    screen.queueTouchCancel(8);
    update();
    // Like an ended touch, a cancelled one stays findable for the update that reports it. The
    // cancel carries no position, so the last known one must remain.
    const TouchControl* t = screen.findTouch(8);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->phase(), TouchPhase::Cancelled);
    EXPECT_EQ(t->position(), glm::vec2(4, 4));
    EXPECT_FALSE(t->isPressed());
}

}  // namespace
