// The keyboard focus reaches what a click would reach, in the menu's order, and
// works buttons, sliders and dropdowns.

#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/slider.h"
#include "engine/ui/widget_navigation.h"
#include "ui_scene.h"

using namespace engine;

namespace {

// Drives the keyboard focus through a small widget tree and checks where it lands and what it
// operates. A panel holds three buttons and a slider, a dropdown stands beside it, and the
// navigation is created over the canvas object once they exist. move carries the focus from widget
// to widget, while press and adjust act on the one that has it. The tests then hide, disable or
// cover widgets and expect reach and focus to follow at once.
class UiNavigation : public ui_test::UiScene {
protected:
    void SetUp() override {
        UiScene::SetUp();
        c = canvas();
        // The panel spans x 50 to 350 and the dropdown 500 to 700, so neither covers the other at
        // the start.
        panel = &image(c->object(), "Panel", {-200, 0}, {300, 500})->object();
        for (int i = 0; i < 3; ++i) {
            Image* box = image(*panel, names[i], {0, 150.0f - 100.0f * static_cast<float>(i)}, {200, 40});
            buttons[i] = box->object().addComponent<Button>();
            // i is captured by value, so each listener keeps the index of its own button.
            clicks[i] = buttons[i]->onClick.subscribe([this, i] { ++clicked[i]; });
        }
        slider = image(*panel, "Volume", {0, -150}, {200, 20})->object().addComponent<Slider>();
        slider->setMinValue(0);
        slider->setMaxValue(100);
        slider->setWholeNumbers(true);
        slider->setValue(50);
        dropdown = image(c->object(), "Pad", {200, 100}, {200, 30})->object().addComponent<Dropdown>();
        dropdown->setOptions({"None", "Pad A", "Pad B"});
        nav.emplace(c->object());
    }
    std::vector<std::string> reachableNames() const {
        std::vector<std::string> out;
        for (InteractiveWidget* w : nav->reachable()) out.push_back(w->object().name());
        return out;
    }

    const char* names[3] = {"Resume", "Restart", "Quit"};
    Canvas* c = nullptr;
    SceneObject* panel = nullptr;
    Button* buttons[3] = {};
    Subscription clicks[3];
    int clicked[3] = {};
    Slider* slider = nullptr;
    Dropdown* dropdown = nullptr;
    // Optional because the navigation needs the canvas object, which exists only once SetUp has
    // made it.
    std::optional<WidgetNavigation> nav;
};

TEST_F(UiNavigation, FocusWalksTheTreeOrderAndWrapsBothWays) {
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"Resume", "Restart", "Quit", "Volume", "Pad"}));
    EXPECT_EQ(nav->focused(), nullptr);
    nav->move(-1);
    EXPECT_EQ(nav->focused(), dropdown) << "back from no focus goes to the last";
    nav->move(+1);
    EXPECT_EQ(nav->focused(), buttons[0]) << "wraps past the end";
    nav->move(+1);
    EXPECT_EQ(nav->focused(), buttons[1]);
    EXPECT_TRUE(buttons[1]->focused());
    EXPECT_FALSE(buttons[0]->focused()) << "the focus leaves the previous widget";
    EXPECT_EQ(buttons[1]->currentTint(), buttons[1]->colors.highlightedColor);
    EXPECT_TRUE(nav->press());
    EXPECT_EQ(clicked[1], 1);
    EXPECT_EQ(clicked[0] + clicked[2], 0);
}

TEST_F(UiNavigation, HiddenCoveredAndDisabledWidgetsAreOutOfReach) {
    buttons[2]->interactable = false;
    buttons[0]->object().setActive(false);
    // A panel in front of the dropdown takes its clicks, so it takes its focus too.
    image(c->object(), "Cover", {200, 100}, {300, 100});
    // Quit is not interactable, Resume is inactive, and the dropdown (x 500 to 700, y 385 to 415)
    // lies wholly behind the cover (450 to 750, 350 to 450).
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"Restart", "Volume"}));
    nav->move(+1);
    EXPECT_EQ(nav->focused(), buttons[1]);
    // Restart and Volume go with the panel and the dropdown is still covered, so nothing is left
    // to focus.
    panel->setActive(false);
    EXPECT_EQ(nav->focused(), nullptr) << "a focus on a hidden panel is no focus";
    EXPECT_FALSE(nav->press());
    EXPECT_EQ(clicked[1], 0);
    nav->move(+1);
    EXPECT_EQ(nav->focused(), nullptr) << "nothing in reach: the keys do nothing";
}

TEST_F(UiNavigation, SidewaysStepsSlidersAndDropdowns) {
    // With no focus, the first step back lands on the dropdown and the second on the slider.
    nav->move(-1);
    nav->move(-1);
    ASSERT_EQ(nav->focused(), slider);
    nav->adjust(+1);
    EXPECT_EQ(slider->value(), 55.0f) << "a twentieth of the range";
    // Twelve steps of 5 from 55 would reach 115.
    for (int i = 0; i < 12; ++i) nav->adjust(+1);
    EXPECT_EQ(slider->value(), 100.0f) << "held at the maximum";
    nav->move(+1);
    ASSERT_EQ(nav->focused(), dropdown);
    nav->adjust(+1);
    EXPECT_EQ(dropdown->value(), 1);
    // The second step back would go below the first option; it stays at 0 and does not wrap to the
    // last.
    nav->adjust(-1);
    nav->adjust(-1);
    EXPECT_EQ(dropdown->value(), 0);
    nav->adjust(0);
    EXPECT_EQ(dropdown->value(), 0);
}

TEST_F(UiNavigation, PressingADropdownFocusesItsChoiceInTheOpenList) {
    // The last option is chosen so that focusing it cannot be confused with simply focusing the
    // first item.
    dropdown->setValue(2);
    nav->move(-1);
    ASSERT_TRUE(nav->press());
    ASSERT_TRUE(dropdown->isExpanded());
    EXPECT_EQ(reachableNames(), (std::vector<std::string>{"Item 0", "Item 1", "Item 2"})) << "the list covers the rest";
    ASSERT_NE(nav->focused(), nullptr);
    EXPECT_EQ(nav->focused()->object().name(), "Item 2");
    // One step back from Item 2 is Item 1; pressing it both selects it and closes the list.
    nav->move(-1);
    EXPECT_TRUE(nav->press());
    EXPECT_EQ(dropdown->value(), 1);
    EXPECT_FALSE(dropdown->isExpanded());
}

}  // namespace
