// The dashboard's display rules on their own: gear label, engine-speed colour
// state, part colours by health, the wheel schematic scale and the boost fill.

#include <gtest/gtest.h>

#include "ui/car_state_ui.h"

using ui::CarStateUI;
using RpmState = CarStateUI::RpmState;

namespace {

// ShownGear picks the gear to display and GearText turns it into a label, so the two are tested as
// one chain. A change in progress hides the gear, so third while changing reads N. Any gear below
// zero reads R, as -3 shows.
TEST(CarStateRules, GearLabel) {
    struct Case {
        bool inChangeGear;
        int gear;
        const char* label;
    };
    const Case cases[] = {
        {false, -1, "R"}, {false, 0, "N"}, {false, 1, "1"}, {false, 6, "6"},
        {true, 3, "N"},   {true, -1, "N"}, {false, -3, "R"}, {false, 12, "12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "gear " << c.gear << (c.inChangeGear ? " while changing" : ""));
        EXPECT_EQ(CarStateUI::GearText(CarStateUI::ShownGear(c.inChangeGear, c.gear)), c.label);
    }
}

TEST(CarStateRules, EngineSpeedStateAgainstTheCutOff) {
    struct Case {
        float rpm;
        RpmState state;
    };
    // Both limits are strict: exactly 300 or 1500 below the cut-off is the lower state.
    const Case cases[] = {
        {6550, RpmState::High}, {6501, RpmState::High},  {6500, RpmState::Medium}, {5301, RpmState::Medium},
        {5300, RpmState::Low},  {0, RpmState::Low},      {7200, RpmState::High},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rpm << " rpm");
        // With the cut-off at 6800 the limits are 6500 and 5300, so 6501 is High, 6500 still
        // Medium and 5300 already Low.
        EXPECT_EQ(CarStateUI::RpmStateFor(c.rpm, 6800), c.state);
    }
}

// The three colours differ, so a state mapped to the wrong field shows up.
TEST(CarStateRules, StateColours) {
    CarStateUI dashboard;
    dashboard.LowRpmColor = engine::Color::white();
    dashboard.MediumRpmColor = engine::Color(1, 0.5f, 0);
    dashboard.HighRpmColor = engine::Color::red();
    EXPECT_EQ(dashboard.RpmStateColor(RpmState::Low), engine::Color::white());
    EXPECT_EQ(dashboard.RpmStateColor(RpmState::Medium), engine::Color(1, 0.5f, 0));
    EXPECT_EQ(dashboard.RpmStateColor(RpmState::High), engine::Color::red());
}

// Between the ends the colour is blended from low to high: health 0.5 gives halfway between red
// and yellow, (1, 0.5, 0). The full colour takes no part in the blend and appears only from health
// 1 up, the dead colour from 0 down.
TEST(CarStateRules, PartColourByHealth) {
    CarStateUI dashboard;
    dashboard.FullHPPartColor = engine::Color::green();
    dashboard.HightHPPartColor = engine::Color(1, 1, 0);
    dashboard.LowHPPartColor = engine::Color::red();
    dashboard.DeadPartColor = engine::Color::black();
    struct Case {
        float health;
        engine::Color colour;
    };
    const Case cases[] = {
        {1.0f, engine::Color::green()},      {1.5f, engine::Color::green()},   {0.5f, engine::Color(1, 0.5f, 0)},
        {0.25f, engine::Color(1, 0.25f, 0)}, {0.0f, engine::Color::black()},   {-0.2f, engine::Color::black()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "health " << c.health);
        EXPECT_EQ(dashboard.PartColor(c.health), c.colour);
    }
}

// The scale is the wanted radius divided by the largest wheel distance, 20 / 4 = 5. A distance of
// zero or less gives 0, so the result stays finite and does not mirror the layout.
TEST(CarStateRules, WheelLayoutScale) {
    struct Case {
        float largestLength;
        float scale;
    };
    const Case cases[] = {
        {1.0f, 20.0f},
        {4.0f, 5.0f},
        {0.0f, 0.0f},  // every wheel at the origin: all images at the centre
        {-1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "largest length " << c.largestLength);
        EXPECT_FLOAT_EQ(CarStateUI::WheelLayoutScale(20, c.largestLength), c.scale);
    }
}

// The fill runs from the zero fill to the maximum fill with the share of the reserve left: 1 of 2
// gives 0.1 + 0.8 * 0.5 = 0.5. More than the reserve is held at the maximum, so 3 of 2 gives 0.9.
TEST(CarStateRules, BoostFill) {
    CarStateUI dashboard;
    dashboard.ZeroBoostFillAmount = 0.1f;
    dashboard.MaxBoostFillAmount = 0.9f;
    struct Case {
        float amount, reserve, fill;
    };
    const Case cases[] = {
        {2, 2, 0.9f}, {1, 2, 0.5f}, {0, 2, 0.1f}, {3, 2, 0.9f},
        {0, 0, 0.1f},  // no reserve: shown empty rather than dividing by zero
        {1, 0, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " of " << c.reserve);
        EXPECT_FLOAT_EQ(dashboard.BoostFill(c.amount, c.reserve), c.fill);
    }
}

}  // namespace
